/*
 * Gathers the bytes of successive prints in one string for tests to compare.
 */
#pragma once

#include <string>
#include <string_view>

#include "console/printer.h"

// Keeps what was printed.
class MemoryPrinter : public Printer {
  public:
    std::string bytes;

  protected:
    void write_bytes(std::string_view utf8) override { bytes += utf8; }
};
