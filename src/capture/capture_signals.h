// SIGINT, SIGTERM and SIGHUP during a capture: noted, so that the frame loop stops after the
// frame it is drawing and the output is completed with what was captured.
#pragma once

namespace player {

// Installs the handlers (without SA_RESTART, so a blocked write returns) and ignores SIGPIPE,
// so that an encoder that ends early shows up as a failed write instead of killing us.
void catchCaptureSignals();

// The signal that asked the capture to stop, 0 while none has.
int captureSignal();

// "SIGINT", "SIGTERM", "SIGHUP", or "a signal".
const char* captureSignalName(int signal);

// Patience with ffmpeg once a stop is asked for, for one wait (an encoder finishing, the mux):
// true, so the wait is given up, kGraceSeconds after this wait first saw a stop signal, or at
// once when another stop signal follows. Always false while no stop was asked for.
class StopGrace {
public:
    static constexpr double kGraceSeconds = 10.0;
    bool operator()();

private:
    double seenAt_ = -1.0;  // seconds on the steady clock when this wait first saw a signal
    int seenCount_ = 0;
};

}  // namespace player
