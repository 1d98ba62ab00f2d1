/*
 * show() answers pending signals, then sends the sink the bytes that bring the terminal to the
 * Screen. The control gets the renderer's leave bytes at the start and after each resize, as they
 * depend on the terminal's size. Either finish() or the destructor hands the terminal back, not
 * both.
 */
#include "console/terminal/display.h"

#include "console/keyboard.h"

TerminalDisplay::TerminalDisplay(ByteSink& sink, std::unique_ptr<TerminalControl> control,
                                 bool color)
    : sink_(sink), control_(std::move(control)), renderer_(control_->size(), color) {
    control_->set_leave_bytes(renderer_.leave());
}

TerminalDisplay::~TerminalDisplay() {
    if (finished_) return;
    sink_.write(renderer_.leave());
    control_->release();
}

void TerminalDisplay::show(const Screen& screen) {
    answer_signals();
    draw(screen);
}

void TerminalDisplay::pause(const Screen& screen, std::chrono::milliseconds duration) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        show(screen);
        // Rounded up, so 0.3 ms left still waits 1 ms rather than ending early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return;
        control_->wait(left);
    }
}

void TerminalDisplay::finish(const Screen& screen) {
    if (finished_) return;
    // Set first, so that a throwing write does not make the destructor write again.
    finished_ = true;
    sink_.write(renderer_.draw(screen) + renderer_.leave());
    control_->release();
}

void TerminalDisplay::answer_signals() {
    for (TerminalEvents events = control_->take_events(); events.any();
         events = control_->take_events()) {
        // finished_ stays false here, so the destructor still hands the terminal back.
        if (events.ending_signal != 0) throw Interrupted{events.ending_signal};
        if (events.stop) {
            sink_.write(renderer_.leave());
            control_->suspend();
        }
        // Stopped or resized, the terminal may show anything now.
        resize();
    }
}

void TerminalDisplay::draw(const Screen& screen) {
    const std::string bytes = renderer_.draw(screen);
    if (!bytes.empty()) sink_.write(bytes);
}

void TerminalDisplay::resize() {
    renderer_.resize(control_->size());
    control_->set_leave_bytes(renderer_.leave());
}
