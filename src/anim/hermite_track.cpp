// Hermite track preparation (tangents) and evaluation (eased cubic Hermite segments).
#include "anim/hermite_track.h"

#include "anim/key_search.h"

namespace player {

// Tangents are computed only for two keys or more. A single key keeps zero tangents, which
// evaluate never reads, since it returns that key for every frame.
template <class Value>
void HermiteTrack<Value>::prepare() {
    cursor = 0;
    lastKey = keyCount - 1;
    if (keyCount < 1) return;
    lastKeyFrame = keys[lastKey].frame;
    if (keyCount <= 1) return;
    const int mode = static_cast<int>(flags & 3u);
    for (int i = 0; i <= lastKey; ++i) {
        keys[i].inTangent = keyTangent(0, i, mode);
        keys[i].outTangent = keyTangent(1, i, mode);
    }
}

// With two keys, both tangents are the chord scaled by 1 - tension (values 0 and 10, tension 0:
// tangent 10). End keys of a track that is not closed take 1.5 times the chord minus half the
// neighbouring key's tangent. For three keys or more that neighbour is an interior key, so the
// recursion stops after one step.
template <class Value>
Value HermiteTrack<Value>::keyTangent(int which, int i, int mode) const {
    const int n = keyCount;
    const int last = n - 1;
    const Key& k = keys[i];
    if (which == 2) return k.value;

    if (i == 0 && n == 2) return (keys[1].value - keys[0].value) * (1.0f - k.tension);
    if (i == last && n == 2) return (keys[last].value - keys[last - 1].value) * (1.0f - k.tension);
    if (i == 0 && mode != 3)
        return ((keys[1].value - keys[0].value) * 1.5f - keyTangent(0, 1, mode) * 0.5f) * (1.0f - k.tension);
    if (i == last && mode != 3)
        return ((keys[last].value - keys[last - 1].value) * 1.5f - keyTangent(1, last - 1, mode) * 0.5f) *
               (1.0f - k.tension);

    const KeyNeighbours around = neighboursOf(keys, n, i);
    // Continuity enters with opposite signs on the incoming and outgoing side, so a nonzero value
    // makes the two tangents differ and the curve bends at the key.
    const float c = which == 0 ? k.continuity : -k.continuity;
    const float share = spacingShare(k.continuity, which == 0 ? around.framesBefore : around.framesAfter, around);
    return ((k.value - keys[around.previous].value) * ((1.0f + k.bias) * (1.0f - c)) +
            (keys[around.next].value - k.value) * ((1.0f - k.bias) * (1.0f + c))) *
           ((1.0f - k.tension) * share);
}

template <class Value>
Value HermiteTrack<Value>::evaluate(float frame) {
    if (keyCount <= 0) return emptyValue;
    const int last = keyCount - 1;
    if ((flags & 3u) != 0) frame = wrapFrame(frame, keys[0].frame, keys[last].frame);
    // Frames at or before the first key, such as -3 on a clamped track, give the first value.
    if (frame <= static_cast<float>(keys[0].frame)) return keys[0].value;

    const int i = segmentStart(keys, keyCount, cursor, frame);
    if (i < 0) return keys[0].value;  // only a NaN frame gets here
    // From the last key on, such as frame 1e9 on a clamped track, the result is the last key's
    // value.
    if (i >= last) return keys[last].value;

    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    // The search guarantees a.frame <= frame < b.frame, so the segment has a length.
    const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    const float s = ease(t, a.easeFrom, b.easeTo);
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite basis: at s = 0 only h1 is 1, and at s = 1 only h2 is 1, so each segment starts and
    // ends exactly on its keys' values.
    const float h1 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h2 = -2.0f * s3 + 3.0f * s2;
    const float h3 = s3 - 2.0f * s2 + s;
    const float h4 = s3 - s2;
    return a.value * h1 + b.value * h2 + a.outTangent * h3 + b.inTangent * h4;
}

template struct HermiteTrack<Vector>;
template struct HermiteTrack<Fcol>;
template struct HermiteTrack<float>;

}  // namespace player
