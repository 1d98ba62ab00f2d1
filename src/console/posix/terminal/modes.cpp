/*
 * Hands out the bytes that enter or undo each mode and records which are active; it sends nothing
 * itself, so the record holds only if the caller outputs what it gets.
 */
#include "console/posix/terminal/modes.h"

#include "console/posix/terminal/sequences.h"

TerminalModes::TerminalModes(const TerminalCaps& caps, std::string line_drawing_off)
    : hide_cursor_(sequence(caps, Capability::HideCursor)),
      autowrap_off_(sequence(caps, Capability::AutowrapOff)) {
    undo_[index(Mode::HiddenCursor)] = sequence(caps, Capability::ShowCursor);
    // A terminal that did not wrap before is left not wrapping.
    if (caps.wraps_by_default)
        undo_[index(Mode::NoAutowrap)] = sequence(caps, Capability::AutowrapOn);
    undo_[index(Mode::Colors)] = sequence(caps, Capability::Reset);
    undo_[index(Mode::LineDrawing)] = std::move(line_drawing_off);
}

std::string TerminalModes::enter(Mode mode, std::string_view bytes, std::string_view undo) {
    // The other modes pass `bytes` through even when already active, since a second colour change
    // must still go out.
    const bool fixed = mode == Mode::HiddenCursor || mode == Mode::NoAutowrap;
    if (fixed && active(mode)) return {};
    active_[index(mode)] = true;
    if (!undo.empty()) undo_[index(mode)] = undo;
    if (mode == Mode::HiddenCursor) return hide_cursor_;
    if (mode == Mode::NoAutowrap) return autowrap_off_;
    return std::string(bytes);
}

std::string TerminalModes::leave(Mode mode) {
    if (!active(mode)) return {};
    active_[index(mode)] = false;
    return undo_[index(mode)];
}

std::string TerminalModes::leave_all(std::string_view before_cursor) const {
    std::string bytes;
    // Runs from index 4 down to 0, so line drawing is left first; `before_cursor` is added even if
    // the cursor is not hidden.
    for (std::size_t i = COUNT; i-- > 0;) {
        if (static_cast<Mode>(i) == Mode::HiddenCursor) bytes += before_cursor;
        if (active_[i]) bytes += undo_[i];
    }
    return bytes;
}
