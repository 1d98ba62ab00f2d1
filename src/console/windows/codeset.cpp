#include "console/codeset.h"

#include <cctype>
#include <cstdlib>

#include <windows.h>

namespace {

// The Windows code page a codeset name stands for; 0 for none known.
UINT code_page(std::string_view codeset) {
    std::string name;
    for (const char c : codeset) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const auto number = [&name](std::size_t from) {
        return static_cast<UINT>(std::strtoul(name.c_str() + from, nullptr, 10));
    };
    if (name.rfind("ISO8859", 0) == 0) return 28590 + number(7);
    if (name == "KOI8R") return 20866;
    if (name == "KOI8U") return 21866;
    if (name.rfind("WINDOWS", 0) == 0) return number(7);
    if (name.rfind("CP", 0) == 0) return number(2);
    return 0;
}

}  // namespace

bool codeset_high_bytes(std::string_view codeset, std::array<char32_t, HIGH_BYTES>& high) {
    const UINT page = code_page(codeset);
    CPINFO info{};
    if (page == 0 || !::GetCPInfo(page, &info) || info.MaxCharSize != 1) return false;
    for (std::size_t i = 0; i < high.size(); ++i) {
        const char byte = static_cast<char>(0xA0 + i);
        wchar_t ch = 0;
        const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &byte, 1, &ch, 1);
        high[i] = n == 1 ? ch : 0;
    }
    return true;
}

// What the program writes to files and pipes is UTF-8 on Windows too, the same bytes as
// elsewhere, whatever the ANSI code page; a console takes UTF-16.
std::string locale_codeset() {
    return "UTF-8";
}
