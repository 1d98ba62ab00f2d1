#pragma once

// The saved copy of a report: its name is shared with every system, the way it is
// written is this system's.
#include "console/saved_report.h"
