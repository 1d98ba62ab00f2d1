#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// What each byte of a single-byte character set is, from glibc's description of the set (a
// charmap); none where the set leaves the byte out.
using ByteCharacters = std::array<std::optional<char32_t>, 256>;

// The characters of the single-byte, ASCII-based set that the charmap `text` describes, if
// the charmap names itself `name` (its code_set_name or an alias, '_' and '-' alike).
// Nothing for a set of several bytes per character or a charmap that cannot be read.
std::optional<ByteCharacters> parse_charmap(std::string_view text, std::string_view name);

// The set's characters from its charmap NAME.gz in `folder` (the name's '_' as '-' where no
// file has it). A name that could reach outside the folder is refused.
std::optional<ByteCharacters> load_charmap(const std::string& folder, std::string_view name);

// Where glibc keeps its charmaps.
inline const std::string SYSTEM_CHARMAPS = "/usr/share/i18n/charmaps";
