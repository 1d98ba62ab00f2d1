/*
 * Runs QEMU as a child process and drives it over a Unix socket, one QMP command at a time.
 * command() is the base: human() wraps a monitor line in it, read_port() and crtc() reach hardware
 * registers through human(), and look(), type() and press() build on these. The constructor must
 * have connected and negotiated before other commands are accepted. Bytes received beyond an
 * answer stay in pending_, so answers are matched to commands by their order alone.
 */
#include "support/qemu_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/json_string.h"
#include "support/read_file.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// QEMU answers a command within this long, even on a loaded machine.
constexpr milliseconds ANSWER_LIMIT{30000};
// How long the constructor keeps trying to connect to QEMU's socket.
constexpr milliseconds START_LIMIT{10000};
// Between two looks the machine runs this long at least, so that looking does not slow it.
constexpr milliseconds LOOK_PAUSE{20};
// Long enough for the kernel to see a key press, far below its autorepeat delay.
constexpr int KEY_HOLD_MS = 20;

// The colour text mode's memory window and its CRTC ports.
constexpr unsigned TEXT_MEMORY = 0xB8000;
// In bytes: 16384 cells of two bytes each. look() also wraps cell addresses at this size.
constexpr unsigned TEXT_MEMORY_SIZE = 0x8000;
// The number of a register is written to the index port; the data port then shows that register.
constexpr int CRTC_INDEX = 0x3D4;
constexpr int CRTC_DATA = 0x3D5;
constexpr int CRTC_OVERFLOW = 0x07;
constexpr int CRTC_MAX_SCAN_LINE = 0x09;
constexpr int CRTC_CURSOR_START = 0x0A;
constexpr int CRTC_CURSOR_END = 0x0B;
constexpr int CRTC_START_HIGH = 0x0C;
constexpr int CRTC_START_LOW = 0x0D;
constexpr int CRTC_CURSOR_HIGH = 0x0E;
constexpr int CRTC_CURSOR_LOW = 0x0F;
constexpr int CRTC_DISPLAY_END = 0x12;
constexpr int CURSOR_DISABLED = 0x20;

// The string value of `"return": "..."` in an answer, with the escapes its text holds.
std::string returned_string(const std::string& answer) {
    const std::string key = "\"return\": \"";
    std::size_t at = answer.find(key);
    if (at == std::string::npos) return "";
    std::string text;
    for (at += key.size(); at < answer.size() && answer[at] != '"'; ++at) {
        // A backslash with nothing after it is kept as it stands.
        if (answer[at] != '\\' || at + 1 >= answer.size()) {
            text += answer[at];
            continue;
        }
        switch (const char escaped = answer[++at]) {
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u':
                // An escape cut off before its four digits ends the text there.
                if (at + 4 >= answer.size()) return text;
                text += static_cast<char>(std::stoi(answer.substr(at + 1, 4), nullptr, 16));
                at += 4;
                break;
            // A quote, a backslash or a slash stands for itself after the backslash.
            default:
                text += escaped;
        }
    }
    return text;
}

// QEMU's name of the key that types `ch`, and whether Shift goes with it.
std::pair<std::string, bool> key_of(char ch) {
    // The casts matter: the cctype functions are undefined for a negative char.
    if (std::islower(static_cast<unsigned char>(ch)) ||
        std::isdigit(static_cast<unsigned char>(ch)))
        return {std::string(1, ch), false};
    if (std::isupper(static_cast<unsigned char>(ch)))
        return {std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(ch)))),
                true};
    switch (ch) {
        case ' ':
            return {"spc", false};
        case '\r':
            return {"ret", false};
        case '\x7f':
            return {"backspace", false};
        case '.':
            return {"dot", false};
        case ',':
            return {"comma", false};
        case '-':
            return {"minus", false};
        case '/':
            return {"slash", false};
        // type() looks keys up one by one, so the characters before the one refused have been
        // typed already.
        default:
            throw std::invalid_argument("no key types '" + std::string(1, ch) + "'");
    }
}

}  // namespace

