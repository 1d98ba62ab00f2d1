/*
 * Reads a compressed charmap into a table from byte to character. load_charmap checks the name,
 * unpacks the file within a size limit and hands the text to parse_charmap, which goes line by
 * line: lines that start with <U fill the table, the others may change the header state that later
 * lines are read with. A table comes back only if the charmap bears the wanted name and its lower
 * half is plain ASCII.
 */
#include "console/posix/charmap.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "console/posix/gzip_reader.h"

namespace {

// Far more than any single-byte charmap, well short of what would hurt.
constexpr std::size_t MOST_BYTES = std::size_t{4} << 20;
constexpr char32_t LAST_CHARACTER = 0x10FFFF;

// Makes names comparable: iso_8859-1 and ISO-8859-1 both become ISO-8859-1.
std::string upper_dashed(std::string_view name) {
    std::string out;
    for (char c : name)
        out += c == '_' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool hex_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// `<Uxxxx>` as its code point.
std::optional<char32_t> code_point(std::string_view symbol) {
    // Four to eight digits between <U and >: <U0041> has 7 characters, of which the 4 from index 2
    // are the digits. The upper bound also keeps stoul from overflowing.
    if (symbol.size() < 7 || symbol.size() > 11 || symbol.substr(0, 2) != "<U" ||
        symbol.back() != '>')
        return std::nullopt;
    const std::string_view digits = symbol.substr(2, symbol.size() - 3);
    if (!hex_digits(digits)) return std::nullopt;
    const unsigned long value = std::stoul(std::string(digits), nullptr, 16);
    // Surrogates are halves of UTF-16 pairs, not characters.
    if (value > LAST_CHARACTER || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(value);
}

// One byte written as the escape character and x (hex), d (decimal) or octal digits.
std::optional<unsigned> one_byte(std::string_view text, char escape) {
    if (text.size() < 2 || text[0] != escape) return std::nullopt;
    int base = 8;
    std::size_t from = 1;
    if (text[1] == 'x' || text[1] == 'd') {
        base = text[1] == 'x' ? 16 : 10;
        from = 2;
    }
    const std::string_view digits = text.substr(from);
    // This is where a sequence of several bytes fails: /x81/x40 leaves 81/x40, which is longer
    // than three digits.
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    for (char c : digits) {
        const bool fits = base == 16   ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                          : base == 10 ? c >= '0' && c <= '9'
                                       : c >= '0' && c <= '7';
        if (!fits) return std::nullopt;
    }
    const unsigned long value = std::stoul(std::string(digits), nullptr, base);
    // Three digits can still exceed a byte: octal 777 is 511.
    if (value > 0xFF) return std::nullopt;
    return static_cast<unsigned>(value);
}

struct Header {
    char escape = '\\';
    char comment = '#';
    bool named = false;  // the set is the one asked for
};

// A line of the header (`<escape_char> /`, `<code_set_name> NEXTSTEP`, `% alias NEXT`) or
// any other line that maps no character; false for a set of several bytes per character.
bool read_header(const std::string& line, Header& header, const std::string& wanted) {
    // A comment line is split without its first character, so `% alias NEXT` gives alias and NEXT.
    // The line must not be empty; parse_charmap skips blank ones.
    std::istringstream fields(line[0] == header.comment ? line.substr(1) : line);
    std::string keyword;
    std::string value;
    fields >> keyword >> value;
    if (line[0] == header.comment) {
        if (keyword == "alias" && upper_dashed(value) == wanted) header.named = true;
        return true;
    }
    if (keyword == "<escape_char>" && value.size() == 1) header.escape = value[0];
    if (keyword == "<comment_char>" && value.size() == 1) header.comment = value[0];
    if (keyword == "<code_set_name>" && upper_dashed(value) == wanted) header.named = true;
    return keyword != "<mb_cur_max>" || value == "1";
}

// A line `<Uxxxx> /xNN name` or `<Uxxxx>..<Uyyyy> /xNN`, into `table`; false for one
// whose byte sequence is longer than one byte.
bool read_mapping(const std::string& symbols, const std::string& bytes, char escape,
                  ByteCharacters& table) {
    const std::size_t dots = symbols.find("..");
    const std::optional<char32_t> first = code_point(symbols.substr(0, dots));
    const std::optional<char32_t> last =
        dots == std::string::npos ? first : code_point(symbols.substr(dots + 2));
    if (!first || !last || *last < *first) return true;  // a name of no character
    const std::optional<unsigned> byte = one_byte(bytes, escape);
    if (!byte) return false;
    // The whole range must fit the table: <U0041>..<U0043> at /x41 fills 0x41 to 0x43, but the
    // same range at /xFE would end at 0x100 and is refused.
    if (*byte + (*last - *first) > 0xFF) return false;
    for (char32_t ch = *first; ch <= *last; ++ch) {
        std::optional<char32_t>& slot = table[*byte + (ch - *first)];
        // The first character listed for a byte stays; later lines for that byte change nothing.
        if (!slot) slot = ch;
    }
    return true;
}

// A byte the charmap left out fails too, since an empty optional equals no character.
bool ascii_based(const ByteCharacters& table) {
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        if (table[byte] != static_cast<char32_t>(byte)) return false;
    }
    return true;
}

// With no slash and no leading dot, the name can only be an entry of the folder itself.
bool safe_file_name(std::string_view name) {
    return !name.empty() && name.size() <= 64 && name[0] != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' ||
                      c == '-';
           });
}

std::optional<std::string> read_gzip(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string packed;
    // One byte more than the limit is asked for, so that a file that is too large is noticed
    // instead of being cut short.
    packed.resize(MOST_BYTES + 1);
    file.read(packed.data(), static_cast<std::streamsize>(packed.size()));
    packed.resize(static_cast<std::size_t>(file.gcount()));
    if (packed.size() > MOST_BYTES) return std::nullopt;
    return gunzip(packed, MOST_BYTES);
}

}  // namespace

std::optional<ByteCharacters> parse_charmap(std::string_view text, std::string_view name) {
    const std::string wanted = upper_dashed(name);
    Header header;
    ByteCharacters table{};
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first;
        std::string second;
        fields >> first >> second;
        // Whatever follows this line is ignored; a charmap without it is read to the end of the
        // text.
        if (first == "END" && second == "CHARMAP") break;
        if (first.empty()) continue;
        // Mappings are read with the escape character set so far, so the header line that changes
        // it has to come before them. False from either reader gives up the whole charmap.
        const bool mapped = first.rfind("<U", 0) == 0
                                ? read_mapping(first, second, header.escape, table)
                                : read_header(line, header, wanted);
        if (!mapped) return std::nullopt;
    }
    if (!header.named || !ascii_based(table)) return std::nullopt;
    return table;
}

std::optional<ByteCharacters> load_charmap(const std::string& folder, std::string_view name) {
    if (!safe_file_name(name)) return std::nullopt;
    std::string file(name);
    std::optional<std::string> text = read_gzip(folder + "/" + file + ".gz");
    // A file that is there but cannot be unpacked counts as missing too, so the name with dashes
    // is tried after it as well.
    if (!text && file.find('_') != std::string::npos) {
        std::replace(file.begin(), file.end(), '_', '-');
        text = read_gzip(folder + "/" + file + ".gz");
    }
    if (!text) return std::nullopt;
    return parse_charmap(*text, name);
}
