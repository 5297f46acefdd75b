// Rotation track preparation (accumulation, Bezier controls) and evaluation.
#include "anim/rotation_track.h"

#include "anim/key_search.h"

namespace player {

// Each key's rotation is multiplied onto the accumulated one before it, so after the loop every
// key holds an absolute rotation. Controls are then built from those absolute rotations.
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
    // A single key needs no controls: evaluate returns its rotation for every frame.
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
    // Ends of a non-closed track, and both keys of any two-key track, take a control a third of
    // the way toward the neighbour, scaled by 1 - T and 1 ± B·C. With T, B and C all 0, that is
    // exactly 1/3.
    if (i == 0 && (mode != 3 || n <= 2))
        return Quat::slerp(keys[0].rotation, keys[1].rotation, (1.0f - T) * (1.0f + B * C) / 3.0f);
    if (i == last && (mode != 3 || n <= 2))
        return Quat::slerp(keys[last].rotation, keys[last - 1].rotation,
                           (1.0f - T) * (1.0f - B * C) / 3.0f);

    const KeyNeighbours around = neighboursOf(keys, n, i);
    const float sign = which == 0 ? 1.0f : -1.0f;
    const float share = spacingShare(C, which == 0 ? around.framesBefore : around.framesAfter, around);
    // g1 lies past the key on the side away from the previous rotation (a negative slerp amount),
    // and g2 lies a third of the way toward the next. m blends them by continuity, and the last
    // slerp moves from the key toward m by tension and spacing share.
    const Quat g1 = Quat::slerp(k.rotation, keys[around.previous].rotation, -(1.0f + B) / 3.0f);
    const Quat g2 = Quat::slerp(k.rotation, keys[around.next].rotation, (1.0f - B) / 3.0f);
    const Quat m = Quat::slerp(g1, g2, 0.5f + 0.5f * sign * C);
    return Quat::slerp(k.rotation, m, 2.0f * sign * (T - 1.0f) * share);
}

Matrix RotationTrack::evaluate(float frame) {
    if (keyCount <= 0) return identityMatrix();
    const int last = keyCount - 1;
    if ((flags & 3u) != 0) frame = wrapFrame(frame, keys[0].frame, keys[last].frame);

    const int i = segmentStart(keys, keyCount, cursor, frame);
    if (i < 0) return keys[0].rotation.toMatrix();
    // Inside the keys, this is a Bezier slerp between the segment's keys and their controls.
    // Otherwise, for one key or for frames from the last key on, it returns the last rotation.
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
