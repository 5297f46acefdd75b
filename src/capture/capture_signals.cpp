// The capture's signal flag: the one piece of state a signal handler may touch.
#include "capture/capture_signals.h"

#include <chrono>
#include <csignal>

namespace player {

namespace {
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t stopCount = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
    stopCount = stopCount + 1;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void catchCaptureSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

int captureSignal() { return stopSignal; }

const char* captureSignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

bool StopGrace::operator()() {
    if (stopSignal == 0) return false;
    const int count = stopCount;
    if (seenAt_ < 0.0) {
        seenAt_ = steadySeconds();
        seenCount_ = count;
        return false;
    }
    return count > seenCount_ || steadySeconds() - seenAt_ >= kGraceSeconds;
}

}  // namespace player
