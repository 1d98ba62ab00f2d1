#pragma once

#include <windows.h>

#include "console/key_events.h"
#include "console/keyboard.h"

// Keys from the console's input buffer as they are typed (ReadConsoleInputW). It waits on
// the input and on the event that control events set, so that the display can answer
// them before the wait goes on; a resize wakes it too.
class ConsoleKeyboard : public Keyboard {
  public:
    ConsoleKeyboard(HANDLE input, HANDLE wake) : input_(input), wake_(wake) {}

    Key next_key(const std::function<void()>& before_wait) override;

  private:
    // Waits for input or an event and decodes what came; false once the console is gone.
    bool read_more();

    HANDLE input_;
    HANDLE wake_;
    KeyEventDecoder decoder_;
};