QemuConsole::QemuConsole(const std::filesystem::path& kernel,
                         const std::filesystem::path& initramfs, const std::string& append) {
    const std::string socket_path = (folder_.path / "qmp.sock").string();
    const std::string log_path = (folder_.path / "qemu.log").string();
    // Built before the fork, so the child only has to open its log and exec. With wait=off QEMU
    // boots without waiting for a client on the socket, and -no-reboot makes it exit when the
    // guest reboots.
    std::vector<std::string> argv{
        "qemu-system-x86_64",
        // KVM may hang on virtual build machines.
        "-accel", "tcg", "-m", "256", "-smp", "1", "-nodefaults", "-vga", "std", "-display", "none",
        "-no-reboot", "-kernel", kernel.string(), "-initrd", initramfs.string(), "-append", append,
        "-chardev", "socket,id=qmp,path=" + socket_path + ",server=on,wait=off", "-mon",
        "chardev=qmp,mode=control"};
    // execvp() wants mutable pointers ended by a null one. They point into argv's strings, so argv
    // must not change from here on.
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Both output streams go to the log file, which log() quotes in error messages.
        const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execvp(args[0], args.data());
        // Reached only when the exec fails. _exit() skips the exit handlers and stdio buffers that
        // the fork copied from the parent.
        _exit(127);
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed above, so copying one byte less than the array holds keeps the path
    // terminated.
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const Clock::time_point deadline = Clock::now() + START_LIMIT;
    // QEMU creates its socket some time after the exec, so early attempts fail. Each attempt takes
    // a new socket, because the state of one whose connect() failed is unspecified.
    for (;;) {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        close(socket_);
        socket_ = -1;
        // Returns 0 at once while QEMU runs; a QEMU that has exited is reported here without using
        // up the time limit.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("QEMU did not start: " + log());
        }
        if (Clock::now() >= deadline) throw std::runtime_error("no QMP socket: " + log());
        std::this_thread::sleep_for(milliseconds{20});
    }
    // QMP starts in negotiation mode: it sends a greeting, then takes no command but
    // qmp_capabilities. Both lines must be read here, or later answers would be off by one.
    command("");  // the greeting
    command(R"({"execute": "qmp_capabilities"})");
}

