#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int START_FOREGROUND = 7;
constexpr int START_BACKGROUND = 0;

// One character cell: a code page 437 byte and its PC palette colours.
struct Cell {
    unsigned char ch = ' ';
    std::uint8_t fg = START_FOREGROUND;
    std::uint8_t bg = START_BACKGROUND;
    bool operator==(const Cell&) const = default;
};

class Screen;

// Told about the two changes after which earlier content is gone for good.
class ScreenObserver {
  public:
    virtual ~ScreenObserver() = default;
    virtual void before_scroll(const Screen&) {}
    virtual void before_clear(const Screen&) {}
};

// The 25x80 text screen with its cursor and colours: what the user sees, whatever the
// real terminal is. Rows and columns count from 1.
class Screen {
  public:
    explicit Screen(ScreenObserver* observer = nullptr) : observer_(observer) {}

    void set_observer(ScreenObserver* observer) { observer_ = observer; }

    // Text mode as at power-on: blank, white on black, cursor at the top left.
    void reset();
    void clear();
    // Foreground 0-15, background 0-7, as the PC palette has them.
    void set_colors(int fg, int bg);
    // Out-of-range positions are clamped to the screen.
    void locate(int row, int col);
    void put_char(unsigned char ch);
    void new_line();
    // Backspace over typed text: back one cell (to column 80 of the row above from
    // column 1) and blank it.
    void erase_back();

    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    int row() const { return row_; }
    int col() const { return col_; }
    int fg() const { return fg_; }
    int bg() const { return bg_; }
    // How many times the screen has scrolled since it was made; lets a renderer count
    // the scrolls between two frames.
    std::uint64_t scroll_count() const { return scrolls_; }
    std::uint64_t clear_count() const { return clears_; }
    // The row's characters, code page 437, all 80 of them.
    std::string row_text(int row) const;
    bool row_blank(int row) const;

  private:
    static int index(int row, int col) { return (row - 1) * SCREEN_COLS + (col - 1); }
    void scroll_up();
    void next_row();

    std::array<Cell, SCREEN_ROWS * SCREEN_COLS> cells_{};
    int row_ = 1;
    int col_ = 1;
    std::uint8_t fg_ = START_FOREGROUND;
    std::uint8_t bg_ = START_BACKGROUND;
    // Set when a character filled column 80 and the cursor went on to the next row.
    bool wrapped_ = false;
    std::uint64_t scrolls_ = 0;
    std::uint64_t clears_ = 0;
    ScreenObserver* observer_;
};
