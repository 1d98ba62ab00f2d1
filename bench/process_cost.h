#pragma once

#include <string>
#include <vector>

// A program run as a whole process, stdin from a file and stdout to a file, in an empty
// working folder with PATH naming an empty folder.
struct ProcessRun {
    std::vector<std::string> argv;
    std::string input_path;
    std::string output_path;
};

struct ProcessCost {
    double median_ms = 0;
    long peak_rss_kib = 0;  // the largest of all runs
    int status = -1;        // of the last run
};

// Runs each program `repeats` times, taking turns so that a busy machine slows both
// alike, after one warm-up run each.
std::vector<ProcessCost> measure_in_turn(const std::vector<ProcessRun>& runs,
                                         const std::string& work_dir, int repeats);
