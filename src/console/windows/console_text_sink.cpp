/*
 * Converts each UTF-8 piece to UTF-16 in one go, then repeats the console write on what is left; a
 * failed or empty write silently drops the remainder.
 */
#include "console/windows/console_text_sink.h"

#include "console/windows/wide_text.h"

void ConsoleTextSink::write(std::string_view bytes) {
    std::wstring text = wide_text::from_utf8(bytes);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!::WriteConsoleW(output_, rest.data(), static_cast<DWORD>(rest.size()), &written,
                             nullptr) ||
            written == 0) {
            return;
        }
        rest.remove_prefix(written);
    }
}
