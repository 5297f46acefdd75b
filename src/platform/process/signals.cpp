// The signal record: the one piece of state a signal handler touches.
#include "platform/process/signals.h"

#include <csignal>

namespace player {

namespace {

// The handler writes only these two volatile sig_atomic_t records. A later signal overwrites
// lastSignal with its own number, so the record always holds the newest one.
volatile std::sig_atomic_t lastSignal = 0;
volatile std::sig_atomic_t signalCount = 0;

extern "C" void onEndSignal(int signal) {
    lastSignal = signal;
    signalCount = signalCount + 1;
}

}  // namespace

void catchEndSignals(std::initializer_list<int> signals) {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // sa_flags stays zero from the value-initialised struct, so SA_RESTART is not set. Every
    // listed signal gets the same recording action.
    for (int signal : signals) sigaction(signal, &action, nullptr);
}

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int endSignal() { return lastSignal; }

int endSignalCount() { return signalCount; }

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        // Any other number, SIGQUIT for example, gets the generic wording.
        default: return "a signal";
    }
}

}  // namespace player
