/*
 * Turns a capability and its parameters into the bytes to send. sequence() picks between two
 * sources: the string the capabilities hold for this terminal, expanded with the parameters, or
 * the ANSI spelling when that string is empty. PenSequence makes the same choice for colours and
 * bold, but gathers ANSI codes until an own string or bytes() forces them out as one sequence.
 */
#include "console/posix/terminal/sequences.h"

namespace {

// A control sequence with one count, left out when it is 1 (the default).
std::string csi(int count, char final) {
    std::string s = "\x1b[";
    if (count != 1) s += std::to_string(count);
    s += final;
    return s;
}

// Counts from 1, unlike the callers' parameters. The row stays whenever a column follows: 1, 5
// gives ESC [ 1;5 H, while 3, 1 gives ESC [ 3 H.
std::string cursor_position(int row, int col) {
    if (row == 1 && col == 1) return "\x1b[H";
    std::string s = "\x1b[";
    s += std::to_string(row);
    if (col != 1) {
        s += ';';
        s += std::to_string(col);
    }
    s += 'H';
    return s;
}

std::string sgr(int code) {
    return "\x1b[" + std::to_string(code) + 'm';
}

std::string scroll_region(int top, int bottom) {
    return "\x1b[" + std::to_string(top + 1) + ';' + std::to_string(bottom + 1) + 'r';
}

}  // namespace

int sgr_code(Capability cap, int color) {
    // Colours 8-15 sit 60 above their dim twins: 12 is 30 + 60 + 4 = 94 as foreground and 104 as
    // background.
    const int bright = color >= 8 ? 60 : 0;
    switch (cap) {
        case Capability::Foreground:
            return 30 + bright + (color & 7);
        case Capability::Background:
            return 40 + bright + (color & 7);
        case Capability::Bold:
            return 1;
        default:
            return 0;
    }
}

std::string ansi_sequence(Capability cap, int p1, int p2) {
    switch (cap) {
        case Capability::CursorPosition:
            return cursor_position(p1 + 1, p2 + 1);
        case Capability::CursorUp:
            return csi(p1, 'A');
        case Capability::CursorDown:
            return csi(p1, 'B');
        case Capability::CursorRight:
            return csi(p1, 'C');
        case Capability::CursorLeft:
            return csi(p1, 'D');
        case Capability::Column:
            return csi(p1 + 1, 'G');
        case Capability::Return:
            return "\r";
        case Capability::Backspace:
            return "\b";
        case Capability::LineFeed:
        case Capability::Index:
            return "\n";
        case Capability::EraseChars:
            return csi(p1, 'X');
        case Capability::EraseLine:
            return "\x1b[K";
        case Capability::EraseBelow:
            return "\x1b[J";
        case Capability::ClearAll:
            // The erase leaves the cursor where it is, so the move home is sent with it.
            return "\x1b[H\x1b[2J";
        case Capability::ScrollRegion:
            return scroll_region(p1, p2);
        case Capability::ScrollUp:
            return csi(p1, 'S');
        case Capability::ScrollDown:
            return csi(p1, 'T');
        case Capability::ReverseIndex:
            return "\x1bM";
        case Capability::AutowrapOff:
            return "\x1b[?7l";
        case Capability::AutowrapOn:
            return "\x1b[?7h";
        case Capability::HideCursor:
            return "\x1b[?25l";
        case Capability::ShowCursor:
            return "\x1b[?25h";
        case Capability::DefaultColors:
            return "\x1b[39;49m";
        case Capability::Reset:
        case Capability::Foreground:
        case Capability::Background:
        case Capability::Bold:
            return sgr(sgr_code(cap, p1));
    }
    return {};
}

std::string sequence(const TerminalCaps& caps, Capability cap, int p1, int p2) {
    const std::string& own = caps.own(cap);
    return own.empty() ? ansi_sequence(cap, p1, p2) : expanded(own, p1, p2);
}

std::string whole_screen_scrolls(const TerminalCaps& caps, int rows) {
    // Without parameters the ANSI form covers the full height whatever `rows` is; an own string
    // needs both ends, 0 and 24 for 25 rows.
    if (caps.own(Capability::ScrollRegion).empty()) return "\x1b[r";
    return sequence(caps, Capability::ScrollRegion, 0, rows - 1);
}

void PenSequence::add(Capability cap, int color) {
    // DefaultColors is two codes, 39 and 49, which sgr_code() cannot return: it would give 0, a
    // full reset.
    if (caps_.own(cap).empty() && cap != Capability::DefaultColors) {
        add_code(sgr_code(cap, color));
        return;
    }
    // Codes gathered so far go out first, so a Reset added earlier cannot undo this colour.
    flush();
    bytes_ += sequence(caps_, cap, color);
}

void PenSequence::add_code(int code) {
    if (!codes_.empty()) codes_ += ';';
    codes_ += std::to_string(code);
}

std::string PenSequence::bytes() {
    flush();
    return bytes_;
}

void PenSequence::flush() {
    // With no codes the sequence would be ESC [ m, which resets the pen.
    if (codes_.empty()) return;
    bytes_ += "\x1b[" + codes_ + 'm';
    codes_.clear();
}
