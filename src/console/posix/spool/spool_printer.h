#pragma once

#include <string>

#include "console/printer.h"

// The line printer as the system's print spooler: the printed page is handed to `lp`
// (or `lpr`) when the run is over; when no spooler takes it, it is saved to a file.
class SpoolPrinter : public KeptPagePrinter {
  public:
    using KeptPagePrinter::KeptPagePrinter;

    // Sends what was printed, if anything. Returns the line to tell the user on stderr
    // (where the copy was saved, or why even saving failed), fit for a terminal; empty
    // when the spooler took the whole page or nothing was printed.
    std::string finish(const SpoolWatch& watch = {}) override;
};
