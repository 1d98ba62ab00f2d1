#include "console/web/page.h"

#include <emscripten.h>

#include <array>

#include "console/keyboard.h"

// The page's side is in web/page.js, as window.talivornexaPage.
// clang-format off
EM_JS(void, page_draw, (const std::uint8_t* cells, int size, int row, int col,
                       int cursor_shown), {
    window.talivornexaPage.draw(HEAPU8.subarray(cells, cells + size), row, col,
                                cursor_shown !== 0);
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
EM_JS(void, page_reply, (const char* text, int size, int number), {
    window.talivornexaPage.reply(UTF8ToString(text, size), number !== 0);
});
EM_JS(void, page_offer_copy, (const char* text, int size, const char* name, int name_size), {
    window.talivornexaPage.offerCopy(HEAPU8.slice(text, text + size),
                                     UTF8ToString(name, name_size));
});
// clang-format on

namespace page {

void draw(const Screen& screen, bool cursor_shown) {
    static std::array<std::uint8_t, SCREEN_ROWS * SCREEN_COLS * CELL_BYTES> cells;
    std::size_t i = 0;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = screen.cell(r, c);
            cells[i++] = cell.ch;
            cells[i++] = cell.fg;
            cells[i++] = cell.bg;
        }
    }
    page_draw(cells.data(), static_cast<int>(cells.size()), screen.row(), screen.col(),
              cursor_shown ? 1 : 0);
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

void reply(std::string_view utf8, bool number) {
    page_reply(utf8.data(), static_cast<int>(utf8.size()), number ? 1 : 0);
}

void offer_copy(std::string_view utf8, std::string_view file_name) {
    page_offer_copy(utf8.data(), static_cast<int>(utf8.size()), file_name.data(),
                    static_cast<int>(file_name.size()));
}

}  // namespace page
