#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/platform.h"

// Code page 437 is the console's character set: its characters as Unicode and UTF-8.
namespace cp437 {

// The Unicode character that a code page 437 byte shows as.
char32_t to_unicode(unsigned char byte);

// The code page 437 byte for a Unicode character typed by the user, or '?' when there
// is none. Never returns a byte in the control positions 0x00-0x1F or 0x7F.
unsigned char from_typed(char32_t ch);

// Code page 437 text as UTF-8.
std::string to_utf8(std::string_view text);

// UTF-8 text (a literal in the source, for example) as code page 437.
std::string from_utf8(std::string_view text);

// How the UTF-8 at the start of `bytes` (not empty) reads, by Unicode's definition of
// well-formed (no overlong form, surrogate or value above U+10FFFF): a Character of
// `length` bytes; Incomplete where all of `bytes` begins one; else Invalid, `length` being
// the maximal subpart that stands for one U+FFFD (at least one byte). The one UTF-8
// decoder.
struct Utf8Reading {
    Reading reading = Reading::Invalid;
    char32_t ch = 0;
    std::size_t length = 0;
};
Utf8Reading read_utf8(std::string_view bytes);

// The character of the UTF-8 sequence at text[i], which must be in range; i moves past
// it. A bad sequence (its maximal subpart, or an unfinished one at the end) gives U+FFFD.
char32_t next_utf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of one Unicode character.
void append_utf8(std::string& out, char32_t ch);

}  // namespace cp437
