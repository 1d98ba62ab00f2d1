#pragma once

#include <ctime>
#include <string>
#include <string_view>

// The saved copy of a report that no printer took.
struct SavedCopy {
    bool saved = false;
    std::string path;  // where it is, or the name that could not be written
    int error = 0;     // the system's error code when it could not be saved
};

// "talivornexa-report-YYYYMMDD-HHMMSS.txt" in local time; the n-th choice when earlier
// ones are taken adds "-n" before ".txt".
std::string report_file_name(std::time_t when, int choice);

// Names tried before giving up on a directory full of reports from the same second.
constexpr int MAX_REPORT_NAMES = 1000;

// Writes the bytes to a new file in the directory (empty: the current one), readable by
// its owner alone, never replacing a file that exists: a taken name moves on to the next.
// Each system has its own, in its spooler client.
SavedCopy save_report(std::string_view bytes, const std::string& directory, std::time_t when);
