#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/charset.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/printer.h"
#include "console/status_line.h"
#include "console/text_clean.h"
#include "run/questionnaire.h"

namespace {

constexpr int EXIT_INPUT_ENDED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_COPY_ON_STDERR = 3;
constexpr int EXIT_OUTPUT_FAILED = 4;
constexpr int EXIT_COPY_LOST = 5;

constexpr std::string_view USAGE =
    "Usage: talivornexa [--plain | --help | --version]\n"
    "\n"
    "A personal values questionnaire: 100 statements, each rated on a scale, scored\n"
    "into ten value categories, with an optional printed copy of the results.\n"
    "\n"
    "Rate each statement 10 (Definitely True), 7, 5, 3 or 0 (Definitely False) and\n"
    "press Enter; Enter alone counts as 0. Type 99 to change an earlier answer.\n"
    "F1 at a statement shows the scale and asks it again, keeping what was typed.\n"
    "\n"
    "  --plain    the dialogue as plain lines, no drawing (screen readers, braille)\n"
    "\n"
    "On a terminal, Ctrl-L draws the screen again when something has written over it.\n"
    "\n"
    "To script a run, put the name on the first line, then one reply per line, then\n"
    "the answer to the hard copy question (Y or N):\n"
    "    talivornexa < answers.txt > transcript.txt\n"
    "\n"
    "Exit status: 0 finished, 1 input ended early or could not be read, 2 unknown\n"
    "argument, 130 Ctrl-C, 3 finished but the copy could neither be printed nor saved\n"
    "in the current, home or temporary folder (all of it is on stderr),\n"
    "4 standard output could not be written (the copy is still printed or saved),\n"
    "5 as 3 but stderr could not be written either: the copy was lost.\n";

// Standard error gives way to a request to end, as every other write does.
void put_on_stderr(std::string_view bytes) {
    write_giving_way(STANDARD_ERROR, bytes);
}

void say_error(const std::string& line) {
    put_on_stderr("talivornexa: " + line + "\n");
}

// A reader that has gone (EPIPE) is no error to report: a pipe's reader may stop early.
void say_output_failed(int error, std::string_view then) {
    if (error == EPIPE) return;
    say_error(std::string("writing to standard output failed (") + std::strerror(error) + ")" +
              std::string(then));
}

std::string printing_text(std::string_view command, std::chrono::milliseconds left) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    return "Printing the copy with " + std::string(command) + "... at most " +
           std::to_string(seconds) + " s";
}

// Where the page ended up when the spooler did not take it: on standard error whole, in
// part (a request to end cut it short), or nowhere.
enum class Delivery { Done, OnStderr, Cut, Lost };

// What no spooler took and no folder could keep goes to standard error, for the user to
// read or copy; a failed write there loses it, and the user is told if they can be.
Delivery write_unsaved(const std::string& page) {
    if (page.empty()) return Delivery::Done;
    std::fflush(stderr);
    std::string_view rest = page;
    const Written written = write_giving_way(STANDARD_ERROR, rest);
    if (written == Written::All) return Delivery::OnStderr;
    if (written == Written::Failed) {
        say_error(std::string("writing the report to standard error failed too (") +
                  std::strerror(errno) + "): the copy was lost");
        return Delivery::Lost;
    }
    if (rest.size() == page.size()) {
        say_error(
            "standard error took none of the report before the run was ended: the copy "
            "was lost");
        return Delivery::Lost;
    }
    say_error(
        "the copy on standard error is incomplete: the run was ended before all of it "
        "was written");
    return Delivery::Cut;
}

