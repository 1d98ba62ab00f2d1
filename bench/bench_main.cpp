// Prints one table: what one scripted run costs on a terminal and as a process, each
// figure against its reference measured in the same run, and against its goal.

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_script.h"
#include "ncurses_replay.h"
#include "pane_run.h"
#include "process_cost.h"
#include "support/node_script.h"
#include "support/terminal_run.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* TERM_NAME = "xterm-256color";
// A terminal whose erases do not fill in the current colour (no `bce`).
constexpr const char* NO_BCE_TERM_NAME = "screen";
// The Linux console: no SU or SD, so scrolls go out as line ends in a scroll region.
constexpr const char* LINUX_TERM_NAME = "linux";
// A terminal whose scrolls and clear are spelled otherwise (`ind` ESC D), and one whose
// colours are (`setaf` in the 256-colour form).
constexpr const char* VT220_TERM_NAME = "vt220";
constexpr const char* URXVT_TERM_NAME = "rxvt-unicode-256color";
constexpr double OTHER_SPELLING_GOAL = 2.0;
constexpr int REPEATS = 30;
constexpr double TRANSCRIPT_GOAL = 1.04;
constexpr std::size_t ECHO_GOAL = 16;
constexpr double TIME_GOAL = 2.0;
constexpr long RSS_GOAL_KIB = 4 * 1024;
// The web page: its gzipped size, its first frame after the load event, and a key drawn
// within one frame at 60 Hz, on a desktop and on a phone's slower CPU.
constexpr double WEB_GZIP_GOAL_KB = 120;
constexpr double WEB_FIRST_FRAME_GOAL_MS = 200;
constexpr double WEB_KEY_GOAL_MS = 16;

