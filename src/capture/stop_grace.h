// Patience with ffmpeg once a stop is asked for.
#pragma once

namespace player {

// For one wait (an encoder finishing, the mux): true, so the wait is given up, kGraceSeconds
// after this wait first saw a stop signal, or at once when another stop signal follows. Always
// false while no stop was asked for.
class StopGrace {
public:
    static constexpr double kGraceSeconds = 10.0;
    bool operator()();

private:
    double seenAt_ = -1.0;  // seconds on the steady clock when this wait first saw a signal
    int seenCount_ = 0;
};

}  // namespace player
