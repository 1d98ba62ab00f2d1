/*
 * Passes the screen and the reply being typed on to the page: reply_typed only stores the reply,
 * and before_wait sends it once the screen is drawn.
 */
#include "console/web/page_display.h"

#include "console/cp437.h"
#include "console/web/page.h"

void PageDisplay::show(const Screen& screen) {
    page::draw(screen, true);
}

void PageDisplay::reply_typed(std::string_view reply, ReplyKind kind) {
    reply_ = reply;
    number_ = kind == ReplyKind::Number;
}

void PageDisplay::before_wait(const Screen& screen) {
    show(screen);
    page::reply(cp437::to_utf8(reply_), number_);
}

void PageDisplay::after_input(const Screen& /*screen*/, bool /*echoed_by_terminal*/) {
    reply_.clear();
}

// A canvas is never written over, so there is nothing to redraw.
void PageDisplay::pause(const Screen& screen, std::chrono::milliseconds duration,
                        const std::function<bool()>& /*redraw_typed*/) {
    page::draw(screen, false);
    page::sleep(duration);
}

void PageDisplay::finish(const Screen& screen) {
    // The cursor is hidden and the reply field emptied before run_over, after which a new run may
    // start.
    page::draw(screen, false);
    page::reply({}, number_);
    page::run_over();
}
