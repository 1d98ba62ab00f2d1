#include "console/platform.h"

#include "console/posix/fd_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct NonBlockingPipe {
    explicit NonBlockingPipe(int flags = O_NONBLOCK) {
        EXPECT_EQ(pipe2(fds, O_CLOEXEC | flags), 0);
    }
    ~NonBlockingPipe() {
        close(fds[0]);
        close(fds[1]);
    }
    int fds[2] = {-1, -1};
};

// A terminal that is slow to take output: writes to a full non-blocking descriptor wait
// for it to drain instead of failing or spinning.
TEST(WriteFully, WaitsForAFullDescriptorToTakeMore) {
    NonBlockingPipe pipe;
    const std::string bytes(1 << 20, 'x');  // far more than a pipe holds
    std::string received;
    std::thread reader([&] {
        fcntl(pipe.fds[0], F_SETFL, 0);
        char buffer[4096];
        while (received.size() < bytes.size()) {
            const ssize_t n = read(pipe.fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    });
    EXPECT_TRUE(write_fully(pipe.fds[1], bytes));
    reader.join();
    EXPECT_EQ(received.size(), bytes.size());
}

// Also where the descriptor blocks: the write waits in poll(2), never in write(2).
TEST(WriteFully, GivesUpWhenNothingIsTakenWithinTheWait) {
    for (const int flags : {O_NONBLOCK, 0}) {
        SCOPED_TRACE(flags);
        NonBlockingPipe pipe(flags);
        EXPECT_FALSE(write_fully(pipe.fds[1], std::string(1 << 20, 'x'), 20));
    }
}

// A terminal that takes nothing (its output stopped) is written through a twin that does
// not block, and the descriptor shared with others keeps its flags.
TEST(WriteFully, ATerminalIsWrittenThroughANonBlockingTwinAndKeepsItsFlags) {
    int master = -1;
    int user = -1;
    ASSERT_EQ(openpty(&master, &user, nullptr, nullptr, nullptr), 0);
    const int flags = fcntl(user, F_GETFL);
    const int twin = nonblocking_twin(user);
    EXPECT_NE(twin, user);
    EXPECT_EQ(nonblocking_twin(user), twin) << "opened once";
    EXPECT_NE(fcntl(twin, F_GETFL) & O_NONBLOCK, 0);
    tcflow(user, TCOOFF);
    EXPECT_FALSE(write_fully(twin, std::string(1 << 16, 'x'), 20));
    EXPECT_EQ(fcntl(user, F_GETFL), flags);
    tcflow(user, TCOON);
    close(master);
    close(user);
}

// A non-blocking input that has nothing yet is waited for, not taken as its end.
TEST(ReadSome, WaitsForANonBlockingInput) {
    NonBlockingPipe pipe;
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(pipe.fds[1], "5\n", 2), 2);
    });
    unsigned char bytes[8];
    EXPECT_EQ(read_some(pipe.fds[0], bytes, sizeof bytes), 2);
    writer.join();
}

}  // namespace
