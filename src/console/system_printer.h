#pragma once

// The line printer of this system: its print spooler, with the page saved to a file when
// no printer takes it. finish() hands the page over, unsaved_page() is what was lost.
#ifdef _WIN32
#include "console/windows/print_spooler.h"
using SystemPrinter = WindowsPrinter;
#else
#include "console/posix/spool/spool_printer.h"
using SystemPrinter = SpoolPrinter;
#endif
