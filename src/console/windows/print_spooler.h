#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "console/printer.h"

// The line printer as the Windows print spooler: the printed page is handed to the default
// printer when the run is over, as plain text (the TEXT data type, which the printer's own
// driver lays out, else RAW bytes in the PC's code page 437); when no printer takes it, it
// is saved to a file.
class WindowsPrinter : public Printer {
  public:
    WindowsPrinter() = default;
    // The spooler's time limit and command search do not apply: the Windows spooler takes
    // the page at once, from the default printer.
    explicit WindowsPrinter(SpoolSettings settings) : settings_(std::move(settings)) {}

    // Sends what was printed, if anything. Returns the line to tell the user on stderr
    // (where the copy was saved, or why even saving failed); empty when the spooler
    // accepted the job or nothing was printed. The spooler takes the page at once, so
    // there is nothing to watch or to cancel.
    std::string finish(const SpoolWatch& watch = {});
    // The page finish() could neither hand to a printer nor save; empty when either took it.
    const std::string& unsaved_page() const { return unsaved_; }

  protected:
    void write_bytes(std::string_view utf8) override { job_ += utf8; }

  private:
    // Empty when the printer took the page, else what went wrong.
    std::string print(const std::string& page) const;

    SpoolSettings settings_;
    std::string job_;
    std::string unsaved_;
};
