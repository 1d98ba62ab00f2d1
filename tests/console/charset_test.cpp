/*
 * Checks how a character set is found by name or by locale, and how text passes through it both
 * ways: characters out to bytes, typed bytes in to characters. Several tests walk a table of cases
 * and attach the set's name and the character or bytes to a failure. Writing is tried in two
 * forms, for a terminal and off one, which differ over bytes 0x80 to 0x9F. The locale tests change
 * the LC_ALL variable for the length of one call, put it back, and then check that the process
 * locale has not moved.
 */
#include "console/charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

// A set the system cannot convert from: its ASCII alone is known.
constexpr const char* UNKNOWN = "NO-SUCH-SET-9";

// ASCII is a subset of UTF-8, so a name for plain ASCII such as ANSI_X3.4-1968 selects UTF-8 as
// well. A name that nothing can convert is not treated that way: its set is neither UTF-8 nor
// known.
TEST(Charset, UnicodeAndAsciiNamesKeepUtf8AndAnUnknownOneIsNoUtf8) {
    for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968", ""})
        EXPECT_TRUE(Charset::named(name).utf8()) << name;
    for (const char* name : {"ISO-8859-1", "iso88591", "KOI8-R", "CP1252", "ISO-8859-7", UNKNOWN})
        EXPECT_FALSE(Charset::named(name).utf8()) << name;
    EXPECT_TRUE(Charset::named("KOI8-R").known());
    // iconv lacks it; glibc's charmap for it does not.
    EXPECT_TRUE(Charset::named("NEXTSTEP").known());
    EXPECT_TRUE(Charset{}.known());
    EXPECT_FALSE(Charset::named(UNKNOWN).known());
}

// A case without bytes means that append must refuse the character. That includes characters the
// set does hold, but at a byte that must not go to a terminal, such as € in CP1252.
struct Encoding {
    const char* codeset;
    char32_t ch;
    std::optional<std::string> bytes;  // none: the set has no byte for it
};

// off_terminal picks the form under test: the set as named, which holds back an 8-bit set's
// characters at 0x80 to 0x9F, or the one off_terminal() returns, which lets them through.
void expect_written(std::initializer_list<Encoding> cases, bool off_terminal) {
    for (const Encoding& c : cases) {
        const Charset set = Charset::named(c.codeset);
        // The marker in front shows that append adds to the text it is given: it must still be
        // there afterwards, followed by the character's bytes alone.
        std::string out = "<";
        const bool appended = (off_terminal ? set.off_terminal() : set).append(out, c.ch);
        const std::string what = std::string(c.codeset) + " U+" + std::to_string(c.ch);
        EXPECT_EQ(appended, c.bytes.has_value()) << what;
        // A refused character must leave nothing behind, so its expected text is empty.
        EXPECT_EQ(out.substr(1), c.bytes.value_or("")) << what;
        EXPECT_EQ(out.front(), '<') << what;
    }
}

TEST(Charset, EachCharacterGoesOutAsItsSetsByteAndNeverAsAControl) {
    expect_written(
        {
            {"ISO-8859-1", U'A', "A"},
            {"ISO-8859-1", U'é', "\xE9"},
            {"ISO-8859-1", U'\u00A0', "\xA0"},
            {"ISO-8859-1", U'╔', std::nullopt},
            {"ISO-8859-1", U'€', std::nullopt},
            {"ISO-8859-1", U'\u0085', std::nullopt},
            {"ISO-8859-1", U'\a', std::nullopt},
            {"ISO-8859-15", U'€', "\xA4"},
            {"ISO-8859-15", U'¤', std::nullopt},
            {"ISO-8859-7", U'α', "\xE1"},
            {"KOI8-R", U'═', "\xA0"},
            // KOI8-R has these at 0x80 and 0x9C, where an 8-bit terminal sees C1 controls.
            {"KOI8-R", U'─', std::nullopt},
            {"KOI8-R", U'°', std::nullopt},
            {"KOI8-R", U'é', std::nullopt},
            {"CP1252", U'é', "\xE9"},
            {"CP1252", U'€', std::nullopt},
            {"UTF-8", U'╔', "\xE2\x95\x94"},
            {"UTF-8", U'\u0085', std::nullopt},
            // Code page 437 has its letters at 0x80-0x9F too.
            {"CP437", U'ë', std::nullopt},
            {"CP437", U'═', "\xCD"},
            {"MAC_CENTRALEUROPE", U'ß', "\xA7"},
            // From glibc's charmap: iconv has no converter for it.
            {"NEXTSTEP", U'é', "\xDD"},
            {"NEXTSTEP", U'£', "\xA3"},
            {"NEXTSTEP", U'Ä', std::nullopt},
            {"NEXTSTEP", U'╔', std::nullopt},
            {UNKNOWN, U'A', "A"},
            {UNKNOWN, U'é', std::nullopt},
        },
        false);
}

