// FramePacer: a deadline one refresh period after the last, and the watch on the swap's speed.
#include "platform/frame_pacer.h"

#include <algorithm>

namespace player {

namespace {

// How long the watch counts frames before judging, and by how much they may outrun the
// refresh rate first (frame times jitter; a waiting swap never comes near this).
constexpr std::chrono::milliseconds kWatchWindow{500};
constexpr double kWatchMargin = 1.5;

}  // namespace

FramePacer::FramePacer(Mode mode, int refreshHz)
    : mode_(mode),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / std::max(refreshHz, 1)))) {}

FramePacer::Clock::duration FramePacer::afterFrame(Clock::time_point now) {
    if (mode_ == Mode::Free) return Clock::duration::zero();
    if (!started_) {
        started_ = true;
        windowStart_ = now;
        next_ = now;
        if (mode_ == Mode::Watch) return Clock::duration::zero();
    }
    if (mode_ == Mode::Watch) {
        ++windowFrames_;
        const Clock::duration counted = now - windowStart_;
        if (counted < kWatchWindow) return Clock::duration::zero();
        const double allowed = std::chrono::duration<double>(counted) / std::chrono::duration<double>(period_);
        if (double(windowFrames_) <= allowed * kWatchMargin) {
            windowStart_ = now;
            windowFrames_ = 0;
            return Clock::duration::zero();
        }
        mode_ = Mode::Paced;
        next_ = now;
    }
    // A late frame moves the deadline instead of making the next ones hurry.
    next_ = std::max(next_ + period_, now);
    return next_ - now;
}

}  // namespace player
