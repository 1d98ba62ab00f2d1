/*
 * Builds the benchmark's fixed replies, as a list and as one text.
 */
#include "bench_script.h"

std::vector<std::string> bench_script_lines() {
    std::vector<std::string> lines{"Alex", "8", "7", "abc", "5", "10", "99", "2", "3", "0"};
    const char* scale[] = {"10", "7", "5", "3", "0"};
    // Cycles the scale: 5 gives "10", 6 gives "7"; 50 sends "-3" first.
    for (int i = 5; i <= 100; ++i) {
        if (i == 50) lines.push_back("-3");
        lines.push_back(scale[i % 5]);
    }
    lines.push_back("maybe");
    lines.push_back("n");
    return lines;
}

std::string bench_script() {
    std::string text;
    for (const std::string& line : bench_script_lines())
        text += line + "\n";
    return text;
}
