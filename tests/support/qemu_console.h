#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/temporary_folder.h"
#include "support/vga_text.h"

// A PC emulated by QEMU (software emulation, one processor, no display window) booting a
// Linux kernel with an initramfs; its screen is read from the VGA text memory and the
// CRTC registers, and keys are typed on its PS/2 keyboard, both through QEMU's machine
// protocol (QMP).
class QemuConsole {
  public:
    // `append` is the kernel's command line.
    QemuConsole(const std::filesystem::path& kernel, const std::filesystem::path& initramfs,
                const std::string& append);
    // The machine is switched off.
    ~QemuConsole();
    QemuConsole(const QemuConsole&) = delete;
    QemuConsole& operator=(const QemuConsole&) = delete;

    // The screen, read with the machine paused. `idle` when its processor was halted,
    // waiting for an interrupt: no program was running, so none was halfway through
    // drawing.
    struct Look {
        VgaScreen screen;
        bool idle = false;
    };
    Look look();

    // Looks again and again until `done` holds for a look; false when `limit` runs out
    // first. `last` is the last look either way.
    bool wait_until(const std::function<bool(const Look&)>& done, std::chrono::milliseconds limit,
                    Look& last);

    // Types text on the keyboard: printable ASCII, '\r' for Enter, '\x7f' for Backspace.
    void type(std::string_view text);
    // Presses and releases one key by its QEMU name ("f1", "up").
    void press(std::string_view key);

    // What QEMU itself printed, for failure messages.
    std::string log() const;

  private:
    std::string command(const std::string& json);
    std::string human(const std::string& line);
    int read_port(int port);
    int crtc(int index);
    void send_keys(const std::string& keys);

    TemporaryFolder folder_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string pending_;
};
