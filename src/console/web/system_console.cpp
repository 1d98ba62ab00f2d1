#include "console/system_console.h"

#include <cstdio>

#include "console/transcript_display.h"
#include "console/web/page.h"
#include "console/web/page_display.h"
#include "console/web/page_keyboard.h"

namespace {

// The plain lines go to the page's live region as they come, for screen readers.
class LiveRegion : public ByteSink {
  public:
    void write(std::string_view bytes) override { page::plain_lines(bytes); }
};

LiveRegion live_region;

}  // namespace

// A web page has no command line: the screen is drawn on its canvas, and the same run
// goes to its live region as the plain lines --plain writes elsewhere.
SystemConsole::SystemConsole(ConsoleOutput /*output*/, Charset charset,
                             std::function<void(int error)> on_output_error) {
    sink_ = std::make_unique<FdSink>(fileno(stdout), std::move(on_output_error));
    display_ = std::make_unique<TranscriptDisplay>(std::make_unique<PageDisplay>(), live_region,
                                                   charset, TranscriptDisplay::Lines::AtEachWait);
    keyboard_ = std::make_unique<PageKeyboard>();
    console_ = std::make_unique<Console>(*display_, *keyboard_);
}

SystemConsole::~SystemConsole() = default;

// The browser's console takes standard output and error; nothing to prepare.
void prepare_standard_streams() {}

// No signal reaches a web page.
void end_by_signal(int /*signal*/) {}

int broken_pipe_signal() {
    return 0;
}
