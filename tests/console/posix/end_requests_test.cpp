#include "console/end_requests.h"

#include <poll.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

}  // namespace
