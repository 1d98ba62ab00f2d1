#pragma once

#include <optional>

#include <termios.h>

#include "console/input_decoder.h"
#include "console/posix/terminal/control.h"

// The process's terminal while a TerminalDisplay draws on it: the keyboard in raw mode
// (when it is a terminal), the output as the renderer sends it, the signals caught, and
// everything put back on release, also when the process dies on the way.
class TerminalSession : public TerminalControl {
  public:
    // `keyboard_fd` is put in raw mode if it is a terminal; `out_fd` is drawn on, and its
    // output settings are set when the keyboard is no terminal.
    TerminalSession(int keyboard_fd, int out_fd);
    ~TerminalSession() override;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Whether the keyboard is read key by key: every key of keyboard.h is then the
    // program's to handle.
    bool raw() const { return raw_; }
    // The editing keys the terminal had in line mode, for the program's own editor.
    EditKeys edit_keys() const;
    // Readable when a signal arrived: poll it along with the keyboard.
    int wake_fd() const;

    TerminalSize size() override;
    bool line_feed_returns() override;
    TerminalEvents take_events() override;
    void wait(std::chrono::milliseconds duration) override;
    void suspend() override;
    void set_leave_bytes(std::string_view bytes) override;
    void release() override;

  private:
    // Raw mode and its undo: the terminal's settings as they were found.
    bool enter_raw();
    void leave_raw();

    int keyboard_fd_;
    int out_fd_;
    // Whether the keyboard is a terminal, and the terminal whose settings are changed.
    bool typed_ = false;
    int tty_fd_ = -1;
    std::optional<termios> saved_;
    bool raw_ = false;
    bool released_ = false;
    // The keyboard hung up: a wait no longer wakes for it.
    bool keyboard_gone_ = false;
};
