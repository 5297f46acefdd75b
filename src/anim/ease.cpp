// Ease curve and time wrap shared by the tracks.
#include <cmath>

#include "anim/track_key.h"

namespace player {

// When easeFrom + easeTo exceeds 1, both are scaled to sum to 1 (0.6 and 0.6 become 0.5 each). k
// is the middle speed that makes the pieces reach 1 at t = 1.
float ease(float t, float a, float b) {
    const float sum = a + b;
    if (sum == 0.0f) return t;
    if (sum > 1.0f) {
        a = a / sum;
        b = b / sum;
    }
    const float k = 1.0f / (2.0f - a - b);
    if (t < a) return (k / a) * (t * t);
    if (t > 1.0f - b) return 1.0f - (k / b) * ((1.0f - t) * (1.0f - t));
    return k * (2.0f * t - a);
}

// fmod keeps the frame's sign: with keys at 0 and 60, frame 70 gives 10, while -3 stays -3.
float wrapFrame(float frame, int32_t firstFrame, int32_t lastFrame) {
    const double span = static_cast<double>(lastFrame) - static_cast<double>(firstFrame);
    if (span == 0.0) return frame;
    return static_cast<float>(std::fmod(static_cast<double>(frame), span) + firstFrame);
}

}  // namespace player
