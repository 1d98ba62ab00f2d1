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

// As whoever started the program asked (nohup, a script's job in the background): a signal
// ignored at start is no request. In a process of its own, started afresh, since the
// program looks at each signal once.
TEST(EndRequests, ASignalIgnoredAtStartStaysIgnored) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                std::signal(signal, SIG_IGN);
                {
                    EndRequests requests;
                    std::raise(signal);
                    if (requests.signal() != 0 || readable(requests.fd())) std::_Exit(1);
                    struct sigaction during {};
                    ::sigaction(signal, nullptr, &during);
                    if (during.sa_handler != SIG_IGN) std::_Exit(2);
                }
                struct sigaction after {};
                ::sigaction(signal, nullptr, &after);
                std::_Exit(after.sa_handler == SIG_IGN ? 7 : 3);
            },
            testing::ExitedWithCode(7), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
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

// Writes `bytes` as the program does; what is left unwritten.
std::size_t unwritten(int fd, const std::string& bytes, Written expected) {
    std::string_view rest = bytes;
    EXPECT_EQ(write_giving_way(fd, rest), expected);
    return rest.size();
}

// The one thing that frees a write blocked on a reader that never reads is the request
// itself, whenever it comes, to the thread that writes or to any other; a reader that reads
// in the end only keeps the test from hanging.
TEST(WriteGivingWay, AWriteThatWaitsStopsWhenARequestToEndArrives) {
    for (const bool to_the_writer : {true, false}) {
        SCOPED_TRACE(to_the_writer ? "to the writer" : "to another thread");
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
            // Else the handler runs on the asking thread: only the pipe wakes the writer.
            pthread_kill(to_the_writer ? writer : pthread_self(), SIGTERM);
            until([&] { return returned.load(); });
            if (!returned) pipe.read_all();  // the write did not stop
        });
        const std::string bytes(1 << 20, 'x');
        const std::size_t left = unwritten(pipe.fds[1], bytes, Written::GaveWay);
        returned = true;
        asker.join();
        EXPECT_TRUE(was_waiting);
        EXPECT_EQ(requests.signal(), SIGTERM);
        // What the pipe took went, and the rest is said.
        EXPECT_GT(left, 0u);
        EXPECT_LT(left, bytes.size());
        EXPECT_EQ(pipe.read_all().size(), bytes.size() - left);
    }
}

// Once asked to end, a write still says what a descriptor takes (where the copy was
// saved, to a terminal that works) and drops what it does not take.
TEST(WriteGivingWay, OnceAskedToEndWhatIsTakenGoesAndTheRestIsDropped) {
    EndRequests requests;
    requests.answer_all();
    std::raise(SIGTERM);
    StalledPipe pipe;
    EXPECT_EQ(unwritten(pipe.fds[1], "saved\n", Written::All), 0u);
    EXPECT_EQ(pipe.read_all(), "saved\n");
    EXPECT_GT(unwritten(pipe.fds[1], std::string(1 << 20, 'x'), Written::GaveWay), 0u);
    EXPECT_GT(pipe.read_all().size(), 0u);
    // A reader that has gone is a failure still, not a write given way.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    close(pipe.fds[0]);
    pipe.fds[0] = -1;
    unwritten(pipe.fds[1], "lost\n", Written::Failed);
    EXPECT_EQ(errno, EPIPE);
    std::signal(SIGPIPE, previous);
}

}  // namespace
