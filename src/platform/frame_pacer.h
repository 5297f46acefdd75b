// FramePacer: keeps the main loop from drawing faster than the display shows frames when the
// buffer swap does not wait for the display's refresh.
#pragma once

#include <chrono>
#include <cstdint>

namespace player {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    enum class Mode {
        Free,   // no limit: frames as fast as they are drawn
        Paced,  // one frame per refresh period, by sleeping
        Watch,  // the swap is said to wait for the refresh; paced once frames prove it does not
    };

    FramePacer(Mode mode, int refreshHz);

    // The mode a window's loop needs: Free when it is not to wait for the display's refresh
    // (`vsync` off), Watch when the swap is said to wait for it, Paced when the swap cannot.
    static Mode modeFor(bool vsync, bool swapWaits) {
        return !vsync ? Mode::Free : swapWaits ? Mode::Watch : Mode::Paced;
    }

    // Called once each frame has been presented, with the time then. Returns how long to
    // wait before drawing the next frame (zero: draw at once).
    Clock::duration afterFrame(Clock::time_point now);

    Mode mode() const { return mode_; }
    Clock::duration period() const { return period_; }

private:
    Mode mode_;
    Clock::duration period_;
    Clock::time_point next_{};         // when the next frame is due, while paced
    bool started_ = false;             // next_ and the watch window hold a time
    Clock::time_point windowStart_{};  // the watch: frames counted since then
    int64_t windowFrames_ = 0;
};

}  // namespace player
