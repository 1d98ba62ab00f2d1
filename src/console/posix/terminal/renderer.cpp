// Every control sequence the program sends to a terminal, the terminfo capability that
// lets it, in its ANSI form (sequences.cpp; a count of 1 is left out, as its default),
// and what goes out where the terminal's entry lacks it. Where the entry spells a
// capability otherwise, its own string goes out instead (as `ind` ESC D for LF):
//
//   CUP  ESC [ row ; col H   `cup`: cursor to a cell, counted from 1; ESC [ H is the top
//                            left. Without it the terminal gets plain lines instead.
//   CUU/CUD/CUF/CUB  ESC [ n A/B/C/D   `cuu` `cud` `cuf` `cub`: cursor up, down, right,
//                            left; stops at the edges. Else CUP.
//   CHA  ESC [ n G           `hpa`: cursor to a column of its row. Else CR and CUF, or CUP.
//        CR, LF, BS          `cr`, `cud1`, `cub1`: to column 1; down a row (never at the
//                            bottom margin, where it would scroll); back a column. Else CUP.
//                            A line end is CR LF, or LF alone where the terminal's output
//                            sends LF as CR LF (ONLCR, as raw mode leaves it).
//   ECH  ESC [ n X           `ech`: blanks n cells from the cursor, which does not move.
//                            Else EL where the blanks reach the row's end, else spaces.
//   EL   ESC [ K             `el`: blanks to the end of the row, only where the row ends
//                            at the terminal's last column. Else spaces.
//   ED   ESC [ J             `ed`: blanks to the end of the terminal, only where the
//                            terminal is no larger than the screen. Else row by row.
//        ESC [ H ESC [ 2 J   `clear`: the whole terminal blank, at the start. Else
//                            ESC [ H ESC [ J with `ed`, else every cell is drawn and
//                            those of a larger terminal beyond the screen blanked.
//   SU/SD  ESC [ n S/T       `indn`/`rin`: the scroll region up/down n rows. Or `ind`
//                            (LF) at its bottom row, n at once or one before each row it
//                            brings in is drawn (the line end that scrolls also moves the
//                            cursor there) / `ri` (ESC M) n times at its top row. Each
//                            way, and a repaint of the rows where they moved to, is tried
//                            and the shortest draw sent. A scroll goes out in the
//                            terminal's own background where there is no `bce`. The rows
//                            LF and ESC M bring in are taken as blank in the current
//                            colours, as an erase leaves them; those of SU and SD only
//                            where that is the terminal's own background (some fill them
//                            so whatever the current one is), else they are drawn again.
//   DECSTBM  ESC [ 1 ; n r, ESC [ r   `csr`: scroll region of the top n rows; the whole
//                            terminal (both margins at their defaults). Either may move
//                            the cursor, so its place is then taken as unknown. Without
//                            it only a terminal no taller than the screen is scrolled.
//   SGR  ESC [ ... m         `setaf` `setab`: 30-37, 40-47; 90-97 where the entry has 16
//                            colours, else bold (1) on 30-37 with `bold`, else the
//                            normal colour. `op`: 39 and 49, else 0 and the other colour
//                            set again. `sgr0`: 0, all reset; without it no colours.
//                            Several go in one sequence (ESC [ 36 ; 44 m), as ECMA-48 has.
//   DECAWM  ESC [ ? 7 l/h    `rmam`/`smam`: autowrap off while drawing, so a character in
//                            the last column leaves the cursor there; back on at the end
//                            if the entry says the terminal wrapped (`am`). Else autowrap
//                            stays as it is: after the last column the cursor's place is
//                            taken as unknown, and without `xenl` no character goes in
//                            the bottom-right cell, since that would scroll (a blank
//                            there is erased).
//   DECTCEM  ESC [ ? 25 l/h  `civis`/`cnorm`: cursor hidden while drawing, shown where
//                            the user types. Else it stays shown.
//
// A TERM without an entry gets what every VT100-family terminal does: CUP, the cursor
// moves, CR, LF, BS, EL, ED, DECSTBM, LF and ESC M for scrolls, DECAWM and SGR 0, 1,
// 30-37, 39, 40-47 and 49 (SGR codes a terminal does not know it ignores); no CHA, ECH,
// SU, SD or DECTCEM, and no bce.
//
// Erases (ECH, EL, ED) and scrolls fill with the current colours only where terminfo
// declares `bce`; elsewhere a coloured blank is written as a space in its colours, and
// erases are used only for blanks in the terminal's own colours. With `bce` an erased
// blank is taken to carry the pen's foreground too, as on the Linux console, xterm and
// libvterm, where the cursor on it then shows in the colour of the text typed there;
// where the cursor comes to a prompt such a blank is written again all the same, for
// the terminals that erase in the background alone.
//
// Characters go out in the terminal's character set (GlyphEncoder): UTF-8, or on an 8-bit
// terminal its own bytes, with the lines of a box from terminfo's line-drawing set
// (`acsc`), entered with `smacs` (after `enacs` once, where the entry has it) and left
// with `rmacs` before any other character and by the end of each draw.

