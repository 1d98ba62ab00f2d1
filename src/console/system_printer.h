#pragma once

// The line printer of this system: its print spooler, with the page saved to a file when
// no printer takes it; in a browser, its print dialog and the page offered as a file.
// finish() hands the page over, unsaved_page() is what was lost.
#if defined(_WIN32)
#include "console/windows/print_spooler.h"
using SystemPrinter = WindowsPrinter;
#elif defined(__EMSCRIPTEN__)
#include "console/web/page_printer.h"
using SystemPrinter = PagePrinter;
#else
#include "console/posix/spool/spool_printer.h"
using SystemPrinter = SpoolPrinter;
#endif
