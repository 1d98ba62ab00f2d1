/*
 * Checks which bytes GlyphEncoder picks for a character: the character set's own byte if it is
 * usable, else a line drawing byte, else an ASCII look-alike or a question mark. Each result also
 * tells whether the terminal must be in its line drawing set when the bytes arrive. The later
 * tests cover when such a set is refused and how it is switched on and off.
 */
#include "console/posix/terminal/glyph_encoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Filled from the terminfo entry before main runs, and then shared by the tests below.
const LineDrawingSet XTERM = terminal_caps("xterm-256color").line_drawing;

struct Case {
    const char* what;
    GlyphEncoder encoder;
    char32_t ch;
    std::string bytes;
    bool line_drawing;
};

TEST(GlyphEncoder, TheSetsOwnByteFirstThenLineDrawingThenALookAlike) {
    const Charset latin1 = Charset::named("ISO-8859-1");
    const Charset koi8 = Charset::named("KOI8-R");
    const GlyphEncoder latin1_acs(latin1, XTERM);
    const GlyphEncoder latin1_plain(latin1, LineDrawingSet{});
    // The letter q and a horizontal line both go out as the byte q, so only the flag tells them
    // apart. KOI8-R has its single line at 0x80, in the range of C1 controls, so line drawing is
    // used for it, while its double line at 0xA0 goes out as it is.
    const Case cases[] = {
        {"ascii", latin1_acs, U'q', "q", false},
        {"latin-1 letter", latin1_acs, U'é', "\xE9", false},
        {"latin-1 has the degree sign itself", latin1_acs, U'°', "\xB0", false},
        {"double corner drawn single", latin1_acs, U'╔', "l", true},
        {"double line drawn single", latin1_acs, U'═', "q", true},
        {"single vertical", latin1_acs, U'│', "x", true},
        {"cross", latin1_acs, U'╬', "n", true},
        {"shade", latin1_acs, U'▒', "a", true},
        {"not in either", latin1_acs, U'α', "?", false},
        {"no line drawing: corner", latin1_plain, U'╔', "+", false},
        {"no line drawing: double line", latin1_plain, U'═', "=", false},
        {"no line drawing: vertical", latin1_plain, U'║', "|", false},
        {"koi8-r has double lines", GlyphEncoder(koi8, XTERM), U'═', "\xA0", false},
        {"koi8-r single line is at 0x80", GlyphEncoder(koi8, XTERM), U'─', "q", true},
        {"utf-8 box", GlyphEncoder(Charset{}, XTERM), U'╔', "\xE2\x95\x94", false},
        {"default is utf-8", GlyphEncoder(), U'é', "\xC3\xA9", false},
    };
    for (const Case& c : cases) {
        const GlyphEncoder::Bytes bytes = c.encoder.encode(c.ch);
        EXPECT_EQ(bytes.view(), c.bytes) << c.what;
        EXPECT_EQ(bytes.line_drawing, c.line_drawing) << c.what;
    }
}

// A set is used only if it can be entered and left without a byte an 8-bit terminal
// takes for a C1 control, and only for the characters it draws with a printable byte.
TEST(GlyphEncoder, LineDrawingThatNeedsControlBytesIsNotUsed) {
    const Charset latin1 = Charset::named("ISO-8859-1");
    // A set holds pairs of a glyph's letter and the byte that draws it, then the strings that
    // enter, leave and enable it. In "l\xdaqq" the corner l is drawn by 0xDA, which is printable
    // and so is used. A plus sign as the result means that line drawing was passed over for the
    // corner.
    const struct {
        const char* what;
        LineDrawingSet set;
        std::string corner;
    } cases[] = {
        {"xterm", XTERM, "l"},
        {"no way out", {"lqkq", "\x1b(0", "", ""}, "+"},
        {"8-bit CSI to enter",
         {"lqkq",
          "\x9b"
          "11m",
          "\x9b"
          "10m",
          ""},
         "+"},
        {"corner drawn by a control byte", {"l\x0eqq", "\x0e", "\x0f", ""}, "+"},
        {"corner drawn by a C1 byte", {"l\x9aqq", "\x0e", "\x0f", ""}, "+"},
        {"corner drawn by a PC byte", {"l\xdaqq", "\x1b[11m", "\x1b[10m", ""}, "\xDA"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GlyphEncoder(latin1, c.set).encode(U'╔').view(), c.corner) << c.what;
}

TEST(GlyphEncoder, EnablesTheSetTheFirstTimeWhereTheTerminalNeedsIt) {
    const GlyphEncoder vt100(Charset::named("ISO-8859-1"), terminal_caps("vt100").line_drawing);
    // The first switch sends the enabling string and then 0x0E; later ones need only the 0x0E, as
    // the next check shows.
    EXPECT_EQ(vt100.line_drawing_on(true), "\x1b(B\x1b)0\x0e");
    EXPECT_EQ(vt100.line_drawing_on(false), "\x0e");
    EXPECT_EQ(vt100.line_drawing_off(), "\x0f");
}

}  // namespace
