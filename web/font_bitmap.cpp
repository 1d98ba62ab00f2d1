// Builds the web page's font: the glyph of each code page 437 character, 8x16 pixels, taken
// from a font in the .hex form GNU Unifont ships (one "CODE:HEX" line per glyph), written
// as a script that defines window.talivornexaFont: `glyphs`, 16 bytes per character in
// code page 437 order, top row first and the leftmost pixel in the high bit, base64; and
// `unicode`, the character each byte shows, for what the page reports of its cells.
//
// Usage: font_bitmap FONT.hex OUT.js  (built for node: it reads and writes the host's files)

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "console/cp437.h"

namespace {

constexpr int GLYPH_BYTES = 16;
using Glyph = std::array<unsigned char, GLYPH_BYTES>;

// The glyphs of one cell's width (32 hex digits) by character.
std::map<char32_t, Glyph> read_hex(std::istream& in) {
    std::map<char32_t, Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.size() - colon - 1 != 2 * GLYPH_BYTES) continue;
        Glyph glyph{};
        for (int i = 0; i < GLYPH_BYTES; ++i)
            glyph[i] = static_cast<unsigned char>(std::stoi(
                line.substr(colon + 1 + 2 * static_cast<std::size_t>(i), 2), nullptr, 16));
        glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
    }
    return glyphs;
}

std::string base64(const std::string& bytes) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) value |= static_cast<unsigned char>(bytes[i + 2]);
        for (std::size_t k = 0; k < 4; ++k)
            out += i + k <= bytes.size() ? digits[(value >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: font_bitmap FONT.hex OUT.js\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    const std::map<char32_t, Glyph> glyphs = read_hex(in);
    std::string bitmap;
    std::string unicode;
    int missing = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t ch = cp437::to_unicode(static_cast<unsigned char>(byte));
        const auto found = glyphs.find(ch);
        // The blank characters (0x00, 0x20, 0xFF) have nothing to draw.
        Glyph glyph{};
        if (found != glyphs.end()) {
            glyph = found->second;
        } else if (ch != U'\0' && ch != U' ' && ch != U'\u00A0') {
            std::cerr << "font_bitmap: no 8x16 glyph for U+" << std::hex
                      << static_cast<unsigned>(ch) << std::dec << "\n";
            ++missing;
        }
        bitmap.append(glyph.begin(), glyph.end());
        unicode += (byte > 0 ? "," : "") + std::to_string(static_cast<unsigned>(ch));
    }
    if (missing > 0) return 1;
    std::ofstream out(argv[2]);
    out << "window.talivornexaFont = {glyphs: \"" << base64(bitmap) << "\", unicode: [" << unicode
        << "]};\n";
    return out ? 0 : 1;
}
