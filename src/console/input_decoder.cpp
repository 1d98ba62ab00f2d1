#include "console/input_decoder.h"

#include "console/cp437.h"

namespace {
constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
}  // namespace

Key InputDecoder::take_key() {
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void InputDecoder::cancel_escape() {
    if (state_ == State::Escape) state_ = State::Ground;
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
        case State::Escape:
            if (byte == '[') {
                state_ = State::Csi;
            } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
                state_ = State::String;
            } else if (byte == 'O') {
                state_ = State::Ss3;
            } else if (byte >= 0x20 && byte < 0x30) {
                // intermediate bytes: stay until the final byte
            } else {
                state_ = State::Ground;
            }
            return;
        case State::Csi:
            if (byte >= 0x40 && byte <= 0x7E) state_ = State::Ground;
            if (byte == ESC) state_ = State::Escape;
            return;
        case State::String:
            if (byte == BEL) state_ = State::Ground;
            if (byte == ESC) state_ = State::StringEscape;
            return;
        case State::StringEscape:
            state_ = byte == '\\' ? State::Ground : State::String;
            return;
        case State::Ss3:
            state_ = State::Ground;
            return;
    }
}

void InputDecoder::ground(unsigned char byte) {
    if (byte < 0x20 || byte == 0x7F) {
        control(byte);
    } else if (byte < 0x80) {
        character(byte);
    } else if (!charset_.utf8() && byte >= 0xA0) {
        const char32_t ch = charset_.decode(byte);
        character(ch != 0 ? ch : 0xFFFD);
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        state_ = State::Utf8;
        needed_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        min_ = needed_ == 3 ? 0x10000 : needed_ == 2 ? 0x800 : 0x80;
        pending_ = byte & (0x3F >> needed_);
    } else if (byte >= 0xA0) {
        character(0xFFFD);  // a stray byte of no valid UTF-8 sequence
    }
    // Stray bytes 0x80-0x9F are 8-bit C1 controls: dropped.
}

void InputDecoder::utf8(unsigned char byte) {
    if ((byte & 0xC0) != 0x80) {
        state_ = State::Ground;
        character(0xFFFD);
        feed(byte);
        return;
    }
    pending_ = (pending_ << 6) | (byte & 0x3F);
    if (--needed_ > 0) return;
    state_ = State::Ground;
    const bool bad =
        pending_ < min_ || pending_ > 0x10FFFF || (pending_ >= 0xD800 && pending_ <= 0xDFFF);
    if (bad) {
        character(0xFFFD);
    } else if (pending_ >= 0x80 && pending_ < 0xA0) {
        // C1 control in its UTF-8 form (CSI is U+009B): dropped, with what follows it
        if (pending_ == 0x9B) state_ = State::Csi;
        if (pending_ == 0x9D || pending_ == 0x90) state_ = State::String;
    } else {
        character(pending_);
    }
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
            if (raw_terminal_) keys_.push_back({KeyKind::CtrlD});
            break;
        case ESC:
            state_ = State::Escape;
            break;
        default:
            break;
    }
}

void InputDecoder::character(char32_t ch) {
    keys_.push_back({KeyKind::Char, cp437::from_typed(ch)});
}
