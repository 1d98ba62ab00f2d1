/*
 * Sends a finished page to the system's print spooler and, when that fails, saves it as a report
 * and tells the user what happened. The page's bytes are fed to the first of the listed commands
 * found on the search path, and the run's result decides what follows. An empty string means there
 * was nothing to print or the command took the whole page; other text joins the reason for the
 * failure to where the page went.
 */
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
// Order is preference: lpr is looked for only when lp is not found.
constexpr Command COMMANDS[] = {{"lp", "-t"}, {"lpr", "-T"}};

// Skips blank lines, so "\n  \nbad queue\n" gives "bad queue"; the result is empty when no line
// has text.
std::string_view first_line(std::string_view text) {
    for (;;) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        if (!line.empty() || end == std::string_view::npos) return line;
        text.remove_prefix(end + 1);
    }
}

// The spooler's first words about the failure, cut to a length fit for one line; made
// safe for the terminal with the rest of the line.
std::string quoted_message(const ProcessResult& result, const Charset& charset) {
    std::string_view line = first_line(result.err);
    if (line.empty()) line = first_line(result.out);
    if (line.size() > MAX_QUOTED) {
        // Cut before the character that would be split.
        std::size_t cut = MAX_QUOTED;
        // line[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves
        // back: with a three-byte character at bytes 199 to 201, it goes from 200 to 199 and the
        // whole character is left out.
        while (charset.utf8() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        line = line.substr(0, cut);
    }
    return line.empty() ? "" : " (\"" + std::string(line) + "\")";
}

// Whole seconds are given as such, other times in milliseconds: 30000 gives "30 seconds", 1500
// gives "1500 ms".
std::string duration_text(std::chrono::milliseconds d) {
    if (d.count() % 1000 != 0) return std::to_string(d.count()) + " ms";
    const auto seconds = d.count() / 1000;
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Call it only for a result that took_the_page refused; page_size must be the size of the input
// that was run, or the count of bytes taken comes out wrong.
std::string what_happened(std::string_view name, const ProcessResult& result,
                          const SpoolSettings& settings, std::size_t page_size) {
    const std::string command(name);
    const std::string quoted = quoted_message(result, settings.charset);
    switch (result.end) {
        case ProcessResult::End::NotStarted:
            return command + " could not be started (" + std::strerror(result.error) + ")";
        case ProcessResult::End::Unwatched:
            return command + " could not be waited for (" + std::strerror(result.error) +
                   ") and was stopped" + quoted;
        case ProcessResult::End::TimedOut:
            return command + " did not finish within " + duration_text(settings.timeout) +
                   " and was stopped" + quoted;
        case ProcessResult::End::Cancelled:
            return "printing with " + command + " was cancelled when the program was asked to end";
        case ProcessResult::End::Signalled:
            return command + " was ended by signal " + std::to_string(result.status) + quoted;
        case ProcessResult::End::Exited:
            break;
    }
    // run_process reports -1 when the exit status could not be collected.
    if (result.status < 0) return command + " ended in an unknown way" + quoted;
    // Status 0 gets here only with input left unread: 1200 unread of 5000 gives "took only 3800 of
    // the page's 5000 bytes".
    if (result.status == 0) {
        return command + " took only " + std::to_string(page_size - result.input_unread) +
               " of the page's " + std::to_string(page_size) + " bytes" + quoted;
    }
    return command + " exited with status " + std::to_string(result.status) + quoted;
}

// A zero exit status is not enough, since a command can end well without reading all its input.
bool took_the_page(const ProcessResult& result) {
    return result.end == ProcessResult::End::Exited && result.status == 0 &&
           result.input_unread == 0;
}

}  // namespace

std::string SpoolPrinter::finish(const SpoolWatch& watch) {
    const std::string job = take_page();
    if (job.empty()) return "";

    const std::string search_path = settings().search_path.value_or(environment_search_path());
    std::string failure = "no lp or lpr command was found";
    for (const Command& command : COMMANDS) {
        const auto path = find_program(command.name, search_path);
        if (!path) continue;
        // The run's input is a view of job, which must stay alive and unchanged until run_process
        // returns.
        ProcessRun run{
            *path,
            {std::string(command.name), std::string(command.title_option), std::string(JOB_TITLE)},
            job,
            settings().timeout};
        run.cancel_fd = watch.cancel_fd;
        if (watch.waiting) {
            run.waiting = [&watch, name = command.name](std::chrono::milliseconds left) {
                watch.waiting(name, left);
            };
        }
        const ProcessResult result = run_process(run);
        if (took_the_page(result)) return "";
        // A command that was found settles the outcome, even if it could not be started; the next
        // one is not tried.
        failure = what_happened(command.name, result, settings(), job.size());
        break;
    }

    const SavedReport report = save_in_first_folder(
        settings().charset.off_terminal().from_utf8(job), settings().folders, settings().clock());
    // Standard error, where it goes instead, may be a terminal.
    if (!report.saved) keep_unsaved(settings().charset.from_utf8(job));
    return terminal_text(failure + "; " + report.said, settings().charset);
}
