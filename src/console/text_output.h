#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The number form shared by screen and paper: a space (a minus sign if negative), the
// digits, a space.
std::string format_number(std::int16_t n);

// Line-oriented text output, the part that the screen and the printer have in common,
// so that a line written to both comes from the same code.
class TextOutput {
  public:
    virtual ~TextOutput() = default;
    virtual void put_text(std::string_view text) = 0;
    virtual void end_line() = 0;

    void put_line(std::string_view text) {
        put_text(text);
        end_line();
    }
    void put_number(std::int16_t n) { put_text(format_number(n)); }
    void put_number_line(std::int16_t n) { put_line(format_number(n)); }
};
