/*
 * Checks that parse_number takes signed whole numbers from -32768 to 32767, with blanks or tabs
 * around them, and gives no value for other text.
 */
#include "console/number_reply.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* reply;
    NumberReply expected;
};

TEST(ParseNumber, WholeNumbersInTheSixteenBitRange) {
    const Case cases[] = {
        {"", 0},   {"   ", 0}, {"7", 7},         {"  10 ", 10},      {"-3", -3},
        {"+5", 5}, {"007", 7}, {"32767", 32767}, {"-32768", -32768}, {"\t99\t", 99},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_number(c.reply), c.expected) << '"' << c.reply << '"';
}

TEST(ParseNumber, AnythingElseIsNoNumberAndNeverWrapsAround) {
    // 65546 is 65536 + 10, so keeping just its low 16 bits would give 10; 32768 and -32769 are one
    // step outside the range.
    const char* replies[] = {"abc",    "7x", "1.5", "1 0", "99999", "65546", "32768",
                             "-32769", "-",  "+",   "--1", "5-",    "1e3",   "0x10"};
    for (const char* reply : replies)
        EXPECT_EQ(parse_number(reply), std::nullopt) << reply;
}

}  // namespace
