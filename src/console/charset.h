#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/platform.h"

// The character set the user's terminal and files are in, as the locale names it: UTF-8,
// or another set (ISO-8859-x, KOI8-R, CP1252, or one of several bytes per character such
// as GB18030 or Big5). What is typed is read in the set, whole characters at a time. What
// is written is ASCII and the set's single bytes from 0xA0 up: 0x80-0x9F are C1 controls
// to a terminal, so none is written there; text that reaches no terminal has them too.
class Charset {
  public:
    // UTF-8.
    Charset() = default;
    // The set that a codeset name (as nl_langinfo(CODESET) gives it) stands for. ASCII, the
    // C locale's, counts as UTF-8: most terminals run with LANG=C are UTF-8. A set the
    // system knows no way to convert (iconv lacks it, and glibc's charmap too where it is
    // one of single bytes) is known by its ASCII alone: nothing else is written in it, and
    // its other bytes read as no character.
    static Charset named(std::string_view codeset);
    // The set of this process's locale (LC_ALL, LC_CTYPE, LANG); UTF-8 when that locale
    // cannot be loaded. The program's own locale is left as it was.
    static Charset of_locale();
    // The same set for text that reaches no terminal (a pipe, a file): its characters at
    // 0x80-0x9F are written too.
    Charset off_terminal() const;

    bool utf8() const { return utf8_; }
    // Whether the system knows the set beyond its ASCII.
    bool known() const { return known_; }
    // Appends `ch` in this set; false, with nothing appended, when the set has no byte for
    // it. Controls (below 0x20, 0x7F-0x9F) are never appended.
    bool append(std::string& out, char32_t ch) const;
    // Appends `ch`, else an ASCII look-alike, else '?'.
    void append_or_substitute(std::string& out, char32_t ch) const;
    // UTF-8 text in this set, each character as append_or_substitute has it.
    std::string from_utf8(std::string_view text) const;
    // Whether typed bytes 0x80-0x9F are C1 controls, as in UTF-8 and ISO-8859-x, rather than
    // characters or parts of them, as in CP1252 or GB18030.
    bool c1_controls() const { return c1_controls_; }
    // Typed bytes read as one character of this set; Invalid in UTF-8, which the decoder
    // reads by itself.
    CodesetReading read(std::string_view bytes) const;

  private:
    static constexpr unsigned char FIRST_HIGH = 0x80;

    CodesetReading read_byte(unsigned char byte) const;
    // Appends the byte in [from, to) that is `ch` in this set, if one is.
    bool append_byte(std::string& out, char32_t ch, std::size_t from, std::size_t to) const;

    bool utf8_ = true;
    bool known_ = true;
    bool c1_controls_ = true;
    bool to_terminal_ = true;
    std::string codeset_;
    // What the bytes from 0x80 up are by themselves.
    std::array<CodesetReading, 0x100 - FIRST_HIGH> high_{};
};

// A printable ASCII character that looks like `ch`: a line of a box as '-', '=', '|' or
// '+', an accented letter as its letter, a block as '#'; 0 when there is none.
char ascii_lookalike(char32_t ch);
