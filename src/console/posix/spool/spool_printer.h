#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/printer.h"

// The line printer as the system's print spooler: the printed page is handed to `lp`
// (or `lpr`) when the run is over; when no spooler takes it, it is saved to a file.
class SpoolPrinter : public Printer {
  public:
    SpoolPrinter() = default;
    explicit SpoolPrinter(SpoolSettings settings) : settings_(std::move(settings)) {}

    // Sends what was printed, if anything. Returns the line to tell the user on stderr
    // (where the copy was saved, or why even saving failed), fit for a terminal; empty
    // when the spooler took the whole page or nothing was printed.
    std::string finish(const SpoolWatch& watch = {});
    // The page finish() could neither hand to a spooler nor save; empty when either
    // took it.
    const std::string& unsaved_page() const { return unsaved_; }

  protected:
    void write_bytes(std::string_view utf8) override { job_ += utf8; }

  private:
    SpoolSettings settings_;
    std::string job_;
    std::string unsaved_;
};
