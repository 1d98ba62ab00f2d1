/*
 * Asks the C library about character sets: iconv tells what the single bytes from 0xA0 up stand
 * for, and the locale functions name the codeset the user's environment selects.
 */
#include "console/codeset.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>

namespace {

// The character one byte of `codeset` converts to; 0 when it converts to none by itself.
char32_t convert_byte(iconv_t converter, unsigned char byte) {
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* in_at = &in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    // Resets the converter, so that a byte that failed or began a longer sequence leaves no state
    // behind for this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        sizeof out - out_left != 4) {
        return 0;
    }
    char32_t ch = 0;
    // The lowest byte comes first, so the loop starts at the last: 41 00 00 00 gives 0x41 on a
    // machine of either byte order.
    for (int k = 3; k >= 0; --k)
        ch = (ch << 8) | static_cast<unsigned char>(out[k]);
    return ch;
}

}  // namespace

bool codeset_high_bytes(std::string_view codeset, std::array<char32_t, HIGH_BYTES>& high) {
    const iconv_t converter = iconv_open("UTF-32LE", std::string(codeset).c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    for (std::size_t i = 0; i < high.size(); ++i)
        high[i] = convert_byte(converter, static_cast<unsigned char>(0xA0 + i));
    iconv_close(converter);
    return true;
}

std::string locale_codeset() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // A copy is needed, as the next setlocale call may overwrite the string.
    const std::string saved = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return "";
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}
