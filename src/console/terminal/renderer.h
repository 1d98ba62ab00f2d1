#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"
#include "console/terminal/control.h"

// Makes a terminal show the Screen in its top-left 80x25 cells. A shadow copy of what
// the terminal shows lets each draw send only the cells that changed, and a scroll of
// the screen goes out as a scroll of the terminal rather than a repaint.
class TerminalRenderer {
  public:
    // Without `color` every cell is drawn in the terminal's own colours.
    TerminalRenderer(TerminalSize size, bool color);

    // The next draw clears the terminal and draws everything: after a resize, or when
    // something else may have written on it.
    void resize(TerminalSize size);

    // The bytes that bring the terminal from what it shows to `screen`; empty when
    // nothing changed.
    std::string draw(const Screen& screen);

    // The bytes that hand the terminal back: colours reset, no scroll region, the cursor
    // shown at the start of the row below what was drawn.
    std::string leave() const;

    // False on a terminal smaller than the screen: then the part around the cursor is
    // drawn, with a notice on the row below it.
    bool fits() const;

  private:
    struct Glyph {
        char32_t ch = ' ';
        std::uint8_t fg = 0;
        std::uint8_t bg = 0;
    };
    // The part of the screen that is drawn, and from where.
    struct View {
        int top = 1;
        int left = 1;
        int rows = SCREEN_ROWS;
        int cols = SCREEN_COLS;
    };

    static bool looks_same(const Glyph& shown, const Glyph& want);
    View view_of(const Screen& screen) const;
    Glyph wanted(const Screen& screen, const View& view, int row, int col) const;
    Glyph& shown(int row, int col) { return shadow_[(row - 1) * SCREEN_COLS + (col - 1)]; }
    const Glyph& shown(int row, int col) const {
        return shadow_[(row - 1) * SCREEN_COLS + (col - 1)];
    }

    void start_over(const Screen& screen, const View& view);
    void scroll(const Screen& screen, const View& view);
    void set_scroll_region(int rows);
    int matches_after_scroll(const Screen& screen, const View& view, int lines,
                             std::uint8_t fill) const;
    std::uint8_t scroll_fill(const Screen& screen, const View& view, int lines) const;
    void erase_below(const Screen& screen);
    void draw_row(const Screen& screen, const View& view, int row);
    int blank_run(const Screen& screen, const View& view, int row, int col) const;
    bool changes_after(const Screen& screen, const View& view, int row, int col) const;
    void draw_notice(const View& view);

    void move_to(int row, int col);
    std::string horizontal_move(int row, int from, int to) const;
    bool can_rewrite(const Glyph& glyph) const;
    void set_pen(int fg, std::uint8_t bg);
    void put(int row, int col, const Glyph& glyph);

    TerminalSize size_;
    bool color_;
    bool fresh_ = true;
    // The rows a scroll moves, from the top; 0 for the whole terminal.
    int region_rows_ = 0;
    bool notice_drawn_ = false;
    std::array<Glyph, SCREEN_ROWS * SCREEN_COLS> shadow_{};
    std::uint64_t drawn_scrolls_ = 0;
    View drawn_view_;
    // Where the terminal's cursor is; 0 when not known.
    int row_ = 0;
    int col_ = 0;
    std::uint8_t pen_fg_ = 0;
    std::uint8_t pen_bg_ = 0;
    std::string out_;
};
