/*
 * Times whole child processes and records their peak memory and exit status. Each round runs every
 * program once through fork, execve and wait4. The times are gathered per program and reduced to a
 * median at the end, while the peak memory is kept as a running maximum.
 */
#include "process_cost.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct OneRun {
    double ms = 0;
    long rss_kib = 0;
    int status = -1;
};

OneRun run_once(const ProcessRun& run_spec, const std::string& work_dir) {
    const std::vector<std::string>& argv = run_spec.argv;
    const std::string& input_path = run_spec.input_path;
    const std::string& output_path = run_spec.output_path;
    const fs::path cwd = fs::path(work_dir) / "cwd";
    const fs::path empty_path = fs::path(work_dir) / "empty-path";
    fs::create_directories(cwd);
    fs::create_directories(empty_path);
    const std::string path = "PATH=" + empty_path.string();
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before chdir, so relative paths count from the caller's folder; a relative
        // program path would count from the new one.
        const int in = open(input_path.c_str(), O_RDONLY);
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open("/dev/null", O_WRONLY);
        // _exit leaves the stdio buffers copied from the parent unflushed. A failed setup ends
        // with status 126, a failed execve with 127.
        if (in < 0 || out < 0 || err < 0 || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        char* envp[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(args[0], args.data(), envp);
        _exit(127);
    }
    int wait_status = 0;
    rusage usage{};
    // Gives the usage of this one child; ru_maxrss is in KiB on Linux.
    wait4(pid, &wait_status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    OneRun run;
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    run.rss_kib = usage.ru_maxrss;
    // A child killed by a signal has no exit code and gets -1.
    run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return 0;
    // With 30 sorted values this is the mean of the 15th and 16th.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::vector<ProcessCost> measure_in_turn(const std::vector<ProcessRun>& runs,
                                         const std::string& work_dir, int repeats) {
    // The results are dropped, so the warm-up counts in neither the median nor the peak.
    for (const ProcessRun& run : runs)
        run_once(run, work_dir);  // warms the page cache
    std::vector<std::vector<double>> times(runs.size());
    std::vector<ProcessCost> costs(runs.size());
    for (int i = 0; i < repeats; ++i) {
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const OneRun one = run_once(runs[k], work_dir);
            times[k].push_back(one.ms);
            costs[k].peak_rss_kib = std::max(costs[k].peak_rss_kib, one.rss_kib);
            costs[k].status = one.status;
        }
    }
    for (std::size_t k = 0; k < runs.size(); ++k)
        costs[k].median_ms = median(times[k]);
    return costs;
}
