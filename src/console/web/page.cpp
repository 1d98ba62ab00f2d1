#include "console/web/page.h"

#include <emscripten.h>

#include <optional>

#include "console/cell_frame.h"
#include "console/keyboard.h"

// The page reads the cells as 16-bit values, each cell's character then its attributes.
constexpr int VALUES_PER_CELL = sizeof(ConsoleCell) / sizeof(std::uint16_t);
static_assert(VALUES_PER_CELL == 2);

// The page's side is in web/page.js, as window.talivornexaPage.
// clang-format off
EM_JS(void, page_draw, (const ConsoleCell* cells, int size, int first_row, int row, int col,
                       int cursor_shown), {
    window.talivornexaPage.draw(HEAPU16.subarray(cells / 2, cells / 2 + size), first_row, row,
                                col, cursor_shown !== 0);
});
EM_ASYNC_JS(void, page_sleep, (int ms), {
    await window.talivornexaPage.sleep(ms);
});
EM_JS(int, page_take_key, (), {
    return window.talivornexaPage.takeKey();
});
EM_ASYNC_JS(void, page_wait_key, (), {
    await window.talivornexaPage.waitKey();
});
EM_ASYNC_JS(void, page_yield, (), {
    await window.talivornexaPage.yieldNow();
});
EM_JS(void, page_define_keys, (int shift, int ch, int erase, int erase_word, int erase_line,
                               int enter, int show_scale), {
    window.talivornexaPage.defineKeys(shift, {Char: ch, Erase: erase, EraseWord: erase_word,
                                              EraseLine: erase_line, Enter: enter,
                                              ShowScale: show_scale});
});
EM_JS(void, page_plain_lines, (const char* text, int size), {
    window.talivornexaPage.plainLines(UTF8ToString(text, size));
});
EM_JS(void, page_offer_copy, (const char* text, int size, const char* name, int name_size), {
    window.talivornexaPage.offerCopy(HEAPU8.slice(text, text + size),
                                     UTF8ToString(name, name_size));
});
// clang-format on

namespace page {

void draw(const Screen& screen, bool cursor_shown) {
    // The canvas always holds the whole screen; the frame says which of its rows changed.
    static CellFrame frame(SCREEN_ROWS, SCREEN_COLS, std::nullopt);
    const CellFrame::Update update = frame.update(screen);
    const int rows = update.first_row == 0 ? 0 : update.last_row - update.first_row + 1;
    const ConsoleCell* first = rows == 0 ? nullptr : &frame.cell(update.first_row, 1);
    page_draw(first, rows * SCREEN_COLS * VALUES_PER_CELL, update.first_row, update.cursor_row,
              update.cursor_col, cursor_shown ? 1 : 0);
}

void sleep(std::chrono::milliseconds duration) {
    page_sleep(static_cast<int>(duration.count()));
}

int take_key() {
    return page_take_key();
}

void wait_key() {
    page_wait_key();
}

void yield() {
    page_yield();
}

void define_keys() {
    const auto kind = [](KeyKind k) { return static_cast<int>(k); };
    page_define_keys(KEY_KIND_SHIFT, kind(KeyKind::Char), kind(KeyKind::Erase),
                     kind(KeyKind::EraseWord), kind(KeyKind::EraseLine), kind(KeyKind::Enter),
                     kind(KeyKind::ShowScale));
}

void plain_lines(std::string_view utf8) {
    page_plain_lines(utf8.data(), static_cast<int>(utf8.size()));
}

void offer_copy(std::string_view utf8, std::string_view file_name) {
    page_offer_copy(utf8.data(), static_cast<int>(utf8.size()), file_name.data(),
                    static_cast<int>(file_name.size()));
}

}  // namespace page
