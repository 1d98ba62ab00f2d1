#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/terminal/capabilities.h"

// One scripted run drawn by the program's own terminal display on an 80x25 terminal,
// typed key by key as a person would: each key is echoed and drawn before the next.
struct TerminalRun {
    // The screen at every point the display drew, in order.
    std::vector<Screen> frames;
    // Which frames show the echo of a typed character.
    std::vector<bool> char_echo;
    // What each of those draws sent, and everything sent in the whole run.
    std::vector<std::size_t> frame_bytes;
    std::size_t total_bytes = 0;
    // The bytes as written, and where in them each draw ended.
    std::string output;
    std::vector<std::size_t> frame_ends;
};

// A terminal's output processing sends each line end the program writes as CR LF.
std::size_t as_received(const std::string& written);

TerminalRun run_on_terminal(const std::string& script, TerminalCaps caps);
