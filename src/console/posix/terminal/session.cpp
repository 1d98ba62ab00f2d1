#include "console/posix/terminal/session.h"

#include <array>
#include <cerrno>
#include <ctime>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/posix/terminal/signals.h"

TerminalSession::TerminalSession(int keyboard_fd, int out_fd)
    : keyboard_fd_(keyboard_fd), out_fd_(out_fd) {
    // The keyboard's terminal is the one drawn on; replies from a file or a pipe leave only
    // the output's own to set.
    typed_ = isatty(keyboard_fd_) != 0;
    tty_fd_ = typed_ ? keyboard_fd_ : out_fd_;
    termios current{};
    if (isatty(tty_fd_) && tcgetattr(tty_fd_, &current) == 0) saved_ = current;
    terminal_signals::install();
    terminal_signals::arm_restore(out_fd_, tty_fd_, saved_ ? &*saved_ : nullptr);
    // A terminal that refuses raw mode is read as lines, with its own echo.
    raw_ = enter_raw() && typed_;
}

TerminalSession::~TerminalSession() {
    release();
}

EditKeys TerminalSession::edit_keys() const {
    if (!saved_ || !typed_) return {};
    const auto key = [this](int index) {
        const cc_t byte = saved_->c_cc[index];
        return byte == _POSIX_VDISABLE ? static_cast<unsigned char>(0)
                                       : static_cast<unsigned char>(byte);
    };
    return {key(VERASE), key(VWERASE), key(VKILL)};
}

int TerminalSession::wake_fd() const {
    return terminal_signals::wake_fd();
}

TerminalSize TerminalSession::size() {
    winsize size{};
    // Some terminals report nothing; the screen's own size is the best guess then.
    if (ioctl(out_fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{size.ws_row, size.ws_col};
}

// As the output's own flags say, whoever set them: raw mode sets ONLCR on the terminal
// typed at, which need not be the one drawn on.
bool TerminalSession::line_feed_returns() {
    termios current{};
    if (tcgetattr(out_fd_, &current) != 0) return false;
    const tcflag_t returning = OPOST | ONLCR;
    return (current.c_oflag & returning) == returning;
}

TerminalEvents TerminalSession::take_events() {
    const TerminalEvents events = terminal_signals::take();
    // Whoever stopped the process may have set the terminal their own way meanwhile.
    if (events.resumed) enter_raw();
    return events;
}

void TerminalSession::wait(std::chrono::milliseconds duration) {
    // A raw keyboard wakes it too, so that a key the pause must answer (Ctrl-L) is read.
    std::array<pollfd, 2> fds = {pollfd{terminal_signals::wake_fd(), POLLIN, 0},
                                 pollfd{keyboard_fd_, POLLIN, 0}};
    const nfds_t count = raw_ && !keyboard_gone_ ? 2 : 1;
    const int timeout =
        static_cast<int>(std::max<std::chrono::milliseconds::rep>(duration.count(), 0));
    const int ready = ::poll(fds.data(), count, timeout);
    if (ready > 0 && fds[0].revents != 0) terminal_signals::drain();
    // A keyboard hung up stays readable: waking for it would turn the wait into a spin.
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) keyboard_gone_ = true;
    if (ready < 0 && errno != EINTR) {
        // Without the pipe to wait on, a plain sleep (which a signal still cuts short)
        // keeps the caller from spinning until its deadline.
        const timespec rest{timeout / 1000, (timeout % 1000) * 1000000L};
        ::nanosleep(&rest, nullptr);
    }
}

void TerminalSession::suspend() {
    leave_raw();
    terminal_signals::stop_self();
    enter_raw();
}

void TerminalSession::set_leave_bytes(std::string_view bytes) {
    terminal_signals::set_restore_bytes(bytes);
}

void TerminalSession::release() {
    if (released_) return;
    released_ = true;
    leave_raw();
    terminal_signals::uninstall();
}

namespace {

// What the renderer sends reaches the terminal as sent, but for a line feed, which may
// become CR LF (it only sends one at the first column): nothing turned into another
// control, dropped, upper-cased, expanded or padded, whatever another program left set.
void set_output_as_drawn(tcflag_t& flags) {
    tcflag_t changing = OCRNL | ONOCR | ONLRET;
#ifdef OLCUC
    changing |= OLCUC;
#endif
#ifdef OFILL
    changing |= OFILL;
#endif
#ifdef OFDEL
    changing |= OFDEL;
#endif
#ifdef TABDLY
    changing |= TABDLY;
#endif
#ifdef NLDLY
    changing |= NLDLY;
#endif
#ifdef CRDLY
    changing |= CRDLY;
#endif
#ifdef BSDLY
    changing |= BSDLY;
#endif
#ifdef VTDLY
    changing |= VTDLY;
#endif
#ifdef FFDLY
    changing |= FFDLY;
#endif
    // The delays' zero values are no delay and tabs as they are (TAB0, NL0, ...).
    flags &= ~changing;
    flags |= OPOST | ONLCR;
}

}  // namespace

// Keys come one by one without echo; Ctrl-C and Ctrl-Z still raise their signals.
bool TerminalSession::enter_raw() {
    if (!saved_) return false;
    termios raw = *saved_;
    if (typed_) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
    }
    set_output_as_drawn(raw.c_oflag);
    int result = 0;
    do {
        result = tcsetattr(tty_fd_, TCSANOW, &raw);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

void TerminalSession::leave_raw() {
    if (!saved_) return;
    // Asked to end or to stop, the program waits for no terminal that takes nothing to
    // drain its output, nor after a signal cut that wait short.
    if (!terminal_signals::hurried() && tcsetattr(tty_fd_, TCSADRAIN, &*saved_) == 0) return;
    while (tcsetattr(tty_fd_, TCSANOW, &*saved_) != 0 && errno == EINTR) {
    }
}
