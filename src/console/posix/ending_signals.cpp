/*
 * Builds the list of requests on first use and returns that same vector from then on.
 */
#include "console/posix/ending_signals.h"

namespace ending_signals {

const std::vector<int>& requests() {
    static const std::vector<int> signals = [] {
        std::vector<int> list = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGPROF, SIGVTALRM, SIGXCPU};
#ifdef SIGIO
        list.push_back(SIGIO);
#endif
#ifdef SIGPWR
        list.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
        list.push_back(SIGSTKFLT);
#endif
#ifdef SIGRTMIN
        // In glibc SIGRTMIN is a function call, so this range is known only at run time.
        for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
            list.push_back(signal);
#endif
        return list;
    }();
    return signals;
}

}  // namespace ending_signals
