#pragma once

#include <string>

#include "console/printer.h"

// The line printer as the Windows print spooler: the printed page is handed to the default
// printer when the run is over, as plain text (the TEXT data type, which the printer's own
// driver lays out, else RAW bytes in the PC's code page 437); when no printer takes it, it
// is saved to a file.
class WindowsPrinter : public KeptPagePrinter {
  public:
    // The spooler's time limit and command search do not apply: the Windows spooler takes
    // the page at once, from the default printer.
    using KeptPagePrinter::KeptPagePrinter;

    // Sends what was printed, if anything. Returns the line to tell the user on stderr
    // (where the copy was saved, or why even saving failed); empty when the spooler
    // accepted the job or nothing was printed. The spooler takes the page at once, so
    // there is nothing to watch or to cancel.
    std::string finish(const SpoolWatch& watch = {}) override;

  private:
    // Empty when the printer took the page, else what went wrong.
    std::string print(const std::string& page) const;
};
