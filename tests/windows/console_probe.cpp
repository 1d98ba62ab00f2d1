// Runs a program on this console and reports the console's state before and after it,
// so that a test can tell whether the program gave the console back as it found it:
//   console_probe.exe REPORT PROGRAM [ARGUMENT...]
// Before starting the program it sets colours and a cursor size of its own, which no
// program would choose by default. Ctrl-C and Ctrl-Break reach the program; the probe
// stays to see how it ended. REPORT gets three lines: "before ...", "after ..." and
// "status N".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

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

// The command line from PROGRAM on, as this process was given it.
std::wstring program_command_line() {
    const wchar_t* line = GetCommandLineW();
    for (int skip = 0; skip < 2; ++skip) {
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: console_probe REPORT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_CURSOR_INFO cursor{PROBE_CURSOR_SIZE, TRUE};
    if (!SetConsoleTextAttribute(out, PROBE_COLORS) || !SetConsoleCursorInfo(out, &cursor)) {
        std::fputs("console_probe: not on a console\n", stderr);
        return 2;
    }
    SetConsoleCtrlHandler(stay, TRUE);
    const std::string before = state();

    std::wstring command = program_command_line();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "console_probe: cannot start the program (error %lu)\n",
                     GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    const std::string after = state();

    FILE* report = _wfopen(argv[1], L"wb");
    if (report == nullptr) return 2;
    std::fprintf(report, "before %s\nafter %s\nstatus %lu\n", before.c_str(), after.c_str(),
                 status);
    return std::fclose(report) == 0 ? 0 : 2;
}
