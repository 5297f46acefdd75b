// The show's millisecond tick when it can be held: the platform's tick minus every pause so
// far, so that on resume no part sees time jump. Ticks are 32-bit and wrap after about 49 days;
// every sum here is modulo 2^32, like the parts' own tick differences.
#pragma once

#include <cstdint>

namespace player {

class PausableClock {
public:
    // The show's tick at platform tick `now`: held at the pause's first tick while paused.
    uint32_t showTicks(uint32_t now) const { return paused_ ? heldAt_ - pausedTotal_ : now - pausedTotal_; }

    void pause(uint32_t now) {
        if (paused_) return;
        paused_ = true;
        heldAt_ = now;
    }
    void resume(uint32_t now) {
        if (!paused_) return;
        paused_ = false;
        pausedTotal_ += now - heldAt_;
    }
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
    uint32_t heldAt_ = 0;       // platform tick at which the current pause began
    uint32_t pausedTotal_ = 0;  // milliseconds spent paused, modulo 2^32
};

}  // namespace player
