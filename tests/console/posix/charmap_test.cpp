/*
 * Checks that parse_charmap() turns the text of a glibc charmap into a table from byte to
 * character, and that load_charmap() finds such a file, gzipped, in a folder by its name. The same
 * sample text serves both: the parsing tests pass it directly, and the fixture packs it with the
 * gzip program into a temporary folder. A refused set is nullopt as a whole, while a byte without
 * a character is nullopt inside the table. The last test needs charmaps installed on the system
 * and is skipped when one is absent.
 */
#include "console/posix/charmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/platform.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// A charmap as glibc writes one, its ASCII as one range.
std::string charmap(const std::string& header, const std::string& mappings) {
    // The WIDTH section repeats <U00E9> with two bytes, so a parser that read on past END CHARMAP
    // would meet what looks like a multibyte mapping.
    return "<code_set_name> TEST-SET\n<comment_char> %\n<escape_char> /\n" + header +
           "% alias TESTING\nCHARMAP\n<U0000>..<U007F> /x00 ASCII\n" + mappings +
           "END CHARMAP\nWIDTH\n<U00E9> /xdd/xdd 2\nEND WIDTH\n";
}

// Bytes are written in three bases after the escape character: /xdd is hexadecimal, /d254 is
// decimal for 0xFE, and /375 is octal for 3*64 + 7*8 + 5 = 253, or 0xFD. The last line claims 0xDD
// again, and the first mapping must win.
const std::string MAPPINGS =
    "<U00A0>     /x80         NO-BREAK SPACE\n"
    "<U00E9>     /xdd         LATIN SMALL LETTER E WITH ACUTE\n"
    "<U20AC>     /d254        EURO SIGN\n"
    "<U00DF>     /375         SHARP S\n"
    "<U00E8>     /xdd         SECOND NAME FOR A BYTE, NOT TAKEN\n";

TEST(Charmap, ASingleByteSetGivesEachOfItsBytes) {
    const std::optional<ByteCharacters> set = parse_charmap(charmap("", MAPPINGS), "TEST_SET");
    ASSERT_TRUE(set);
    EXPECT_EQ((*set)['A'], U'A');
    EXPECT_EQ((*set)[0], U'\0');
    EXPECT_EQ((*set)[0x80], U'\u00A0');
    EXPECT_EQ((*set)[0xDD], U'é');
    EXPECT_EQ((*set)[0xFE], U'€');
    EXPECT_EQ((*set)[0xFD], U'ß');
    EXPECT_EQ((*set)[0x81], std::nullopt);
    // The name matches the alias, which stands in a comment line of the header, whatever the case
    // of its letters.
    EXPECT_TRUE(parse_charmap(charmap("", MAPPINGS), "testing"));
}

// In the range case 16 characters start at byte 0xF8, so the last would need 0x107.
TEST(Charmap, AnotherSetOrOneOfSeveralBytesOrNoAsciiIsRefused) {
    const struct {
        const char* what;
        std::string text;
        const char* name;
    } cases[] = {
        {"another name", charmap("", MAPPINGS), "NEXTSTEP"},
        {"two bytes", charmap("", MAPPINGS + "<U4E00> /x81/x40 CJK\n"), "TEST-SET"},
        {"several bytes each", charmap("<mb_cur_max> 2\n", MAPPINGS), "TEST-SET"},
        {"a byte past 0xFF", charmap("", "<U00E9> /x100 E\n"), "TEST-SET"},
        {"a range past 0xFF", charmap("", "<U00E0>..<U00EF> /xf8 E\n"), "TEST-SET"},
        {"no ASCII", "<code_set_name> OTHER\n<U00C1> /x41 A\n", "OTHER"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_charmap(c.text, c.name), std::nullopt) << c.what;
}

// TESTING.gz lies one level above the charmaps folder on purpose: "../TESTING" then names a real,
// readable set, and its refusal cannot be put down to a missing file.
class CharmapFolder : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(charmaps_);
        gzip(charmaps_ / "TEST-SET", charmap("", MAPPINGS));
        gzip(folder_.path / "TESTING", charmap("", MAPPINGS));
        std::ofstream(charmaps_ / "BROKEN.gz") << "\x1F\x8B not gzip";
    }

    static void gzip(const fs::path& file, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // gzip replaces the file with one ending in .gz.
        std::ofstream(file) << text;
        ASSERT_EQ(std::system(("gzip -9 '" + file.string() + "'").c_str()), 0);
    }

    std::optional<ByteCharacters> load(const char* name) const {
        return load_charmap(charmaps_.string(), name);
    }

    // Must stay declared before charmaps_, whose initializer reads its path.
    TemporaryFolder folder_;
    const fs::path charmaps_ = folder_.path / "charmaps";
};

TEST_F(CharmapFolder, ASetsFileIsFoundByItsNameWithUnderscoresAsDashes) {
    for (const char* name : {"TEST-SET", "TEST_SET"}) {
        const std::optional<ByteCharacters> set = load(name);
        ASSERT_TRUE(set) << name;
        EXPECT_EQ((*set)[0xDD], U'é') << name;
    }
}

// The name comes from a locale anyone may have made.
TEST_F(CharmapFolder, ANameThatCouldLeaveTheFolderABrokenFileOrNoneIsRefused) {
    for (const char* name : {"../TESTING", "..", ".TEST-SET", "", "TEST-SET/", "BROKEN", "NONE"})
        EXPECT_EQ(load(name), std::nullopt) << name;
}

// Where iconv knows a set too, glibc's charmap for it must say the same of every byte.
TEST(Charmap, TheSystemsCharmapsAgreeWithIconv) {
    for (const char* name : {"MAC_CENTRALEUROPE", "KOI8-R", "CP1252", "IBM437"}) {
        const std::optional<ByteCharacters> set = load_charmap(SYSTEM_CHARMAPS, name);
        // Skipping leaves the whole test, so names later in the list are not compared either.
        if (!set) GTEST_SKIP() << "no charmap for " << name << "; the locales package has them";
        for (unsigned byte = 0; byte < 0x100; ++byte) {
            const char bytes[] = {static_cast<char>(byte)};
            // The array has no terminating zero, hence the explicit length of 1, which also lets
            // byte 0 be asked about.
            const CodesetReading iconv = read_codeset(name, std::string_view(bytes, 1));
            const bool character = iconv.reading == Reading::Character;
            EXPECT_EQ((*set)[byte].has_value(), character) << name << " " << byte;
            if (character && (*set)[byte]) {
                EXPECT_EQ(*(*set)[byte], iconv.ch) << name << " " << byte;
            }
        }
    }
}

}  // namespace
