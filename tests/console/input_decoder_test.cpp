#include "console/input_decoder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "support/key_text.h"

namespace {

// The keys decoded from the bytes, as text; the input ends after the bytes, as the
// keyboards end it.
std::string decode(const std::string& bytes, bool raw_terminal = false, EditKeys edit_keys = {},
                   const Charset& charset = {}, const FunctionKeyStrings& function_keys = {}) {
    InputDecoder decoder(raw_terminal, edit_keys, charset, function_keys);
    for (char c : bytes)
        decoder.feed(static_cast<unsigned char>(c));
    decoder.abandon_sequence();
    return taken_keys_text(decoder);
}

struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
};

TEST(InputDecoder, MapsCharactersToCodePage437AndDropsControls) {
    const Case cases[] = {
        {"ascii", "Ann 7", "Ann 7"},
        {"line ends", "a\nb\r\nc\rd\n", "a<enter>b<enter>c<enter>d<enter>"},
        {"two CRs are two lines", "\r\r", "<enter><enter>"},
        {"e acute to 0x82", "Ren\xC3\xA9", "Ren\x82"},
        {"box character to 0xC9", "\xE2\x95\x94", "\xC9"},
        {"no code page character", "\xE2\x82\xAC\xF0\x9F\x98\x80", "??"},
        {"smiley glyph is not a control", "\xE2\x98\xBA", "?"},
        {"C0 controls and tab", std::string("a\x01\x07\tb\0c", 7), "abc"},
        {"backspace and delete erase", "ab\x08\x7F", "ab<erase><erase>"},
        {"ctrl-d from a pipe is dropped", "a\x04", "a"},
        {"arrow keys", "\x1B[A\x1B[1;5Cx\x1BOPy", "xy"},
        {"OSC title with BEL", "\x1B]2;title\x07ok", "ok"},
        {"OSC title with ST", "\x1B]0;t\x1B\\ok", "ok"},
        {"clear screen", "\x1B[2Jz", "z"},
        {"UTF-8 C1 controls",
         "a\xC2\x85\xC2\x9B"
         "31mb",
         "ab"},
        {"raw C1 bytes",
         "a\x9B\x9D"
         "b",
         "ab"},
        {"invalid UTF-8", "\xC3(\xFF\xC0\xAF",
         "?(??"
         "?"},
        // One '?' for each maximal subpart; a lone 0x80-0x9F is a C1 control.
        {"overlong and surrogate", "\xE0\x80\xAF\xED\xA0\x80", "????"},
        {"overlong slash", "\xC0\xAF/",
         "?"
         "?/"},
        {"above U+10FFFF", "\xF4\x90\x80\x80z\xF4\x8F\xBF\xBF", "?z?"},
        {"truncated sequence", "\xE2\x95", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(c.bytes), c.keys) << c.name;
}

// The control bytes the line editor takes, as they come out between "a" and "b", from a
// pipe and on a raw terminal with the usual editing keys (Esc b is Alt-b, one sequence).
// Every other C0 byte gives "ab".
struct EditorKey {
    unsigned char byte;
    const char* piped;
    const char* raw;
};
// Line ends, Backspace and Delete act from both kinds of input. 0x04, 0x0C, 0x17 and 0x15 are keys
// only on a raw terminal and vanish from a pipe.
constexpr EditorKey EDITOR_KEYS[] = {
    {'\r', "a<enter>b", "a<enter>b"},
    {'\n', "a<enter>b", "a<enter>b"},
    {0x08, "a<erase>b", "a<erase>b"},
    {0x7F, "a<erase>b", "a<erase>b"},
    {0x04, "ab", "a<end-input>b"},
    {0x0C, "ab", "a<redraw>b"},
    {0x17, "ab", "a<erase-word>b"},
    {0x15, "ab", "a<erase-line>b"},
    {0x1B, "a", "a"},
};

TEST(InputDecoder, EveryControlByteTheEditorDoesNotTakeIsDropped) {
    for (int byte = 0; byte < 0x80; ++byte) {
        // Leaves 0x00 to 0x1F and 0x7F. Each starts with the expectation that it is dropped, "ab",
        // which a row of the table replaces.
        if (byte >= 0x20 && byte < 0x7F) continue;
        std::string piped = "ab";
        std::string raw = "ab";
        for (const EditorKey& key : EDITOR_KEYS) {
            if (key.byte == byte) {
                piped = key.piped;
                raw = key.raw;
            }
        }
        const std::string bytes = std::string("a") + static_cast<char>(byte) + "b";
        EXPECT_EQ(decode(bytes, false), piped) << "byte " << byte << " from a pipe";
        EXPECT_EQ(decode(bytes, true), raw) << "byte " << byte << " on a raw terminal";
    }
}

// A C1 control, raw or as UTF-8, with the string terminator that ends whatever it may
// have started: nothing of either shows.
TEST(InputDecoder, EveryC1ControlIsDropped) {
    const std::string terminator = "\x1B\\";
    for (int code = 0x80; code < 0xA0; ++code) {
        const std::string byte(1, static_cast<char>(code));
        // U+0080 to U+009F in UTF-8 are 0xC2 followed by the same byte, so a prefix is enough.
        for (const std::string& form : {byte, "\xC2" + byte}) {
            const std::string bytes = "a" + form + terminator + "b";
            const std::string what =
                "C1 " + std::to_string(code) + (form == byte ? "" : " in UTF-8");
            EXPECT_EQ(decode(bytes, false), "ab") << what << " from a pipe";
            EXPECT_EQ(decode(bytes, true), "ab") << what << " on a raw terminal";
        }
    }
}

TEST(InputDecoder, CtrlDIsAKeyOnlyOnARawTerminal) {
    EXPECT_EQ(decode("\x04", true), "<end-input>");
    EXPECT_EQ(decode("\x04", false), "");
}

TEST(InputDecoder, ARawTerminalsOwnEditingKeysEdit) {
    const struct {
        const char* name;
        // In the order erase, erase word, erase line. Keys given here replace the usual ones, so
        // with 0x02 and 0x18 set, 0x17 and 0x15 are dropped; 0 turns a key off. Backspace and
        // Delete both erase whichever of them is set.
        EditKeys keys;
        std::string bytes;
        std::string raw_keys;
    } cases[] = {
        {"usual settings", {}, "a\x7F\x08\x17\x15", "a<erase><erase><erase-word><erase-line>"},
        {"erase is Ctrl-H", {0x08, 0x17, 0x15}, "a\x08\x7F", "a<erase><erase>"},
        {"other word and kill keys",
         {0x7F, 0x02, 0x18},
         "\x02\x18\x17\x15",
         "<erase-word><erase-line>"},
        {"disabled keys", {0x7F, 0, 0}, "\x17\x15x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, true, c.keys), c.raw_keys) << c.name;
        // The dash matters: it matches <erase-word> and <erase-line> but not the plain <erase>,
        // which a pipe does give.
        EXPECT_EQ(decode(c.bytes, false, c.keys).find("<erase-"), std::string::npos)
            << c.name << ": from a pipe only Backspace and Delete edit";
    }
}

TEST(InputDecoder, TakeAllTakesOneKindOutAndKeepsTheOrderOfTheRest) {
    InputDecoder decoder(true);
    for (const char c : std::string("a\x0c"
                                    "b\x0c\r"))
        decoder.feed(static_cast<unsigned char>(c));
    // One call removes both redraws and returns whether it found one, so the second call gives
    // false.
    EXPECT_TRUE(decoder.take_all(KeyKind::Redraw));
    EXPECT_FALSE(decoder.take_all(KeyKind::Redraw));
    EXPECT_EQ(taken_keys_text(decoder), "ab<enter>");
}

// Each case from a pipe and on a raw terminal alike.
TEST(InputDecoder, WellFormedSequencesAreDroppedWhole) {
    const Case cases[] = {
        {"X10 mouse report", "\x1B[M !!7", "7"},
        {"mouse report past column 95",
         "\x1B[M\xE0\xFF\x7F"
         "7",
         "7"},
        {"SGR mouse report", "\x1B[<0;12;5M7", "7"},
        {"Linux console F2 and F5", "Bo\x1B[[Bb\x1B[[E", "Bob"},
        {"Page Up", "\x1B[5~7", "7"},
        {"private parameters and intermediates", "\x1B[?1;2c\x1B[2 q7", "7"},
        {"SS3 with a parameter", "\x1BO2P7", "7"},
        {"charset designation", "\x1B(B7", "7"},
        {"8-bit CSI",
         "\x9B"
         "5~7",
         "7"},
        {"8-bit CSI in UTF-8",
         "\xC2\x9B"
         "5~7",
         "7"},
        {"8-bit SS3", "\x8FQ7", "7"},
        {"8-bit SS3 in UTF-8", "\xC2\x8FQ7", "7"},
        {"8-bit OSC, DCS, SOS, PM, APC",
         "\x9D"
         "0;t\x07\x90q\x1B\\\x98s\x07\x9Ep\x07\x9F"
         "a\x07"
         "7",
         "7"},
        {"the same in UTF-8",
         "\xC2\x9D"
         "0;t\x07\xC2\x90q\x1B\\\xC2\x98s\x07\xC2\x9Ep\x07\xC2\x9F"
         "a\x07"
         "7",
         "7"},
        {"OSC with UTF-8 text",
         "\x1B]2;Ren\xC3\xA9\x07"
         "7",
         "7"},
        {"8-bit DCS and OSC ended by 8-bit ST",
         "\x90x\x9CG\x9D"
         "0;t\x9C"
         "7",
         "G7"},
        {"the same in UTF-8",
         "\xC2\x90x\xC2\x9CG\xC2\x9D"
         "0;t\xC2\x9C"
         "7",
         "G7"},
        {"OSC whose UTF-8 text holds 0x9C, ended by 8-bit ST",
         "\x1B]2;\xC3\x9C"
         "ber\x9C"
         "7",
         "7"},
        {"Esc Esc and an arrow", "\x1B\x1B[A7", "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, false), c.keys) << c.name << " from a pipe";
        EXPECT_EQ(decode(c.bytes, true), c.keys) << c.name << " on a raw terminal";
    }
}

// Every F1 a terminal sends, and sequences a byte away from one; from a pipe all of them
// are dropped.
TEST(InputDecoder, EveryFormOfF1ShowsTheScaleOnARawTerminal) {
    // Three forms count, SS3 P, CSI 11~ and Esc [[A, the first two with an 8-bit introducer as
    // well. The parameter has to be exactly 11: 1~, 111~ and 11;2~ are dropped without a key.
    const Case cases[] = {
        {"SS3 P", "5\x1BOP7", "5<show-scale>7"},
        {"CSI 11~", "5\x1B[11~7", "5<show-scale>7"},
        {"the Linux console's", "5\x1B[[A7", "5<show-scale>7"},
        {"8-bit SS3 P", "5\x8FP7", "5<show-scale>7"},
        {"8-bit SS3 P in UTF-8", "5\xC2\x8FP7", "5<show-scale>7"},
        {"8-bit CSI 11~",
         "5\x9B"
         "11~7",
         "5<show-scale>7"},
        {"F1 twice", "\x1BOP\x1B[[A", "<show-scale><show-scale>"},
        {"SS3 Q, F2", "5\x1BOQ7", "57"},
        {"CSI 1~, Home", "5\x1B[1~7", "57"},
        {"CSI 111~", "5\x1B[111~7", "57"},
        {"CSI 11;2~, Shift-F1", "5\x1B[11;2~7", "57"},
        {"CSI P", "5\x1B[P7", "57"},
        {"the Linux console's F2", "5\x1B[[B7", "57"},
        {"Esc P begins a string, not F1", "5\x1BP\x1B\\7", "57"},
    };
    const std::string show_scale = "<show-scale>";
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, true), c.keys) << c.name;
        std::string piped = c.keys;
        // Derives the result for a pipe by cutting out each <show-scale>: "5<show-scale>7" becomes
        // "57".
        for (auto at = piped.find(show_scale); at != std::string::npos; at = piped.find(show_scale))
            piped.erase(at, show_scale.size());
        EXPECT_EQ(decode(c.bytes, false), piped) << c.name << " from a pipe";
    }
}

