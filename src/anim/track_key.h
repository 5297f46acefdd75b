// Key records of the key-frame tracks: a shared head (spline parameters, frame) plus the value.
#pragma once

#include <cstdint>

#include "math/fcol.h"
#include "math/quat.h"
#include "math/vector.h"

namespace player {

// Bits 0-1 of a track's flag word.
enum class LoopMode : uint32_t {
    Clamp = 0,      // before the first key: first value; from the last key on: last value
    Repeat = 1,     // frame wrapped into the keys' span
    Loop = 2,       // frame wrapped into the keys' span
    Closed = 3,     // wrapped, and the tangents treat the last key as a repeat of the first
};

inline LoopMode loopModeOf(uint32_t trackFlags) { return static_cast<LoopMode>(trackFlags & 3u); }

struct TrackKey {
    uint32_t flags = 0;        // the file's key header word: which spline parameters were present
    float tension = 0.0f;
    float bias = 0.0f;         // stored before continuity, as the file does not
    float continuity = 0.0f;
    float easeTo = 0.0f;       // used by the segment that ends at this key
    float easeFrom = 0.0f;     // used by the segment that starts at this key
    int32_t frame = 0;
};

template <class Value>
struct HermiteKey : TrackKey {
    Value value{};
    Value inTangent{};   // used at the end of the segment that ends at this key
    Value outTangent{};  // used at the start of the segment that starts at this key
};

using VectorKey = HermiteKey<Vector>;
using ColorKey = HermiteKey<Fcol>;
using ScalarKey = HermiteKey<float>;

struct RotationKey : TrackKey {
    Vector axis{0.0f, 0.0f, 0.0f};  // as read from the file
    float angle = 0.0f;             // radians, as read
    Quat rotation{0, 0, 0, 1};      // relative to the previous key until prepare() accumulates it
    Quat inControl{0, 0, 0, 1};     // Bezier control before the key
    Quat outControl{0, 0, 0, 1};    // Bezier control after the key
};

// Eased segment parameter: even acceleration over [0, easeFrom], constant speed, even
// deceleration over the last easeTo. ease(0) = 0, ease(1) = 1.
float ease(float t, float easeFrom, float easeTo);

// The loop-mode time wrap shared by every track kind but the hide track. A zero span means
// there is nothing to wrap into: the frame is returned unchanged.
float wrapFrame(float frame, int32_t firstFrame, int32_t lastFrame);

}  // namespace player
