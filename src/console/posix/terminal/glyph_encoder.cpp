#include "console/posix/terminal/glyph_encoder.h"

#include <algorithm>

namespace {

struct LineDrawing {
    char32_t ch;
    char vt100;
};

// The VT100 line-drawing character that stands for each box or block character. It has
// single lines only, so a double or mixed line is drawn single.
constexpr LineDrawing LINE_DRAWING[] = {
    {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'}, {U'┌', 'l'}, {U'╔', 'l'}, {U'╒', 'l'},
    {U'╓', 'l'}, {U'┐', 'k'}, {U'╗', 'k'}, {U'╕', 'k'}, {U'╖', 'k'}, {U'└', 'm'}, {U'╚', 'm'},
    {U'╘', 'm'}, {U'╙', 'm'}, {U'┘', 'j'}, {U'╝', 'j'}, {U'╛', 'j'}, {U'╜', 'j'}, {U'├', 't'},
    {U'╠', 't'}, {U'╞', 't'}, {U'╟', 't'}, {U'┤', 'u'}, {U'╣', 'u'}, {U'╡', 'u'}, {U'╢', 'u'},
    {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'}, {U'╨', 'v'}, {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'},
    {U'╥', 'w'}, {U'┼', 'n'}, {U'╬', 'n'}, {U'╪', 'n'}, {U'╫', 'n'}, {U'░', 'a'}, {U'▒', 'a'},
    {U'▓', 'a'}, {U'█', '0'}, {U'♦', '`'}, {U'°', 'f'}, {U'±', 'g'}, {U'≤', 'y'}, {U'≥', 'z'},
    {U'π', '{'}, {U'£', '}'}, {U'·', '~'}, {U'∙', '~'}, {U'↑', '-'}, {U'↓', '.'}, {U'←', ','},
    {U'→', '+'},
};

// Bytes a terminal takes for control codes, or that start one on an 8-bit terminal.
bool control_byte(unsigned char byte) {
    return byte < 0x20 || (byte >= 0x7F && byte < 0xA0);
}

bool has_high_control(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 && byte < 0xA0;
    });
}

}  // namespace

GlyphEncoder::GlyphEncoder(const Charset& charset, const LineDrawingSet& set) : charset_(charset) {
    // A UTF-8 terminal draws every line itself; a set that cannot be entered and left, or
    // only with bytes an 8-bit terminal takes for C1 controls, is not used.
    if (charset.utf8() || set.on.empty() || set.off.empty() || has_high_control(set.on) ||
        has_high_control(set.off) || has_high_control(set.enable)) {
        return;
    }
    for (std::size_t i = 0; i + 1 < set.pairs.size(); i += 2) {
        const auto key = static_cast<unsigned char>(set.pairs[i]);
        const auto byte = static_cast<unsigned char>(set.pairs[i + 1]);
        if (key < drawn_by_.size() && byte != ' ' && !control_byte(byte))
            drawn_by_[key] = set.pairs[i + 1];
    }
    on_ = set.on;
    off_ = set.off;
    enable_ = set.enable;
}

GlyphEncoder::Bytes GlyphEncoder::encode(char32_t ch) const {
    Bytes bytes;
    if (ch >= 0x20 && ch < 0x7F) {
        bytes.data[0] = static_cast<char>(ch);
        bytes.size = 1;
        return bytes;
    }
    std::string out;
    if (!charset_.append(out, ch)) {
        for (const LineDrawing& line : LINE_DRAWING) {
            const char drawn =
                line.ch == ch ? drawn_by_[static_cast<unsigned char>(line.vt100)] : 0;
            if (drawn == 0) continue;
            bytes.data[0] = drawn;
            bytes.size = 1;
            bytes.line_drawing = true;
            return bytes;
        }
        charset_.append_or_substitute(out, ch);
    }
    bytes.size = static_cast<std::uint8_t>(std::min(out.size(), bytes.data.size()));
    std::copy_n(out.begin(), bytes.size, bytes.data.begin());
    return bytes;
}

std::string GlyphEncoder::line_drawing_on(bool first) const {
    return first ? enable_ + on_ : on_;
}