// Text that reaches no terminal (a pipe, a file) has the set's characters at 0x80-0x9F.
TEST(Charset, OffATerminalTheSetsCharactersAt0x80To0x9FAreWrittenToo) {
    // U+0085 stays refused in ISO-8859-1 although its byte lies in the range now open, because
    // there it is a control and not a character.
    expect_written(
        {
            {"CP437", U'ë', "\x89"},
            {"CP437", U'Ö', "\x99"},
            {"CP437", U'Ç', "\x80"},
            {"CP437", U'£', "\x9C"},
            {"CP437", U'═', "\xCD"},
            {"KOI8-R", U'─', "\x80"},
            {"NEXTSTEP", U'Ä', "\x85"},
            {"NEXTSTEP", U'\u00A0', "\x80"},
            {"ISO-8859-1", U'é', "\xE9"},
            {"ISO-8859-1", U'\u0085', std::nullopt},
            {UNKNOWN, U'é', std::nullopt},
            {"UTF-8", U'ë', "\xC3\xAB"},
        },
        true);
}

// The set's own byte comes first, then an ASCII look-alike, then a question mark. So é is 0xE9 in
// ISO-8859-1 but e in KOI8-R, which lacks it, and α, for which no look-alike is expected, becomes
// ? in ISO-8859-1.
TEST(Charset, WhatASetLacksBecomesAnAsciiLookAlikeOrAQuestionMark) {
    const Charset latin1 = Charset::named("ISO-8859-1");
    const Charset koi8 = Charset::named("KOI8-R");
    const Charset unknown = Charset::named(UNKNOWN);
    const Charset nextstep = Charset::named("NEXTSTEP");
    const struct {
        // A reference, so the sets above must live as long as the table.
        const Charset& set;
        char32_t ch;
        const char* shown;
    } cases[] = {
        {latin1, U'╔', "+"},   {latin1, U'═', "="},      {latin1, U'║', "|"},
        {latin1, U'─', "-"},   {latin1, U'┼', "+"},      {latin1, U'█', "#"},
        {latin1, U'α', "?"},   {latin1, U'é', "\xE9"},   {koi8, U'é', "e"},
        {koi8, U'Ñ', "N"},     {koi8, U'═', "\xA0"},     {unknown, U'║', "|"},
        {unknown, U'é', "e"},  {unknown, U'α', "?"},     {unknown, U'A', "A"},
        {nextstep, U'║', "|"}, {nextstep, U'é', "\xDD"}, {nextstep, U'α', "?"},
    };
    for (const auto& c : cases) {
        std::string out;
        c.set.append_or_substitute(out, c.ch);
        EXPECT_EQ(out, c.shown) << "U+" << std::to_string(c.ch);
    }
}

// Line ends and the form feed pass, although append refuses a control such as the bell. The two
// UTF-8 bytes of é become the single 0xE9, while the default set gives the page back byte for
// byte.
TEST(Charset, APageKeepsItsLineEndsAndFormFeed) {
    const std::string page = "Ren\xC3\xA9\n\f\n\xE2\x95\x94";
    EXPECT_EQ(Charset::named("ISO-8859-1").from_utf8(page), "Ren\xE9\n\f\n+");
    EXPECT_EQ(Charset{}.from_utf8(page), page);
}

