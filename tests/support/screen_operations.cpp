/*
 * Turns numbers drawn from below_ into one kind of Screen operation per step, so equal numbers
 * give equal operations.
 */
#include "support/screen_operations.h"

void ScreenOperations::step(Screen& screen) {
    // The bounds are cumulative percentages: 35 in 100 steps put one character, 12 a long text,
    // and the last 15 erase.
    const int pick = below_(100);
    if (pick < 35) {
        screen.put_char(any_char());
    } else if (pick < 47) {
        const int length = 1 + below_(120);
        for (int i = 0; i < length; ++i)
            screen.put_char(static_cast<unsigned char>('a' + below_(26)));
    } else if (pick < 60) {
        screen.new_line();
    } else if (pick < 64) {
        const int lines = 1 + below_(30);
        for (int i = 0; i < lines; ++i)
            screen.new_line();
    } else if (pick < 73) {
        // Reaches one past the last row and column.
        screen.locate(1 + below_(SCREEN_ROWS + 1), 1 + below_(SCREEN_COLS + 1));
    } else if (pick < 83) {
        screen.set_colors(below_(16), below_(8));
    } else if (pick < 85) {
        screen.clear();
    } else {
        const int count = 1 + below_(6);
        for (int i = 0; i < count; ++i)
            screen.erase_back();
    }
}

unsigned char ScreenOperations::any_char() {
    // One in three is any code, the others 32 to 126.
    return static_cast<unsigned char>(below_(3) == 0 ? below_(256) : 32 + below_(95));
}