std::size_t max_of(const std::vector<std::size_t>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

std::size_t median_of(std::vector<std::size_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bytes of the draws that echoed a typed character.
std::vector<std::size_t> echo_bytes(const std::vector<bool>& char_echo,
                                    const std::vector<std::size_t>& frame_bytes) {
    std::vector<std::size_t> bytes;
    for (std::size_t i = 0; i < char_echo.size() && i < frame_bytes.size(); ++i) {
        if (char_echo[i]) bytes.push_back(frame_bytes[i]);
    }
    return bytes;
}

std::string bytes_text(std::size_t n) {
    return std::to_string(n) + " B";
}

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string mib(long kib) {
    return fixed(static_cast<double>(kib) / 1024.0, 2) + " MiB";
}

void line(const std::string& figure, const std::string& measured, const std::string& reference,
          const std::string& ratio, const std::string& goal, const std::string& status) {
    std::printf("%-36s | %-14s | %-30s | %-5s | %-20s | %s\n", figure.c_str(), measured.c_str(),
                reference.c_str(), ratio.c_str(), goal.c_str(), status.c_str());
}

// A figure with a goal says whether it met it.
void row(const std::string& figure, const std::string& measured, const std::string& reference,
         const std::string& ratio, const std::string& goal, bool met) {
    line(figure, measured, reference, ratio, goal, goal.empty() ? "" : met ? "met" : "MISSED");
}

// The Windows program under Wine (bench/run.sh names it when it could build it): the
// bytes Wine's console sends a terminal for the run typed key by key, against the Linux
// program's in the same kind of pane.
// The whole run and its typed characters on another terminal type, with what ncurses sends
// for the same frames there.
struct OtherTerminal {
    TerminalRun run;
    NcursesReplay ncurses;
    std::vector<std::size_t> echoes;
    std::vector<std::size_t> ncurses_echoes;
};

OtherTerminal measure_on(const std::string& script, const char* term) {
    OtherTerminal other;
    other.run = run_on_terminal(script, terminal_caps(term));
    other.ncurses = replay_with_ncurses(other.run.frames, term);
    other.echoes = echo_bytes(other.run.char_echo, other.run.frame_bytes);
    other.ncurses_echoes = echo_bytes(other.run.char_echo, other.ncurses.frame_bytes);
    return other;
}

// A CR written before a line feed that the terminal gets as CR LF shows as CR CR LF.
void line_end_row(const WireCount& wire) {
    row("   line ends on the wire", std::to_string(wire.line_ends),
        "of them CR CR LF " + std::to_string(wire.doubled_returns), "", "no CR CR LF",
        wire.doubled_returns == 0);
}

// Rows 1x and 2x for another terminal type, each against ncurses on the same type.
void other_terminal_rows(const std::string& id, const std::string& label, const char* term,
                         const std::string& note, const OtherTerminal& other,
                         std::size_t transcript_bytes) {
    const std::size_t total = other.run.total.bytes;
    const std::size_t ncurses_total = other.ncurses.total_bytes;
    row("1" + id + ". Bytes to the terminal, " + label, bytes_text(total),
        "ncurses " + bytes_text(ncurses_total),
        fixed(static_cast<double>(total) / static_cast<double>(ncurses_total), 2), "< ncurses",
        total < ncurses_total);
    row("   TERM=" + std::string(term) + (note.empty() ? "" : ", " + note), "",
        "plain transcript " + bytes_text(transcript_bytes),
        fixed(static_cast<double>(total) / static_cast<double>(transcript_bytes), 2), "", true);
    line_end_row(other.run.total);
    // A reply that wraps scrolls in a row, which some terminal types need written out cell
    // by cell.
    const std::size_t most = max_of(other.echoes);
    const std::size_t ncurses_most = max_of(other.ncurses_echoes);
    row("2" + id + ". Typed character, " + label + ", max", bytes_text(most),
        "ncurses " + bytes_text(ncurses_most), "", "< ncurses", most < ncurses_most);
    row("   median", bytes_text(median_of(other.echoes)), "", "", "", true);
}

bool windows_rows(const std::string& script) {
    const char* exe = std::getenv("TALIVORNEXA_WINDOWS_EXE");
    if (exe == nullptr) {
        std::printf("5. The .exe under Wine: not measured (no MinGW-w64 or no Wine)\n");
        return true;
    }
    const PaneRun wine = run_in_pane("wine '" + std::string(exe) + "'", script);
    const PaneRun native =
        run_in_pane("env PATH=/nonexistent '" + std::string(TALIVORNEXA_BINARY) + "'", script);
    if (!wine.failure.empty() || !native.failure.empty()) {
        std::fprintf(stderr, "bench: a run in tmux failed: %s%s\n", wine.failure.c_str(),
                     native.failure.c_str());
        return false;
    }
    row("5. Bytes to a pane, .exe under Wine", bytes_text(wine.bytes),
        "Linux build, same pane " + bytes_text(native.bytes),
        fixed(static_cast<double>(wine.bytes) / static_cast<double>(native.bytes), 2), "", true);
    return true;
}

// The web page in headless Firefox (bench/run.sh names it when it could build it), as
// bench/web.mjs measures it.
bool web_rows() {
    const char* page = std::getenv("TALIVORNEXA_WEB_PAGE");
    if (page == nullptr) {
        std::printf(
            "6. The web page: not measured (no Emscripten, Firefox ESR, Chromium or puppeteer)\n");
        return true;
    }
    std::map<std::string, double> figure;
    try {
        std::istringstream out(run_node(
            {"node", TALIVORNEXA_WEB_BENCH, page, "/usr/bin/firefox-esr", "/usr/bin/chromium"},
            fs::temp_directory_path() / "talivornexa-web-bench.err"));
        std::string name;
        for (double value = 0; out >> name >> value;)
            figure[name] = value;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: the web page's run failed: %s\n", e.what());
        return false;
    }
    // A figure the run never gave would read as 0 and meet every goal.
    for (const char* name :
         {"site-bytes", "site-gzip-bytes", "first-frame-ms", "load-ms", "first-frame-after-load-ms",
          "key-ms-max", "key-ms-median", "keys", "wasm-memory-bytes", "browser-rss-kib",
          "phone-4x-first-frame-ms", "phone-4x-first-frame-after-load-ms", "phone-4x-key-ms-p95",
          "phone-6x-first-frame-ms", "phone-6x-first-frame-after-load-ms", "phone-6x-key-ms-p95"}) {
        if (!figure.contains(name)) {
            std::fprintf(stderr, "bench: the web page's run gave no %s\n", name);
            return false;
        }
    }
    const auto bytes = [&](const char* name) {
        return bytes_text(static_cast<std::size_t>(figure[name]));
    };
    const auto ms = [&](const char* name, int decimals) {
        return fixed(figure[name], decimals) + " ms";
    };
    row("6. Web page, bytes", bytes("site-bytes"), "", "", "", true);
    row("   gzip -9", bytes("site-gzip-bytes"), "", "", "<= " + fixed(WEB_GZIP_GOAL_KB, 0) + " KB",
        figure["site-gzip-bytes"] <= WEB_GZIP_GOAL_KB * 1000);
    row("7. Navigation to first title frame", ms("first-frame-ms", 1),
        "load event " + ms("load-ms", 1), "", "", true);
    row("   after the load event", ms("first-frame-after-load-ms", 1), "", "",
        "<= " + fixed(WEB_FIRST_FRAME_GOAL_MS, 0) + " ms",
        figure["first-frame-after-load-ms"] <= WEB_FIRST_FRAME_GOAL_MS);
    row("8. Key to canvas drawn, max", ms("key-ms-max", 2),
        std::to_string(static_cast<int>(figure["keys"])) + " keys typed", "",
        "<= " + fixed(WEB_KEY_GOAL_MS, 0) + " ms", figure["key-ms-max"] <= WEB_KEY_GOAL_MS);
    row("   median", ms("key-ms-median", 2), "", "", "", true);
    for (const char* slowdown : {"4x", "6x"}) {
        const std::string phone = std::string("phone-") + slowdown + "-";
        const auto at = [&](const char* name) { return figure[phone + name]; };
        row(std::string("   phone, CPU ") + slowdown + ", after load",
            fixed(at("first-frame-after-load-ms"), 1) + " ms",
            "from navigation " + fixed(at("first-frame-ms"), 1) + " ms", "",
            "<= " + fixed(WEB_FIRST_FRAME_GOAL_MS, 0) + " ms",
            at("first-frame-after-load-ms") <= WEB_FIRST_FRAME_GOAL_MS);
        row(std::string("   phone, CPU ") + slowdown + ", key p95",
            fixed(at("key-ms-p95"), 2) + " ms", "Chromium, 390x844 at 3x", "",
            "<= " + fixed(WEB_KEY_GOAL_MS, 0) + " ms", at("key-ms-p95") <= WEB_KEY_GOAL_MS);
    }
    row("9. WebAssembly memory", mib(static_cast<long>(figure["wasm-memory-bytes"] / 1024)),
        "Firefox, in all " + mib(static_cast<long>(figure["browser-rss-kib"])), "", "", true);
    return true;
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "talivornexa-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    const fs::path dir = pattern;
    const std::string script = bench_script();
    const fs::path input = dir / "script";
    const fs::path transcript = dir / "transcript";
    const fs::path copy = dir / "copy";
    std::ofstream(input, std::ios::binary) << script;

    // The program writes its transcript first, which cat then copies.
    const std::vector<ProcessRun> runs{
        {{TALIVORNEXA_BINARY}, input, transcript},
        {{"/bin/cat", transcript}, "/dev/null", copy},
        {{TALIVORNEXA_STATIC_RUNTIME}, input, dir / "static-transcript"},
    };
    const std::vector<ProcessCost> costs = measure_in_turn(runs, dir, REPEATS);
    const ProcessCost& program = costs[0];
    const ProcessCost& cat = costs[1];
    const ProcessCost& static_runtime = costs[2];
    const std::size_t transcript_bytes = fs::file_size(transcript);
    const bool normal = program.status == 0 && cat.status == 0 && static_runtime.status == 0 &&
                        fs::file_size(copy) == transcript_bytes;
    if (!normal) {
        std::fprintf(stderr, "bench: the scripted run did not end normally (status %d)\n",
                     program.status);
        fs::remove_all(dir);
        return 1;
    }

    const TerminalRun terminal = run_on_terminal(script, terminal_caps(TERM_NAME));
    const NcursesReplay ncurses = replay_with_ncurses(terminal.frames, TERM_NAME);
    const std::vector<std::size_t> echoes = echo_bytes(terminal.char_echo, terminal.frame_bytes);
    const std::vector<std::size_t> ncurses_echoes =
        echo_bytes(terminal.char_echo, ncurses.frame_bytes);
    const OtherTerminal no_bce = measure_on(script, NO_BCE_TERM_NAME);
    const OtherTerminal linux_console = measure_on(script, LINUX_TERM_NAME);
    const OtherTerminal vt220 = measure_on(script, VT220_TERM_NAME);
    const OtherTerminal urxvt = measure_on(script, URXVT_TERM_NAME);
    fs::remove_all(dir);

    const auto ratio = [](double a, double b) { return a / b; };
    const double to_transcript = ratio(terminal.total.bytes, transcript_bytes);
    const double to_ncurses = ratio(terminal.total.bytes, ncurses.total_bytes);
    const double to_cat = ratio(program.median_ms, cat.median_ms);
    const double static_to_cat = ratio(static_runtime.median_ms, cat.median_ms);

    std::printf(
        "One scripted run: %zu lines (name, 100 answers, bad replies, a revisit, no copy).\n"
        "Terminal: 80x25 %s, typed key by key, each line feed reaching it as CR LF as in raw "
        "mode\n(%zu draws; %zu echoes, one for each character typed, all after the title).\n"
        "Process: plain mode, median of %d runs each, taking turns, after one warm-up each.\n\n",
        bench_script_lines().size(), TERM_NAME, terminal.frames.size(), echoes.size(), REPEATS);
    line("Figure", "Measured", "Reference", "Ratio", "Goal", "Status");
    std::printf("%s\n", std::string(127, '-').c_str());
    row("1. Bytes to the terminal, whole run", bytes_text(terminal.total.bytes),
        "plain transcript " + bytes_text(transcript_bytes), fixed(to_transcript, 2),
        "<= " + fixed(TRANSCRIPT_GOAL, 2) + " x transcript", to_transcript <= TRANSCRIPT_GOAL);
    row("", "", "ncurses " + bytes_text(ncurses.total_bytes), fixed(to_ncurses, 2), "< ncurses",
        terminal.total.bytes < ncurses.total_bytes);
    line_end_row(terminal.total);
    row("2. Bytes per typed character, max", bytes_text(max_of(echoes)),
        "ncurses " + bytes_text(max_of(ncurses_echoes)), "", "<= 16 B",
        max_of(echoes) <= ECHO_GOAL);
    row("   median", bytes_text(median_of(echoes)),
        "ncurses " + bytes_text(median_of(ncurses_echoes)), "", "", true);
    other_terminal_rows("b", "no bce", NO_BCE_TERM_NAME, "no bce", no_bce, transcript_bytes);
    other_terminal_rows("c", "linux", LINUX_TERM_NAME, "no SU or SD", linux_console,
                        transcript_bytes);
    other_terminal_rows("d", "vt220", VT220_TERM_NAME, "ESC D scrolls", vt220, transcript_bytes);
    const double vt220_to_xterm = ratio(vt220.run.total.bytes, terminal.total.bytes);
    row("   against xterm", "", TERM_NAME + std::string(" ") + bytes_text(terminal.total.bytes),
        fixed(vt220_to_xterm, 2), "<= 2 x xterm", vt220_to_xterm <= OTHER_SPELLING_GOAL);
    other_terminal_rows("e", "urxvt", URXVT_TERM_NAME, "", urxvt, transcript_bytes);
    row("3. Wall time of the run", fixed(program.median_ms, 2) + " ms",
        "cat of transcript " + fixed(cat.median_ms, 2) + " ms", fixed(to_cat, 2), "<= 2 x cat",
        to_cat <= TIME_GOAL);
    row("   with libstdc++ linked in", fixed(static_runtime.median_ms, 2) + " ms", "",
        fixed(static_to_cat, 2), "<= 2 x cat", static_to_cat <= TIME_GOAL);
    row("4. Peak resident memory", mib(program.peak_rss_kib), "cat " + mib(cat.peak_rss_kib), "",
        "<= 4 MiB", program.peak_rss_kib <= RSS_GOAL_KIB);
    row("   with libstdc++ linked in", mib(static_runtime.peak_rss_kib), "", "", "<= 4 MiB",
        static_runtime.peak_rss_kib <= RSS_GOAL_KIB);
    const bool wine_ok = windows_rows(script);
    return web_rows() && wine_ok ? 0 : 1;
}