// Incomplete means that more bytes could still make a character, Invalid that they could not: in
// GB18030 0x81 0x30 waits for two more bytes and then reads as U+0080, but 0xFD 0x20 is refused.
// Reading has no terminal limit, so KOI8-R's 0x80 is ─ here though writing it to a terminal is
// refused. A UTF-8 set answers Invalid even for a well-formed é.
TEST(Charset, TypedBytesReadAsWholeCharactersOfTheSet) {
    const struct {
        const char* codeset;
        std::string bytes;
        Reading reading;
        char32_t ch;
    } cases[] = {
        {"ISO-8859-1", "\xE9", Reading::Character, U'é'},
        {"ISO-8859-7", "\xE1", Reading::Character, U'α'},
        {"ISO-8859-3", "\xA5", Reading::Invalid, 0},
        {"KOI8-R", "\xA0", Reading::Character, U'═'},
        {"KOI8-R", "\x80", Reading::Character, U'─'},
        {"CP1252", "\x9E", Reading::Character, U'ž'},
        {"CP1252", "\x9B", Reading::Character, U'›'},
        {"CP1251", "\x8A", Reading::Character, U'Љ'},
        {"GB18030", "\xFD", Reading::Incomplete, 0},
        {"GB18030", "\xFD\x8F", Reading::Character, U'\u9F94'},
        {"GB18030", "\x81\x30", Reading::Incomplete, 0},
        {"GB18030", "\x81\x30\x81\x30", Reading::Character, U'\u0080'},
        {"GB18030", "\xFD\x20", Reading::Invalid, 0},
        {"EUC-JP", "\x8F\xA2", Reading::Incomplete, 0},
        {"EUC-JP", "\x8F\xA2\xAF", Reading::Character, U'˘'},
        {"BIG5", "\xA4\x40", Reading::Character, U'一'},
        {"UTF-8", "\xC3\xA9", Reading::Invalid, 0},
        {"CP437", "\x89", Reading::Character, U'ë'},
        {"MAC_CENTRALEUROPE", "\x8E", Reading::Character, U'é'},
        {"NEXTSTEP", "\xDD", Reading::Character, U'é'},
        {"NEXTSTEP", "\x85", Reading::Character, U'Ä'},
        {"NEXTSTEP", "\xFE", Reading::Invalid, 0},
        {UNKNOWN, "\xE9", Reading::Invalid, 0},
        {UNKNOWN, "\x9B", Reading::Invalid, 0},
    };
    for (const auto& c : cases) {
        const CodesetReading got = Charset::named(c.codeset).read(c.bytes);
        std::string what = c.codeset;
        what += ' ';
        what += testing::PrintToString(c.bytes);
        EXPECT_EQ(got.reading, c.reading) << what;
        // Only a whole character has a code to compare; the 0 in the other rows just fills the
        // field.
        if (c.reading == Reading::Character) {
            EXPECT_EQ(got.ch, c.ch) << what;
        }
    }
}

// Where 0x80-0x9F are characters, or bytes of them, a terminal sends no C1 control there.
TEST(Charset, OnlyASetThatLeaves0x80To0x9FFreeHasC1Controls) {
    for (const char* codeset : {"UTF-8", "ISO-8859-1", "ISO-8859-7", "TIS-620"})
        EXPECT_TRUE(Charset::named(codeset).c1_controls()) << codeset;
    for (const char* codeset : {"CP1252", "CP1251", "KOI8-R", "CP866", "GB18030", "EUC-JP", "BIG5",
                                "EUC-KR", "SHIFT_JIS", "CP437", "NEXTSTEP", UNKNOWN})
        EXPECT_FALSE(Charset::named(codeset).c1_controls()) << codeset;
}

// The locale is read for its character set alone: the program's own stays as it was
// ("C"), so that numbers and messages do not change with it.
Charset of_locale(const char* locale) {
    // The pointer from getenv may no longer hold once setenv changes the variable, so the value is
    // copied first. An unset variable is kept apart from an empty one, since it has to be removed
    // again and not set.
    const char* outer = std::getenv("LC_ALL");
    const std::optional<std::string> saved =
        outer ? std::optional<std::string>(outer) : std::nullopt;
    ::setenv("LC_ALL", locale, 1);
    // LC_ALL overrides LC_CTYPE and LANG, so the result does not depend on the environment the
    // tests run in.
    const Charset set = Charset::of_locale();
    if (saved) {
        ::setenv("LC_ALL", saved->c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    return set;
}

// The last name mentions ISO-8859-1 but belongs to no real locale: the set must come from a locale
// that loads, not from the text after the dot.
TEST(Charset, AUtf8OrCLocaleOrOneThatCannotBeLoadedKeepsUtf8) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.ISO-8859-1"}) {
        EXPECT_TRUE(of_locale(locale).utf8()) << locale;
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before) << locale;
    }
}

TEST(Charset, AnEightBitLocaleGivesItsSet) {
    const char* locale = "en_US.ISO-8859-1";
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing when it cannot load the locale. The probe is
    // undone at once, before the skip can leave the test, so that the final comparison starts from
    // the same state.
    const bool installed = std::setlocale(LC_CTYPE, locale) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    if (!installed) GTEST_SKIP() << locale << " is not installed; scripts/deps.sh test makes it";
    const Charset set = of_locale(locale);
    EXPECT_FALSE(set.utf8());
    EXPECT_EQ(set.read("\xE9").ch, U'é');
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
