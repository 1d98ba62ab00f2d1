#include "console/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every byte shows as a character of its own (0x00 as a blank, like 0x20), and every
// one that can be typed or written in the source comes back as itself.
TEST(Cp437, EachByteHasItsOwnCharacterAndComesBackFromIt) {
    std::set<char32_t> shown;
    for (int b = 1; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_TRUE(shown.insert(cp437::to_unicode(byte)).second) << "byte " << b;
        if (b < 0x20 || b == 0x7F) continue;
        EXPECT_EQ(cp437::from_typed(cp437::to_unicode(byte)), byte) << "byte " << b;
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(cp437::from_utf8(cp437::to_utf8(text)), text) << "byte " << b;
    }
}

TEST(Cp437, TheBoxLettersAndWhatHasNoByte) {
    EXPECT_EQ(cp437::from_utf8("╔═╗║╚╝é"), "\xC9\xCD\xBB\xBA\xC8\xBC\x82");
    EXPECT_EQ(cp437::to_utf8("\xC9\x82\x01"), "╔é☺");
    EXPECT_EQ(cp437::from_typed(U'€'), '?');
    EXPECT_EQ(cp437::from_typed(U'☺'), '?') << "never a control position";
    EXPECT_EQ(cp437::from_utf8("\xE2\x82"), "?") << "a cut sequence";
    EXPECT_EQ(cp437::from_utf8("\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82z"), "??????????z")
        << "overlong, surrogate, above U+10FFFF, cut: one '?' per maximal subpart";
}

}  // namespace