// Hands the page over, saying on the terminal meanwhile what is waited for and for how
// long; a request to end stops the spooler and the page is saved instead.
Delivery deliver(KeptPagePrinter& printer, const EndRequests& requests) {
    StatusLine line(is_terminal(STANDARD_OUTPUT) ? STANDARD_OUTPUT : STANDARD_ERROR);
    SpoolWatch watch;
    watch.cancel_fd = requests.fd();
    watch.waiting = [&line](std::string_view command, std::chrono::milliseconds left) {
        line.show(printing_text(command, left));
    };
    const std::string note = printer.finish(watch);
    line.clear();
    if (!note.empty()) say_error(note);
    return write_unsaved(printer.unsaved_page());
}

// Runs the questionnaire; returns the exit status, or sets `signal` when a signal ended
// the run and the caller must die of it once the console is gone.
int run(ConsoleOutput output, int& signal) {
    const Charset charset = Charset::of_locale();
    const std::unique_ptr<SystemConsole> system = make_system_console(
        output, charset,
        [](int error) { say_output_failed(error, "; the rest of the run is not written there"); });
    SpoolSettings settings;
    settings.charset = charset;
    const std::unique_ptr<KeptPagePrinter> printer = make_system_printer(std::move(settings));
    Console& console = system->console();
    bool input_ended = false;
    int read_error = 0;
    try {
        run_questionnaire(console, *printer);
    } catch (const InputEnded&) {
        input_ended = true;
    } catch (const InputFailed& failed) {
        // Unfinished for want of replies too; the message tells the two apart.
        input_ended = true;
        read_error = failed.error;
    } catch (const Interrupted& interrupted) {
        signal = interrupted.signal;
    }
    // Held before the console lets go of the signals, so that the handlers stay in place.
    EndRequests requests;
    console.finish();
    if (read_error != 0) {
        say_error(std::string("the input could not be read (") + std::strerror(read_error) + ")");
    } else if (input_ended) {
        say_error("the input ended before the questionnaire was finished");
    }
    requests.answer_all();
    const Delivery delivery = deliver(*printer, requests);
    if (signal == 0) signal = requests.signal();
    // Dying of the signal would hide where the page went, unless it ended the copy too.
    if (delivery == Delivery::Cut) return 128 + signal;
    if (delivery != Delivery::Done) {
        signal = 0;
        return delivery == Delivery::Lost ? EXIT_COPY_LOST : EXIT_COPY_ON_STDERR;
    }
    if (signal != 0) return 128 + signal;
    if (const int error = system->output_error()) {
        if (error == EPIPE) signal = broken_pipe_signal();
        return EXIT_OUTPUT_FAILED;
    }
    return input_ended ? EXIT_INPUT_ENDED : 0;
}

int run_and_end(ConsoleOutput output) {
    int signal = 0;
    const int status = run(output, signal);
    // Dies of the signal the way an unhandled one would have ended the program, so that
    // a calling shell sees it (a script's loop stops at Ctrl-C too).
    if (signal != 0) end_by_signal(signal);
    return status;
}

// What --help and --version print has reached standard output, or the status says not.
int written_or_failed() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    const int error = errno;
    say_output_failed(error, "");
    if (error == EPIPE) end_by_signal(broken_pipe_signal());
    return EXIT_OUTPUT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
    prepare_standard_streams();
    if (argc == 1) return run_and_end(ConsoleOutput::Automatic);
    const std::string_view first = argv[1];
    const bool known = first == "--help" || first == "--version" || first == "--plain";
    if (argc == 2 && first == "--plain") return run_and_end(ConsoleOutput::Plain);
    if (argc == 2 && first == "--help") {
        std::fputs(USAGE.data(), stdout);
        return written_or_failed();
    }
    if (argc == 2 && first == "--version") {
        std::puts("talivornexa " TALIVORNEXA_VERSION);
        return written_or_failed();
    }
    // Quoted as everything written to a terminal is: an argument's controls start nothing.
    const std::string argument = terminal_text(argv[known ? 2 : 1], Charset::of_locale());
    say_error(std::string(known ? "unexpected argument '" : "unrecognized argument '") + argument +
              "'");
    std::fputs("Try 'talivornexa --help'.\n", stderr);
    return EXIT_USAGE;
}
