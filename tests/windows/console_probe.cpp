// Runs a program on this console and reports the console's state before and after it,
// so that a test can tell whether the program gave the console back as it found it:
//   console_probe.exe REPORT [FILL [BUFFER_ROWS]] [keys=EVENTS] PROGRAM [ARGUMENT...]
// With keys=, the console's input holds those key events before the program starts, as
// a terminal emulator or a paste leaves them: EVENTS is a comma-separated list of
// VK.UNICODE.CONTROL_STATE.REPEAT, each in hex, each a key pressed.
// Before starting the program it sets colours and a cursor size of its own, which no
// program would choose by default; with FILL it first writes that many lines of text, in
// a buffer of BUFFER_ROWS rows where given, so that the window the program finds is full
// of text and, in a taller buffer, not at its top. Ctrl-C and Ctrl-Break reach the
// program; the probe stays to see how it ended. REPORT gets "before ...", "after ...",
// "status N", "input-modes ..." with each input mode the console had while the program
// ran, in order, and then "window R" with the window's first row in the buffer followed
// by one "row TEXT" for each row the window shows when the program has ended.
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr WORD PROBE_COLORS = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY |
                              BACKGROUND_GREEN;  // bright yellow on green
constexpr DWORD PROBE_CURSOR_SIZE = 42;

BOOL WINAPI stay(DWORD) {
    return TRUE;
}

HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// The console's modes, colours and cursor, read afresh: the screen buffer is the one
// active now, whichever the program left active.
std::string state() {
    const HANDLE in = open_console(L"CONIN$");
    const HANDLE out = open_console(L"CONOUT$");
    DWORD in_mode = 0, out_mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    const bool ok = GetConsoleMode(in, &in_mode) && GetConsoleMode(out, &out_mode) &&
                    GetConsoleScreenBufferInfo(out, &info) && GetConsoleCursorInfo(out, &cursor);
    CloseHandle(in);
    CloseHandle(out);
    if (!ok) return "no console";
    char text[160];
    std::snprintf(text, sizeof text,
                  "input-mode 0x%lx output-mode 0x%lx colors 0x%02x buffer %dx%d cursor %lu %s",
                  in_mode, out_mode, info.wAttributes, info.dwSize.X, info.dwSize.Y, cursor.dwSize,
                  cursor.bVisible ? "visible" : "hidden");
    return text;
}

// The command line from PROGRAM on, as this process was given it: past `skip` words.
std::wstring program_command_line(int skip_words) {
    const wchar_t* line = GetCommandLineW();
    for (int skip = 0; skip < skip_words; ++skip) {
        bool quoted = false;
        while (*line != L'\0' && (quoted || (*line != L' ' && *line != L'\t'))) {
            if (*line == L'"') quoted = !quoted;
            ++line;
        }
        while (*line == L' ' || *line == L'\t')
            ++line;
    }
    return line;
}

bool is_number(const wchar_t* word) {
    if (*word == L'\0') return false;
    for (; *word != L'\0'; ++word) {
        if (*word < L'0' || *word > L'9') return false;
    }
    return true;
}

// Text on `lines` rows from the cursor on, in a buffer of `buffer_rows` (0: as it is).
bool fill(HANDLE out, int lines, int buffer_rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return false;
    if (buffer_rows > 0 &&
        !SetConsoleScreenBufferSize(out, COORD{info.dwSize.X, static_cast<SHORT>(buffer_rows)}))
        return false;
    for (int n = 1; n <= lines; ++n) {
        const std::wstring line = L"probe line " + std::to_wstring(n) + L" left on the console\r\n";
        DWORD written = 0;
        if (!WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr))
            return false;
    }
    return true;
}

// Each input mode the console has until `process` ends, as it changes.
std::string input_modes_until_end(HANDLE process) {
    const HANDLE in = open_console(L"CONIN$");
    std::string modes;
    DWORD last = 0;
    bool any = false;
    do {
        DWORD mode = 0;
        if (GetConsoleMode(in, &mode) && (!any || mode != last)) {
            char text[16];
            std::snprintf(text, sizeof text, "%s0x%lx", any ? " " : "", mode);
            modes += text;
            last = mode;
            any = true;
        }
    } while (WaitForSingleObject(process, 10) == WAIT_TIMEOUT);
    CloseHandle(in);
    return modes;
}

