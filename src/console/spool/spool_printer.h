#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/printer.h"
#include "console/saved_report.h"

// The job title that the spooler shows for the printed page.
inline constexpr std::string_view JOB_TITLE = "TALIVORNEXA results";

struct SpoolSettings {
    // How long the spooler command may take before it is ended.
    std::chrono::milliseconds timeout{30000};
    // Where lp and lpr are looked for; none: this process's PATH.
    std::optional<std::string> search_path;
    // Where a copy no spooler took is saved: the first of these that takes it.
    std::vector<ReportFolder> folders = report_folders();
    // The time in the saved copy's name.
    std::function<std::time_t()> clock = [] { return std::time(nullptr); };
    // The set the saved copy, the page on stderr and what is said of them are in: the
    // user's, who reads them there. The spooler gets UTF-8 whatever the locale: CUPS reads
    // text as UTF-8 unless a job says otherwise, and its text filter has no other set.
    Charset charset;
};

// Who watches the spooler while it runs.
struct SpoolWatch {
    // Readable when the program is asked to end: the spooler is stopped, the page saved.
    int cancel_fd = -1;
    // Told which spooler runs and how long it may still take, again and again while it runs.
    std::function<void(std::string_view command, std::chrono::milliseconds left)> waiting;
};

// The line printer as the system's print spooler: the printed page is handed to `lp`
// (or `lpr`) when the run is over; when no spooler takes it, it is saved to a file.
class SpoolPrinter : public Printer {
  public:
    SpoolPrinter() = default;
    explicit SpoolPrinter(SpoolSettings settings) : settings_(std::move(settings)) {}

    // Sends what was printed, if anything. Returns the line to tell the user on stderr
    // (where the copy was saved, or why even saving failed), fit for a terminal; empty
    // when the spooler took the whole page or nothing was printed.
    std::string finish(const SpoolWatch& watch = {});
    // The page finish() could neither hand to a spooler nor save; empty when either
    // took it.
    const std::string& unsaved_page() const { return unsaved_; }

  protected:
    void write_bytes(std::string_view utf8) override { job_ += utf8; }

  private:
    SpoolSettings settings_;
    std::string job_;
    std::string unsaved_;
};
