#include "console/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "console/cp437.h"

namespace {

// The terminal's own colour, next to the sixteen of the palette.
constexpr std::uint8_t DEFAULT_COLOR = 16;
// A blank needs no particular foreground.
constexpr int ANY_COLOR = -1;
// The PC palette orders its colours blue, green, red; ANSI red, green, blue.
constexpr std::array<int, 8> ANSI_COLOR = {0, 4, 2, 6, 1, 5, 3, 7};
// A scroll command costs about this much; below it a repaint of the difference is as cheap.
constexpr int SCROLL_WORTH = 8;
// An erase of the rows below costs about this much.
constexpr int ERASE_WORTH = 12;
// Rewriting more cells than this to move right never beats a cursor move.
constexpr int MAX_REWRITE = 6;

const std::string NOTICE = " Window too small: " + std::to_string(SCREEN_COLS) + "x" +
                           std::to_string(SCREEN_ROWS) + " needed ";

// A control sequence with one count, left out when it is 1 (the default).
std::string csi(int count, char final) {
    std::string s = "\x1b[";
    if (count != 1) s += std::to_string(count);
    s += final;
    return s;
}

std::string cursor_position(int row, int col) {
    if (row == 1 && col == 1) return "\x1b[H";
    std::string s = "\x1b[" + std::to_string(row);
    if (col != 1) s += ";" + std::to_string(col);
    return s + "H";
}

int foreground_code(int color) {
    if (color == DEFAULT_COLOR) return 39;
    return (color < 8 ? 30 : 90) + ANSI_COLOR[color & 7];
}

int background_code(int color) {
    return color == DEFAULT_COLOR ? 49 : 40 + ANSI_COLOR[color & 7];
}

void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalSize size, bool color) : size_(size), color_(color) {}

void TerminalRenderer::resize(TerminalSize size) {
    size_ = size;
    fresh_ = true;
}

bool TerminalRenderer::fits() const {
    return size_.rows >= SCREEN_ROWS && size_.cols >= SCREEN_COLS;
}

std::string TerminalRenderer::draw(const Screen& screen) {
    out_.clear();
    const View view = view_of(screen);
    if (fresh_) start_over(screen, view);
    scroll(screen, view);
    if (fits()) erase_below(screen);
    for (int r = 1; r <= view.rows; ++r)
        draw_row(screen, view, r);
    if (!fits() && !notice_drawn_) draw_notice(view);
    if (view.rows > 0 && view.cols > 0) {
        move_to(screen.row() - view.top + 1, screen.col() - view.left + 1);
    }
    drawn_scrolls_ = screen.scroll_count();
    drawn_view_ = view;
    std::string bytes;
    bytes.swap(out_);
    return bytes;
}

std::string TerminalRenderer::leave() const {
    std::string s = "\x1b[0m\x1b[r\x1b[?7h";
    const int bottom = fits() ? SCREEN_ROWS : std::min(SCREEN_ROWS + 1, size_.rows);
    if (bottom < size_.rows) {
        s += cursor_position(bottom + 1, 1);
    } else {
        s += cursor_position(std::max(bottom, 1), 1) + "\r\n";
    }
    return s + "\x1b[?25h";
}

TerminalRenderer::View TerminalRenderer::view_of(const Screen& screen) const {
    if (fits()) return View{};
    View view;
    // One row is kept for the notice.
    view.rows = std::clamp(size_.rows - 1, 0, SCREEN_ROWS);
    view.cols = std::clamp(size_.cols, 0, SCREEN_COLS);
    // The cursor stays in sight: that is where the user types.
    view.top = std::clamp(screen.row() - view.rows + 1, 1, SCREEN_ROWS - view.rows + 1);
    view.left = std::clamp(screen.col() - view.cols + 1, 1, SCREEN_COLS - view.cols + 1);
    return view;
}

TerminalRenderer::Glyph TerminalRenderer::wanted(const Screen& screen, const View& view, int row,
                                                 int col) const {
    const Cell& cell = screen.cell(view.top + row - 1, view.left + col - 1);
    const char32_t ch = cp437::to_unicode(cell.ch);
    if (!color_) return {ch, DEFAULT_COLOR, DEFAULT_COLOR};
    return {ch, cell.fg, cell.bg};
}

// What the user sees: the foreground of a blank does not show.
bool TerminalRenderer::looks_same(const Glyph& shown, const Glyph& want) {
    return shown.ch == want.ch && shown.bg == want.bg && (want.ch == ' ' || shown.fg == want.fg);
}

void TerminalRenderer::start_over(const Screen& screen, const View& view) {
    // Without autowrap a character in the last column leaves the cursor there, so the
    // terminal never wraps or scrolls by itself.
    out_ += "\x1b[0m\x1b[r\x1b[?7l\x1b[H\x1b[2J";
    region_rows_ = 0;
    shadow_.fill(Glyph{' ', DEFAULT_COLOR, DEFAULT_COLOR});
    pen_fg_ = pen_bg_ = DEFAULT_COLOR;
    row_ = col_ = 1;
    notice_drawn_ = false;
    drawn_scrolls_ = screen.scroll_count();
    drawn_view_ = view;
    fresh_ = false;
}

