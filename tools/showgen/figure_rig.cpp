// Figure rig: rotation matrices and the leg solvers.
#include "figure_rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Vector kUp(0.0f, 0.0f, 1.0f);

// A straight leg is never quite straight: the knee keeps its direction.
constexpr float kLongest = 0.998f;

Vector lengthened(Vector v, float length) { return v * (length / v.length()); }

// The foot's front on the stage (-y turned by the yaw).
Vector footFront(const FootPlace& place) { return Vector(std::sin(place.yaw), -std::cos(place.yaw), 0.0f); }

Vector hipJointAt(const Leg& leg, Vector hipAt, const Rotation& hips) { return hipAt + hips * leg.hipJoint; }

// The world turns of a leg from its three joints, the shin and foot already turned.
LegTurns turnsFrom(const Rotation& hips, Vector hip, Vector knee, const Rotation& shin, const Rotation& foot,
                   Vector front) {
    const Rotation thigh = Rotation::facing(hip - knee, front);
    return {hips.inverse() * thigh, thigh.inverse() * shin, shin.inverse() * foot};
}

}  // namespace

Rotation Rotation::about(Vector a, float angle) {
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    return {Vector(t * a.x * a.x + c, t * a.x * a.y + s * a.z, t * a.x * a.z - s * a.y),
            Vector(t * a.x * a.y - s * a.z, t * a.y * a.y + c, t * a.y * a.z + s * a.x),
            Vector(t * a.x * a.z + s * a.y, t * a.y * a.z - s * a.x, t * a.z * a.z + c)};
}

Rotation Rotation::facing(Vector up, Vector forward) {
    const Vector z = normalised(up);
    const Vector y = normalised(z * dot(forward, z) - forward);
    return {cross(y, z), y, z};
}

Rotation Rotation::inverse() const {
    return {Vector(x.x, y.x, z.x), Vector(x.y, y.y, z.y), Vector(x.z, y.z, z.z)};
}

Turn Rotation::turn() const {
    // Through the unit quaternion (the largest of its components first, for precision).
    const float trace = x.x + y.y + z.z;
    float w, qx, qy, qz;
    if (trace > 0.0f) {
        const float s = 2.0f * std::sqrt(1.0f + trace);
        w = 0.25f * s;
        qx = (y.z - z.y) / s;
        qy = (z.x - x.z) / s;
        qz = (x.y - y.x) / s;
    } else if (x.x > y.y && x.x > z.z) {
        const float s = 2.0f * std::sqrt(1.0f + x.x - y.y - z.z);
        w = (y.z - z.y) / s;
        qx = 0.25f * s;
        qy = (y.x + x.y) / s;
        qz = (z.x + x.z) / s;
    } else if (y.y > z.z) {
        const float s = 2.0f * std::sqrt(1.0f + y.y - x.x - z.z);
        w = (z.x - x.z) / s;
        qx = (y.x + x.y) / s;
        qy = 0.25f * s;
        qz = (z.y + y.z) / s;
    } else {
        const float s = 2.0f * std::sqrt(1.0f + z.z - x.x - y.y);
        w = (x.y - y.x) / s;
        qx = (z.x + x.z) / s;
        qy = (z.y + y.z) / s;
        qz = 0.25f * s;
    }
    if (w < 0.0f) w = -w, qx = -qx, qy = -qy, qz = -qz;
    const float sine = std::sqrt(qx * qx + qy * qy + qz * qz);
    if (sine < 1e-7f) return {kUp, 0.0f};
    return {Vector(qx / sine, qy / sine, qz / sine), 2.0f * std::atan2(sine, w)};
}

Rotation footOrientation(const FootPlace& place) {
    return Rotation::about(kUp, place.yaw) * Rotation::about(Vector(1.0f, 0.0f, 0.0f), place.pitch);
}

namespace {

// The ankle for a foot turned `foot`, resting on its toes (pitch >= 0) or heel on the place's
// spot: the point of the sole that touches stays where the flat foot had it.
Vector ankleOn(const Leg& leg, const FootPlace& place, const Rotation& foot, float pitch, float stageTop) {
    const Rotation flat = Rotation::about(kUp, place.yaw);
    const Vector contact = pitch >= 0.0f ? Vector(0.0f, -leg.toeFront, -leg.ankleHeight)
                                         : Vector(0.0f, leg.heelBack, -leg.ankleHeight);
    const Vector ground = Vector(place.spot.x, place.spot.y, stageTop + place.lift) + flat * contact +
                          Vector(0.0f, 0.0f, leg.ankleHeight);
    return ground - foot * contact;
}

}  // namespace

Vector ankleFor(const Leg& leg, const FootPlace& place, float stageTop) {
    return ankleOn(leg, place, footOrientation(place), place.pitch, stageTop);
}

