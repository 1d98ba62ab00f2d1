#pragma once

#include <string>
#include <string_view>

#include "console/input_decoder.h"
#include "console/keyboard.h"

// Keys from bytes held in memory, decoded like any other input; for tests and fuzzing.
class ScriptKeyboard : public Keyboard {
  public:
    // `typed`: the bytes as a raw terminal sends them, editing keys included.
    explicit ScriptKeyboard(std::string_view bytes, bool typed = false);
    Key next_key(const std::function<void()>& before_wait) override;

  private:
    InputDecoder decoder_;
};
