#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/posix/terminal/capabilities.h"
#include "console/posix/terminal/control.h"
#include "console/screen.h"

// One scripted run drawn by the program's own terminal display on an 80x25 terminal,
// typed key by key as a person would: each key is echoed and drawn before the next.
struct TerminalRun {
    // The screen at every point the display drew, in order.
    std::vector<Screen> frames;
    // Which frames show the echo of a typed character.
    std::vector<bool> char_echo;
    // What each of those draws sent, and everything sent in the whole run, as the
    // terminal gets them.
    std::vector<std::size_t> frame_bytes;
    WireCount total;
    // The bytes as written, and where in them each draw ended.
    std::string output;
    std::vector<std::size_t> frame_ends;
};

TerminalRun run_on_terminal(const std::string& script, TerminalCaps caps);
