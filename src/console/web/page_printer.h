#pragma once

#include <string>

#include "console/printer.h"

// The line printer as the browser's: once the run is over, the printed page goes to the
// web page, which opens the print dialog with the page laid out as a line printer prints
// it and offers the same page as a text file. A print cancelled in the dialog is the
// user's choice, not a fault: the file is still offered. The page is always handed over,
// so none is left unsaved.
class PagePrinter : public KeptPagePrinter {
  public:
    // Only the clock applies: the browser has no spooler to wait for and no folder.
    using KeptPagePrinter::KeptPagePrinter;

    // Hands over what was printed, if anything; nothing to tell the user on stderr.
    std::string finish(const SpoolWatch& watch = {});
};
