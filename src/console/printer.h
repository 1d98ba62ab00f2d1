#pragma once

#include <string>
#include <string_view>

#include "console/text_output.h"

// The line printer: the same text operations as the screen, sent as UTF-8 lines with
// "\n" line ends. Control codes such as the form feed go to the device unchanged.
class Printer : public TextOutput {
  public:
    void put_text(std::string_view text) override;
    void end_line() override { write_bytes("\n"); }

  protected:
    virtual void write_bytes(std::string_view utf8) = 0;
};
