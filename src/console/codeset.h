#pragma once

#include <string>
#include <string_view>

// What the system knows of character sets, for Charset; one source file per system.

// What some bytes of a set are.
enum class Reading {
    Character,   // one whole character
    Incomplete,  // the start of one: more bytes must follow
    Invalid,     // neither
    Unknown,     // the system knows no such set
};

struct CodesetReading {
    Reading reading = Reading::Invalid;
    char32_t ch = 0;  // the character, where there is one
};

// `bytes` read in `codeset` as one character.
CodesetReading read_codeset(std::string_view codeset, std::string_view bytes);

// The codeset of this process's locale (LC_ALL, LC_CTYPE, LANG); "" when that locale cannot
// be loaded. The program's own locale is left as it was.
std::string locale_codeset();
