#pragma once

#include "console/console.h"
#include "console/printer.h"

// One whole run, title to closing screen. Throws InputEnded or Interrupted from a
// prompt when the run cannot be finished.
void run_questionnaire(Console& console, Printer& printer);
