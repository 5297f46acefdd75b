// VirtualClock: a millisecond tick count that its owner starts and advances, for driving the show
// frame by frame. The show parts never read a clock: a driver copies the tick into
// ShowState::now before each frame (see RunningShow::advance).
#pragma once

#include <cstdint>

namespace player {

class VirtualClock {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    // Milliseconds since some fixed start; wraps after 2^32 like any 32-bit tick count.
    uint32_t ticks() const { return now_; }
    void advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_;
};

}  // namespace player
