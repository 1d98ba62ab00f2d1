#pragma once

#include <memory>
#include <string>
#include <utility>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/display.h"
#include "console/plain_display.h"

// The screen drawn on the terminal the user types at, and kept as plain lines for
// standard output when that is a file or a pipe (`> transcript.txt`, `| tee`). The lines
// go out once the run is over: a reader that shows them on the same terminal would
// otherwise write across the drawing. Where they go elsewhere (a web page's live region),
// they go out at each wait instead, a pause's whole screen too (the title is read as it
// is shown).
class TranscriptDisplay : public Display {
  public:
    enum class Lines { AtTheEnd, AtEachWait };

    // The lines are in `charset`, the user's.
    TranscriptDisplay(std::unique_ptr<Display> shown, ByteSink& transcript, Charset charset = {},
                      Lines when = Lines::AtTheEnd)
        : shown_(std::move(shown)), transcript_(transcript), lines_(held_, charset), when_(when) {}
    // A run that ended without finish() still leaves what it wrote.
    ~TranscriptDisplay() override;
    TranscriptDisplay(const TranscriptDisplay&) = delete;
    TranscriptDisplay& operator=(const TranscriptDisplay&) = delete;

    void show(const Screen& screen) override;
    void before_resumed_reply(const Screen& screen) override;
    void before_wait(const Screen& screen) override;
    void reply_typed(std::string_view reply, ReplyKind kind) override {
        shown_->reply_typed(reply, kind);
    }
    void after_input(const Screen& screen, bool echoed_by_terminal) override;
    void redraw(const Screen& screen) override { shown_->redraw(screen); }
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override;
    void finish(const Screen& screen) override;
    void before_scroll(const Screen& screen) override;
    void before_clear(const Screen& screen) override;

  private:
    class Held : public ByteSink {
      public:
        void write(std::string_view bytes) override { bytes_ += bytes; }
        std::string take() { return std::exchange(bytes_, {}); }

      private:
        std::string bytes_;
    };

    std::unique_ptr<Display> shown_;
    ByteSink& transcript_;
    Held held_;
    PlainDisplay lines_;
    Lines when_;
    bool finished_ = false;
};
