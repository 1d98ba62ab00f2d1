/*
 * Feeds hand-built key events to a KeyEventDecoder and compares the keys it gives, written as text
 * such as <erase>, with what is expected. typed() and pressed() build key-down events with a
 * repeat of 1; repeated() and released() take one of those by value and alter the copy. decode()
 * gives all events of a case to one decoder in order, then takes the text once, so what one event
 * leaves behind can affect the next but not another case.
 */
#include "console/key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_text.h"

namespace {

// Windows virtual-key codes. A letter key's code is its ASCII capital, which is why cases below
// pass 'W' or 'U' directly as the key.
constexpr std::uint16_t VK_BACK = 0x08;
constexpr std::uint16_t VK_RETURN = 0x0D;
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_F1 = 0x70;
constexpr std::uint16_t VK_H = 'H';
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_F2 = 0x71;
constexpr std::uint16_t VK_NUMPAD2 = 0x62;
// A modifier bit like the two Ctrl bits, joined to them with OR. Windows reports AltGr as Left
// Ctrl together with this bit.
constexpr std::uint32_t RIGHT_ALT = 0x01;
constexpr std::uint32_t LEFT_CTRL = KeyEventDecoder::LEFT_CTRL;
constexpr std::uint32_t RIGHT_CTRL = KeyEventDecoder::RIGHT_CTRL;

// A key code of 0 stands for a character that comes without a key, as in pasted text.
KeyEvent typed(char16_t ch, std::uint16_t vk = 0) {
    return KeyEvent{true, vk, ch, 0, 1};
}
// A character of 0 means that the key types none, as with F1 or an arrow.
KeyEvent pressed(std::uint16_t vk, char16_t ch = 0, std::uint32_t modifiers = 0) {
    return KeyEvent{true, vk, ch, modifiers, 1};
}
KeyEvent repeated(KeyEvent event, int count) {
    event.repeat = count;
    return event;
}
KeyEvent released(KeyEvent event) {
    event.down = false;
    return event;
}

// The keys the events give, as text.
std::string decode(const std::vector<KeyEvent>& events) {
    KeyEventDecoder decoder;
    for (const KeyEvent& event : events)
        decoder.feed(event);
    return taken_keys_text(decoder);
}

struct Case {
    const char* name;
    std::vector<KeyEvent> events;
    std::string keys;
};

// Ctrl with a letter arrives as the letter's code less 0x40: 'W' is 0x57, hence 0x17, and 'H'
// gives 0x08, the same character as Backspace. AltGr sets a Ctrl bit as well, yet 'U' with it must
// type its character and not clear the line.
TEST(KeyEventDecoder, GivesWindowsLineInputKeys) {
    const KeyEvent a = typed(u'a', 'A');
    const std::vector<Case> cases = {
        {"a key counts when pressed, not when let go", {a, released(a)}, "a"},
        {"a held key repeats", {repeated(a, 3)}, "aaa"},
        {"a repeat count of 0, as terminal emulators and pastes send, types once",
         {repeated(a, 0), repeated(pressed(VK_BACK, u'\b'), 0), repeated(typed(u'b'), 0)},
         "a<erase>b"},
        {"Backspace", {pressed(VK_BACK, u'\b')}, "<erase>"},
        {"Ctrl-H is Backspace", {pressed(VK_H, u'\b', LEFT_CTRL)}, "<erase>"},
        {"Ctrl-Backspace erases a word", {pressed(VK_BACK, 0x7F, LEFT_CTRL)}, "<erase-word>"},
        {"Right Ctrl-Backspace erases a word",
         {pressed(VK_BACK, 0x7F, RIGHT_CTRL)},
         "<erase-word>"},
        {"Ctrl-W erases a word, with either Ctrl",
         {pressed('W', 0x17, LEFT_CTRL), pressed('W', 0x17, RIGHT_CTRL)},
         "<erase-word><erase-word>"},
        {"Ctrl-U clears the line, with either Ctrl",
         {pressed('U', 0x15, LEFT_CTRL), pressed('U', 0x15, RIGHT_CTRL)},
         "<erase-line><erase-line>"},
        {"u and w without Ctrl are letters", {typed(u'u', 'U'), typed(u'W', 'W')}, "uW"},
        {"DEL typed alone erases a word as Ctrl-Backspace does", {typed(0x7F)}, "<erase-word>"},
        {"Esc clears the line", {pressed(VK_ESCAPE, 0x1B)}, "<erase-line>"},
        {"Enter, with Ctrl too",
         {pressed(VK_RETURN, u'\r'), pressed(VK_RETURN, u'\n', RIGHT_CTRL)},
         "<enter><enter>"},
        {"a pasted line end has no key code", {typed(u'x'), typed(u'\r')}, "x<enter>"},
        {"Ctrl-Z", {pressed('Z', 0x1A, LEFT_CTRL)}, "<end-input>"},
        {"Right Ctrl-Z", {pressed('Z', 0x1A, RIGHT_CTRL)}, "<end-input>"},
        {"Tab and other controls are dropped", {typed(u'\t', 0x09), typed(0x01, 'A')}, ""},
        {"F1 shows the scale", {pressed(VK_F1), released(pressed(VK_F1))}, "<show-scale>"},
        {"keys without a character are dropped", {pressed(VK_LEFT), pressed(VK_F2)}, ""},
        {"a character typed with AltGr", {pressed('Q', u'@', LEFT_CTRL | RIGHT_ALT)}, "@"},
        {"AltGr on a letter of a Ctrl key types its character",
         {pressed('U', u'\u20ac', LEFT_CTRL | RIGHT_ALT),
          pressed('W', u'w', LEFT_CTRL | RIGHT_ALT)},
         "?w"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.events), c.keys) << c.name;
}

// Text comes out as single code page 437 bytes: é is 0x82, ü is 0x81 and the light shade block is
// 0xB0.
TEST(KeyEventDecoder, MapsCharactersToCodePage437) {
    EXPECT_EQ(decode({typed(u'\u00e9'), typed(u'\u00fc'), typed(u'\u2591')}), "\x82\x81\xb0");
    EXPECT_EQ(decode({typed(u'\u20ac')}), "?") << "the euro sign has no place in it";
    // Alt and digits on the keypad: the character comes as Alt is let go.
    const KeyEvent alt_up{false, KeyEventDecoder::ALT, u'\u00e9', 0, 1};
    // Neither the Alt press nor the digit carries a character, so the one byte must come from a
    // key-up event, a kind that gives nothing for an ordinary key.
    EXPECT_EQ(decode({pressed(KeyEventDecoder::ALT), pressed(VK_NUMPAD2), alt_up}), "\x82");
}

TEST(KeyEventDecoder, CharactersBeyondTheBasicPlaneAreOneQuestionMark) {
    // U+1F600 as its two UTF-16 units, each in a key event of its own.
    EXPECT_EQ(decode({typed(0xD83D), typed(0xDE00), typed(u'a')}), "?a");
    // The high half waits for a partner; when 'a' comes instead, it costs one question mark and
    // the 'a' is still typed.
    EXPECT_EQ(decode({typed(0xD83D), typed(u'a')}), "?a") << "a lone high surrogate";
    EXPECT_EQ(decode({typed(0xDE00)}), "?") << "a lone low surrogate";
}

}  // namespace
