/*
 * Checks how raw_page turns a UTF-8 page into printer bytes, first against exact bytes for small
 * pages, then on a whole printed page by taking the CRs out again and comparing the rest with
 * cp437::from_utf8.
 */
#include "console/printer_page.h"

#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "run/expected_rows.h"

namespace {

TEST(RawPage, IsCodePage437WithEachLineEndedByCrLf) {
    struct Case {
        const char* what;
        std::string page;
        std::string bytes;
    };
    const Case cases[] = {
        {"lines", "Fame 10\nMoney 7\n", "Fame 10\r\nMoney 7\r\n"},
        {"an empty line and a last line with no end", "a\n\nb", "a\r\n\r\nb"},
        {"box lines and an accent", "╔═╗\n║é║\n", "\xC9\xCD\xBB\r\n\xBA\x82\xBA\r\n"},
        {"the closing form feed", "x\n\f", "x\r\n\f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raw_page(c.page), c.bytes) << c.what;
}

// A whole page as the program prints it: every line end is CR LF, and nothing else changes.
TEST(RawPage, AWholePrintedPageKeepsItsLinesInCodePage437) {
    const std::string page =
        printed_page("Zoë Brontë", "2024-02-29", {100, 0, 7, 100, 65, 30, 52, 44, 71, 29});
    const std::string raw = raw_page(page);
    std::string lf_only;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            // A CR as the last byte could have no LF after it, so the test stops here before
            // looking at the next byte.
            ASSERT_LT(i + 1, raw.size());
            EXPECT_EQ(raw[i + 1], '\n') << "a CR alone at " << i;
            continue;
        }
        const bool bare_lf = raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r');
        EXPECT_FALSE(bare_lf) << "a bare LF at " << i;
        lf_only += raw[i];
    }
    // With the CRs dropped, "a\r\nb" is back to "a\nb", so any other byte added, lost or changed
    // shows here.
    EXPECT_EQ(lf_only, cp437::from_utf8(page));
}

}  // namespace
