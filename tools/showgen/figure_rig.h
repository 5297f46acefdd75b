// Figure rig: rotations as matrices, and the leg solver that bends a dancer's hips, knees and
// ankles so that each foot lands where the dance puts it.
//
// Frames are the file's (z up); a dancer faces -y with her right side at -x. Every limb hangs
// down its own -z from its joint; a foot reaches forward along its -y, its sole flat at
// z = -ankleHeight when the foot is not turned.
#pragma once

#include "math/vector.h"
#include "scene_builder.h"

namespace player::showgen {

// A rotation as the three axes of the turned frame, given in the frame it turns in.
struct Rotation {
    Vector x{1.0f, 0.0f, 0.0f}, y{0.0f, 1.0f, 0.0f}, z{0.0f, 0.0f, 1.0f};

    // A right-handed turn of `angle` radians about the unit `axis`.
    static Rotation about(Vector axis, float angle);
    // The frame whose z axis is `up` and whose -y axis leans as near `forward` as it can.
    static Rotation facing(Vector up, Vector forward);

    Vector operator*(Vector v) const { return x * v.x + y * v.y + z * v.z; }
    Rotation operator*(const Rotation& r) const { return {*this * r.x, *this * r.y, *this * r.z}; }
    Rotation inverse() const;
    // The same rotation as one turn about one axis (the way a track key stores it).
    Turn turn() const;
};

// A leg's measures and where it joins the hips (in the hip node's frame).
struct Leg {
    Vector hipJoint;
    float thigh, shin;
    float ankleHeight;  // ankle above the sole
    float heelBack;     // the heel's back behind the ankle
    float toeFront;     // the toes' tip in front of the ankle
};

// Where the dance wants a foot: `spot` is the point of the stage under the ankle when the foot
// is flat, `yaw` turns the foot about z (radians, 0 = facing -y), `lift` raises it off the
// stage, `pitch` points its toes down (radians; negative: toes up, the heel down).
struct FootPlace {
    Vector spot{0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    float lift = 0.0f;
    float pitch = 0.0f;
};

// The turns of one leg's three nodes, each in its parent's frame.
struct LegTurns {
    Rotation thigh, shin, foot;
};

// The world orientation of a foot placed so.
Rotation footOrientation(const FootPlace& place);
// Where its ankle goes: the toes (pointing down) or the heel (toes up) on the place's spot.
Vector ankleFor(const Leg& leg, const FootPlace& place, float stageTop);

// Two-bone solve: the hips at `hipAt` turned by `hips`, the foot as placed, the knee bending
// towards the foot's front. A foot out of reach is brought as near as the straight leg allows.
LegTurns solveLeg(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop);

// The leg whose ankle keeps a fixed turn against the shin (`ankleRest`, the rest of a gesture
// the show restarts): for the foot's place and the hips' place across the stage, the shin's
// lean (and so the hips' height) that keeps the foot's heel or toes on its spot, the foot
// rolling onto its toes as the shin leans forward. Returns the hips' height chosen, as near
// `wantedHeight` as the leg and `highest` allow.
struct RestingLeg {
    float hipHeight;
    LegTurns turns;
};
// With `heelDown` the foot keeps its heel on the stage (it may lift its toes, not its heel)
// unless that puts the hips more than 2 units further from where they were wanted.
RestingLeg solveRestingLeg(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop,
                           float ankleRest, float wantedHeight, float highest, bool heelDown = false);

// The highest the hips (at hipAt's x and y) can stand with this leg still reaching its foot.
float highestHips(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop);

}  // namespace player::showgen
