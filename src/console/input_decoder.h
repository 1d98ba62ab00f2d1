#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/charset.h"
#include "console/keyboard.h"

// The editing keys of a terminal, as its settings have them; 0 where one is disabled.
struct EditKeys {
    unsigned char erase = 0x7F;
    unsigned char word_erase = 0x17;
    unsigned char line_erase = 0x15;
};

// Turns the bytes read from the keyboard or a pipe into the keys of keyboard.h:
// characters decoded in the user's character set and mapped to code page 437 ('?' where
// it has no character); control characters that are no key, C1 codes (in the sets that
// have them) and escape sequences (arrow and function keys, mouse reports, pasted CSI/OSC
// strings) dropped whole, but the few that are keys (KEY_TABLE's sequences, and before
// them the terminal's own strings for its function keys: F1 is ESC [ M on some consoles).
//
// No terminal sends a control byte inside a sequence but a string's terminator (BEL,
// Esc \, or 8-bit ST where 0x80-0x9F are C1 controls), so any other that comes there was
// typed: it ends the sequence and keeps its meaning, and what came between the introducer
// and it (often Alt+[ or Alt+] and a quickly typed reply) comes out as typed keys.
class InputDecoder {
  public:
    // How much of an unfinished sequence is kept to be typed: more than any reply takes.
    static constexpr std::size_t TYPED_LIMIT = 1024;

    // On a raw terminal every control key of keyboard.h is a key; from a pipe only the
    // line ends and Backspace and Delete are, and the other control bytes are dropped.
    explicit InputDecoder(bool raw_terminal = false, EditKeys keys = {}, Charset charset = {},
                          const FunctionKeyStrings& function_keys = {});

    void feed(unsigned char byte);
    // Gives up on an unfinished sequence (its rest never came in time, or the input
    // ended): a lone Esc is dropped, and what followed the introducer comes out as keys.
    void abandon_sequence();
    bool has_key() const { return !keys_.empty(); }
    // An escape sequence has begun and not finished yet.
    bool in_sequence() const {
        return state_ != State::Ground && state_ != State::Utf8 && state_ != State::InSet;
    }
    // How many sequences have begun so far, so that a caller timing one can tell a new
    // one from the one it was waiting on.
    unsigned long sequences_begun() const { return sequences_begun_; }
    Key take_key();
    // Takes every decoded key of this kind out of the queue; says whether there was one.
    bool take_all(KeyKind kind);

  private:
    enum class State {
        Ground,
        Utf8,
        InSet,         // a character of several bytes in the user's set, under way
        Escape,        // Esc: the Esc key, or the start of a sequence
        Intermediate,  // Esc and intermediate bytes
        CsiStart,      // just after CSI, where the Linux console's keys and mouse reports differ
        Csi,
        LinuxKey,  // CSI [ and one letter: the Linux console's F1-F5
        Mouse,     // CSI M and three bytes of any value: an X10 mouse report
        Ss3,
        String,
        StringEscape,
    };

    void ground(unsigned char byte);
    void control(unsigned char byte);
    void character(char32_t ch);
    void utf8(unsigned char byte);
    void in_set(unsigned char byte);
    void c1(char32_t code);

    // `introducer`: what follows Esc in the 7-bit form of an 8-bit introducer.
    void begin(State state, char introducer = 0);
    bool terminal_key(unsigned char byte);
    void sequence(unsigned char byte);
    bool continues(unsigned char byte);
    bool escape(unsigned char byte);
    bool ends_string(unsigned char byte);
    void keep(unsigned char byte);
    void finish();
    void cut_short();

    bool edit_key(unsigned char byte);

    bool raw_terminal_;
    EditKeys keys_by_terminal_;
    Charset charset_;
    State state_ = State::Ground;
    std::string set_bytes_;  // the character under way, in UTF-8 or the user's set
    bool after_cr_ = false;
    int mouse_bytes_ = 0;
    // The UTF-8 character under way in a string's text: its first byte, and how many
    // more it takes.
    unsigned char string_lead_ = 0;
    int string_trail_ = 0;
    unsigned long sequences_begun_ = 0;
    // What followed the sequence's introducer: typed keys if it never finishes.
    std::string typed_;
    // The sequence so far, by what follows Esc, for the terminal's own strings.
    std::string sequence_;
    // The terminal's own strings, by what follows Esc: a key of the table, or none.
    struct TerminalKey {
        std::string sequence;
        std::optional<KeyKind> kind;
    };
    std::vector<TerminalKey> terminal_keys_;
    std::deque<Key> keys_;
};