#include "console/posix/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "console/cp437.h"
#include "console/posix/terminal/glyph_encoder.h"
#include "console/posix/terminal/sequences.h"

namespace {

// The terminal's own colour, next to the sixteen of the palette.
constexpr std::uint8_t DEFAULT_COLOR = 16;
// A cell whose look is not known, such as one a scroll brought in: it matches nothing.
constexpr char32_t UNKNOWN = 0xFFFFFFFF;
constexpr std::uint8_t NO_COLOR = 0xFF;
// A blank needs no particular foreground.
constexpr int ANY_COLOR = -1;
// The PC palette orders its colours blue, green, red; ANSI red, green, blue.
constexpr std::array<int, 8> ANSI_COLOR = {0, 4, 2, 6, 1, 5, 3, 7};
// An erase of the rows below costs about this much.
constexpr int ERASE_WORTH = 12;
// Rewriting more cells than this to move right never beats a cursor move.
constexpr int MAX_REWRITE = 6;
// A draw that keeps the cursor within this many rows above where the user types, such
// as a typed key or the next statement, goes out with the cursor left in sight.
constexpr int QUIET_ROWS = 2;

void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

void keep_shorter(std::optional<std::string>& best, std::string candidate) {
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
}

// The ANSI colour of a PC palette colour, as `setaf` and `setab` number them.
int ansi_color(int color) {
    return (color & 8) + ANSI_COLOR[color & 7];
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalSize size, bool color, TerminalCaps caps,
                                   GlyphEncoder glyphs)
    : size_(size),
      color_(color && caps.colors >= 8),
      caps_(caps),
      glyphs_(std::move(glyphs)),
      modes_(caps_, glyphs_.line_drawing_off()) {
    notice_.set_wanted(!fits());
}

void TerminalRenderer::set_size(TerminalSize size) {
    size_ = size;
    notice_.set_wanted(!fits());
}

std::string TerminalRenderer::size_notice() {
    return SizeNotice::text();
}

bool TerminalRenderer::fits() const {
    return size_.rows >= SCREEN_ROWS && size_.cols >= SCREEN_COLS;
}

std::string TerminalRenderer::draw(const Screen& screen, bool cursor_shown) {
    out_.clear();
    top_row_visited_ = row_ > 0 ? row_ : 1;
    const View view = view_of(screen);
    build_frame(screen, view);
    if (fresh_) clear_terminal(screen, view);
    const int lines = scroll_lines(screen, view);
    const bool typed = place_end(screen, view);
    drawn_scrolls_ = screen.scroll_count();
    drawn_view_ = view;
    drawn_ = true;
    const std::vector<ScrollWay> ways = scroll_ways(lines);
    if (ways.size() == 1) return update(view, lines, ways.front(), cursor_shown, typed);
    // Whether a scroll pays, and which way, depends on all that is drawn after it and
    // where the cursor goes: each is tried on a copy, and the shortest draw kept.
    std::optional<TerminalRenderer> best;
    std::string best_bytes;
    for (const ScrollWay way : ways) {
        TerminalRenderer trial = *this;
        std::string bytes = trial.update(view, lines, way, cursor_shown, typed);
        if (!best || received_size(bytes, line_feed_returns_) <
                         received_size(best_bytes, line_feed_returns_)) {
            best = std::move(trial);
            best_bytes = std::move(bytes);
        }
    }
    *this = std::move(*best);
    return best_bytes;
}

// Where the cursor is left at the end of this draw; whether it moved on by one column
// on its row, as a typed key moves it.
bool TerminalRenderer::place_end(const Screen& screen, const View& view) {
    if (view.rows == 0 || view.cols == 0) return false;
    const int row = screen.row() - view.top + 1;
    const int col = screen.col() - view.left + 1;
    const bool typed = row == end_row_ && col == end_col_ + 1;
    end_row_ = row;
    end_col_ = col;
    return typed;
}

// The ways the terminal can bring the rows that moved `lines` rows where they belong.
std::vector<TerminalRenderer::ScrollWay> TerminalRenderer::scroll_ways(int lines) const {
    std::vector<ScrollWay> ways{ScrollWay::None};
    if (lines == 0) return ways;
    const bool by_count = lines > 0 ? caps_.scrolls_up_by_count : caps_.scrolls_down_by_count;
    const bool by_line = lines > 0 ? caps_.scrolls_up_by_line : caps_.scrolls_down_by_line;
    if (by_count) ways.push_back(ScrollWay::ByCount);
    if (by_line) ways.push_back(ScrollWay::ByLine);
    if (by_line && lines > 1) ways.push_back(ScrollWay::LineByLine);
    return ways;
}

// Scrolls `lines` rows the given way, draws every cell that differs and leaves the
// cursor where the user types; the bytes as the terminal gets them.
std::string TerminalRenderer::update(const View& view, int lines, ScrollWay way, bool cursor_shown,
                                     bool typed) {
    if (way == ScrollWay::LineByLine) {
        draw_line_by_line(view, lines);
    } else {
        if (way != ScrollWay::None) send_scroll(view, lines, way == ScrollWay::ByCount);
        draw_cells(view);
    }
    if (view.rows > 0 && view.cols > 0) {
        move_to(end_row_, end_col_);
        if (cursor_shown) color_cursor_cell(end_row_, end_col_, typed);
    }
    // Between draws the terminal is in its own set, whatever else writes to it.
    set_line_drawing(false);
    return with_cursor(cursor_shown);
}

void TerminalRenderer::draw_cells(const View& view) {
    const int erase_from = erase_below_from(view);
    for (int r = 1; r <= view.rows; ++r) {
        if (r == erase_from) erase_below(view, r);
        draw_row(view, r);
    }
}

// As a printing terminal does: a line end at the bottom row scrolls one row, and what
// is now there is drawn before the next one; the line end both scrolls and moves the
// cursor to the next row's start. Before the last scroll each terminal row r shows what
// the frame has `lines - k` rows higher, the rows above that as they are.
void TerminalRenderer::draw_line_by_line(const View& view, int lines) {
    Cells frame = frame_;
    for (int k = 1; k < lines; ++k) {
        send_scroll(view, 1, false);
        const int ahead = lines - k;
        for (int r = 1; r <= view.rows; ++r) {
            for (int c = 1; c <= view.cols; ++c)
                at(frame_, r, c) = r > ahead ? at(frame, r - ahead, c) : shown(r, c);
        }
        draw_cells(view);
    }
    frame_ = frame;
    send_scroll(view, 1, false);
    draw_cells(view);
}

// The cursor is hidden while a draw moves it about, and shown at the end if the user is
// to type.
std::string TerminalRenderer::with_cursor(bool cursor_shown) {
    std::string bytes;
    const bool quiet = top_row_visited_ >= end_row_ - QUIET_ROWS;
    if (caps_.hides_cursor && (!cursor_shown || (!out_.empty() && !quiet))) {
        bytes = modes_.enter(TerminalModes::Mode::HiddenCursor);
    }
    bytes += out_;
    if (cursor_shown) bytes += modes_.leave(TerminalModes::Mode::HiddenCursor);
    return bytes;
}

std::string TerminalRenderer::leave() const {
    return modes_.leave_all(drawn_ ? exit_position() : std::string());
}

// The start of the row below the last one that holds text, or below the cursor if that
// is lower; the terminal scrolls only if that row is past its last one.
std::string TerminalRenderer::exit_position() const {
    int last_text = 0;
    for (int r = 1; r <= std::min(drawn_view_.rows, size_.rows); ++r) {
        for (int c = 1; c <= drawn_view_.cols; ++c) {
            const char32_t ch = shown(r, c).ch;
            if (ch != U' ' && ch != UNKNOWN) last_text = r;
        }
    }
    const int below = std::max(last_text + 1, end_col_ > 1 ? end_row_ + 1 : end_row_);
    if (below <= size_.rows) return seq(Capability::CursorPosition, below - 1, 0);
    // From the first column, as a line end leaves the cursor however the output sends it.
    std::string bytes = seq(Capability::CursorPosition, std::max(size_.rows, 1) - 1, 0);
    if (caps_.scrolls_up_by_line) {
        bytes += seq(Capability::Index);
    } else if (caps_.line_feeds) {
        bytes += seq(Capability::LineFeed);
    }
    return bytes;
}

TerminalRenderer::View TerminalRenderer::view_of(const Screen& screen) const {
    return view_around_cursor(screen, size_.rows, size_.cols);
}

void TerminalRenderer::build_frame(const Screen& screen, const View& view) {
    for (int r = 1; r <= view.rows; ++r) {
        for (int c = 1; c <= view.cols; ++c) {
            const Cell& cell = screen.cell(view.top + r - 1, view.left + c - 1);
            Glyph& glyph = at(frame_, r, c);
            glyph.ch = cp437::to_unicode(cell.ch);
            glyph.fg = color_ ? shown_color(cell.fg) : DEFAULT_COLOR;
            glyph.bg = color_ ? cell.bg : DEFAULT_COLOR;
        }
    }
    place_notice(screen, view);
}

void TerminalRenderer::place_notice(const Screen& screen, const View& view) {
    const int row = notice_.place(screen, view);
    if (row == 0) return;
    const std::string text = SizeNotice::text();
    const int width = std::min(static_cast<int>(text.size()), view.cols);
    for (int c = 1; c <= width; ++c) {
        const std::uint8_t fg = color_ ? SizeNotice::FOREGROUND : DEFAULT_COLOR;
        const std::uint8_t bg = color_ ? SizeNotice::BACKGROUND : DEFAULT_COLOR;
        at(frame_, row, c) = Glyph{static_cast<char32_t>(text[c - 1]), fg, bg};
    }
}

// Whether an erase leaves blanks in `bg`: always in the terminal's own colours, in
// another colour only where the terminal erases in the current one.
bool TerminalRenderer::can_erase(std::uint8_t bg) const {
    return bg == DEFAULT_COLOR || caps_.erases_in_color;
}

// The bright foregrounds are shown as the normal ones where the terminal has neither
// sixteen colours nor bold.
std::uint8_t TerminalRenderer::shown_color(std::uint8_t color) const {
    return caps_.colors >= 16 || caps_.bold ? color : color & 7;
}

// A bright foreground that goes out as bold on top of a normal colour; only a reset ends it.
bool TerminalRenderer::emboldened(int color) const {
    return color >= 8 && color < 16 && caps_.colors < 16;
}

// What the user sees: the foreground of a blank does not show.
bool TerminalRenderer::looks_same(const Glyph& shown, const Glyph& want) {
    return shown.ch == want.ch && shown.bg == want.bg && (want.ch == U' ' || shown.fg == want.fg);
}

void TerminalRenderer::clear_terminal(const Screen& screen, const View& view) {
    // Whatever was in effect, the terminal may have been reset meanwhile; DECSTBM and
    // SGR 0 make sure of the region and colours, which the modes then undo.
    modes_.forget();
    line_drawing_enabled_ = false;
    if (caps_.switches_autowrap) out_ += modes_.enter(TerminalModes::Mode::NoAutowrap);
    if (caps_.resets_attributes) out_ += seq(Capability::Reset);
    if (caps_.sets_scroll_region) out_ += whole_screen_scrolls(caps_, size_.rows);
    Glyph blank{U' ', DEFAULT_COLOR, DEFAULT_COLOR};
    if (caps_.clears_all) {
        out_ += seq(Capability::ClearAll);
    } else if (caps_.erases_below) {
        out_ += seq(Capability::CursorPosition) + seq(Capability::EraseBelow);
    } else {
        out_ += seq(Capability::CursorPosition);
        blank = Glyph{UNKNOWN, NO_COLOR, NO_COLOR};  // nothing clears it: every cell drawn
    }
    region_rows_ = 0;
    shadow_.fill(blank);
    pen_fg_ = pen_bg_ = DEFAULT_COLOR;
    // The ANSI clear homes the cursor; an entry's own one may not (ESC [ 2 J) unless it
    // starts by doing so.
    const std::string& own_clear = caps_.own(Capability::ClearAll);
    const bool homed = !caps_.clears_all || own_clear.empty() ||
                       own_clear.starts_with(seq(Capability::CursorPosition));
    row_ = col_ = homed ? 1 : 0;
    top_row_visited_ = 1;
    if (!caps_.clears_all && !caps_.erases_below) blank_margins(view);
    drawn_scrolls_ = screen.scroll_count();
    drawn_view_ = view;
    fresh_ = false;
}

// The cells of a terminal larger than the screen that lie beyond it, blanked once where
// nothing cleared them: no draw looks at them later. By EL, else by spaces (all but a
// bottom-right cell that would scroll).
void TerminalRenderer::blank_margins(const View& view) {
    for (int r = 1; r <= size_.rows; ++r) {
        const int from = r <= view.rows ? view.cols + 1 : 1;
        if (from > size_.cols) continue;
        move_to(r, from);
        set_pen(ANY_COLOR, DEFAULT_COLOR);
        if (caps_.erases_line) {
            out_ += seq(Capability::EraseLine);
            continue;
        }
        const int to = writable(r, size_.cols) ? size_.cols : size_.cols - 1;
        out_.append(static_cast<std::size_t>(std::max(to - from + 1, 0)), ' ');
        // At the last column the cursor's place is not sure, as after put().
        col_ = to + 1;
        if (to == size_.cols) row_ = col_ = 0;
    }
}

// What the terminal shows moves up by the screen's scrolls since the last draw, and by
// as much again as the part in view moved down; a scroll of the terminal's rows in
// view may then bring most of it where it belongs. The rows to scroll, up if positive;
// 0 where no scroll can be sent.
int TerminalRenderer::scroll_lines(const Screen& screen, const View& view) const {
    const std::uint64_t count = screen.scroll_count() - drawn_scrolls_;
    if (view.left != drawn_view_.left || count >= 2 * SCREEN_ROWS) return 0;
    const int lines = static_cast<int>(count) + view.top - drawn_view_.top;
    if (lines == 0 || std::abs(lines) >= view.rows) return 0;
    if (view.rows < size_.rows && !caps_.sets_scroll_region) return 0;
    return lines;
}

void TerminalRenderer::send_scroll(const View& view, int lines, bool by_count) {
    set_scroll_region(view.rows);
    // On a wider terminal the rows brought in span the cells beyond the view too, which
    // must stay in the terminal's own colours; without bce no scroll is sent in a colour.
    if (size_.cols > view.cols || !caps_.erases_in_color) set_pen(ANY_COLOR, DEFAULT_COLOR);
    if (by_count) {
        out_ += lines > 0 ? seq(Capability::ScrollUp, lines) : seq(Capability::ScrollDown, -lines);
    } else if (lines > 0) {
        // A line feed that brings its own CR needs the cursor on the bottom row only.
        if (!index_returns() || row_ != view.rows) move_to(view.rows, 1);
        const std::string index = seq(Capability::Index);
        for (int k = 0; k < lines; ++k)
            out_ += index;
        col_ = 1;
    } else {
        move_to(1, 1);
        const std::string reverse_index = seq(Capability::ReverseIndex);
        for (int k = 0; k < -lines; ++k)
            out_ += reverse_index;
    }
    const auto first = shadow_.begin();
    const auto end = first + view.rows * SCREEN_COLS;
    const int moved = std::abs(lines) * SCREEN_COLS;
    // A line end at the bottom margin and ESC M at the top bring in rows blank in the
    // pen's colours, as an erase leaves them; some terminals fill the rows of SU and SD
    // in their own background whatever the current one is.
    const Glyph unknown{UNKNOWN, NO_COLOR, NO_COLOR};
    const Glyph fill = !by_count || pen_bg_ == DEFAULT_COLOR ? erased() : unknown;
    if (lines > 0) {
        std::copy(first + moved, end, first);
        std::fill(end - moved, end, fill);
    } else {
        std::copy_backward(first, end - moved, end);
        std::fill(first, first + moved, fill);
    }
}

// Scrolls move the top `rows` rows of the terminal only.
void TerminalRenderer::set_scroll_region(int rows) {
    const int wanted_rows = rows < size_.rows ? rows : 0;
    if (region_rows_ == wanted_rows) return;
    if (wanted_rows == 0) {
        out_ += modes_.leave(TerminalModes::Mode::ScrollRegion);
    } else {
        out_ += modes_.enter(TerminalModes::Mode::ScrollRegion,
                             seq(Capability::ScrollRegion, 0, wanted_rows - 1),
                             whole_screen_scrolls(caps_, size_.rows));
    }
    region_rows_ = wanted_rows;
    row_ = col_ = 0;  // terminals home the cursor here, or not
    top_row_visited_ = 1;
}

// Where the view covers the whole terminal, one erase of everything from a row down can
// do the work of many: the row from which it blanks the most cells that must be blank
// (in the bottom row's background) beyond the cells it would spoil that look right now.
// 0 when no erase is worth it.
int TerminalRenderer::erase_below_from(const View& view) const {
    if (!caps_.erases_below || view.rows != size_.rows || view.cols != size_.cols ||
        view.rows == 0) {
        return 0;
    }
    const std::uint8_t bg = want(view.rows, 1).bg;
    if (!can_erase(bg)) return 0;
    int best_row = 0;
    int best_gain = ERASE_WORTH;
    int gain = 0;
    for (int r = view.rows; r >= 1; --r) {
        for (int c = 1; c <= view.cols; ++c) {
            const Glyph& glyph = want(r, c);
            const bool right_now = looks_same(shown(r, c), glyph);
            const bool blank_after = glyph.ch == U' ' && glyph.bg == bg;
            if (blank_after && !right_now) ++gain;
            if (!blank_after && right_now) --gain;
        }
        if (gain > best_gain) {
            best_gain = gain;
            best_row = r;
        }
    }
    return best_row;
}

void TerminalRenderer::erase_below(const View& view, int row) {
    move_to(row, 1);
    set_blank_pen(want(view.rows, 1));
    out_ += seq(Capability::EraseBelow);
    std::fill(shadow_.begin() + (row - 1) * SCREEN_COLS, shadow_.end(), erased());
}

void TerminalRenderer::draw_row(const View& view, int row) {
    for (int c = 1; c <= view.cols;) {
        const Glyph& glyph = want(row, c);
        if (looks_same(shown(row, c), glyph)) {
            ++c;
            continue;
        }
        if (glyph.ch == U' ' && can_erase(glyph.bg)) {
            const int run = erase_blanks(view, row, c);
            if (run > 0) {
                c += run;
                continue;
            }
        }
        if (writable(row, c)) {
            move_to(row, c);
            if (glyph.ch == U' ') {
                set_blank_pen(glyph);
            } else {
                set_pen(glyph.fg, glyph.bg);
            }
            put(row, c, glyph);
        }
        ++c;
    }
}

// Erases the blanks from `col` on where that is cheaper than writing them, or where they
// cannot be written; how many cells it blanked, 0 if none.
int TerminalRenderer::erase_blanks(const View& view, int row, int col) {
    const int needed = blank_run(view, row, col);
    int run = needed;
    std::string erase;
    if (caps_.erases_chars) erase = seq(Capability::EraseChars, run);
    // To the end of a row that ends where the terminal's does, EL can be shorter.
    const int to_end = view.cols - col + 1;
    const std::string erase_line = caps_.erases_line ? seq(Capability::EraseLine) : "";
    if (caps_.erases_line && view.cols == size_.cols &&
        (erase.empty() || erase.size() > erase_line.size()) &&
        blank_run(view, row, col, true) == to_end) {
        run = to_end;
        erase = erase_line;
    }
    if (erase.empty()) return 0;
    const std::size_t cost =
        erase.size() +
        (changes_after(view, row, col + run) ? seq(Capability::CursorRight, run).size() : 0);
    if (cost >= static_cast<std::size_t>(needed) && writable(row, col)) return 0;
    move_to(row, col);
    set_blank_pen(want(row, col));
    out_ += erase;
    for (int k = 0; k < run; ++k)
        shown(row, col + k) = erased();
    return run;
}

// From a blank that must be drawn at `col`: how many cells an erase should cover, up to
// the last one that needs it among the blanks of that background that follow (or up to
// the last of those blanks, with `all`).
int TerminalRenderer::blank_run(const View& view, int row, int col, bool all) const {
    const std::uint8_t bg = want(row, col).bg;
    int run = 0;
    for (int c = col; c <= view.cols; ++c) {
        const Glyph& glyph = want(row, c);
        if (glyph.ch != U' ' || glyph.bg != bg) break;
        if (all || !looks_same(shown(row, c), glyph)) run = c - col + 1;
    }
    return run;
}

bool TerminalRenderer::changes_after(const View& view, int row, int col) const {
    for (int c = col; c <= view.cols; ++c) {
        if (!looks_same(shown(row, c), want(row, c))) return true;
    }
    return false;
}

// Terminals draw the cursor in the foreground of the cell under it; where the user types
// that is the colour of the text to come, not that of whatever made the cell blank. Some
// terminals erase in the background alone, so where the cursor comes to a prompt an
// erased blank under it is written again; a typed key moves it onto the next one, left
// as the erase made it, so that a key costs one byte.
void TerminalRenderer::color_cursor_cell(int row, int col, bool typed) {
    const Glyph& glyph = want(row, col);
    const Glyph& now = shown(row, col);
    if (!color_ || glyph.ch != U' ' || (now.fg == glyph.fg && (typed || !now.erased)) ||
        !writable(row, col)) {
        return;
    }
    set_pen(glyph.fg, glyph.bg);
    put(row, col, glyph);
    move_to(row, col);
}

// An erased cell has the pen's colours where the terminal erases in them, else the
// terminal's own foreground.
TerminalRenderer::Glyph TerminalRenderer::erased() const {
    if (!caps_.erases_in_color) return Glyph{U' ', DEFAULT_COLOR, pen_bg_};
    return Glyph{U' ', pen_fg_, pen_bg_, true};
}

// With autowrap on and no `xenl`, a character in the bottom-right cell would scroll.
bool TerminalRenderer::writable(int row, int col) const {
    const bool wraps = caps_.wraps_by_default && !modes_.active(TerminalModes::Mode::NoAutowrap);
    return !wraps || caps_.wrap_waits || row < size_.rows || col < size_.cols;
}

void TerminalRenderer::move_to(int row, int col) {
    if (row_ == row && col_ == col) return;
    top_row_visited_ = std::min(top_row_visited_, row);
    std::string best = seq(Capability::CursorPosition, row - 1, col - 1);
    if (row_ > 0) {
        if (row == row_ || caps_.moves_by_count) {
            std::string vertical;
            if (row > row_) vertical = seq(Capability::CursorDown, row - row_);
            if (row < row_) vertical = seq(Capability::CursorUp, row_ - row);
            if (const auto along = horizontal_move(row, col_, col)) {
                keep_shorter(best, vertical + *along);
            }
        }
        // A line end goes down a row without scrolling anywhere above the bottom margin.
        const int bottom_margin = region_rows_ != 0 ? region_rows_ : size_.rows;
        if (row == row_ + 1 && row_ < bottom_margin) {
            const auto end = line_end();
            const auto along = horizontal_move(row, 1, col);
            if (end && along &&
                received_size(*end + *along, line_feed_returns_) <
                    received_size(best, line_feed_returns_)) {
                best = *end + *along;
            }
        }
    }
    out_ += best;
    row_ = row;
    col_ = col;
}

// The bytes that take the cursor to the first column of the next row: the line feed
// alone where the output sends it as CR LF, else CR and the line feed.
std::optional<std::string> TerminalRenderer::line_end() const {
    if (!caps_.returns || !caps_.line_feeds) return std::nullopt;
    const std::string feed = seq(Capability::LineFeed);
    if (line_feed_returns_ && feed == "\n") return feed;
    return seq(Capability::Return) + feed;
}

// Whether a scroll by line feeds also brings the cursor to the first column.
bool TerminalRenderer::index_returns() const {
    return line_feed_returns_ && seq(Capability::Index) == "\n";
}

// The shortest way along a row from column `from` (0: not known) to `to`; none where
// the terminal has no way but CUP.
std::optional<std::string> TerminalRenderer::horizontal_move(int row, int from, int to) const {
    if (from == to) return "";
    std::optional<std::string> best;
    if (caps_.moves_to_column) best = seq(Capability::Column, to - 1);
    if (caps_.returns && to == 1) keep_shorter(best, seq(Capability::Return));
    if (caps_.returns && to > 1 && caps_.moves_by_count) {
        keep_shorter(best, seq(Capability::Return) + seq(Capability::CursorRight, to - 1));
    }
    if (from == 0) return best;
    if (to < from) {
        if (caps_.moves_by_count) keep_shorter(best, seq(Capability::CursorLeft, from - to));
        if (caps_.backspaces && from - to <= 3) {
            std::string back;
            for (int k = from; k > to; --k)
                back += seq(Capability::Backspace);
            // BS where CR costs as much: a line feed right after a CR brings a second one
            // where the terminal's output adds its own.
            if (!best || back.size() <= best->size()) best = std::move(back);
        }
        return best;
    }
    if (caps_.moves_by_count) keep_shorter(best, seq(Capability::CursorRight, to - from));
    // Writing the cells in between again, as they are, can be shorter still.
    if (to - from <= MAX_REWRITE && row <= SCREEN_ROWS) {
        std::string again;
        for (int c = from; c < to; ++c) {
            if (!can_rewrite(shown(row, c))) return best;
            const GlyphEncoder::Bytes bytes = glyphs_.encode(shown(row, c).ch);
            if (bytes.line_drawing != modes_.active(TerminalModes::Mode::LineDrawing)) return best;
            again += bytes.view();
        }
        keep_shorter(best, again);
    }
    return best;
}

bool TerminalRenderer::can_rewrite(const Glyph& glyph) const {
    return glyph.ch != UNKNOWN && glyph.bg == pen_bg_ && (glyph.ch == U' ' || glyph.fg == pen_fg_);
}

// Only a reset (SGR 0) ends bold, and without `op` it is the way back to the terminal's
// own colours; then the colour that stays is set again. An `op` in the entry's own form
// sets both colours back at once, and leaves bold as it was.
void TerminalRenderer::set_pen(int fg, std::uint8_t bg) {
    const bool fg_changes = fg != ANY_COLOR && fg != pen_fg_;
    const bool bg_changes = bg != pen_bg_;
    if (!fg_changes && !bg_changes) return;
    const bool to_default =
        (fg_changes && fg == DEFAULT_COLOR) || (bg_changes && bg == DEFAULT_COLOR);
    const bool own_op = !caps_.own(Capability::DefaultColors).empty();
    const bool reset = (fg_changes && emboldened(pen_fg_) && !emboldened(fg)) ||
                       (to_default && (!caps_.default_colors || (own_op && emboldened(pen_fg_))));
    const bool whole_op = !reset && to_default && own_op;
    PenSequence pen(caps_);
    if (reset || whole_op) {
        pen.add(reset ? Capability::Reset : Capability::DefaultColors);
        if (fg == ANY_COLOR) fg = DEFAULT_COLOR;  // a blank's: none needed
        pen_fg_ = pen_bg_ = DEFAULT_COLOR;
    }
    if (fg != ANY_COLOR && fg != pen_fg_) {
        add_foreground(pen, fg);
        pen_fg_ = static_cast<std::uint8_t>(fg);
    }
    if (bg != pen_bg_) {
        if (bg == DEFAULT_COLOR) {
            pen.add_code(49);
        } else {
            pen.add(Capability::Background, ansi_color(bg & 7));
        }
        pen_bg_ = bg;
    }
    const std::string bytes = pen.bytes();
    if (!bytes.empty()) out_ += modes_.enter(TerminalModes::Mode::Colors, bytes);
}

// Bright foregrounds as 90-97 where the terminal has sixteen colours, else as bold on
// the normal colour.
void TerminalRenderer::add_foreground(PenSequence& pen, int color) const {
    if (color == DEFAULT_COLOR) {
        pen.add_code(39);
    } else if (!emboldened(color)) {
        pen.add(Capability::Foreground, ansi_color(color));
    } else {
        if (!emboldened(pen_fg_)) pen.add(Capability::Bold);
        pen.add(Capability::Foreground, ansi_color(color & 7));
    }
}

// A blank's foreground does not show, so it changes only with the background, in the
// same sequence; blanks then carry the colour of the text that is typed over them.
void TerminalRenderer::set_blank_pen(const Glyph& blank) {
    set_pen(blank.bg != pen_bg_ ? blank.fg : ANY_COLOR, blank.bg);
}

void TerminalRenderer::put(int row, int col, const Glyph& glyph) {
    const GlyphEncoder::Bytes bytes = glyphs_.encode(glyph.ch);
    set_line_drawing(bytes.line_drawing);
    out_ += bytes.view();
    shown(row, col) = Glyph{glyph.ch, pen_fg_, pen_bg_};
    // In the last column, terminals disagree on where the cursor is left. With autowrap
    // on it waits to wrap, or has wrapped; only CUP is then sure to move it.
    col_ = col < size_.cols ? col + 1 : 0;
    const bool wraps = caps_.wraps_by_default && !modes_.active(TerminalModes::Mode::NoAutowrap);
    if (col_ == 0 && wraps) row_ = 0;
}

void TerminalRenderer::set_line_drawing(bool on) {
    constexpr auto MODE = TerminalModes::Mode::LineDrawing;
    if (on == modes_.active(MODE)) return;
    if (!on) {
        out_ += modes_.leave(MODE);
        return;
    }
    out_ += modes_.enter(MODE, glyphs_.line_drawing_on(!line_drawing_enabled_));
    line_drawing_enabled_ = true;
}
