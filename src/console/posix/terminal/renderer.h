#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/posix/terminal/capabilities.h"
#include "console/posix/terminal/control.h"
#include "console/posix/terminal/glyph_encoder.h"
#include "console/posix/terminal/modes.h"
#include "console/posix/terminal/sequences.h"
#include "console/screen.h"
#include "console/screen_view.h"

// Makes a terminal show the Screen in its top-left 80x25 cells. Each draw builds the
// frame the terminal must show, then sends only the cells where a shadow copy of what
// it shows differs; a scroll of the screen goes out as a scroll of the terminal rather
// than a repaint. Only the control sequences the terminal's capabilities list are sent,
// each replaced by the next best where they lack it (the list is in renderer.cpp).
class TerminalRenderer {
  public:
    // Without `color` every cell is drawn in the terminal's own colours; `glyphs` says
    // how characters go out (UTF-8 unless told otherwise).
    TerminalRenderer(TerminalSize size, bool color, TerminalCaps caps, GlyphEncoder glyphs = {});

    // The terminal's size from now on; one too small for the screen is told again what
    // size is needed. A resize needs invalidate() too.
    void set_size(TerminalSize size);
    // Whether the terminal's output sends a line feed as CR LF (ONLCR): a line end is then
    // the line feed alone. Until told so, each goes out as CR and a line feed.
    void set_line_feed_returns(bool returns) { line_feed_returns_ = returns; }
    // Forgets what the terminal shows: the next draw clears it and draws every cell. For
    // when the terminal may show anything (a resize, a stop, another program's output).
    void invalidate() { fresh_ = true; }

    // The bytes that bring the terminal from what it shows to `screen`; empty when
    // nothing changed. `cursor_shown`: the user types now, so the cursor is shown at
    // the screen's cursor; otherwise it stays hidden.
    std::string draw(const Screen& screen, bool cursor_shown);

    // The bytes that hand the terminal back: every mode undone, the last screen left
    // where it stands and the cursor at the start of the row below its text.
    std::string leave() const;

    // False on a terminal smaller than the screen: then the part around the cursor is
    // drawn, and the user is told once, over a blank row, what size is needed.
    bool fits() const;

    // What a terminal too small for the screen is told, once.
    static std::string size_notice();

  private:
    struct Glyph {
        char32_t ch = ' ';
        std::uint8_t fg = 0;
        std::uint8_t bg = 0;
        // A blank an erase made, whose foreground is the pen's on most terminals only.
        bool erased = false;
    };
    using Cells = std::array<Glyph, SCREEN_ROWS * SCREEN_COLS>;
    // The part of the screen that is drawn, and from where.
    using View = ScreenView;
    // How the rows that moved are brought where they belong: drawn again, one SU or SD,
    // line ends at the bottom (ESC M at the top) all at once, or one line end before
    // each row that comes in is drawn.
    enum class ScrollWay { None, ByCount, ByLine, LineByLine };

    std::uint8_t shown_color(std::uint8_t color) const;
    bool emboldened(int color) const;
    static bool looks_same(const Glyph& shown, const Glyph& want);
    static Glyph& at(Cells& cells, int row, int col) {
        return cells[(row - 1) * SCREEN_COLS + (col - 1)];
    }
    Glyph& shown(int row, int col) { return at(shadow_, row, col); }
    const Glyph& shown(int row, int col) const {
        return shadow_[(row - 1) * SCREEN_COLS + (col - 1)];
    }
    const Glyph& want(int row, int col) const {
        return frame_[(row - 1) * SCREEN_COLS + (col - 1)];
    }

    View view_of(const Screen& screen) const;
    void build_frame(const Screen& screen, const View& view);
    void place_notice(const Screen& screen, const View& view);
    bool can_erase(std::uint8_t bg) const;

    void clear_terminal(const Screen& screen, const View& view);
    void blank_margins(const View& view);
    int scroll_lines(const Screen& screen, const View& view) const;
    bool place_end(const Screen& screen, const View& view);
    std::vector<ScrollWay> scroll_ways(int lines) const;
    std::string update(const View& view, int lines, ScrollWay way, bool cursor_shown, bool typed);
    void draw_cells(const View& view);
    void draw_line_by_line(const View& view, int lines);
    void send_scroll(const View& view, int lines, bool by_count);
    void set_scroll_region(int rows);
    int erase_below_from(const View& view) const;
    void erase_below(const View& view, int row);
    void draw_row(const View& view, int row);
    int erase_blanks(const View& view, int row, int col);
    int blank_run(const View& view, int row, int col, bool all = false) const;
    bool changes_after(const View& view, int row, int col) const;
    void color_cursor_cell(int row, int col, bool typed);
    std::string with_cursor(bool cursor_shown);
    std::string exit_position() const;

    void move_to(int row, int col);
    std::optional<std::string> horizontal_move(int row, int from, int to) const;
    std::optional<std::string> line_end() const;
    bool index_returns() const;
    bool can_rewrite(const Glyph& glyph) const;
    void set_pen(int fg, std::uint8_t bg);
    void add_foreground(PenSequence& pen, int color) const;
    // The bytes of `cap` on this terminal (rows and columns counted from 0).
    std::string seq(Capability cap, int p1 = 0, int p2 = 0) const {
        return sequence(caps_, cap, p1, p2);
    }
    void set_blank_pen(const Glyph& blank);
    void put(int row, int col, const Glyph& glyph);
    void set_line_drawing(bool on);
    Glyph erased() const;
    bool writable(int row, int col) const;

    TerminalSize size_;
    bool color_;
    TerminalCaps caps_;
    GlyphEncoder glyphs_;
    TerminalModes modes_;
    bool line_feed_returns_ = false;
    // The line-drawing set was enabled since the terminal was last cleared.
    bool line_drawing_enabled_ = false;
    bool fresh_ = true;
    bool drawn_ = false;
    // The rows a scroll moves, from the top; 0 for the whole terminal.
    int region_rows_ = 0;
    SizeNotice notice_;
    Cells frame_{};
    Cells shadow_{};
    std::uint64_t drawn_scrolls_ = 0;
    View drawn_view_;
    // Where the cursor was left by the last draw, in terminal rows and columns.
    int end_row_ = 1;
    int end_col_ = 1;
    // Where the terminal's cursor is; 0 when not known.
    int row_ = 0;
    int col_ = 0;
    // The highest row the cursor went to in this draw.
    int top_row_visited_ = 1;
    std::uint8_t pen_fg_ = 0;
    std::uint8_t pen_bg_ = 0;
    std::string out_;
};
