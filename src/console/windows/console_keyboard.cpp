/*
 * Blocks on the console input and a wake event, feeding key records to the decoder until it holds
 * a key.
 */
#include "console/windows/console_keyboard.h"

#include <array>

Key ConsoleKeyboard::next_key(const std::function<void()>& before_wait) {
    // One read may bring several keys or none; keys already decoded are returned without calling
    // before_wait or blocking.
    while (!decoder_.has_key()) {
        if (before_wait) before_wait();
        if (!read_more()) return {KeyKind::InputClosed};
    }
    return decoder_.take_key();
}

bool ConsoleKeyboard::read_more() {
    const std::array<HANDLE, 2> handles = {input_, wake_};
    const DWORD count = wake_ ? 2 : 1;
    // If both are signalled the input wins, being first in the array, and the event stays set for
    // the next wait.
    const DWORD ready = ::WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE);
    // Only the doorbell: what rang it is for the display to find out before the next wait.
    if (ready == WAIT_OBJECT_0 + 1) return true;
    if (ready != WAIT_OBJECT_0) return false;
    std::array<INPUT_RECORD, 64> records{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input_, records.data(), records.size(), &read)) return false;
    for (DWORD i = 0; i < read; ++i) {
        // Other records, such as a resize, are dropped, but returning true still makes next_key
        // call before_wait again.
        if (records[i].EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        KeyEvent event;
        event.down = key.bKeyDown != FALSE;
        event.virtual_key = key.wVirtualKeyCode;
        event.unicode = static_cast<char16_t>(key.uChar.UnicodeChar);
        event.modifiers = key.dwControlKeyState;
        event.repeat = key.wRepeatCount;
        decoder_.feed(event);
    }
    return true;
}
