/*
 * Feeds hand-built key events to a KeyEventDecoder and compares the keys it gives, spelt out as
 * text, with what is expected. The helpers typed, pressed and released build the events, and
 * decode runs a whole sequence through a new decoder, so nothing held back by one sequence reaches
 * the next. The tests cover editing keys, the mapping to code page 437 and UTF-16 surrogates.
 */
#include "console/key_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_text.h"

namespace {

constexpr std::uint16_t VK_H = 'H';
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_F2 = 0x71;
constexpr std::uint16_t VK_NUMPAD2 = 0x62;

// The key code defaults to 0, as for pasted text, where an event has a character but no key.
KeyEvent typed(char16_t ch, std::uint16_t vk = 0) {
    return KeyEvent{true, vk, ch, false, 1};
}
KeyEvent pressed(std::uint16_t vk, char16_t ch = 0, bool ctrl = false) {
    return KeyEvent{true, vk, ch, ctrl, 1};
}
// Takes a copy, so the press it was made from can stand next to it in the same sequence.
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

TEST(KeyEventDecoder, GivesWindowsLineInputKeys) {
    const KeyEvent a = typed(u'a', 'A');
    // The fourth field of a KeyEvent is Ctrl and the fifth a repeat count, so one event with 3
    // gives "aaa". Ctrl alone does not make a control key: with 0x1A it ends the input, but with
    // '@', as AltGr sends it, the character stays.
    const std::vector<Case> cases = {
        {"a key counts when pressed, not when let go", {a, released(a)}, "a"},
        {"a held key repeats", {KeyEvent{true, 'A', u'a', false, 3}}, "aaa"},
        {"Backspace", {pressed(KeyEventDecoder::BACKSPACE, u'\b')}, "<erase>"},
        {"Ctrl-H is Backspace", {pressed(VK_H, u'\b', true)}, "<erase>"},
        {"Ctrl-Backspace erases a word",
         {pressed(KeyEventDecoder::BACKSPACE, 0x7F, true)},
         "<erase-word>"},
        {"DEL typed alone erases a word as Ctrl-Backspace does", {typed(0x7F)}, "<erase-word>"},
        {"Esc clears the line", {pressed(KeyEventDecoder::ESCAPE, 0x1B)}, "<erase-line>"},
        {"Enter", {pressed(KeyEventDecoder::RETURN, u'\r')}, "<enter>"},
        {"a pasted line end has no key code", {typed(u'x'), typed(u'\r')}, "x<enter>"},
        {"Ctrl-Z", {pressed('Z', 0x1A, true)}, "<end-input>"},
        {"Tab and other controls are dropped", {typed(u'\t', 0x09), typed(0x01, 'A')}, ""},
        {"F1 shows the scale",
         {pressed(KeyEventDecoder::F1), released(pressed(KeyEventDecoder::F1))},
         "<show-scale>"},
        {"keys without a character are dropped", {pressed(VK_LEFT), pressed(VK_F2)}, ""},
        {"a character typed with AltGr", {KeyEvent{true, 'Q', u'@', true, 1}}, "@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.events), c.keys) << c.name;
}

TEST(KeyEventDecoder, MapsCharactersToCodePage437) {
    EXPECT_EQ(decode({typed(u'\u00e9'), typed(u'\u00fc'), typed(u'\u2591')}), "\x82\x81\xb0");
    EXPECT_EQ(decode({typed(u'\u20ac')}), "?") << "the euro sign has no place in it";
    // Alt and digits on the keypad: the character comes as Alt is let go.
    const KeyEvent alt_up{false, KeyEventDecoder::ALT, u'\u00e9', false, 1};
    // This release gives a character, while the release of a plain A gives none.
    EXPECT_EQ(decode({pressed(KeyEventDecoder::ALT), pressed(VK_NUMPAD2), alt_up}), "\x82");
}

TEST(KeyEventDecoder, CharactersBeyondTheBasicPlaneAreOneQuestionMark) {
    // U+1F600 as its two UTF-16 units, each in a key event of its own.
    EXPECT_EQ(decode({typed(0xD83D), typed(0xDE00), typed(u'a')}), "?a");
    // The unit after a lone high surrogate must not be swallowed as its other half.
    EXPECT_EQ(decode({typed(0xD83D), typed(u'a')}), "?a") << "a lone high surrogate";
    EXPECT_EQ(decode({typed(0xDE00)}), "?") << "a lone low surrogate";
}

}  // namespace