// What the terminal shows moves up by the screen's scrolls since the last draw, and by
// as much again as the part in view moved down; a scroll of the terminal's rows in
// view then brings most of it where it belongs.
void TerminalRenderer::scroll(const Screen& screen, const View& view) {
    const std::uint64_t count = screen.scroll_count() - drawn_scrolls_;
    if (view.left != drawn_view_.left || count >= 2 * SCREEN_ROWS) return;
    const int lines = static_cast<int>(count) + view.top - drawn_view_.top;
    if (lines == 0 || std::abs(lines) >= view.rows) return;
    const std::uint8_t fill = scroll_fill(screen, view, lines);
    if (matches_after_scroll(screen, view, lines, fill) <=
        matches_after_scroll(screen, view, 0, fill) + SCROLL_WORTH) {
        return;  // the content did not move with the scroll (cleared or rewritten)
    }
    set_scroll_region(view.rows);
    set_pen(ANY_COLOR, fill);
    out_ += lines > 0 ? csi(lines, 'S') : csi(-lines, 'T');
    const auto first = shadow_.begin();
    const auto end = first + view.rows * SCREEN_COLS;
    const int moved = std::abs(lines) * SCREEN_COLS;
    const Glyph blank{' ', pen_fg_, fill};
    if (lines > 0) {
        std::copy(first + moved, end, first);
        std::fill(end - moved, end, blank);
    } else {
        std::copy_backward(first, end - moved, end);
        std::fill(first, first + moved, blank);
    }
}

// Scrolls move the top `rows` rows of the terminal only.
void TerminalRenderer::set_scroll_region(int rows) {
    const int wanted_rows = rows < size_.rows ? rows : 0;
    if (region_rows_ == wanted_rows) return;
    out_ += wanted_rows == 0 ? "\x1b[r" : "\x1b[1;" + std::to_string(wanted_rows) + "r";
    region_rows_ = wanted_rows;
    row_ = col_ = 0;  // terminals home the cursor here, or not
}

// The terminal fills the rows a scroll brings in with the current background, across its
// whole width; on a terminal wider than the view that would colour cells beyond it.
std::uint8_t TerminalRenderer::scroll_fill(const Screen& screen, const View& view,
                                           int lines) const {
    if (!color_ || size_.cols > view.cols) return DEFAULT_COLOR;
    const int first = lines > 0 ? view.rows - lines + 1 : 1;
    const int last = lines > 0 ? view.rows : -lines;
    std::array<int, 8> count{};
    for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= view.cols; ++c)
            ++count[wanted(screen, view, r, c).bg & 7];
    }
    return static_cast<std::uint8_t>(std::max_element(count.begin(), count.end()) - count.begin());
}

// How many cells in view would already look right if the terminal scrolled `lines` rows
// (up if positive) now.
int TerminalRenderer::matches_after_scroll(const Screen& screen, const View& view, int lines,
                                           std::uint8_t fill) const {
    int same = 0;
    for (int r = 1; r <= view.rows; ++r) {
        const int from = r + lines;
        for (int c = 1; c <= view.cols; ++c) {
            const Glyph was =
                from >= 1 && from <= view.rows ? shown(from, c) : Glyph{' ', pen_fg_, fill};
            same += looks_same(was, wanted(screen, view, r, c));
        }
    }
    return same;
}

// On a terminal of exactly the screen's size, blank rows at the bottom (a cleared screen)
// go in one erase; on a larger one that would colour the rows and columns beyond it.
void TerminalRenderer::erase_below(const Screen& screen) {
    if (!(size_ == TerminalSize{SCREEN_ROWS, SCREEN_COLS})) return;
    const View view;
    const std::uint8_t bg = wanted(screen, view, SCREEN_ROWS, 1).bg;
    const auto blank = [&](int row) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Glyph want = wanted(screen, view, row, c);
            if (want.ch != ' ' || want.bg != bg) return false;
        }
        return true;
    };
    int top = SCREEN_ROWS + 1;
    while (top > 1 && blank(top - 1))
        --top;
    int stale = 0;
    for (int r = top; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c)
            stale += !looks_same(shown(r, c), wanted(screen, view, r, c));
    }
    if (stale <= ERASE_WORTH) return;
    move_to(top, 1);
    set_pen(ANY_COLOR, bg);
    out_ += "\x1b[J";
    std::fill(shadow_.begin() + (top - 1) * SCREEN_COLS, shadow_.end(), Glyph{' ', pen_fg_, bg});
}

