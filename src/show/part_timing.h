// Timing helpers of the show parts: ticks stored on first use, tick differences and opacities.
#pragma once

#include <cstdint>

#include "show/show_state.h"

namespace player {

// Milliseconds since `tick`, storing `now` in it first when it is unset. Read as a signed
// 32-bit difference, so a wrapped tick count still gives the right span; a difference that
// comes out negative (a clock stepping back past the tick) counts as 0, "just started",
// rather than as four billion milliseconds.
inline int32_t msSinceTick(uint32_t& tick, uint32_t now) {
    if (tick == kUnsetTick) tick = now;
    const int32_t d = static_cast<int32_t>(now - tick);
    return d < 0 ? 0 : d;
}

// Opacities are fractions: whatever a fade formula gives is held to 0..1.
constexpr float clampOpacity(float opacity) {
    return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

// 0 at `ms` = 0 rising to 1 at `durationMs`.
constexpr float fadeInOpacity(int32_t ms, float durationMs) {
    return clampOpacity(static_cast<float>(ms) / durationMs);
}

// 1 at `ms` = 0 falling to 0 at `durationMs`.
constexpr float fadeOutOpacity(int32_t ms, float durationMs) {
    return clampOpacity(1.0f - static_cast<float>(ms) / durationMs);
}

}  // namespace player
