// Rotation track: relative rotation keys accumulated into absolute quaternions and
// interpolated along a Bezier curve on the sphere.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "anim/track_key.h"
#include "math/matrix.h"
#include "math/quat.h"

namespace player {

struct RotationTrack {
    RotationTrack() = default;
    // Keys allocated from keyMemory (a scene's block of keys) instead of one by one from the heap.
    explicit RotationTrack(std::pmr::memory_resource* keyMemory) : keys(keyMemory) {}

    int32_t keyCount = 0;
    int32_t lastKey = -1;
    int32_t lastKeyFrame = 0;
    int32_t cursor = 0;
    std::pmr::vector<RotationKey> keys;
    uint32_t flags = 0;  // bits 0-1: LoopMode

    // Once after loading, only when keyCount >= 1. Must not run twice on the same keys:
    // the accumulation of relative rotations would be applied again.
    void prepare();
    // The rotation at a frame, with a zero translation row; a track without keys yields
    // the identity.
    Matrix evaluate(float frame);
    // which: 0 control before the key, 1 control after it, 2 the key's rotation.
    Quat keyControl(int which, int index, int mode) const;
};

}  // namespace player