// The window's place in the buffer and the text of each of its rows, blanks at the end
// left out.
std::string window_text(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(out, &info)) return "window none\n";
    std::string text = "window " + std::to_string(info.srWindow.Top) + "\n";
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
        std::wstring row(width, L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, row.data(), width, COORD{info.srWindow.Left, y}, &read);
        row.resize(read);
        row.erase(row.find_last_not_of(L' ') + 1);
        std::string narrow;
        for (const wchar_t ch : row)
            narrow += ch < 0x80 ? static_cast<char>(ch) : '?';
        text += "row " + narrow + "\n";
    }
    return text;
}

// Key events given as keys=EVENTS, written to the console's input; false if the text
// is no list of them or the console takes none.
bool write_keys(const wchar_t* events) {
    std::vector<INPUT_RECORD> records;
    for (const wchar_t* at = events; *at != L'\0';) {
        std::array<unsigned long, 4> fields{};
        for (unsigned long& field : fields) {
            wchar_t* end = nullptr;
            field = std::wcstoul(at, &end, 16);
            if (end == at) return false;
            at = *end == L'\0' ? end : end + 1;
        }
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        key.bKeyDown = TRUE;
        key.wVirtualKeyCode = static_cast<WORD>(fields[0]);
        key.uChar.UnicodeChar = static_cast<WCHAR>(fields[1]);
        key.dwControlKeyState = fields[2];
        key.wRepeatCount = static_cast<WORD>(fields[3]);
        records.push_back(record);
    }
    const HANDLE in = open_console(L"CONIN$");
    DWORD written = 0;
    const bool ok =
        WriteConsoleInputW(in, records.data(), static_cast<DWORD>(records.size()), &written) &&
        written == records.size();
    CloseHandle(in);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The numbers after REPORT, FILL and BUFFER_ROWS, come before PROGRAM.
    int numbers = 0;
    while (numbers < 2 && 2 + numbers < argc && is_number(argv[2 + numbers]))
        ++numbers;
    const bool keys = 2 + numbers < argc && std::wcsncmp(argv[2 + numbers], L"keys=", 5) == 0;
    if (argc < 3 + numbers + (keys ? 1 : 0)) {
        std::fputs(
            "usage: console_probe REPORT [FILL [BUFFER_ROWS]] [keys=EVENTS] PROGRAM "
            "[ARGUMENT...]\n",
            stderr);
        return 2;
    }
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_CURSOR_INFO cursor{PROBE_CURSOR_SIZE, TRUE};
    if (!SetConsoleTextAttribute(out, PROBE_COLORS) || !SetConsoleCursorInfo(out, &cursor)) {
        std::fputs("console_probe: not on a console\n", stderr);
        return 2;
    }
    if (numbers > 0 && !fill(out, std::wcstol(argv[2], nullptr, 10),
                             numbers > 1 ? std::wcstol(argv[3], nullptr, 10) : 0)) {
        std::fputs("console_probe: the console could not be filled\n", stderr);
        return 2;
    }
    if (keys && !write_keys(argv[2 + numbers] + 5)) {
        std::fputs("console_probe: the key events could not be written\n", stderr);
        return 2;
    }
    SetConsoleCtrlHandler(stay, TRUE);
    const std::string before = state();

    std::wstring command = program_command_line(2 + numbers + (keys ? 1 : 0));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "console_probe: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    const std::string modes = input_modes_until_end(process.hProcess);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    const std::string after = state();

    FILE* report = _wfopen(argv[1], L"wb");
    if (report == nullptr) return 2;
    std::fprintf(report, "before %s\nafter %s\nstatus %lu\ninput-modes %s\n%s", before.c_str(),
                 after.c_str(), status, modes.c_str(), window_text(out).c_str());
    return std::fclose(report) == 0 ? 0 : 2;
}
