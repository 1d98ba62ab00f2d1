#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

// A terminal emulator in memory (libvterm): feed it the bytes a program sends, then
// look at its cells and cursor as a user of that terminal would see them.
class VtermTerminal {
  public:
    static constexpr int DEFAULT_COLOR = -1;

    struct Cell {
        char32_t ch = ' ';       // an empty cell reads as a space
        int fg = DEFAULT_COLOR;  // ANSI colour index 0-15
        int bg = DEFAULT_COLOR;
        bool reverse = false;
    };

    // Without `utf8` the terminal takes one byte per character, as an 8-bit one does:
    // 0x80-0x9F are C1 controls, and its line-drawing set is there to be selected.
    VtermTerminal(int rows, int cols, bool utf8 = true);
    ~VtermTerminal();
    VtermTerminal(const VtermTerminal&) = delete;
    VtermTerminal& operator=(const VtermTerminal&) = delete;

    void feed(std::string_view bytes);

    // Rows and columns count from 1.
    Cell cell(int row, int col) const;
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    int rows() const { return rows_; }
    int cols() const { return cols_; }

  private:
    int rows_;
    int cols_;
    VTerm* vt_;
    VTermScreen* screen_;
    bool cursor_visible_ = true;
};
