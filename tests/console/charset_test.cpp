#include "console/charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(Charset, UnicodeAndAsciiNamesAndUnknownOnesKeepUtf8) {
    for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968", "", "NO-SUCH-SET-9"})
        EXPECT_TRUE(Charset::named(name).utf8()) << name;
    for (const char* name : {"ISO-8859-1", "iso88591", "KOI8-R", "CP1252", "ISO-8859-7"})
        EXPECT_FALSE(Charset::named(name).utf8()) << name;
}

struct Encoding {
    const char* codeset;
    char32_t ch;
    std::optional<std::string> bytes;  // none: the set has no byte for it
};

TEST(Charset, EachCharacterGoesOutAsItsSetsByteAndNeverAsAControl) {
    const Encoding cases[] = {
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
    };
    for (const Encoding& c : cases) {
        std::string out = "<";
        const bool appended = Charset::named(c.codeset).append(out, c.ch);
        const std::string what = std::string(c.codeset) + " U+" + std::to_string(c.ch);
        EXPECT_EQ(appended, c.bytes.has_value()) << what;
        EXPECT_EQ(out.substr(1), c.bytes.value_or("")) << what;
        EXPECT_EQ(out.front(), '<') << what;
    }
}

TEST(Charset, WhatASetLacksBecomesAnAsciiLookAlikeOrAQuestionMark) {
    const Charset latin1 = Charset::named("ISO-8859-1");
    const Charset koi8 = Charset::named("KOI8-R");
    const struct {
        const Charset& set;
        char32_t ch;
        const char* shown;
    } cases[] = {
        {latin1, U'╔', "+"}, {latin1, U'═', "="}, {latin1, U'║', "|"},  {latin1, U'─', "-"},
        {latin1, U'┼', "+"}, {latin1, U'█', "#"}, {latin1, U'α', "?"},  {latin1, U'é', "\xE9"},
        {koi8, U'é', "e"},   {koi8, U'Ñ', "N"},   {koi8, U'═', "\xA0"},
    };
    for (const auto& c : cases) {
        std::string out;
        c.set.append_or_substitute(out, c.ch);
        EXPECT_EQ(out, c.shown) << "U+" << std::to_string(c.ch);
    }
}

TEST(Charset, APageKeepsItsLineEndsAndFormFeed) {
    const std::string page = "Ren\xC3\xA9\n\f\n\xE2\x95\x94";
    EXPECT_EQ(Charset::named("ISO-8859-1").from_utf8(page), "Ren\xE9\n\f\n+");
    EXPECT_EQ(Charset{}.from_utf8(page), page);
}

TEST(Charset, TypedBytesDecodeInTheSet) {
    const struct {
        const char* codeset;
        unsigned char byte;
        char32_t ch;  // 0: not a character of its own
    } cases[] = {
        {"ISO-8859-1", 0xE9, U'é'}, {"ISO-8859-1", 0xE1, U'á'}, {"ISO-8859-7", 0xE1, U'α'},
        {"KOI8-R", 0xA0, U'═'},     {"ISO-8859-3", 0xA5, 0},    {"ISO-8859-1", 0x41, 0},
        {"UTF-8", 0xE9, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Charset::named(c.codeset).decode(c.byte), c.ch) << c.codeset << " " << +c.byte;
}

// The locale is read for its character set alone: the program's own stays as it was
// ("C"), so that numbers and messages do not change with it.
Charset of_locale(const char* locale) {
    const char* outer = std::getenv("LC_ALL");
    const std::optional<std::string> saved =
        outer ? std::optional<std::string>(outer) : std::nullopt;
    ::setenv("LC_ALL", locale, 1);
    const Charset set = Charset::of_locale();
    if (saved) {
        ::setenv("LC_ALL", saved->c_str(), 1);
    } else {
        ::unsetenv("LC_ALL");
    }
    return set;
}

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
    const bool installed = std::setlocale(LC_CTYPE, locale) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    if (!installed) GTEST_SKIP() << locale << " is not installed; scripts/deps.sh test makes it";
    const Charset set = of_locale(locale);
    EXPECT_FALSE(set.utf8());
    EXPECT_EQ(set.decode(0xE9), U'é');
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
