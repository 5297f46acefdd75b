// Fades: opacities that ramp linearly over a span of milliseconds (or of music rows).
#pragma once

#include <cstdint>

namespace player {

// Opacities are fractions: whatever a fade formula gives is held to 0..1.
constexpr float clampOpacity(float opacity) {
    return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

// `at` into a fade `span` long: 0 at the start rising to 1 at the end, held there after it.
constexpr float fadeInOpacity(int32_t at, float span) {
    return clampOpacity(static_cast<float>(at) / span);
}

// `at` into a fade `span` long: 1 at the start falling to 0 at the end, held there after it.
constexpr float fadeOutOpacity(int32_t at, float span) {
    return clampOpacity(1.0f - static_cast<float>(at) / span);
}

}  // namespace player
