#include "console/input_decoder.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "console/cp437.h"

namespace {
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char ST = 0x9C;
// The longest character of any set: GB18030's four bytes.
constexpr std::size_t SET_CHARACTER_LIMIT = 4;

bool printable(unsigned char byte) {
    return byte >= 0x20 && byte < 0x7F;
}

}  // namespace

InputDecoder::InputDecoder(bool raw_terminal, EditKeys keys, Charset charset,
                           const FunctionKeyStrings& function_keys)
    : raw_terminal_(raw_terminal), keys_by_terminal_(keys), charset_(charset) {
    for (std::size_t i = 0; raw_terminal && i < function_keys.size(); ++i) {
        const std::string& sent = function_keys[i];
        // A string that starts with no Esc is typed bytes to the decoder, whatever the entry says.
        if (sent.size() < 2 || sent[0] != ESC) continue;
        const KeyRow* row = row_named_by(FUNCTION_KEY_CAPABILITIES[i]);
        terminal_keys_.push_back(
            {sent.substr(1), row == nullptr ? std::nullopt : std::optional(row->kind)});
    }
}

Key InputDecoder::take_key() {
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

bool InputDecoder::take_all(KeyKind kind) {
    return std::erase_if(keys_, [kind](const Key& key) { return key.kind == kind; }) > 0;
}

void InputDecoder::abandon_sequence() {
    // What a cut sequence held may begin another (an 8-bit introducer in a string).
    while (in_sequence())
        cut_short();
}

void InputDecoder::feed(unsigned char byte) {
    const bool cr = after_cr_;
    after_cr_ = false;
    switch (state_) {
        case State::Ground:
            if (byte == '\n' && cr) return;  // CR LF is one line end
            ground(byte);
            return;
        case State::Utf8:
            utf8(byte);
            return;
        case State::InSet:
            in_set(byte);
            return;
        default:
            sequence(byte);
            return;
    }
}

void InputDecoder::ground(unsigned char byte) {
    if (byte < 0x20 || byte == 0x7F) {
        control(byte);
    } else if (byte < 0x80) {
        character(byte);
    } else if (byte < 0xA0 && charset_.c1_controls()) {
        c1(byte);
    } else if (!charset_.utf8()) {
        set_bytes_.clear();
        in_set(byte);
    } else {
        set_bytes_.clear();
        utf8(byte);
    }
}

void InputDecoder::utf8(unsigned char byte) {
    set_bytes_ += static_cast<char>(byte);
    const cp437::Utf8Reading reading = cp437::read_utf8(set_bytes_);
    if (reading.reading == Reading::Incomplete) {
        state_ = State::Utf8;
        return;
    }
    state_ = State::Ground;
    if (reading.reading == Reading::Character) {
        if (reading.ch < 0xA0) {
            c1(reading.ch);
        } else {
            character(reading.ch);
        }
        return;
    }
    // One '?' for the bytes that began a character; the byte that broke it is read again.
    character(0xFFFD);
    const std::string rest = std::exchange(set_bytes_, {}).substr(reading.length);
    for (const char c : rest)
        feed(static_cast<unsigned char>(c));
}

// The next byte of a character in the user's set, whatever its value: GB18030 and Big5
// have ASCII letters and 0x80-0x9F among their trail bytes.
void InputDecoder::in_set(unsigned char byte) {
    // No set has a control inside a character: the one before it was cut short.
    if (byte < 0x20 || byte == 0x7F) {
        state_ = State::Ground;
        character(0xFFFD);
        feed(byte);
        return;
    }
    set_bytes_ += static_cast<char>(byte);
    const CodesetReading reading = charset_.read(set_bytes_);
    if (reading.reading == Reading::Incomplete && set_bytes_.size() < SET_CHARACTER_LIMIT) {
        state_ = State::InSet;
        return;
    }
    state_ = State::Ground;
    if (reading.reading == Reading::Character) {
        character(reading.ch);
        return;
    }
    // What no character begins with: the first byte stands alone, the rest is read again.
    const std::string rest = std::exchange(set_bytes_, {}).substr(1);
    character(0xFFFD);
    for (const char c : rest)
        feed(static_cast<unsigned char>(c));
}

// A C1 control, as a raw byte or in UTF-8: the introducers start what their 7-bit forms
// start, the rest are dropped alone.
void InputDecoder::c1(char32_t code) {
    switch (code) {
        case 0x9B:
            begin(State::CsiStart, '[');
            break;
        case 0x8F:
            begin(State::Ss3, 'O');
            break;
        case 0x90:  // DCS
            begin(State::String, 'P');
            break;
        case 0x98:  // SOS
            begin(State::String, 'X');
            break;
        case 0x9D:  // OSC
            begin(State::String, ']');
            break;
        case 0x9E:  // PM
            begin(State::String, '^');
            break;
        case 0x9F:  // APC
            begin(State::String, '_');
            break;
        default:
            break;
    }
}

void InputDecoder::begin(State state, char introducer) {
    state_ = state;
    typed_.clear();
    string_lead_ = 0;
    string_trail_ = 0;
    sequence_.clear();
    if (introducer != 0) sequence_ += introducer;
    ++sequences_begun_;
}

void InputDecoder::sequence(unsigned char byte) {
    if (terminal_key(byte)) return;
    if (state_ == State::StringEscape && byte != '\\') {
        // Not the string's terminator: the Esc begins something new.
        cut_short();
        feed(ESC);
        feed(byte);
        return;
    }
    if (continues(byte)) return;
    cut_short();
    feed(byte);
}

// Takes the byte into the sequence; false when no sequence has it there.
bool InputDecoder::continues(unsigned char byte) {
    switch (state_) {
        case State::Escape:
            return escape(byte);
        case State::Intermediate:
            if (!printable(byte)) return false;
            if (byte >= 0x30) {
                finish();
            } else {
                keep(byte);
            }
            return true;
        case State::CsiStart:
            if (byte == '[' || byte == 'M') {
                keep(byte);
                state_ = byte == '[' ? State::LinuxKey : State::Mouse;
                mouse_bytes_ = 3;
                return true;
            }
            state_ = State::Csi;
            [[fallthrough]];
        case State::Csi:
        case State::Ss3:
            if (!printable(byte)) return false;
            keep(byte);
            if (byte >= 0x40) finish();  // the final byte
            return true;
        case State::LinuxKey:
            if (!printable(byte)) return false;
            keep(byte);
            finish();
            return true;
        case State::Mouse:
            // Each byte is 32 plus a button or a position, so none is a control.
            if (byte < 0x20) return false;
            keep(byte);
            if (--mouse_bytes_ == 0) finish();
            return true;
        case State::String:
            if (byte == BEL || ends_string(byte)) {
                finish();
            } else if (byte == ESC) {
                state_ = State::StringEscape;
            } else if (byte < 0x20 || byte == 0x7F) {
                return false;
            } else {
                keep(byte);
            }
            return true;
        case State::StringEscape:
            finish();  // ESC '\', the string terminator
            return true;
        case State::Ground:
        case State::Utf8:
        case State::InSet:
            break;
    }
    return false;
}

// 8-bit ST, where 0x80-0x9F are C1 controls: as a byte of its own, or in UTF-8 (C2 9C),
// but never a byte of a UTF-8 character in the string's text.
bool InputDecoder::ends_string(unsigned char byte) {
    if (!charset_.c1_controls()) return false;
    if (!charset_.utf8()) return byte == ST;
    const bool inside = string_trail_ > 0;
    const bool c1_lead = string_lead_ == 0xC2 && string_trail_ == 1;
    if (byte >= 0xC0) {
        string_lead_ = byte;
        string_trail_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        return false;
    }
    string_trail_ = byte >= 0x80 && inside ? string_trail_ - 1 : 0;
    return byte == ST && (!inside || c1_lead);
}

// The byte after an Esc. Esc and a character is Alt and that key: dropped.
bool InputDecoder::escape(unsigned char byte) {
    if (!printable(byte)) return false;
    switch (byte) {
        case '[':
            state_ = State::CsiStart;
            break;
        case 'O':
            state_ = State::Ss3;
            break;
        case ']':
        case 'P':
        case 'X':
        case '^':
        case '_':
            state_ = State::String;
            break;
        default:
            if (byte < 0x30) {
                state_ = State::Intermediate;
            } else {
                finish();
            }
            break;
    }
    return true;
}

void InputDecoder::keep(unsigned char byte) {
    if (typed_.size() < TYPED_LIMIT) typed_ += static_cast<char>(byte);
}

// The terminal's own string for a function key, which comes before whatever else the
// sequence might be: a key of the table, else dropped.
bool InputDecoder::terminal_key(unsigned char byte) {
    if (terminal_keys_.empty() || sequence_.size() >= TYPED_LIMIT) return false;
    sequence_ += static_cast<char>(byte);
    for (const TerminalKey& key : terminal_keys_) {
        if (key.sequence != sequence_) continue;
        if (key.kind) keys_.push_back({*key.kind});
        state_ = State::Ground;
        typed_.clear();
        sequence_.clear();
        return true;
    }
    return false;
}

// A whole sequence: a key if the table has it, else dropped; nothing of it typed.
void InputDecoder::finish() {
    const bool csi = state_ == State::Csi || state_ == State::LinuxKey;
    if (raw_terminal_ && (csi || state_ == State::Ss3)) {
        const std::string sequence = (csi ? "[" : "O") + typed_;
        for (const KeyRow& row : KEY_TABLE) {
            if (std::find(row.sequences.begin(), row.sequences.end(), sequence) !=
                row.sequences.end()) {
                keys_.push_back({row.kind});
            }
        }
    }
    state_ = State::Ground;
    typed_.clear();
    sequence_.clear();
}

void InputDecoder::cut_short() {
    const std::string typed = std::exchange(typed_, {});
    state_ = State::Ground;
    sequence_.clear();
    for (const char c : typed)
        feed(static_cast<unsigned char>(c));
}

bool InputDecoder::edit_key(unsigned char byte) {
    const EditKeys& keys = keys_by_terminal_;
    if (!raw_terminal_ || byte == 0) return false;
    if (byte == keys.erase) {
        keys_.push_back({KeyKind::Erase});
    } else if (byte == keys.word_erase) {
        keys_.push_back({KeyKind::EraseWord});
    } else if (byte == keys.line_erase) {
        keys_.push_back({KeyKind::EraseLine});
    } else {
        return false;
    }
    return true;
}

void InputDecoder::control(unsigned char byte) {
    if (byte != '\r' && byte != '\n' && edit_key(byte)) return;
    switch (byte) {
        case '\r':
            after_cr_ = true;
            keys_.push_back({KeyKind::Enter});
            break;
        case '\n':
            keys_.push_back({KeyKind::Enter});
            break;
        case 0x08:
        case 0x7F:
            keys_.push_back({KeyKind::Erase});
            break;
        case 0x04:
            if (raw_terminal_) keys_.push_back({KeyKind::EndInput});
            break;
        case 0x0C:
            if (raw_terminal_) keys_.push_back({KeyKind::Redraw});
            break;
        case ESC:
            begin(State::Escape);
            break;
        default:
            break;
    }
}

void InputDecoder::character(char32_t ch) {
    keys_.push_back({KeyKind::Char, cp437::from_typed(ch)});
}
