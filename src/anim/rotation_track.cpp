// Rotation track preparation (accumulation, Bezier controls) and evaluation.
#include "anim/rotation_track.h"

#include <cmath>

namespace player {

void RotationTrack::prepare() {
    cursor = 0;
    lastKey = keyCount - 1;
    if (keyCount < 1) return;
    lastKeyFrame = keys[lastKey].frame;
    Quat prev = keys[0].rotation;
    for (int i = 1; i <= lastKey; ++i) {
        keys[i].rotation = keys[i].rotation.multiply(prev);
        prev = keys[i].rotation;
    }
    if (keyCount < 2) return;
    const int mode = static_cast<int>(flags & 3u);
    for (int i = 0; i <= lastKey; ++i) {
        keys[i].inControl = keyControl(0, i, mode);
        keys[i].outControl = keyControl(1, i, mode);
    }
}

Quat RotationTrack::keyControl(int which, int i, int mode) const {
    const int n = keyCount;
    const int last = n - 1;
    const RotationKey& k = keys[i];
    if (which == 2) return k.rotation;
    const float T = k.tension, B = k.bias, C = k.continuity;
    if (i == 0 && (mode != 3 || n <= 2))
        return Quat::slerp(keys[0].rotation, keys[1].rotation, (1.0f - T) * (1.0f + B * C) / 3.0f);
    if (i == last && (mode != 3 || n <= 2))
        return Quat::slerp(keys[last].rotation, keys[last - 1].rotation,
                           (1.0f - T) * (1.0f - B * C) / 3.0f);

    int prev, next;
    float dtPrev, dtNext;
    if (i == 0) {
        prev = n - 2;
        next = 1;
        dtPrev = static_cast<float>(keys[n - 1].frame - keys[n - 2].frame);
        dtNext = static_cast<float>(keys[1].frame - keys[0].frame);
    } else if (i == last) {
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
    const float sign = which == 0 ? 1.0f : -1.0f;
    const float dt = which == 0 ? dtPrev : dtNext;
    const float total = dtPrev + dtNext;
    const float ratio = total != 0.0f ? dt / total : 0.5f;  // keys sharing frames: even split
    const float adj = 0.5f + (1.0f - std::fabs(C)) * (ratio - 0.5f);
    const Quat g1 = Quat::slerp(k.rotation, keys[prev].rotation, -(1.0f + B) / 3.0f);
    const Quat g2 = Quat::slerp(k.rotation, keys[next].rotation, (1.0f - B) / 3.0f);
    const Quat m = Quat::slerp(g1, g2, 0.5f + 0.5f * sign * C);
    return Quat::slerp(k.rotation, m, 2.0f * sign * (T - 1.0f) * adj);
}

Matrix RotationTrack::evaluate(float frame) {
    if (keyCount <= 0) return identityMatrix();
    const int last = keyCount - 1;
    if ((flags & 3u) != 0) frame = wrapFrame(frame, keys[0].frame, keys[last].frame);

    if (cursor < 0 || cursor > last || static_cast<float>(keys[cursor].frame) > frame) cursor = 0;
    int i = cursor;
    while (i < keyCount && static_cast<float>(keys[i].frame) <= frame) ++i;
    --i;
    if (i < 0) {
        cursor = 0;
        return keys[0].rotation.toMatrix();
    }
    cursor = i;
    if (keyCount > 1 && i < last) {
        const RotationKey& a = keys[i];
        const RotationKey& b = keys[i + 1];
        const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
        const float s = ease(t, a.easeFrom, b.easeTo);
        return Quat::bezierSlerp(a.rotation, a.outControl, b.inControl, b.rotation, s).toMatrix();
    }
    return keys[last].rotation.toMatrix();
}

}  // namespace player
