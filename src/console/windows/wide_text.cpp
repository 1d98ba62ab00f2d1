/*
 * Converts text by calling the Windows function twice, once to measure and once to fill a string
 * of that length. Lengths are passed explicitly, so no terminating null is counted or stored.
 * error_text fetches a system message and returns it through to_utf8.
 */
#include "console/windows/wide_text.h"

namespace wide_text {

std::wstring from_utf8(std::string_view text) {
    // The conversion call treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string error_text(DWORD error) {
    wchar_t* message = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // In English where the system has it, as the rest of the message is; else in its own
    // language.
    DWORD length = 0;
    const DWORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    for (const DWORD language : {english, DWORD{0}}) {
        length = ::FormatMessageW(flags, nullptr, error, language,
                                  reinterpret_cast<wchar_t*>(&message), 0, nullptr);
        if (length > 0) break;
    }
    std::wstring text = length > 0 ? std::wstring(message, length) : std::wstring();
    // Windows allocated the message, and text holds its own copy by now.
    if (message) ::LocalFree(message);
    // Callers put the text inside a longer line, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                             text.back() == L' '))
        text.pop_back();
    // A code without a system message still gives something to show, such as "error 12345".
    if (text.empty()) return "error " + std::to_string(error);
    return to_utf8(text);
}

}  // namespace wide_text
