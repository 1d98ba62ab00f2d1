/*
 * Keeps one libvterm terminal and answers questions about it. Bytes go in through feed(); libvterm
 * updates its own cells and cursor, and a callback records whether the cursor shows. The getters
 * read libvterm's state afresh, turning its counts from 0 into counts from 1.
 */
#include "support/vterm_terminal.h"

#include <vterm.h>

namespace {

int color_index(const VTermColor& color, bool background) {
    // Tested first because libvterm flags a default colour beside its type, so it can look indexed
    // too.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&color) : VTERM_COLOR_IS_DEFAULT_FG(&color)) {
        return VtermTerminal::DEFAULT_COLOR;
    }
    // Only the sixteen indexed colours are expected; anything else shows as out of range.
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : 1000;
}

int on_property(VTermProp prop, VTermValue* value, void* visible) {
    if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(visible) = value->boolean != 0;
    return 1;
}

}  // namespace

VtermTerminal::VtermTerminal(int rows, int cols, bool utf8)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer, not a copy.
    static const VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks all{};
        all.settermprop = on_property;
        return all;
    }();
    // Set before the reset, so that the properties the reset sets reach cursor_visible_, whose
    // address libvterm now holds.
    vterm_screen_set_callbacks(screen_, &callbacks, &cursor_visible_);
    vterm_screen_reset(screen_, 1);
    // Bold on one of the eight colours shows its bright one, as on the Linux console.
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
}

// The screen belongs to vt_ and is freed with it.
VtermTerminal::~VtermTerminal() {
    vterm_free(vt_);
}

void VtermTerminal::feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

VtermTerminal::Cell VtermTerminal::cell(int row, int col) const {
    VTermScreenCell raw{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &raw);
    Cell cell;
    cell.ch = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    cell.fg = color_index(raw.fg, false);
    cell.bg = color_index(raw.bg, true);
    cell.reverse = raw.attrs.reverse != 0;
    return cell;
}

int VtermTerminal::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VtermTerminal::cursor_col() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}
