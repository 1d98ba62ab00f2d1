#pragma once

#include <string>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/display.h"

// The screen as plain lines in the user's character set (UTF-8 unless told otherwise),
// no escape sequences: each cell goes out once, in screen order, whole rows with trailing
// spaces trimmed. At each prompt what is above the cursor is written (above the reply,
// where one is resumed), and sent once the program waits; a reply once it has ended,
// after every edit; what a scroll or a clear would lose just before.
class PlainDisplay : public Display {
  public:
    explicit PlainDisplay(ByteSink& sink, Charset charset = {}) : sink_(sink), charset_(charset) {}

    void show(const Screen& screen) override;
    void before_resumed_reply(const Screen& screen) override;
    // Output is held until the program really waits, so a scripted run costs a few
    // writes, not one per prompt.
    void before_wait(const Screen&) override { flush(); }
    void after_input(const Screen& screen, bool echoed_by_terminal) override;
    void before_scroll(const Screen& screen) override;
    void before_clear(const Screen& screen) override;
    void finish(const Screen& screen) override;
    // Writes every row that holds text, past the cursor too: what a pause shows.
    void write_shown(const Screen& screen) { write_rest(screen); }

  private:
    // Writes every cell not yet written before (row, col), not past it.
    void write_up_to(const Screen& screen, int row, int col);
    void write_rest(const Screen& screen);
    void flush();

    ByteSink& sink_;
    Charset charset_;
    std::string out_;
    // The next cell to write; all before it are written.
    int row_ = 1;
    int col_ = 1;
    // The prompt is written, and the cursor is past the resumed reply.
    bool reply_resumed_ = false;
};
