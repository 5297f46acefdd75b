/*
 * Each call polls the process's stop signal and its count; the first call that sees a signal
 * records the steady-clock time and count, and later calls are measured against them.
 */
#include "capture/stop_grace.h"

#include <chrono>

#include "platform/process/signals.h"

namespace player {

namespace {
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

bool StopGrace::operator()() {
    if (endSignal() == 0) return false;
    const int count = endSignalCount();
    // seenAt_ starts below zero, so this branch runs only once per StopGrace, and that first
    // sighting never gives up.
    if (seenAt_ < 0.0) {
        seenAt_ = steadySeconds();
        seenCount_ = count;
        return false;
    }
    return count > seenCount_ || steadySeconds() - seenAt_ >= kGraceSeconds;
}

}  // namespace player
