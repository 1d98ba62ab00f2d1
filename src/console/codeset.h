#pragma once

#include <array>
#include <string>
#include <string_view>

// What the system knows of character sets, for Charset; one source file per system.

// The bytes 0xA0-0xFF that a set of one byte per character gives a meaning.
inline constexpr std::size_t HIGH_BYTES = 0x100 - 0xA0;

// The characters the bytes 0xA0-0xFF stand for in `codeset`, each by itself; 0 where a
// byte converts to none alone. False when the system cannot convert from `codeset`.
bool codeset_high_bytes(std::string_view codeset, std::array<char32_t, HIGH_BYTES>& high);

// The codeset of this process's locale (LC_ALL, LC_CTYPE, LANG); "" when that locale cannot
// be loaded. The program's own locale is left as it was.
std::string locale_codeset();
