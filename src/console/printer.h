#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/charset.h"
#include "console/saved_report.h"
#include "console/text_output.h"

// The line printer: the same text operations as the screen, sent as UTF-8 lines with
// "\n" line ends. Control codes such as the form feed go to the device unchanged.
class Printer : public TextOutput {
  public:
    void put_text(std::string_view text) override;
    void end_line() override { write_bytes("\n"); }

  protected:
    virtual void write_bytes(std::string_view utf8) = 0;
};

// What the system printer of every platform is given: the page's job title, the settings,
// and who watches while the page is handed over.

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

// The line printer of a system: the page kept as it is printed, and handed to the system
// once the run is over by the finish() of each system's printer.
class KeptPagePrinter : public Printer {
  public:
    KeptPagePrinter() = default;
    explicit KeptPagePrinter(SpoolSettings settings) : settings_(std::move(settings)) {}

    // Hands what was printed, if anything, to the system. Returns the line to tell the
    // user on stderr (where the copy was saved, or why even saving failed); empty when the
    // system took the whole page or nothing was printed.
    virtual std::string finish(const SpoolWatch& watch) = 0;

    // The page finish() could neither hand over nor save; empty when either took it.
    const std::string& unsaved_page() const { return unsaved_; }

  protected:
    void write_bytes(std::string_view utf8) override { job_ += utf8; }
    // The page printed so far, as UTF-8; empty when nothing was printed.
    std::string take_page() { return std::exchange(job_, {}); }
    const SpoolSettings& settings() const { return settings_; }
    void keep_unsaved(std::string page) { unsaved_ = std::move(page); }

  private:
    SpoolSettings settings_;
    std::string job_;
    std::string unsaved_;
};
