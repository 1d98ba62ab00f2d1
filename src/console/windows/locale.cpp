#include "console/platform.h"

#include <cctype>
#include <cstdlib>

#include <windows.h>

namespace {

struct NamedPage {
    const char* name;
    UINT page;
};

// The sets whose names carry no number of their page.
constexpr NamedPage NAMED_PAGES[] = {
    {"KOI8R", 20866}, {"KOI8U", 21866},  {"GB18030", 54936}, {"GBK", 936},
    {"GB2312", 936},  {"EUCCN", 936},    {"BIG5", 950},      {"EUCJP", 20932},
    {"SJIS", 932},    {"SHIFTJIS", 932}, {"EUCKR", 51949},
};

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
    if (name.rfind("WINDOWS", 0) == 0) return number(7);
    if (name.rfind("CP", 0) == 0) return number(2);
    for (const NamedPage& named : NAMED_PAGES) {
        if (name == named.name) return named.page;
    }
    return 0;
}

// Whether bytes that convert to nothing yet may begin a character of the page. A page of
// lead bytes says which they are; of the others only the longest sequence is judged.
bool may_begin(UINT page, const CPINFO& info, std::string_view bytes) {
    if (bytes.size() >= info.MaxCharSize) return false;
    if (info.MaxCharSize == 2) return ::IsDBCSLeadByteEx(page, static_cast<BYTE>(bytes[0])) != 0;
    return true;
}

}  // namespace

CodesetReading read_codeset(std::string_view codeset, std::string_view bytes) {
    const UINT page = code_page(codeset);
    CPINFO info{};
    if (page == 0 || !::GetCPInfo(page, &info)) return {Reading::Unknown};
    wchar_t wide[2] = {};
    const int n = ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(),
                                        static_cast<int>(bytes.size()), wide, 2);
    if (n == 1) return {Reading::Character, wide[0]};
    if (n == 2 && IS_SURROGATE_PAIR(wide[0], wide[1])) {
        const char32_t ch = 0x10000 + ((wide[0] - 0xD800) << 10) + (wide[1] - 0xDC00);
        return {Reading::Character, ch};
    }
    if (n == 0 && may_begin(page, info, bytes)) return {Reading::Incomplete};
    return {Reading::Invalid};
}

// What the program writes to files and pipes is UTF-8 on Windows too, the same bytes as
// elsewhere, whatever the ANSI code page; a console takes UTF-16.
std::string locale_codeset() {
    return "UTF-8";
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}
