/*
 * Reads a console's lines as UTF-16, converts them to UTF-8 and feeds the decoder byte by byte.
 */
#include "console/windows/console_line_keyboard.h"

#include <array>
#include <string>

#include "console/cp437.h"

namespace {

constexpr wchar_t CTRL_Z = 0x1A;

}  // namespace

bool ConsoleLineKeyboard::read_more() {
    std::array<wchar_t, 1024> units{};
    DWORD read = 0;
    if (!::ReadConsoleW(input_, units.data(), units.size(), &read, nullptr)) return false;
    // Ctrl-C cuts the read short; its handler is ending the process meanwhile.
    if (read == 0) return ::GetLastError() == ERROR_OPERATION_ABORTED;
    std::string bytes;
    for (DWORD i = 0; i < read; ++i) {
        char32_t ch = units[i];
        if (line_start_ && ch == CTRL_Z) return false;
        // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < read) {
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        // Kept between calls, since a long line can take several reads and a later one then starts
        // mid-line.
        line_start_ = ch == U'\n';
        cp437::append_utf8(bytes, ch);
    }
    for (const char byte : bytes)
        decoder().feed(static_cast<unsigned char>(byte));
    return true;
}
