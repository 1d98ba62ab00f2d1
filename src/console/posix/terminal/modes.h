#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "console/posix/terminal/capabilities.h"

// The terminal modes the renderer changes while it draws, each paired with its undo. A
// mode is undone only if it was put in effect, and the undo of all of them runs in the
// reverse order of the table, so the terminal gets back what it had.
class TerminalModes {
  public:
    enum class Mode { HiddenCursor, NoAutowrap, ScrollRegion, Colors, LineDrawing };

    // The modes in the terminal's own spellings; whether it wrapped at the last column
    // before the program changed it comes from `am`. `line_drawing_off` takes it out of
    // its line-drawing set.
    explicit TerminalModes(const TerminalCaps& caps, std::string line_drawing_off = {});

    bool active(Mode mode) const { return active_[index(mode)]; }
    // The bytes that put `mode` in effect: fixed for the cursor and autowrap, `bytes`
    // for the scroll region, colours and line drawing, which vary; empty if already so.
    // The scroll region's undo depends on the terminal's size: `undo` gives it.
    std::string enter(Mode mode, std::string_view bytes = {}, std::string_view undo = {});
    // The bytes that undo `mode`; empty if it was not in effect.
    std::string leave(Mode mode);
    // Every mode in effect undone, in reverse order; `before_cursor` goes in just before
    // the cursor is shown again, so the cursor reappears where it belongs.
    std::string leave_all(std::string_view before_cursor) const;
    // After something else may have reset the terminal: nothing is known to be in effect.
    void forget() { active_.fill(false); }

  private:
    static constexpr std::size_t COUNT = 5;
    static std::size_t index(Mode mode) { return static_cast<std::size_t>(mode); }

    std::string hide_cursor_;
    std::string autowrap_off_;
    std::array<std::string, COUNT> undo_;
    std::array<bool, COUNT> active_{};
};
