#include "console/platform.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/stream_console.h"
#include "console/transcript_display.h"
#include "console/web/page.h"
#include "console/web/page_display.h"
#include "console/web/page_keyboard.h"
#include "console/web/page_printer.h"

// What a web page has: its canvas and keys for the console, its print dialog for the
// printer, the browser's console for standard output and error, Unicode, a clock. What it
// has not is in absent.cpp.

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
std::unique_ptr<SystemConsole> make_system_console(ConsoleOutput /*output*/, const Charset& charset,
                                                   std::function<void(int error)> on_output_error) {
    auto sink = std::make_unique<FdSink>(fileno(stdout), std::move(on_output_error));
    auto display =
        std::make_unique<TranscriptDisplay>(std::make_unique<PageDisplay>(), live_region, charset,
                                            TranscriptDisplay::Lines::AtEachWait);
    return std::make_unique<StreamConsole>(std::move(sink), nullptr, std::move(display),
                                           std::make_unique<PageKeyboard>());
}

std::unique_ptr<KeptPagePrinter> make_system_printer(SpoolSettings settings) {
    return std::make_unique<PagePrinter>(std::move(settings));
}

// Standard output and error are the browser's console, which takes every write at once.
bool write_fully(int fd, std::string_view bytes, int /*wait_ms*/) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A page's text is Unicode throughout: the program writes UTF-8 and the page converts.
std::string locale_codeset() {
    return "UTF-8";
}

std::tm local_time(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}
