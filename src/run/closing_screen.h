#pragma once

#include "console/console.h"

// The last screen of a run, the thanks, in the run's colours.
void show_closing(Console& console);
