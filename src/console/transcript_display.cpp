/*
 * Passes each display event on to two displays: the one the user watches, and a plain one that
 * turns the same screens into lines. Those lines collect in a buffer, and only emptying that
 * buffer writes to the transcript. Depending on the mode, this happens at each wait and pause, or
 * only at the end.
 */
#include "console/transcript_display.h"

TranscriptDisplay::~TranscriptDisplay() {
    if (finished_) return;
    // Destroyed before the write, so the lines come after whatever its destructor does.
    shown_.reset();
    transcript_.write(held_.take());
}

void TranscriptDisplay::show(const Screen& screen) {
    shown_->show(screen);
    lines_.show(screen);
}

void TranscriptDisplay::before_resumed_reply(const Screen& screen) {
    shown_->before_resumed_reply(screen);
    lines_.before_resumed_reply(screen);
}

void TranscriptDisplay::before_wait(const Screen& screen) {
    shown_->before_wait(screen);
    lines_.before_wait(screen);
    if (when_ == Lines::AtEachWait) transcript_.write(held_.take());
}

void TranscriptDisplay::after_input(const Screen& screen, bool echoed_by_terminal) {
    shown_->after_input(screen, echoed_by_terminal);
    // Whatever the terminal showed, the transcript has not had the reply yet.
    lines_.after_input(screen, false);
}

void TranscriptDisplay::pause(const Screen& screen, std::chrono::milliseconds duration,
                              const std::function<bool()>& redraw_typed) {
    // Written before the pause below begins, so a reader has the lines while it lasts. In the
    // other mode a pause adds nothing to them.
    if (when_ == Lines::AtEachWait) {
        lines_.write_shown(screen);
        lines_.before_wait(screen);
        transcript_.write(held_.take());
    }
    shown_->pause(screen, duration, redraw_typed);
}

void TranscriptDisplay::finish(const Screen& screen) {
    if (finished_) return;
    finished_ = true;
    // The terminal is given back first, so that what follows lands below the last screen.
    shown_->finish(screen);
    lines_.finish(screen);
    transcript_.write(held_.take());
}

void TranscriptDisplay::before_scroll(const Screen& screen) {
    shown_->before_scroll(screen);
    lines_.before_scroll(screen);
}

void TranscriptDisplay::before_clear(const Screen& screen) {
    shown_->before_clear(screen);
    lines_.before_clear(screen);
}
