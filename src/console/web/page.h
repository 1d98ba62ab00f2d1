#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

#include "console/screen.h"

// What the program asks of the web page it runs in (web/page.js, web/start.js): the cells
// to draw, the keys typed, the plain lines for the live region, the run's end and the
// printed page. A call that waits suspends the program until the page answers, and the
// page goes on meanwhile.
namespace page {

// Draws the screen, sending the page the rows that changed since the last draw; the
// cursor blinks where the screen's is when `cursor_shown`.
void draw(const Screen& screen, bool cursor_shown);

// Waits this long, the page drawing and taking keys meanwhile.
void sleep(std::chrono::milliseconds duration);

// The next key typed, in the form the page queues it: the KeyKind in the high bits, a
// typed character's Unicode value in the low ones; -1 when none is queued.
int take_key();
// Waits until a key is queued.
void wait_key();
// Lets the page handle its events; for long runs of queued keys such as a large paste.
void yield();
// Tells the page how its keys are written, before the first key is read.
void define_keys();
inline constexpr int KEY_KIND_SHIFT = 21;

// Lines of the run as plain text (UTF-8) for the page's live region.
void plain_lines(std::string_view utf8);

// Tells the page the run is over: leaving it asks nothing now, and a new run may start.
void run_over();

// The reply typed so far at the prompt (UTF-8), for the page's reply field; `number` when
// the prompt asks for a number.
void reply(std::string_view utf8, bool number);

// The printed page (UTF-8 lines ending in a form feed) for the page to print and to
// offer as a file of this name.
void offer_copy(std::string_view utf8, std::string_view file_name);

}  // namespace page
