#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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
// Each system has its own, in its spooler client, with the words for its errors.
SavedCopy save_report(std::string_view bytes, const std::string& directory, std::time_t when);
std::string save_error_text(int error);

// A folder a copy may be saved in, named as the user is told of it.
struct ReportFolder {
    std::string name;
    std::string path;  // empty: the current folder
};

inline constexpr std::string_view CURRENT_FOLDER = "the current folder";
inline constexpr std::string_view HOME_FOLDER = "the home folder";
inline constexpr std::string_view TEMPORARY_FOLDER = "the temporary folder";

// Where a copy is saved, the first that takes it: the current folder, the home folder,
// the temporary folder, as this system finds them (in its spooler client).
std::vector<ReportFolder> report_folders();

struct SavedReport {
    bool saved = false;
    // Where the copy was saved, or why no folder took it.
    std::string said;
};

// Saves the bytes in the first of the folders that takes them.
SavedReport save_in_first_folder(std::string_view bytes, const std::vector<ReportFolder>& folders,
                                 std::time_t when);