float highestHips(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop) {
    const Vector ankle = ankleFor(leg, place, stageTop);
    const Vector offset = hips * leg.hipJoint;
    const float dx = hipAt.x + offset.x - ankle.x, dy = hipAt.y + offset.y - ankle.y;
    const float reach = kLongest * (leg.thigh + leg.shin);
    const float flat = std::min(dx * dx + dy * dy, reach * reach);
    return ankle.z + std::sqrt(reach * reach - flat) - offset.z;
}

LegTurns solveLeg(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop) {
    const Rotation foot = footOrientation(place);
    const Vector hip = hipJointAt(leg, hipAt, hips);
    const Vector front = footFront(place);
    Vector ankle = ankleFor(leg, place, stageTop);
    Vector along = ankle - hip;
    const float longest = kLongest * (leg.thigh + leg.shin);
    const float shortest = 1.05f * std::fabs(leg.thigh - leg.shin) + 1.0f;
    const float d = std::clamp(along.length(), shortest, longest);
    along = lengthened(along, d);
    ankle = hip + along;
    const Vector u = along * (1.0f / d);
    // The knee bends towards the foot's front, in the plane of the hip, the ankle and that front.
    Vector bend = front - u * dot(front, u);
    if (bend.length() < 1e-4f) bend = Vector(0.0f, 0.0f, 1.0f) - u * u.z;
    bend.normalise();
    const float a = (leg.thigh * leg.thigh - leg.shin * leg.shin + d * d) / (2.0f * d);
    const float h = std::sqrt(std::max(0.0f, leg.thigh * leg.thigh - a * a));
    const Vector knee = hip + u * a + bend * h;
    const Rotation shin = Rotation::facing(knee - ankle, front);
    return turnsFrom(hips, hip, knee, shin, foot, front);
}

RestingLeg solveRestingLeg(const Leg& leg, Vector hipAt, const Rotation& hips, const FootPlace& place, float stageTop,
                           float ankleRest, float wantedHeight, float highest, bool heelDown) {
    const Vector offset = hips * leg.hipJoint;
    const Vector front = footFront(place);
    const Rotation yaw = Rotation::about(kUp, place.yaw);
    const Vector side(1.0f, 0.0f, 0.0f);
    struct Pick {
        float height, miss;
        Rotation shin, foot;
        Vector hip, knee;
    };
    Pick best{0.0f, 1e30f, {}, {}, {}, {}}, bestOnHeel = best;
    // The shin's lean forward, from the heel down and toes up to well up on the toes.
    const float flat = -ankleRest;
    for (float lean = flat - 14.0f * kPi / 180.0f; lean <= flat + 50.0f * kPi / 180.0f; lean += 0.25f * kPi / 180.0f) {
        const Rotation shin = yaw * Rotation::about(side, lean);
        const Rotation foot = shin * Rotation::about(side, ankleRest);
        const Vector ankle = ankleOn(leg, place, foot, lean + ankleRest, stageTop);
        const Vector knee = ankle + shin * Vector(0.0f, 0.0f, leg.shin);
        const float dx = hipAt.x + offset.x - knee.x, dy = hipAt.y + offset.y - knee.y;
        const float flat2 = dx * dx + dy * dy;
        if (flat2 >= leg.thigh * leg.thigh * 0.995f) continue;
        const Vector hip(hipAt.x + offset.x, hipAt.y + offset.y, knee.z + std::sqrt(leg.thigh * leg.thigh - flat2));
        // The knee must bend forward, never back.
        const Vector line = hip - ankle;
        const Vector out = knee - ankle;
        if (dot(cross(line, out), cross(Vector(0.0f, 0.0f, 1.0f), front)) < 0.0f) continue;
        const float height = hip.z - offset.z;
        const float miss = std::fabs(height - wantedHeight) + (height > highest ? 10.0f * (height - highest) : 0.0f);
        if (miss < best.miss) best = {height, miss, shin, foot, hip, knee};
        if (lean <= flat + 1e-6f && miss < bestOnHeel.miss) bestOnHeel = {height, miss, shin, foot, hip, knee};
    }
    // On the heel if the hips can be near enough where they were wanted (a deep crouch cannot).
    if (heelDown && bestOnHeel.miss < best.miss + 2.0f) best = bestOnHeel;
    if (best.miss >= 1e29f) {
        // Nothing fits: stand on the flat foot with the hips where they were wanted.
        const FootPlace flatPlace{place.spot, place.yaw, place.lift, 0.0f};
        const Vector at(hipAt.x, hipAt.y, wantedHeight);
        return {wantedHeight, solveLeg(leg, at, hips, flatPlace, stageTop)};
    }
    return {best.height, turnsFrom(hips, best.hip, best.knee, best.shin, best.foot, front)};
}

}  // namespace player::showgen