// A terminal's own strings for its function keys, as its terminfo entry has them, come
// before every other reading of those bytes: F1 where they name it, nothing for the rest.
TEST(InputDecoder, ATerminalsOwnFunctionKeysComeFirst) {
    const FunctionKeyStrings cons25{"\x1B[M", "\x1B[N"};
    const FunctionKeyStrings vt52{"\x1BP", "\x1BQ"};
    const FunctionKeyStrings sun{"\x1B[224z", "\x1B[225z"};
    // F2 where others have F1, and an F1 that starts with no Esc.
    const FunctionKeyStrings odd{"\x01@\r", "\x1BOP"};
    const struct {
        const char* name;
        const FunctionKeyStrings& keys;
        std::string bytes;
        std::string raw;
    } cases[] = {
        {"cons25's F1, not a mouse report", cons25, "5\x1B[M789", "5<show-scale>789"},
        {"cons25's F1 in 8 bits", cons25, "5\x9BM7", "5<show-scale>7"},
        {"cons25's F2", cons25, "5\x1B[N7", "57"},
        {"the other terminals' F1 still", cons25, "\x1BOP\x1B[11~", "<show-scale><show-scale>"},
        {"vt52's F1, not a string", vt52, "5\x1BP7", "5<show-scale>7"},
        {"vt52's F2", vt52, "5\x1BQ7", "57"},
        {"sun's F1", sun, "5\x1B[224z7", "5<show-scale>7"},
        {"sun's F2", sun, "5\x1B[225z7", "57"},
        {"a sequence sun's F1 begins", sun, "5\x1B[224;2z7", "57"},
        {"the entry's F2 is never F1", odd, "5\x1BOP7", "57"},
        {"a string without Esc is typed", odd, "\x01@\r", "@<enter>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, true, {}, {}, c.keys), c.raw) << c.name;
        EXPECT_EQ(decode(c.bytes, false, {}, {}, c.keys), decode(c.bytes, false))
            << c.name << " from a pipe";
    }
}

// A line end, Ctrl-D or Esc inside a sequence ends it and keeps its meaning; what the
// Alt key's introducer swallowed was typed, and comes out. So does an unfinished
// sequence when the input ends.
TEST(InputDecoder, AControlInsideASequenceEndsItAndKeepsItsMeaning) {
    // What comes out is the text after the introducer, never the introducer itself: Esc [ 7 CR
    // gives "7<enter>", and a mouse report cut by CR gives back its M too. A second Esc ends the
    // first sequence and begins its own, so Esc ]ab, Esc [A and c give "abc". The held text is
    // limited to TYPED_LIMIT characters; the rest of a longer string is lost, but the line end and
    // the keys after it still count.
    const struct {
        const char* name;
        std::string bytes;
        // The two results differ only where the control inside the sequence is Ctrl-D or Ctrl-L,
        // which are keys on a raw terminal alone.
        std::string piped;
        std::string raw;
    } cases[] = {
        {"Alt+[ then a reply", "\x1B[7\r", "7<enter>", "7<enter>"},
        {"Alt+] then a reply", "\x1B]7\r", "7<enter>", "7<enter>"},
        {"Alt+Shift+P then a reply", "\x1BPBob\r", "Bob<enter>", "Bob<enter>"},
        {"Alt+Shift+X then a reply", "\x1BXBob\r", "Bob<enter>", "Bob<enter>"},
        {"Alt+^ then a reply", "\x1B^Bob\n", "Bob<enter>", "Bob<enter>"},
        {"Alt+_ then a reply", "\x1B_Bob\n", "Bob<enter>", "Bob<enter>"},
        {"Alt+Shift+O then a reply", "\x1BO5\r", "5<enter>", "5<enter>"},
        {"8-bit OSC then a reply",
         "\x9D"
         "5\r",
         "5<enter>", "5<enter>"},
        {"Alt+[ and Enter alone", "\x1B[\r\n7\r", "<enter>7<enter>", "<enter>7<enter>"},
        {"Esc before a line end", "Bob\x1B\n5\n", "Bob<enter>5<enter>", "Bob<enter>5<enter>"},
        {"Esc before CR LF", "Bob\x1B\r\n5\r\n", "Bob<enter>5<enter>", "Bob<enter>5<enter>"},
        {"unfinished CSI and the lines after it", "Bob\x1B[1\n5\n7\n",
         "Bob1<enter>5<enter>7<enter>", "Bob1<enter>5<enter>7<enter>"},
        {"unfinished OSC and the lines after it", "Bob\x1B]0;x\n5\n7\n",
         "Bob0;x<enter>5<enter>7<enter>", "Bob0;x<enter>5<enter>7<enter>"},
        {"mouse report cut by a line end", "\x1B[M5\r7\r", "M5<enter>7<enter>",
         "M5<enter>7<enter>"},
        {"Ctrl-D in a string", "\x1B]\x04", "", "<end-input>"},
        {"Ctrl-D in a CSI", "\x1B[\x04", "", "<end-input>"},
        {"Ctrl-L in a CSI", "\x1B[\x0c", "", "<redraw>"},
        {"Ctrl-C in a string",
         "\x1B]5\x03"
         "7\r",
         "57<enter>", "57<enter>"},
        {"Backspace in a CSI", "ab\x1B[\x7F", "ab<erase>", "ab<erase>"},
        {"a second Esc ends a string", "\x1B]ab\x1B[Ac", "abc", "abc"},
        {"a second Esc ends a CSI", "\x1B[1\x1B[Ax", "1x", "1x"},
        {"Esc then a UTF-8 letter", "\x1B\xC3\xA9", "\x82", "\x82"},
        {"input ends in a string", "Bob\x1B]ert", "Bobert", "Bobert"},
        {"input ends after a lone Esc", "Bob\x1B", "Bob", "Bob"},
        {"input ends in a string holding an 8-bit CSI",
         "\x1B]a\x9B"
         "1",
         "a1", "a1"},
        {"a long unfinished string keeps its start", "\x1B]" + std::string(3000, 'x') + "\n5\n",
         std::string(InputDecoder::TYPED_LIMIT, 'x') + "<enter>5<enter>",
         std::string(InputDecoder::TYPED_LIMIT, 'x') + "<enter>5<enter>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, false), c.piped) << c.name << " from a pipe";
        EXPECT_EQ(decode(c.bytes, true), c.raw) << c.name << " on a raw terminal";
    }
}

TEST(InputDecoder, AnAbandonedSequenceLetsTheNextKeysThrough) {
    for (const std::string start : {"\x1B", "\x1B[", "\x1B]", "\x1BP", "\x1B[M", "\x9B"}) {
        InputDecoder decoder(true);
        for (const char c : start + "5")
            decoder.feed(static_cast<unsigned char>(c));
        // Esc 5 is already complete as Alt+5, so nothing is under way and abandoning has nothing
        // to release. After the other starts the 5 is still held.
        ASSERT_TRUE(decoder.in_sequence() || start == "\x1B") << testing::PrintToString(start);
        decoder.abandon_sequence();
        EXPECT_FALSE(decoder.in_sequence());
        // Had the sequence gone on, this q would have been its final byte, as in Esc [5q, or more
        // of its string.
        decoder.feed('q');
        const std::string keys = taken_keys_text(decoder);
        // After a lone Esc the 5 was Alt+5; after an introducer it was typed.
        EXPECT_EQ(keys, start == "\x1B"     ? "q"
                        : start == "\x1B[M" ? "M5q"
                                            : "5q")
            << testing::PrintToString(start);
    }
}

TEST(InputDecoder, CountsTheSequencesBegunForTheirTimer) {
    InputDecoder decoder(true);
    EXPECT_FALSE(decoder.in_sequence());
    decoder.feed(0x1B);
    EXPECT_TRUE(decoder.in_sequence());
    // The count goes up once for each introducer, not for each byte, so a change in it tells a new
    // sequence from one still running.
    const unsigned long first = decoder.sequences_begun();
    decoder.feed('[');
    decoder.feed('1');
    EXPECT_EQ(decoder.sequences_begun(), first) << "one sequence, still under way";
    decoder.feed('~');
    EXPECT_FALSE(decoder.in_sequence());
    decoder.feed(0x9B);
    EXPECT_EQ(decoder.sequences_begun(), first + 1);
}

// In an 8-bit set with C1 controls each byte from 0xA0 up is a character of that set;
// 0x80-0x9F stay C1 controls, and a UTF-8 sequence is two characters of the set.
struct SetCase {
    const char* codeset;
    std::string bytes;
    std::string keys;
};

// Each case from a pipe and on a raw terminal alike, in each set the system converts from
// (Wine lacks GB18030); the test is skipped, once the others have run, where it lacks one.
void expect_keys_in_sets(std::initializer_list<SetCase> cases) {
    std::string lacking;
    for (const SetCase& c : cases) {
        const Charset charset = Charset::named(c.codeset);
        if (!charset.known()) {
            if (lacking.find(c.codeset) == std::string::npos)
                lacking += std::string(" ") + c.codeset;
            continue;
        }
        std::string what = c.codeset;
        what += ' ';
        what += testing::PrintToString(c.bytes);
        EXPECT_EQ(decode(c.bytes, false, {}, charset), c.keys) << what << " from a pipe";
        EXPECT_EQ(decode(c.bytes, true, {}, charset), c.keys) << what << " on a terminal";
    }
    if (!lacking.empty()) GTEST_SKIP() << "the system cannot convert from" << lacking;
}

TEST(InputDecoder, ReadsAnEightBitSetByteByByte) {
    expect_keys_in_sets({
        {"ISO-8859-1", "Ren\xE9", "Ren\x82"},
        {"ISO-8859-1", "\xE1\xFF\xA0", "\xA0\x98\xFF"},
        {"ISO-8859-1", "\xC3\xA9\xD7", "???"},
        {"ISO-8859-1",
         "a\x85\x8D"
         "b",
         "ab"},
        {"ISO-8859-1",
         "a\x9B"
         "5~b\xE9",
         "ab\x82"},
        {"ISO-8859-1",
         "\x90x\x9CG\x1B]\xE9\x9C"
         "7",
         "G7"},
        {"ISO-8859-7", "\xE1", "\xE0"},
        {"KOI8-R", "\xA0\xC1", "\xCD?"},
        {"ISO-8859-3", "\xA5", "?"},
    });
}

// Where 0x80-0x9F are characters, or bytes of them, nothing there begins a sequence: each
// character of the set is one key, whatever its bytes (GB18030 and Big5 have ASCII among
// them), and what no character begins with stands alone.
TEST(InputDecoder, ReadsASetOfWholeCharactersWhereC1BytesAreLetters) {
    expect_keys_in_sets({
        {"CP1252",
         "Bo\x9E"
         "ena \x9BJo",
         "Bo?ena ?Jo"},
        {"CP1252", "Ren\xE9\x81!", "Ren\x82?!"},
        {"CP1252", "\x1B]x\x9CG", "x?G"},
        {"CP1251", "\x8A\xE0", "??"},
        {"KOI8-R",
         "\x80\x9B"
         "5~",
         "\xC4\xF5"
         "5~"},
        {"GB18030", "\xFD\x8F Wei", "? Wei"},
        {"GB18030",
         "\x81\x30\x81\x30"
         "7",
         "?7"},
        {"GB18030", "\xFD W", "? W"},
        {"GB18030", "\xFD\x1B[Ax\x1B[1~", "?x"},
        {"GB18030", "\x81\x30\r7", "?<enter>7"},
        {"EUC-JP",
         "\x8E\xB1"
         "a\xA4\xA2\x9B"
         "5~",
         "?a??5~"},
        {"BIG5", "\xA4\x40\xA4[b", "??b"},
        {"BIG5", "\x1B[A\xA4\x40!", "?!"},
        {"SHIFT_JIS", "\x81\x40\xB1", "??"},
    });
}

// A set the system cannot convert from: each byte past ASCII is one '?', and none of
// 0x80-0x9F begins a sequence, for any of them may be a letter there.
TEST(InputDecoder, ASetTheSystemCannotConvertIsReadAsAsciiAndQuestionMarks) {
    const Charset unknown = Charset::named("NO-SUCH-SET-9");
    for (const bool raw : {false, true}) {
        EXPECT_EQ(decode("Ren\x82\x9B"
                         "5~\xE9!",
                         raw, {}, unknown),
                  "Ren??5~?!")
            << (raw ? "on a terminal" : "from a pipe");
    }
}

}  // namespace
