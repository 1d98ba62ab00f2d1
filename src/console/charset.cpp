#include "console/charset.h"

#include <cctype>

#include "console/cp437.h"

namespace {

struct LookAlike {
    char32_t ch;
    char ascii;
};

// Beyond the box lines, which follow a rule of their own.
constexpr LookAlike LOOK_ALIKES[] = {
    {U'Ç', 'C'}, {U'ü', 'u'}, {U'é', 'e'}, {U'â', 'a'}, {U'ä', 'a'}, {U'à', 'a'}, {U'å', 'a'},
    {U'ç', 'c'}, {U'ê', 'e'}, {U'ë', 'e'}, {U'è', 'e'}, {U'ï', 'i'}, {U'î', 'i'}, {U'ì', 'i'},
    {U'Ä', 'A'}, {U'Å', 'A'}, {U'É', 'E'}, {U'ô', 'o'}, {U'ö', 'o'}, {U'ò', 'o'}, {U'û', 'u'},
    {U'ù', 'u'}, {U'ÿ', 'y'}, {U'Ö', 'O'}, {U'Ü', 'U'}, {U'¢', 'c'}, {U'£', 'L'}, {U'¥', 'Y'},
    {U'ƒ', 'f'}, {U'á', 'a'}, {U'í', 'i'}, {U'ó', 'o'}, {U'ú', 'u'}, {U'ñ', 'n'}, {U'Ñ', 'N'},
    {U'ª', 'a'}, {U'º', 'o'}, {U'¡', '!'}, {U'«', '<'}, {U'»', '>'}, {U'¬', '-'}, {U'⌐', '-'},
    {U'±', '+'}, {U'≥', '>'}, {U'≤', '<'}, {U'÷', '/'}, {U'≈', '~'}, {U'≡', '='}, {U'°', 'o'},
    {U'∙', '.'}, {U'·', '.'}, {U'•', '*'}, {U'ⁿ', 'n'}, {U'²', '2'}, {U'µ', 'u'}, {U'\u00A0', ' '},
    {U'░', '#'}, {U'▒', '#'}, {U'▓', '#'}, {U'█', '#'}, {U'▄', '#'}, {U'▌', '#'}, {U'▐', '#'},
    {U'▀', '#'}, {U'■', '#'}, {U'↑', '^'}, {U'↓', 'v'}, {U'→', '>'}, {U'←', '<'}, {U'▲', '^'},
    {U'▼', 'v'}, {U'►', '>'}, {U'◄', '<'}, {U'‼', '!'},
};

bool is_control(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}

// The name as its letters and digits, in capitals: "utf-8" and "UTF8" are one name.
std::string canonical(std::string_view name) {
    std::string out;
    for (char c : name) {
        // The cast matters: isalnum and toupper are undefined for a negative char, which a byte
        // above 0x7F can be.
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// Whether a byte by itself leaves a terminal free to send it as a C1 control: in a set of
// several bytes per character none does, nor where one of 0x80-0x9F is a character.
bool leaves_c1_controls(const CodesetReading& alone, std::size_t byte) {
    // Incomplete means the byte starts a longer character, so it cannot stand alone as a control.
    if (alone.reading == Reading::Incomplete) return false;
    // ISO-8859-1 reads 0x85 as U+0085, the same number, so it stays a control; CP1252 reads 0x80
    // as the euro sign, so there it is a character.
    return byte >= 0xA0 || alone.reading == Reading::Invalid || alone.ch == byte;
}

bool ascii_name(const std::string& name) {
    return name == "ANSIX341968" || name == "ASCII" || name == "USASCII" || name == "646" ||
           name == "ISO646US";
}

}  // namespace

Charset Charset::named(std::string_view codeset) {
    const std::string name = canonical(codeset);
    if (name.empty() || name == "UTF8" || ascii_name(name)) return Charset{};
    Charset set;
    set.utf8_ = false;
    for (std::size_t i = 0; i < set.high_.size(); ++i) {
        const char byte = static_cast<char>(FIRST_HIGH + i);
        set.high_[i] = read_codeset(codeset, std::string_view(&byte, 1));
        if (set.high_[i].reading == Reading::Unknown) {
            // Any of 0x80-0x9F may be one of its letters: none is taken for a C1 control.
            set.high_.fill({Reading::Invalid});
            set.known_ = false;
            set.c1_controls_ = false;
            return set;
        }
        if (!leaves_c1_controls(set.high_[i], FIRST_HIGH + i)) set.c1_controls_ = false;
    }
    set.codeset_ = codeset;
    return set;
}

Charset Charset::of_locale() {
    return named(locale_codeset());
}

Charset Charset::off_terminal() const {
    Charset set = *this;
    set.to_terminal_ = false;
    return set;
}

bool Charset::append(std::string& out, char32_t ch) const {
    if (is_control(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
    if (utf8_) {
        cp437::append_utf8(out, ch);
        return true;
    }
    if (ch < 0x80) {
        out += static_cast<char>(ch);
        return true;
    }
    // From 0xA0 up first, so that a character the set has twice is written as on a terminal.
    return append_byte(out, ch, 0xA0, 0x100) ||
           (!to_terminal_ && append_byte(out, ch, FIRST_HIGH, 0xA0));
}

bool Charset::append_byte(std::string& out, char32_t ch, std::size_t from, std::size_t to) const {
    for (std::size_t byte = from; byte < to; ++byte) {
        const CodesetReading& alone = high_[byte - FIRST_HIGH];
        if (alone.reading == Reading::Character && alone.ch == ch) {
            out += static_cast<char>(byte);
            return true;
        }
    }
    return false;
}

void Charset::append_or_substitute(std::string& out, char32_t ch) const {
    if (append(out, ch)) return;
    const char ascii = ascii_lookalike(ch);
    out += ascii != 0 ? ascii : '?';
}

std::string Charset::from_utf8(std::string_view text) const {
    if (utf8_) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The loop header has no step of its own; next_utf8 moves i past the character it reads.
        const char32_t ch = cp437::next_utf8(text, i);
        // Line ends and the form feed stay what they are.
        if (ch < 0x20) {
            out += static_cast<char>(ch);
        } else {
            append_or_substitute(out, ch);
        }
    }
    return out;
}

CodesetReading Charset::read(std::string_view bytes) const {
    if (utf8_ || !known_ || bytes.empty()) return {Reading::Invalid};
    if (bytes.size() == 1) return read_byte(static_cast<unsigned char>(bytes[0]));
    return read_codeset(codeset_, bytes);
}

CodesetReading Charset::read_byte(unsigned char byte) const {
    if (byte < FIRST_HIGH) return {Reading::Character, byte};
    return high_[byte - FIRST_HIGH];
}

char ascii_lookalike(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
    if (ch >= U'─' && ch <= U'╿') {
        if (ch == U'─' || ch == U'━') return '-';
        if (ch == U'═') return '=';
        if (ch == U'│' || ch == U'┃' || ch == U'║') return '|';
        // Corners, tees and crossings end here, and so do dashed lines and the half-line pieces.
        return '+';
    }
    for (const LookAlike& pair : LOOK_ALIKES) {
        if (pair.ch == ch) return pair.ascii;
    }
    return 0;
}
