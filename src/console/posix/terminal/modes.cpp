#include "console/posix/terminal/modes.h"

namespace {

// DECTCEM hides and shows the cursor; DECAWM turns autowrap off and on; DECSTBM with no
// margins resets the scroll region; SGR 0 resets the colours.
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view AUTOWRAP_OFF = "\x1b[?7l";
constexpr std::string_view AUTOWRAP_ON = "\x1b[?7h";
constexpr std::string_view WHOLE_SCREEN_SCROLLS = "\x1b[r";
constexpr std::string_view DEFAULT_COLORS = "\x1b[0m";

}  // namespace

std::string TerminalModes::enter(Mode mode, std::string_view bytes) {
    const bool fixed = mode == Mode::HiddenCursor || mode == Mode::NoAutowrap;
    if (fixed && active(mode)) return {};
    active_[index(mode)] = true;
    if (mode == Mode::HiddenCursor) return std::string(HIDE_CURSOR);
    if (mode == Mode::NoAutowrap) return std::string(AUTOWRAP_OFF);
    return std::string(bytes);
}

std::string TerminalModes::leave(Mode mode) {
    if (!active(mode)) return {};
    active_[index(mode)] = false;
    return std::string(undo(mode));
}

std::string TerminalModes::leave_all(std::string_view before_cursor) const {
    std::string bytes;
    for (std::size_t i = COUNT; i-- > 0;) {
        const auto mode = static_cast<Mode>(i);
        if (mode == Mode::HiddenCursor) bytes += before_cursor;
        if (active_[i]) bytes += undo(mode);
    }
    return bytes;
}

std::string_view TerminalModes::undo(Mode mode) const {
    switch (mode) {
        case Mode::HiddenCursor:
            return SHOW_CURSOR;
        case Mode::NoAutowrap:
            // A terminal that did not wrap before is left not wrapping.
            return wrapped_before_ ? AUTOWRAP_ON : std::string_view{};
        case Mode::ScrollRegion:
            return WHOLE_SCREEN_SCROLLS;
        case Mode::Colors:
            return DEFAULT_COLORS;
        case Mode::LineDrawing:
            return line_drawing_off_;
    }
    return {};
}
