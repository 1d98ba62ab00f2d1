#include <cstdio>
#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/system_console.h"
#include "console/system_printer.h"
#include "run/questionnaire.h"

namespace {

constexpr int EXIT_INPUT_ENDED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_COPY_LOST = 3;

constexpr std::string_view USAGE =
    "Usage: talivornexa [--plain | --help | --version]\n"
    "\n"
    "A personal values questionnaire: 100 statements, each rated on a scale, scored\n"
    "into ten value categories, with an optional printed copy of the results.\n"
    "\n"
    "Rate each statement 10 (Definitely True), 7, 5, 3 or 0 (Definitely False) and\n"
    "press Enter; Enter alone counts as 0. Type 99 to change an earlier answer.\n"
    "\n"
    "  --plain    the dialogue as plain lines, no drawing (screen readers, braille)\n"
    "\n"
    "To script a run, put the name on the first line, then one reply per line, then\n"
    "the answer to the hard copy question (Y or N):\n"
    "    talivornexa < answers.txt > transcript.txt\n"
    "\n"
    "Exit status: 0 finished, 1 input ended early, 2 unknown argument, 130 Ctrl-C,\n"
    "3 finished but the copy could neither be printed nor saved (it is on stderr).\n";

void say_error(const std::string& line) {
    std::fprintf(stderr, "talivornexa: %s\n", line.c_str());
}

// Hands the page over; when it could not be printed or saved, the user still gets it to
// read or copy from standard error. Returns the exit status of a finished run.
int deliver(SystemPrinter& printer) {
    const std::string note = printer.finish();
    if (!note.empty()) say_error(note);
    const std::string& page = printer.unsaved_page();
    if (page.empty()) return 0;
    std::fwrite(page.data(), 1, page.size(), stderr);
    return EXIT_COPY_LOST;
}

// Runs the questionnaire; returns the exit status, or sets `signal` when a signal ended
// the run and the caller must die of it once the console is gone.
int run(ConsoleOutput output, int& signal) {
    SystemConsole system(output);
    SystemPrinter printer;
    Console& console = system.console();
    try {
        run_questionnaire(console, printer);
    } catch (const InputEnded&) {
        console.finish();
        say_error("the input ended before the questionnaire was finished");
        return EXIT_INPUT_ENDED;
    } catch (const Interrupted& interrupted) {
        console.finish();
        signal = interrupted.signal;
        return 128 + signal;
    }
    console.finish();
    return deliver(printer);
}

int run_and_end(ConsoleOutput output) {
    int signal = 0;
    const int status = run(output, signal);
    // Dies of the signal the way an unhandled one would have ended the program, so that
    // a calling shell sees it (a script's loop stops at Ctrl-C too).
    if (signal != 0) end_by_signal(signal);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) return run_and_end(ConsoleOutput::Automatic);
    const std::string_view first = argv[1];
    const bool known = first == "--help" || first == "--version" || first == "--plain";
    if (argc == 2 && first == "--plain") return run_and_end(ConsoleOutput::Plain);
    if (argc == 2 && first == "--help") {
        std::fputs(USAGE.data(), stdout);
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::puts("talivornexa " TALIVORNEXA_VERSION);
        return 0;
    }
    say_error(std::string(known ? "unexpected argument '" : "unrecognized argument '") +
              argv[known ? 2 : 1] + "'");
    std::fputs("Try 'talivornexa --help'.\n", stderr);
    return EXIT_USAGE;
}
