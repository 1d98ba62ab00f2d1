/*
 * Hands out the page's queued keys one at a time, suspending the program when none is queued or
 * when more than TURN has passed since the page last had control.
 */
#include "console/web/page_keyboard.h"

#include "console/cp437.h"
#include "console/web/page.h"

namespace {

Key decoded(int queued) {
    const auto kind = static_cast<KeyKind>(queued >> page::KEY_KIND_SHIFT);
    if (kind != KeyKind::Char) return Key{kind};
    // The low 21 bits hold values up to 0x1FFFFF, enough for Unicode's last, 0x10FFFF.
    const auto ch = static_cast<char32_t>(queued & ((1 << page::KEY_KIND_SHIFT) - 1));
    return Key{KeyKind::Char, cp437::from_typed(ch)};
}

}  // namespace

PageKeyboard::PageKeyboard() {
    page::define_keys();
}

Key PageKeyboard::next_key(const std::function<void()>& before_wait) {
    int queued = page::take_key();
    while (queued < 0) {
        before_wait();
        page::wait_key();
        turn_start_ = Clock::now();
        queued = page::take_key();
    }
    if (Clock::now() - turn_start_ > TURN) {
        before_wait();
        page::yield();
        turn_start_ = Clock::now();
    }
    return decoded(queued);
}
