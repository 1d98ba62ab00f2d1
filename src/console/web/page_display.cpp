#include "console/web/page_display.h"

#include "console/web/page.h"

void PageDisplay::show(const Screen& screen) {
    page::draw(screen, true);
}

// A canvas is never written over, so there is nothing to redraw.
void PageDisplay::pause(const Screen& screen, std::chrono::milliseconds duration,
                        const std::function<bool()>& /*redraw_typed*/) {
    page::draw(screen, false);
    page::sleep(duration);
}

void PageDisplay::finish(const Screen& screen) {
    page::draw(screen, false);
    page::run_over();
}
