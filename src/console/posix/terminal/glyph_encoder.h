#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "console/posix/terminal/capabilities.h"

// How each character the renderer draws goes out on one terminal: in the terminal's
// character set where it has the character; else a line or block of a box from the
// terminal's line-drawing set; else as an ASCII look-alike or '?'. The box of a UTF-8
// terminal is sent as UTF-8; that of an 8-bit one never needs a byte 0x80-0x9F.
class GlyphEncoder {
  public:
    // The bytes of one character; `line_drawing`: sent inside the line-drawing set.
    struct Bytes {
        std::array<char, 4> data{};
        std::uint8_t size = 0;
        bool line_drawing = false;
        std::string_view view() const { return {data.data(), size}; }
    };

    // UTF-8.
    GlyphEncoder() = default;
    GlyphEncoder(const Charset& charset, const LineDrawingSet& set);

    Bytes encode(char32_t ch) const;
    // The bytes into the line-drawing set and out of it; `first` is the first time since
    // the terminal may have been reset, when some terminals need it enabled too.
    std::string line_drawing_on(bool first) const;
    const std::string& line_drawing_off() const { return off_; }

  private:
    Charset charset_;
    // The byte that draws each VT100 line-drawing character; 0 where none does.
    std::array<char, 128> drawn_by_{};
    std::string on_;
    std::string off_;
    std::string enable_;
};