void TerminalRenderer::draw_row(const Screen& screen, const View& view, int row) {
    for (int c = 1; c <= view.cols;) {
        const Glyph want = wanted(screen, view, row, c);
        const Glyph& was = shown(row, c);
        if (looks_same(was, want)) {
            ++c;
            continue;
        }
        if (want.ch == ' ') {
            const int run = blank_run(screen, view, row, c);
            const std::string erase = csi(run, 'X');
            const std::size_t cost =
                erase.size() +
                (changes_after(screen, view, row, c + run) ? csi(run, 'C').size() : 0);
            if (cost < static_cast<std::size_t>(run)) {
                move_to(row, c);
                set_pen(ANY_COLOR, want.bg);
                out_ += erase;
                for (int k = 0; k < run; ++k)
                    shown(row, c + k) = Glyph{' ', pen_fg_, pen_bg_};
                c += run;
                continue;
            }
        }
        move_to(row, c);
        set_pen(want.ch == ' ' ? ANY_COLOR : want.fg, want.bg);
        put(row, c, want);
        ++c;
    }
}

// From a blank that must be drawn at `col`: how many cells an erase should cover, up to
// the last one that needs it among the blanks of that background that follow.
int TerminalRenderer::blank_run(const Screen& screen, const View& view, int row, int col) const {
    const std::uint8_t bg = wanted(screen, view, row, col).bg;
    int run = 0;
    for (int c = col; c <= view.cols; ++c) {
        const Glyph want = wanted(screen, view, row, c);
        if (want.ch != ' ' || want.bg != bg) break;
        const Glyph& was = shown(row, c);
        if (!looks_same(was, want)) run = c - col + 1;
    }
    return run;
}

bool TerminalRenderer::changes_after(const Screen& screen, const View& view, int row,
                                     int col) const {
    for (int c = col; c <= view.cols; ++c) {
        const Glyph want = wanted(screen, view, row, c);
        const Glyph& was = shown(row, c);
        if (!looks_same(was, want)) return true;
    }
    return false;
}

void TerminalRenderer::draw_notice(const View& view) {
    const int row = view.rows + 1;
    // One column stays free: text in the last one could make the terminal wrap or scroll.
    const int width = std::min(static_cast<int>(NOTICE.size()), size_.cols - 1);
    if (row > size_.rows || width <= 0) return;
    move_to(row, 1);
    set_pen(DEFAULT_COLOR, DEFAULT_COLOR);
    out_ += "\x1b[7m" + NOTICE.substr(0, static_cast<std::size_t>(width)) + "\x1b[27m";
    col_ = 1 + width;
    notice_drawn_ = true;
}

void TerminalRenderer::move_to(int row, int col) {
    if (row_ == row && col_ == col) return;
    std::string best = cursor_position(row, col);
    if (row_ > 0) {
        std::string vertical;
        if (row > row_) vertical = csi(row - row_, 'B');
        if (row < row_) vertical = csi(row_ - row, 'A');
        keep_shorter(best, vertical + horizontal_move(row, col_, col));
        // A line end goes down a row without scrolling anywhere above the bottom margin.
        // The terminal usually sends it as CR LF, a byte more than it looks.
        const int bottom_margin = region_rows_ != 0 ? region_rows_ : size_.rows;
        if (row == row_ + 1 && row_ < bottom_margin) {
            const std::string line_end = "\r\n" + horizontal_move(row, 1, col);
            if (line_end.size() + 1 < best.size()) best = line_end;
        }
    }
    out_ += best;
    row_ = row;
    col_ = col;
}

// The shortest way along a row from column `from` (0: not known) to `to`.
std::string TerminalRenderer::horizontal_move(int row, int from, int to) const {
    if (from == to) return "";
    std::string best = csi(to, 'G');
    keep_shorter(best, to == 1 ? "\r" : "\r" + csi(to - 1, 'C'));
    if (from == 0) return best;
    if (to < from) {
        keep_shorter(best, csi(from - to, 'D'));
        if (from - to <= 3)
            keep_shorter(best, std::string(static_cast<std::size_t>(from - to), '\b'));
        return best;
    }
    keep_shorter(best, csi(to - from, 'C'));
    // Writing the cells in between again, as they are, can be shorter still.
    if (to - from <= MAX_REWRITE && row <= SCREEN_ROWS) {
        std::string again;
        for (int c = from; c < to; ++c) {
            if (!can_rewrite(shown(row, c))) return best;
            cp437::append_utf8(again, shown(row, c).ch);
        }
        keep_shorter(best, again);
    }
    return best;
}

bool TerminalRenderer::can_rewrite(const Glyph& glyph) const {
    return glyph.bg == pen_bg_ && (glyph.ch == ' ' || glyph.fg == pen_fg_);
}

void TerminalRenderer::set_pen(int fg, std::uint8_t bg) {
    std::string codes;
    if (fg != ANY_COLOR && fg != pen_fg_) {
        codes = std::to_string(foreground_code(fg));
        pen_fg_ = static_cast<std::uint8_t>(fg);
    }
    if (bg != pen_bg_) {
        if (!codes.empty()) codes += ';';
        codes += std::to_string(background_code(bg));
        pen_bg_ = bg;
    }
    if (!codes.empty()) out_ += "\x1b[" + codes + "m";
}

void TerminalRenderer::put(int row, int col, const Glyph& glyph) {
    cp437::append_utf8(out_, glyph.ch);
    shown(row, col) = Glyph{glyph.ch, pen_fg_, pen_bg_};
    col_ = std::min(col + 1, size_.cols);
}
