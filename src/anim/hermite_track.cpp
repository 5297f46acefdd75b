// Hermite track preparation (tangents) and evaluation (eased cubic Hermite segments).
#include "anim/hermite_track.h"

#include <cmath>

namespace player {

namespace {

// Share of a key's tangent taken by one side, with the spacing correction; keys that share
// a frame on both sides would give 0/0, so they fall back to the even split.
float adjustment(float continuity, float dt, float dtPrev, float dtNext) {
    const float total = dtPrev + dtNext;
    const float ratio = total != 0.0f ? dt / total : 0.5f;
    return 0.5f + (1.0f - std::fabs(continuity)) * (ratio - 0.5f);
}

}  // namespace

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

template <class Value>
Value HermiteTrack<Value>::keyTangent(int which, int i, int mode) const {
    const int n = keyCount;
    const int last = n - 1;
    const Key& k = keys[i];
    if (which == 2) return k.value;

    int prev, next;
    float dtPrev, dtNext;
    if (i == 0) {
        if (n == 2) return (keys[1].value - keys[0].value) * (1.0f - k.tension);
        if (mode != 3)
            return ((keys[1].value - keys[0].value) * 1.5f - keyTangent(0, 1, mode) * 0.5f) *
                   (1.0f - k.tension);
        prev = n - 2;
        next = 1;
        dtPrev = static_cast<float>(keys[n - 1].frame - keys[n - 2].frame);
        dtNext = static_cast<float>(keys[1].frame - keys[0].frame);
    } else if (i == last) {
        if (n == 2) return (keys[last].value - keys[last - 1].value) * (1.0f - k.tension);
        if (mode != 3)
            return ((keys[last].value - keys[last - 1].value) * 1.5f -
                    keyTangent(1, last - 1, mode) * 0.5f) *
                   (1.0f - k.tension);
        prev = last - 1;
        next = 1;
        dtPrev = static_cast<float>(keys[last].frame - keys[last - 1].frame);
        dtNext = static_cast<float>(keys[1].frame - keys[0].frame);
    } else {
        prev = i - 1;
        next = i + 1;
        dtPrev = static_cast<float>(keys[i].frame - keys[i - 1].frame);
        dtNext = static_cast<float>(keys[i + 1].frame - keys[i].frame);
    }
    const float c = which == 0 ? k.continuity : -k.continuity;
    const float dt = which == 0 ? dtPrev : dtNext;
    const float adj = adjustment(k.continuity, dt, dtPrev, dtNext);
    return ((k.value - keys[prev].value) * ((1.0f + k.bias) * (1.0f - c)) +
            (keys[next].value - k.value) * ((1.0f - k.bias) * (1.0f + c))) *
           ((1.0f - k.tension) * adj);
}

template <class Value>
Value HermiteTrack<Value>::evaluate(float frame) {
    if (keyCount <= 0) return emptyValue;
    const int last = keyCount - 1;
    if ((flags & 3u) != 0) frame = wrapFrame(frame, keys[0].frame, keys[last].frame);
    if (frame <= static_cast<float>(keys[0].frame)) return keys[0].value;

    if (cursor < 0 || cursor > last || static_cast<float>(keys[cursor].frame) > frame) cursor = 0;
    int i = cursor;
    while (i < keyCount && static_cast<float>(keys[i].frame) <= frame) ++i;
    --i;
    if (i < 0) return keys[0].value;  // only a NaN frame gets here
    cursor = i;
    if (i >= last) return keys[last].value;

    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    // The search guarantees a.frame <= frame < b.frame, so the segment has a length.
    const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
    const float s = ease(t, a.easeFrom, b.easeTo);
    const float s2 = s * s;
    const float s3 = s2 * s;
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
