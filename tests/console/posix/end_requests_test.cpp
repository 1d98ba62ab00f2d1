#include "console/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "support/comes_true.h"
#include "support/process_state.h"

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

bool handler_is_default(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(EndRequests, TheFirstIsNotedAndRingsThePipeAndTheDefaultsComeBack) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGRTMIN}) {
        SCOPED_TRACE(signal);
        {
            EndRequests requests;
            EXPECT_FALSE(readable(requests.fd()));
            EXPECT_EQ(requests.signal(), 0);
            std::raise(signal);
            EXPECT_TRUE(readable(requests.fd()));
            EXPECT_EQ(requests.signal(), signal);
        }
        EXPECT_TRUE(handler_is_default(signal));
    }
}

// Before answer_all() a second request means the program is stuck where it cannot look.
TEST(EndRequests, ASecondOneEndsAtOnceUnlessEveryOneIsAnswered) {
    EXPECT_EXIT(
        {
            EndRequests requests;
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGINT), "");
    EXPECT_EXIT(
        {
            EndRequests requests;
            requests.answer_all();
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(requests.signal() == SIGTERM ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// A pipe whose reader reads only when told to, and a write end that blocks.
struct StalledPipe {
    StalledPipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~StalledPipe() {
        close(fds[0]);
        close(fds[1]);
    }
    std::string read_all() const {
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, static_cast<std::size_t>(n));
        return bytes;
    }
    int fds[2] = {-1, -1};
};

// The one thing that frees a write(2) blocked on a reader that never reads is the request
// itself, whenever it comes; a reader that reads in the end only keeps the test from hanging.
TEST(WriteGivingWay, AWriteThatWaitsStopsWhenARequestToEndArrives) {
    EndRequests requests;
    StalledPipe pipe;
    const pthread_t writer = pthread_self();
    bool was_waiting = false;
    std::atomic<bool> returned{false};
    const auto until = [](const std::function<bool()>& holds) {
        comes_true(holds, std::chrono::seconds(20), std::chrono::milliseconds(1));
    };
    std::thread asker([&] {
        until([&] { return was_waiting = asleep_writing(getpid(), pipe.fds[1]); });
        pthread_kill(writer, SIGTERM);
        until([&] { return returned.load(); });
        if (!returned) pipe.read_all();  // the write did not stop
    });
    const Written written = write_giving_way(pipe.fds[1], std::string(1 << 20, 'x'));
    returned = true;
    asker.join();
    EXPECT_TRUE(was_waiting);
    EXPECT_EQ(written, Written::GaveWay);
    EXPECT_EQ(requests.signal(), SIGTERM);
}

// Once asked to end, a write still says what a descriptor takes (where the copy was
// saved, to a terminal that works) and drops what it does not take.
TEST(WriteGivingWay, OnceAskedToEndWhatIsTakenGoesAndTheRestIsDropped) {
    EndRequests requests;
    requests.answer_all();
    std::raise(SIGTERM);
    StalledPipe pipe;
    EXPECT_EQ(write_giving_way(pipe.fds[1], "saved\n"), Written::All);
    EXPECT_EQ(pipe.read_all(), "saved\n");
    EXPECT_EQ(write_giving_way(pipe.fds[1], std::string(1 << 20, 'x')), Written::GaveWay);
    EXPECT_GT(pipe.read_all().size(), 0u);
    // A reader that has gone is a failure still, not a write given way.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    close(pipe.fds[0]);
    pipe.fds[0] = -1;
    EXPECT_EQ(write_giving_way(pipe.fds[1], "lost\n"), Written::Failed);
    EXPECT_EQ(errno, EPIPE);
    std::signal(SIGPIPE, previous);
}

}  // namespace
