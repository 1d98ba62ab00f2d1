/*
 * Connects the program to the scripts of the web page that shows it. Drawing compares the screen
 * with the frame kept from earlier calls and hands over only the changed rows, as a range of
 * program memory. Keys come back as plain integers, whose meaning the page learns from a JSON
 * table sent by the program. Text goes out as a pointer and a byte count.
 */
#include "console/web/page.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "console/cell_frame.h"
#include "console/key_table.h"

// The page reads the cells as 16-bit values, each cell's character then its attributes.
constexpr int VALUES_PER_CELL = sizeof(ConsoleCell) / sizeof(std::uint16_t);
// The draw call counts in 16-bit values and turns the cell address into an index by halving it, so
// a cell of another size would break both.
static_assert(VALUES_PER_CELL == 2);

// The page's side is in web/page.js, as window.talivornexaPage, and web/start.js, as
// window.talivornexaRun.
// clang-format off
EM_JS(void, page_draw, (const ConsoleCell* cells, int size, int first_row, int row, int col,
                       int cursor_shown), {
    window.talivornexaPage.draw(HEAPU16.subarray(cells / 2, cells / 2 + size), first_row, row,
                                col, cursor_shown !== 0);
});
// An asynchronous call: the program is suspended here until the page's promise settles, while the
// browser goes on running.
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
EM_JS(void, page_define_keys, (int shift, const char* keys, int size), {
    window.talivornexaPage.defineKeys(shift, JSON.parse(UTF8ToString(keys, size)));
});
EM_JS(void, page_plain_lines, (const char* text, int size), {
    window.talivornexaPage.plainLines(UTF8ToString(text, size));
});
EM_JS(void, page_run_over, (), {
    window.talivornexaRun.over();
});
EM_JS(void, page_reply, (const char* text, int size, int number), {
    window.talivornexaPage.reply(UTF8ToString(text, size), number !== 0);
});
// The text is copied out as raw bytes, so the page's copy doesn't depend on the program's buffer
// after the call. Only the name is decoded to a string.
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
    // A first row of 0 means that no row changed. Otherwise both ends count: rows 3 to 5 give 3
    // rows, which is 3 * 80 * 2 = 480 values.
    const int rows = update.first_row == 0 ? 0 : update.last_row - update.first_row + 1;
    // Rows count from 1, so with nothing changed there is no cell to point at. The call is still
    // made, as the cursor may have moved.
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

// The kinds the page types itself (text typed, pasted or from an on-screen keyboard),
// and the browser's keys of KEY_TABLE, as JSON.
void define_keys() {
    // Kinds travel as their enum numbers, so the page needs no list of its own that could fall out
    // of step.
    const auto kind = [](KeyKind k) { return std::to_string(static_cast<int>(k)); };
    std::string keys = "{\"kinds\":{\"Char\":" + kind(KeyKind::Char) +
                       ",\"Enter\":" + kind(KeyKind::Enter) + ",\"Erase\":" + kind(KeyKind::Erase) +
                       ",\"EraseWord\":" + kind(KeyKind::EraseWord) + "},\"keys\":[";
    for (const KeyRow& row : KEY_TABLE) {
        if (row.browser.empty()) continue;
        // The text ends in '[' only before the first entry, so the comma goes between entries even
        // when rows are skipped.
        if (keys.back() != '[') keys += ',';
        // The name goes in without escaping, so the table's browser names must hold no quote or
        // backslash.
        keys.append("{\"key\":\"").append(row.browser).append("\",\"ctrl\":");
        keys.append(row.ctrl ? "true" : "false").append(",\"kind\":" + kind(row.kind));
        keys.append(",\"prompt\":").append(is_prompt_key(row.kind) ? "true" : "false").append("}");
    }
    keys += "]}";
    page_define_keys(KEY_KIND_SHIFT, keys.data(), static_cast<int>(keys.size()));
}

// The view need not end in a zero byte, which is why its size goes along.
void plain_lines(std::string_view utf8) {
    page_plain_lines(utf8.data(), static_cast<int>(utf8.size()));
}

void run_over() {
    page_run_over();
}

void reply(std::string_view utf8, bool number) {
    page_reply(utf8.data(), static_cast<int>(utf8.size()), number ? 1 : 0);
}

void offer_copy(std::string_view utf8, std::string_view file_name) {
    page_offer_copy(utf8.data(), static_cast<int>(utf8.size()), file_name.data(),
                    static_cast<int>(file_name.size()));
}

}  // namespace page
