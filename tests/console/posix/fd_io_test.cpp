#include "console/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct NonBlockingPipe {
    NonBlockingPipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0); }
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

TEST(WriteFully, GivesUpWhenNothingIsTakenWithinTheWait) {
    NonBlockingPipe pipe;
    EXPECT_FALSE(write_fully(pipe.fds[1], std::string(1 << 20, 'x'), 20));
}

}  // namespace
