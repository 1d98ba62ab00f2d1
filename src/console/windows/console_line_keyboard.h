#pragma once

#include <windows.h>

#include "console/byte_keyboard.h"

// Keys from a console in its own line mode (plain output): the console echoes and edits
// the line, and hands it over at Enter; read as UTF-16 so that every character arrives
// whatever the console's code page. Ctrl-Z at the start of a line ends the input, as it
// does for Windows' own programs.
class ConsoleLineKeyboard : public ByteKeyboard {
  public:
    explicit ConsoleLineKeyboard(HANDLE input) : ByteKeyboard(InputDecoder()), input_(input) {}

    bool echoes_itself() const override { return true; }

  private:
    bool read_more() override;

    HANDLE input_;
    bool line_start_ = true;
};