// The process is reaped before the members are destroyed, so QEMU is gone when folder_ removes the
// socket and the log.
QemuConsole::~QemuConsole() {
    if (socket_ >= 0) close(socket_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::string QemuConsole::log() const {
    return read_file(folder_.path / "qemu.log").value_or("");
}

// Sends `json` (nothing for the greeting) and returns the answer, the events before it
// left out.
std::string QemuConsole::command(const std::string& json) {
    if (!json.empty()) {
        const std::string line = json + "\n";
        // Without MSG_NOSIGNAL, writing to a QEMU that has exited would end the test process with
        // SIGPIPE. A partial send counts as a failure too.
        if (send(socket_, line.data(), line.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(line.size()))
            throw std::runtime_error("QMP: cannot send " + json);
    }
    const Clock::time_point deadline = Clock::now() + ANSWER_LIMIT;
    for (;;) {
        // One recv() may bring several lines or part of one. Complete lines are taken first, and
        // the rest waits in pending_ for more bytes or the next call.
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (answer.starts_with("{\"timestamp\"")) continue;
            if (answer.starts_with("{\"error\"")) throw std::runtime_error("QMP: " + answer);
            return answer;
        }
        // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as expired.
        const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
        pollfd p{socket_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            throw std::runtime_error("QMP: no answer to " + json + "; " + log());
        char buffer[65536];
        const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
        // Zero means that QEMU closed the connection.
        if (n <= 0) throw std::runtime_error("QMP: QEMU has gone; " + log());
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

// Port access and the register dump are commands of the human monitor. Its reply is plain text
// inside a JSON string, which returned_string() unpacks.
std::string QemuConsole::human(const std::string& line) {
    return returned_string(command(R"({"execute": "human-monitor-command", "arguments": )"
                                   R"({"command-line": )" +
                                   json_string(line) + "}}"));
}

// `i /b 0x3d5` answers "portb[0x03d5] = 0x0e".
int QemuConsole::read_port(int port) {
    const std::string answer = human("i /b " + std::to_string(port));
    const std::size_t at = answer.find("= ");
    if (at == std::string::npos) throw std::runtime_error("QMP: port read gave " + answer);
    // Base 16 accepts the 0x prefix, and stoi stops at the first character that is no digit:
    // "0x0e" gives 14.
    return std::stoi(answer.substr(at + 2), nullptr, 16);
}

// Leaves the index port changed, and takes two commands. The machine must be stopped meanwhile, or
// the kernel could select another register in between.
int QemuConsole::crtc(int index) {
    human("o /b " + std::to_string(CRTC_INDEX) + " " + std::to_string(index));
    return read_port(CRTC_DATA);
}

QemuConsole::Look QemuConsole::look() {
    Look look;
    // From here to "cont" the guest does not run, so registers and text memory belong to the same
    // moment.
    command(R"({"execute": "stop"})");
    look.idle = human("info registers").find("HLT=1") != std::string::npos;
    // The kernel may have been stopped between choosing a register and writing it, so its
    // choice is put back.
    const int kernel_index = read_port(CRTC_INDEX);
    // A high byte of 0x01 and a low byte of 0x40 make 0x140, or 320 cells.
    const int start = crtc(CRTC_START_HIGH) << 8 | crtc(CRTC_START_LOW);
    const int cursor = crtc(CRTC_CURSOR_HIGH) << 8 | crtc(CRTC_CURSOR_LOW);
    const int cursor_start = crtc(CRTC_CURSOR_START);
    const int cursor_end = crtc(CRTC_CURSOR_END);
    const int overflow = crtc(CRTC_OVERFLOW);
    // The last scan line has ten bits: eight in its own register, bit 8 in overflow bit 1 and bit
    // 9 in overflow bit 6. With 0x8F and an overflow of 0x1F it is 0x18F = 399, which means 400
    // lines.
    const int display_end =
        crtc(CRTC_DISPLAY_END) | (overflow & 0x02) << 7 | (overflow & 0x40) << 3;
    // The low five bits hold the height less one: 0x4F gives 16, and 400 lines then make 25 rows.
    const int char_height = (crtc(CRTC_MAX_SCAN_LINE) & 0x1F) + 1;
    human("o /b " + std::to_string(CRTC_INDEX) + " " + std::to_string(kernel_index));
    const std::filesystem::path dump = folder_.path / "text.bin";
    // QEMU itself writes the file, so the memory can be read after the machine runs again.
    command(R"({"execute": "pmemsave", "arguments": {"val": )" + std::to_string(TEXT_MEMORY) +
            R"(, "size": )" + std::to_string(TEXT_MEMORY_SIZE) + R"(, "filename": )" +
            json_string(dump.string()) + "}}");
    command(R"({"execute": "cont"})");

    const std::string memory = read_file(dump).value_or("");
    // The indexing below relies on the full size.
    if (memory.size() != TEXT_MEMORY_SIZE) throw std::runtime_error("pmemsave gave no text memory");
    VgaScreen& screen = look.screen;
    screen.rows = (display_end + 1) / char_height;
    screen.cells.resize(static_cast<std::size_t>(screen.rows * VgaScreen::COLS));
    // The start address and the cursor count cells; the kernel scrolls by moving the start.
    for (std::size_t i = 0; i < screen.cells.size(); ++i) {
        // A cell is its character byte, then its colour byte. The address wraps at the end of the
        // window: cell 16390 is at 32780 % 32768 = 12.
        const std::size_t at = (static_cast<std::size_t>(start) + i) * 2 % TEXT_MEMORY_SIZE;
        screen.cells[i] = {static_cast<unsigned char>(memory[at]),
                           static_cast<std::uint8_t>(memory[at + 1])};
    }
    // Counted from the first visible cell. A start line below the end line hides the cursor as the
    // disable bit does. With 80 columns, a start of 320 and a cursor of 405 give offset 85: row 2,
    // column 6. Row and column mean something only when cursor_shown is true.
    const int offset = cursor - start;
    screen.cursor_shown = !(cursor_start & CURSOR_DISABLED) &&
                          (cursor_start & 0x1F) <= (cursor_end & 0x1F) && offset >= 0 &&
                          offset < screen.rows * VgaScreen::COLS;
    screen.cursor_row = offset / VgaScreen::COLS + 1;
    screen.cursor_col = offset % VgaScreen::COLS + 1;
    return look;
}

bool QemuConsole::wait_until(const std::function<bool(const Look&)>& done, milliseconds limit,
                             Look& last) {
    // The limit is checked after a look, so `done` is asked at least once even with a limit of
    // zero.
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        last = look();
        if (done(last)) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(LOOK_PAUSE);
    }
}

// `keys` is a comma-separated list of JSON key objects, which QEMU holds down together.
void QemuConsole::send_keys(const std::string& keys) {
    command(R"({"execute": "send-key", "arguments": {"keys": [)" + keys + R"(], "hold-time": )" +
            std::to_string(KEY_HOLD_MS) + "}}");
}

void QemuConsole::type(std::string_view text) {
    for (char ch : text) {
        const auto [key, shift] = key_of(ch);
        const std::string qcode = R"({"type": "qcode", "data": )" + json_string(key) + "}";
        // Shift comes first in the list, so it is down before the letter: 'A' is sent as shift and
        // a.
        send_keys(shift ? R"({"type": "qcode", "data": "shift"}, )" + qcode : qcode);
    }
}

void QemuConsole::press(std::string_view key) {
    send_keys(R"({"type": "qcode", "data": )" + json_string(key) + "}");
}
