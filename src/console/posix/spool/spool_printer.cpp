#include "console/posix/spool/spool_printer.h"

#include <cstring>
#include <utility>

#include "console/posix/spool/fallback_file.h"
#include "console/posix/spool/path_search.h"
#include "console/posix/spool/process.h"
#include "console/text_clean.h"

namespace {

// The longest piece of the spooler's own message that is quoted back.
constexpr std::size_t MAX_QUOTED = 200;

struct Command {
    std::string_view name;
    std::string_view title_option;
};
constexpr Command COMMANDS[] = {{"lp", "-t"}, {"lpr", "-T"}};

std::string_view first_line(std::string_view text) {
    for (;;) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        if (!line.empty() || end == std::string_view::npos) return line;
        text.remove_prefix(end + 1);
    }
}

// The spooler's first words about the failure, safe to put on a terminal.
std::string quoted_message(const ProcessResult& result) {
    std::string_view line = first_line(result.err);
    if (line.empty()) line = first_line(result.out);
    if (line.size() > MAX_QUOTED) {
        // Cut before the character that would be split.
        std::size_t cut = MAX_QUOTED;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.substr(0, cut);
    }
    std::string quoted;
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        quoted += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return quoted.empty() ? "" : " (\"" + quoted + "\")";
}

std::string duration_text(std::chrono::milliseconds d) {
    if (d.count() % 1000 != 0) return std::to_string(d.count()) + " ms";
    const auto seconds = d.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::string what_happened(std::string_view name, const ProcessResult& result,
                          std::chrono::milliseconds timeout) {
    const std::string command(name);
    switch (result.end) {
        case ProcessResult::End::NotStarted:
            return command + " could not be started (" + std::strerror(result.error) + ")";
        case ProcessResult::End::Unwatched:
            return command + " could not be waited for (" + std::strerror(result.error) +
                   ") and was stopped" + quoted_message(result);
        case ProcessResult::End::TimedOut:
            return command + " did not finish within " + duration_text(timeout) +
                   " and was stopped" + quoted_message(result);
        case ProcessResult::End::Cancelled:
            return "printing with " + command + " was cancelled when the program was asked to end";
        case ProcessResult::End::Signalled:
            return command + " was ended by signal " + std::to_string(result.status) +
                   quoted_message(result);
        case ProcessResult::End::Exited:
            break;
    }
    if (result.status < 0) return command + " ended in an unknown way" + quoted_message(result);
    return command + " exited with status " + std::to_string(result.status) +
           quoted_message(result);
}

}  // namespace

std::string SpoolPrinter::finish(const SpoolWatch& watch) {
    if (job_.empty()) return "";
    const std::string job = std::exchange(job_, {});

    const std::string search_path = settings_.search_path.value_or(environment_search_path());
    std::string failure = "no lp or lpr command was found";
    for (const Command& command : COMMANDS) {
        const auto path = find_program(command.name, search_path);
        if (!path) continue;
        ProcessRun run{
            *path,
            {std::string(command.name), std::string(command.title_option), std::string(JOB_TITLE)},
            job,
            settings_.timeout};
        run.cancel_fd = watch.cancel_fd;
        if (watch.waiting) {
            run.waiting = [&watch, name = command.name](std::chrono::milliseconds left) {
                watch.waiting(name, left);
            };
        }
        const ProcessResult result = run_process(run);
        if (result.end == ProcessResult::End::Exited && result.status == 0) return "";
        failure = what_happened(command.name, result, settings_.timeout);
        break;
    }

    const std::string page = settings_.charset.from_utf8(job);
    const SavedCopy copy = save_report(page, settings_.directory, settings_.clock());
    if (copy.saved) return failure + "; the report was saved to " + copy.path;
    unsaved_ = page;
    return failure + "; saving the report to " + copy.path + " failed too (" +
           std::strerror(copy.error) + ")";
}
