// PartClock: the tick at which a show part, or one of its fades, started, and the time since.
#pragma once

#include <cstdint>

namespace player {

// What the tick of a clock that has not started reads as.
constexpr uint32_t kUnsetTick = 0xFFFFFFFFu;

// Started by the first frame that asks for its elapsed time, with that frame's ShowState::now;
// never restarted unless reset. A plain value, so a part's state copies whole.
class PartClock {
public:
    constexpr PartClock() = default;
    // A clock already started at `tick`.
    constexpr explicit PartClock(uint32_t tick) : tick_(tick), started_(true) {}

    constexpr bool started() const { return started_; }
    // The start tick in milliseconds; kUnsetTick while not started.
    constexpr uint32_t startTick() const { return tick_; }

    // Starts the clock at `now` unless it already runs.
    constexpr void start(uint32_t now) {
        if (started_) return;
        tick_ = now;
        started_ = true;
    }
    constexpr void reset() { *this = PartClock(); }

    // Milliseconds from the start to `now`, starting the clock at `now` first. The tick
    // difference is read as a signed 32-bit number, so a tick count that wrapped past
    // 0xFFFFFFFF in between still gives the right span; a difference that comes out negative (a
    // clock stepping back past the start) counts as 0, "just started", rather than as a time
    // before the part began.
    constexpr int32_t elapsed(uint32_t now) {
        start(now);
        const int32_t d = rawElapsed(now);
        return d < 0 ? 0 : d;
    }

    // now - startTick() as a signed 32-bit number, as it stands: neither starts the clock nor
    // holds a negative difference at 0. A clock that has not started reads kUnsetTick, so it
    // gives now + 1 (which the chain part's pre-roll frames are drawn from).
    constexpr int32_t rawElapsed(uint32_t now) const { return static_cast<int32_t>(now - tick_); }

    friend constexpr bool operator==(const PartClock&, const PartClock&) = default;

private:
    uint32_t tick_ = kUnsetTick;
    bool started_ = false;
};

}  // namespace player
