// Finding keys of a track: the segment that holds a frame, and the neighbours of a key that its
// tangents are taken from. One search for every key type with a `frame` (the Hermite tracks and
// the rotation track).
#pragma once

#include <cmath>
#include <cstdint>

namespace player {

// The key that starts the segment holding `frame`: the last key at or before it, found by walking
// forward from `cursor` (frames mostly come in order), or from the first key when `cursor` lies
// past the frame or outside the keys. `cursor` is left on the key found. -1 when no key lies at
// or before the frame (before the first key, or a NaN frame); `cursor` is then 0.
template <class Keys>
int32_t segmentStart(const Keys& keys, int32_t keyCount, int32_t& cursor, float frame) {
    const int32_t last = keyCount - 1;
    if (cursor < 0 || cursor > last || static_cast<float>(keys[cursor].frame) > frame) cursor = 0;
    int32_t i = cursor;
    while (i < keyCount && static_cast<float>(keys[i].frame) <= frame) ++i;
    --i;
    if (i >= 0) cursor = i;
    return i;
}

// The keys a key's tangents lean on and the frame gaps to them. At either end of a closed
// track (its last key a repeat of the first), the neighbour across the wrap: the key before the
// last for the incoming side, the second key for the outgoing side.
struct KeyNeighbours {
    int32_t previous = 0;
    int32_t next = 0;
    float framesBefore = 0.0f;  // frames from the previous key's place to this key's
    float framesAfter = 0.0f;   // frames from this key's place to the next key's
};

// Key `i` of `keyCount` >= 3 keys (an end key only of a closed track).
template <class Keys>
KeyNeighbours neighboursOf(const Keys& keys, int32_t keyCount, int32_t i) {
    const int32_t last = keyCount - 1;
    auto gap = [&](int32_t from, int32_t to) { return static_cast<float>(keys[to].frame - keys[from].frame); };
    if (i == 0 || i == last) return {last - 1, 1, gap(last - 1, last), gap(0, 1)};
    return {i - 1, i + 1, gap(i - 1, i), gap(i, i + 1)};
}

// Share of a key's tangent taken by the side `frames` long (framesBefore or framesAfter of its
// neighbours), corrected for uneven spacing; keys that share a frame on both sides would give
// 0/0, so they fall back to the even split.
inline float spacingShare(float continuity, float frames, const KeyNeighbours& around) {
    const float total = around.framesBefore + around.framesAfter;
    const float ratio = total != 0.0f ? frames / total : 0.5f;
    return 0.5f + (1.0f - std::fabs(continuity)) * (ratio - 0.5f);
}

}  // namespace player
