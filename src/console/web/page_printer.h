#pragma once

#include <string>
#include <string_view>

#include "console/printer.h"

// The line printer as the browser's: once the run is over, the printed page goes to the
// web page, which opens the print dialog with the page laid out as a line printer prints
// it and offers the same page as a text file. A print cancelled in the dialog is the
// user's choice, not a fault: the file is still offered.
class PagePrinter : public Printer {
  public:
    PagePrinter() = default;
    // Only the clock applies: the browser has no spooler to wait for and no folder.
    explicit PagePrinter(SpoolSettings settings) : settings_(std::move(settings)) {}

    // Hands over what was printed, if anything; nothing to tell the user on stderr.
    std::string finish(const SpoolWatch& watch = {});
    // The page is always handed over.
    const std::string& unsaved_page() const { return unsaved_; }

  protected:
    void write_bytes(std::string_view utf8) override { job_ += utf8; }

  private:
    SpoolSettings settings_;
    std::string job_;
    std::string unsaved_;
};
