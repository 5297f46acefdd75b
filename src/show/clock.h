// Millisecond tick sources. The play driver reads the platform's tick count; tests and the
// capture driver use a virtual clock they advance themselves. The show parts never read a
// clock: the driver copies the tick into ShowState::now before each frame.
#pragma once

#include <cstdint>

namespace player {

class TickSource {
public:
    virtual ~TickSource() = default;
    // Milliseconds since some fixed start; wraps after 2^32 like any 32-bit tick count.
    virtual uint32_t ticks() = 0;
};

class VirtualClock final : public TickSource {
public:
    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t ticks() override { return now_; }
    void set(uint32_t ms) { now_ = ms; }
    void advance(uint32_t ms) { now_ += ms; }

private:
    uint32_t now_;
};

}  // namespace player
