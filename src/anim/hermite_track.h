// Kochanek-Bartels (tension, continuity, bias) Hermite tracks with per-key ease, one
// implementation for the three value types: Vector, Fcol and float.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

#include "anim/track_key.h"

namespace player {

template <class Value>
struct HermiteTrack {
    using Key = HermiteKey<Value>;

    HermiteTrack() = default;
    // Keys allocated from keyMemory (a scene's block of keys) instead of one by one from the heap.
    explicit HermiteTrack(std::pmr::memory_resource* keyMemory) : keys(keyMemory) {}

    int32_t keyCount = 0;
    int32_t lastKey = -1;      // keyCount - 1, set by prepare()
    int32_t lastKeyFrame = 0;  // frame of the last key, set by prepare()
    int32_t cursor = 0;        // key that starts the segment found by the last evaluate()
    uint32_t flags = 0;        // bits 0-1: LoopMode
    std::pmr::vector<Key> keys;
    // What a track without keys yields: the neutral value of the quantity it animates
    // (zero position, unit scale, black colour, zero scalar). Not read from any file.
    Value emptyValue{};

    // Once after loading, only when keyCount >= 1: computes every key's tangents.
    void prepare();
    Value evaluate(float frame);
    // which: 0 incoming tangent, 1 outgoing tangent, 2 the key's value.
    Value keyTangent(int which, int index, int mode) const;
};

using VectorTrack = HermiteTrack<Vector>;
using ColorTrack = HermiteTrack<Fcol>;
using ScalarTrack = HermiteTrack<float>;

extern template struct HermiteTrack<Vector>;
extern template struct HermiteTrack<Fcol>;
extern template struct HermiteTrack<float>;

}  // namespace player
