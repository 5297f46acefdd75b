// Figure bodies: every part is a swept body (cross-sections along an axis, rounded shut at both
// ends) with the bulges of muscle, face and hair added outward.
#include "figure_bodies.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Round enough that no edge shows on the silhouette of a 640 x 480 picture: a limb is at most
// about 15 pixels across there, where 16 sides stray from the circle by a tenth of a pixel;
// the torso and the head are larger. Every vertex is lit and outlined on the CPU each frame and
// every edge on a silhouette is drawn as a wide line, so no more than that: the hands and the
// feet, a few pixels long, have few rings.
constexpr int kLimbSegments = 16;
constexpr int kBodySegments = 20;

float deg(float d) { return d * kPi / 180.0f; }

// A cross-section at height z: an ellipse (square = 2) or a rounder box (square > 2) of half
// sizes rx, ry, its centre moved by (cx, cy).
struct Section {
    float z, rx, ry, cx = 0.0f, cy = 0.0f, square = 2.0f;
};

// Catmull-Rom through the sections' values, so outlines curve through them without corners.
Section sectionAt(const std::vector<Section>& s, float z) {
    if (z <= s.front().z) return s.front();
    if (z >= s.back().z) return s.back();
    size_t k = 0;
    while (k + 2 < s.size() && s[k + 1].z < z) ++k;
    const Section& p1 = s[k];
    const Section& p2 = s[k + 1];
    const Section& p0 = k > 0 ? s[k - 1] : p1;
    const Section& p3 = k + 2 < s.size() ? s[k + 2] : p2;
    const float t = (z - p1.z) / (p2.z - p1.z);
    const auto cr = [t](float a, float b, float c, float d) {
        return 0.5f * (2.0f * b + (c - a) * t + (2.0f * a - 5.0f * b + 4.0f * c - d) * t * t +
                       (3.0f * b - a - 3.0f * c + d) * t * t * t);
    };
    return {z,
            std::max(0.05f, cr(p0.rx, p1.rx, p2.rx, p3.rx)),
            std::max(0.05f, cr(p0.ry, p1.ry, p2.ry, p3.ry)),
            cr(p0.cx, p1.cx, p2.cx, p3.cx),
            cr(p0.cy, p1.cy, p2.cy, p3.cy),
            cr(p0.square, p1.square, p2.square, p3.square)};
}

float signedPower(float v, float p) { return std::copysign(std::pow(std::fabs(v), p), v); }

// Outward bulges: extra radius at an angle round the axis (0 = +x, 90 degrees = +y) and a height.
using Bulge = std::function<float(float angle, float z)>;

// A body swept along z through the sections (bottom to top), closed by rounded ends of the
// given heights below the first section and above the last, each end `capRings` rings (the
// rings left between them run along the sections; give at least one more than both ends).
Geometry sweptBody(const std::vector<Section>& sections, float bottomCap, float topCap, int rings,
                   const Bulge& bulge = {}, int capRings = 4, int segments = kLimbSegments) {
    const float z0 = sections.front().z, z1 = sections.back().z;
    const float steps = static_cast<float>(rings + 1);
    const float shaftFrom = static_cast<float>(capRings + 1), shaftTo = steps - static_cast<float>(capRings + 1);
    return closedSurface(rings, segments, [&](float u, float v) {
        const float i = v * steps;
        Section s;
        float shrink = 1.0f, z;
        if (i < shaftFrom) {
            const float phi = -kPi / 2.0f + (kPi / 2.0f) * (i / shaftFrom);
            s = sections.front();
            z = z0 + bottomCap * std::sin(phi);
            shrink = std::cos(phi);
        } else if (i > shaftTo) {
            const float phi = (kPi / 2.0f) * ((i - shaftTo) / (steps - shaftTo));
            s = sections.back();
            z = z1 + topCap * std::sin(phi);
            shrink = std::cos(phi);
        } else {
            z = shaftTo > shaftFrom ? z0 + (z1 - z0) * (i - shaftFrom) / (shaftTo - shaftFrom) : z0;
            s = sectionAt(sections, z);
        }
        const float a = 2.0f * kPi * u;
        const float e = 2.0f / s.square;
        float x = s.rx * signedPower(std::cos(a), e), y = s.ry * signedPower(std::sin(a), e);
        if (bulge) {
            const float r = std::sqrt(x * x + y * y);
            if (r > 1e-5f) {
                const float grow = (r + bulge(a, z)) / r;
                x *= grow;
                y *= grow;
            }
        }
        return Vector(s.cx + x * shrink, s.cy + y * shrink, z);
    });
}

// A smooth bump of height 1 at the centre, 0 beyond `width`.
float bump(float d, float width) {
    const float t = std::clamp(d / width, 0.0f, 1.0f);
    return (1.0f - t * t) * (1.0f - t * t);
}

// Angle between two angles, in radians, wrapped.
float angleApart(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
    return d > kPi ? 2.0f * kPi - d : d;
}

constexpr float kFront = -kPi / 2.0f;  // the figure faces -y
constexpr float kBack = kPi / 2.0f;

// A limb from its joint at z = 0 hanging down to the next at -length, rounded over both joints.
Geometry limbBody(float length, std::vector<Section> sections, const Bulge& bulge = {}) {
    for (Section& s : sections) s.z = -length * s.z;  // given as fractions down the limb
    std::reverse(sections.begin(), sections.end());
    const Section& bottom = sections.front();
    const Section& top = sections.back();
    return sweptBody(sections, std::min(bottom.rx, bottom.ry), std::min(top.rx, top.ry), 13, bulge);
}

// A body of revolution through a profile of (radius, z) points from one pole to the other, the
// profile walked at even steps along its length.
Geometry revolved(const std::vector<std::pair<float, float>>& profile, int rings) {
    std::vector<float> along{0.0f};
    for (size_t i = 1; i < profile.size(); ++i)
        along.push_back(along.back() + std::hypot(profile[i].first - profile[i - 1].first,
                                                  profile[i].second - profile[i - 1].second));
    return closedSurface(rings, kBodySegments, [&](float u, float v) {
        const float d = v * along.back();
        size_t k = 0;
        while (k + 2 < profile.size() && along[k + 1] < d) ++k;
        const float t = std::clamp((d - along[k]) / std::max(1e-6f, along[k + 1] - along[k]), 0.0f, 1.0f);
        const float r = profile[k].first + (profile[k + 1].first - profile[k].first) * t;
        const float z = profile[k].second + (profile[k + 1].second - profile[k].second) * t;
        const float a = 2.0f * kPi * u;
        return Vector(r * std::cos(a), r * std::sin(a), z);
    });
}

}  // namespace

Geometry torsoBody(const Build& b) {
    const float h = b.torsoHeight, w = b.shoulderX;
    std::vector<Section> s;
    if (b.woman) {
        s = {{-10.0f, 6.0f, 5.5f, 0.0f, 0.8f},
             {-6.0f, 10.0f, 7.0f, 0.0f, 0.8f, 2.2f},
             {-1.0f, 11.0f, 7.4f, 0.0f, 1.0f, 2.3f},
             {4.0f, 9.5f, 6.4f, 0.0f, 0.4f, 2.2f},
             {0.32f * h, 7.6f, 5.4f, 0.0f, 0.0f, 2.1f},
             {0.55f * h, 8.8f, 5.8f, 0.0f, -0.2f, 2.2f},
             {0.72f * h, 9.8f, 6.0f, 0.0f, -0.3f, 2.4f},
             {h - 5.0f, w + 1.0f, 5.2f, 0.0f, 0.2f, 2.8f},
             {h - 2.6f, w + 1.2f, 4.2f, 0.0f, 0.4f, 2.6f},
             {h - 0.8f, 6.0f, 3.6f, 0.0f, 0.4f, 2.2f},
             {h + 0.4f, 2.6f, 2.7f, 0.0f, 0.2f},
             {h + 1.6f, 2.4f, 2.5f, 0.0f, 0.2f}};
    } else {
        s = {{-10.0f, 5.5f, 5.0f, 0.0f, 0.6f},
             {-6.0f, 9.6f, 6.6f, 0.0f, 0.6f, 2.2f},
             {-1.0f, 10.4f, 7.0f, 0.0f, 0.9f, 2.3f},
             {4.0f, 10.0f, 6.4f, 0.0f, 0.3f, 2.3f},
             {0.32f * h, 9.4f, 6.0f, 0.0f, 0.0f, 2.3f},
             {0.55f * h, 11.0f, 6.8f, 0.0f, -0.3f, 2.4f},
             {0.74f * h, 12.6f, 7.2f, 0.0f, -0.4f, 2.6f},
             {h - 5.0f, w + 1.6f, 6.2f, 0.0f, 0.0f, 3.0f},
             {h - 2.4f, w + 1.8f, 5.0f, 0.0f, 0.3f, 2.8f},
             {h - 0.6f, 8.0f, 4.2f, 0.0f, 0.4f, 2.3f},
             {h + 0.6f, 3.0f, 3.1f, 0.0f, 0.2f},
             {h + 1.8f, 2.8f, 2.9f, 0.0f, 0.2f}};
    }
    const float chest = b.woman ? 0.7f * h : 0.74f * h;
    const float lift = b.woman ? 2.6f : 1.0f;
    return sweptBody(s, 3.5f, 1.0f, 28, [&](float a, float z) {
        // The chest either side of the front, the shoulder blades and the seat at the back.
        float grow = 0.0f;
        for (const float side : {-0.45f, 0.45f}) {
            grow += lift * bump(angleApart(a, kFront + side) * 6.0f, 1.6f) * bump(z - chest, b.woman ? 5.0f : 6.0f);
            grow += 0.8f * bump(angleApart(a, kBack + side * 1.3f) * 6.0f, 2.0f) * bump(z - 0.78f * h, 6.0f);
            grow += 1.6f * bump(angleApart(a, kBack + side) * 6.0f, 2.4f) * bump(z + 3.0f, 5.0f);
        }
        return grow;
    }, 4, kBodySegments);
}

Geometry headBody(const Build& b) {
    const float k = b.woman ? 0.93f : 1.0f;
    // The neck, the jaw and chin to the front, the skull over the back.
    const std::vector<Section> s = {{-2.0f, 3.1f * k, 3.2f * k, 0.0f, 0.2f},
                                    {4.0f, 3.1f * k, 3.3f * k, 0.0f, 0.6f},
                                    {6.5f, 4.0f * k, 5.0f * k, 0.0f, -0.4f},
                                    {9.0f, 5.6f * k, 7.2f * k, 0.0f, -0.6f},
                                    {12.5f, 6.6f * k, 8.2f * k, 0.0f, 0.0f},
                                    {16.5f, 7.0f * k, 8.6f * k, 0.0f, 0.4f},
                                    {20.0f, 6.4f * k, 7.8f * k, 0.0f, 0.6f}};
    Geometry head = sweptBody(s, 1.0f, 3.8f * k, 21, [&](float a, float z) {
        float grow = 0.0f;
        // Nose, brow, cheeks, chin and ears.
        grow += 1.9f * k * bump(angleApart(a, kFront) * 8.0f, 1.0f) * bump(z - 12.2f, 2.4f);
        grow += 0.6f * bump(angleApart(a, kFront) * 8.0f, 4.2f) * bump(z - 14.8f, 1.2f);
        for (const float side : {-0.62f, 0.62f}) {
            grow += 0.5f * bump(angleApart(a, kFront + side) * 8.0f, 2.0f) * bump(z - 11.0f, 2.0f);
            grow -= 0.5f * bump(angleApart(a, kFront + side * 0.55f) * 8.0f, 1.3f) * bump(z - 13.6f, 1.0f);
            grow += 1.0f * bump(angleApart(a, side > 0 ? 0.0f : kPi) * 8.0f, 1.8f) * bump(z - 12.5f, 2.2f);
        }
        grow += 0.7f * bump(angleApart(a, kFront) * 8.0f, 2.5f) * bump(z - 7.0f, 1.5f);
        if (b.woman) {
            // Hair: full over the crown and the back, down to the nape, a fringe over the brow,
            // and a bun high at the back.
            const float crown = std::clamp((z - 12.0f) / 4.0f, 0.0f, 1.0f);
            const float back = std::clamp(std::sin(a) * 1.6f + 0.4f, 0.0f, 1.0f) * std::clamp((z - 5.0f) / 5.0f, 0.0f, 1.0f);
            grow += 1.1f * std::max(crown * (angleApart(a, kFront) > 0.9f ? 1.0f : std::clamp((z - 15.5f) / 1.5f, 0.0f, 1.0f)), back);
            grow += 3.6f * bump(angleApart(a, kBack) * 8.0f, 4.0f) * bump(z - 19.5f, 3.4f);
        }
        return grow;
    }, 4, kBodySegments);
    if (!b.woman) {
        // A hat: a brim and a crown, tipped a little forward.
        Geometry hat = revolved({{0.0f, 0.0f}, {8.2f, 0.0f}, {11.6f, 0.2f}, {12.0f, 0.7f}, {11.4f, 1.0f},
                                 {7.8f, 1.0f}, {7.6f, 6.4f}, {7.0f, 7.4f}, {0.0f, 7.6f}},
                                14);
        hat.scale(Vector(0.95f, 1.05f, 1.0f)).rotateX(deg(-8.0f)).translate(Vector(0.0f, 0.6f, 19.0f));
        head.append(hat);
    }
    return head;
}

Geometry upperArmBody(const Build& b) {
    const float r = b.limbRadius;
    const float m = b.woman ? 0.6f : 1.0f;  // muscle
    return limbBody(b.upperArm, {{0.0f, r, r * 1.02f},
                                 {0.3f, r * 0.95f, r * 1.0f},
                                 {0.55f, r * (0.86f + 0.06f * m), r * (0.9f + 0.08f * m), 0.0f, -0.3f * m},
                                 {0.85f, r * 0.74f, r * 0.76f},
                                 {1.0f, r * 0.72f, r * 0.74f}});
}

Geometry forearmBody(const Build& b) {
    const float r = b.limbRadius * 0.72f;
    // Its top a little inside the upper arm's rounded end, so no outline crosses the elbow.
    return limbBody(b.forearm, {{0.0f, r * 0.9f, r * 0.92f},
                                {0.22f, r * 1.08f, r * 1.12f, 0.0f, 0.1f},
                                {0.6f, r * 0.82f, r * 0.86f},
                                {0.9f, r * 0.58f, r * 0.74f},
                                {1.0f, r * 0.55f, r * 0.72f}});
}

Geometry handBody(const Build& b) {
    const float k = b.woman ? 0.84f : 1.0f;
    // The palm faces the body (+x on the right side), the fingers hang down together.
    Geometry palm = sweptBody({{-7.0f * k, 1.2f * k, 2.4f * k, 0.1f},
                               {-4.0f * k, 1.35f * k, 2.6f * k},
                               {-1.6f * k, 1.15f * k, 1.6f * k}},
                              1.0f * k, 1.0f * k, 4, {}, 1);
    Geometry fingers = sweptBody({{-13.0f * k, 0.75f * k, 1.7f * k, 1.0f * k, 0.2f},
                                  {-10.5f * k, 0.95f * k, 2.15f * k, 0.6f * k, 0.0f},
                                  {-7.5f * k, 1.05f * k, 2.35f * k, 0.15f * k, 0.0f}},
                                 0.8f * k, 0.8f * k, 4, [&](float a, float z) {
                                     // The knuckles' ridge and the fingers' grooves.
                                     return 0.12f * k * std::cos(8.0f * a) * bump(z + 10.5f * k, 3.0f * k);
                                 },
                                 1);
    Geometry thumb = sweptBody({{-5.0f * k, 0.7f * k, 0.75f * k}, {-2.5f * k, 0.8f * k, 0.85f * k}, {0.0f, 0.9f * k, 1.0f * k}},
                               0.7f * k, 0.8f * k, 4, {}, 1);
    thumb.rotateX(deg(30.0f)).rotateY(deg(14.0f)).translate(Vector(0.7f * k, -1.6f * k, -2.8f * k));
    palm.append(fingers);
    palm.append(thumb);
    return palm;
}

Geometry thighBody(const Build& b) {
    const float r = b.limbRadius * 1.42f;
    const float hips = b.woman ? 1.08f : 1.0f;
    return limbBody(b.thigh, {{0.0f, r * hips, r * 1.02f},
                              {0.2f, r * 0.98f * hips, r * 1.02f, 0.0f, -0.3f},
                              {0.55f, r * 0.82f, r * 0.86f, 0.0f, -0.4f},
                              {0.85f, r * 0.66f, r * 0.68f},
                              {1.0f, r * 0.64f, r * 0.66f}});
}

Geometry shinBody(const Build& b) {
    const float r = b.limbRadius * 0.92f;
    const float calf = b.woman ? 0.9f : 1.0f;
    // Its top a little inside the thigh's rounded end, so no outline crosses the knee.
    return limbBody(b.shin, {{0.0f, r * 0.9f, r * 0.92f},
                             {0.28f, r * 0.98f * calf, r * 1.14f * calf, 0.0f, 0.8f},
                             {0.55f, r * 0.8f, r * 0.86f, 0.0f, 0.4f},
                             {0.85f, r * 0.6f, r * 0.62f},
                             {1.0f, r * 0.62f, r * 0.64f}});
}

Geometry footBody(const Build& b) {
    // Swept from the heel to the toes along z, then turned to reach along -y; a section's y
    // becomes its height, so cy holds the height of its middle.
    const float sole = -b.ankleHeight, heel = b.heelBack, toes = b.toeFront;
    const float k = b.woman ? 0.82f : 1.0f;
    const auto at = [&](float along, float halfWidth, float top) {
        const float half = (top - sole) * 0.5f;
        return Section{along, halfWidth * k, half, 0.0f, sole + half, 3.2f};
    };
    std::vector<Section> s = {at(-heel + 0.6f, 2.2f, sole + 3.6f),    at(-heel * 0.4f, 2.7f, 0.6f),
                              at(heel * 0.3f, 2.9f, 0.4f),            at(0.3f * toes, 3.1f, -1.3f),
                              at(0.62f * toes, 3.4f, sole + 2.4f),    at(0.85f * toes, 3.2f, sole + 2.0f),
                              at(toes - 0.9f, 2.6f, sole + 1.7f)};
    Geometry g = sweptBody(s, 0.6f, 0.9f, 12, {}, 2);
    g.rotateX(deg(90.0f));
    return g;
}

Geometry hemBody(const Build& b) {
    if (b.woman) {
        // A flared skirt from the waist to above the knee, in soft folds, with a rolled hem:
        // outside down, round the hem, inside back up.
        const float waist = 0.28f * b.torsoHeight, hem = -21.0f;
        // From the pole inside the waist (where a sphere's lowest point would be, so the faces
        // turn outwards) down the inside, round the hem and up the outside.
        const std::vector<std::pair<float, float>> outside = {
            {0.0f, waist - 0.6f}, {7.6f, waist - 1.0f}, {10.6f, waist - 8.0f}, {14.2f, -6.0f},
            {16.6f, hem + 0.6f},  {17.2f, hem - 0.4f},  {18.0f, hem},          {17.4f, hem + 2.0f},
            {15.0f, -6.0f},       {11.5f, waist - 8.0f}, {8.3f, waist - 1.0f}, {8.0f, waist + 0.6f},
            {0.0f, waist + 0.6f}};
        std::vector<float> along{0.0f};
        for (size_t i = 1; i < outside.size(); ++i)
            along.push_back(along.back() + std::hypot(outside[i].first - outside[i - 1].first,
                                                      outside[i].second - outside[i - 1].second));
        return closedSurface(26, 24, [&](float u, float v) {
            const float d = v * along.back();
            size_t k = 0;
            while (k + 2 < outside.size() && along[k + 1] < d) ++k;
            const float t = std::clamp((d - along[k]) / (along[k + 1] - along[k]), 0.0f, 1.0f);
            float r = outside[k].first + (outside[k + 1].first - outside[k].first) * t;
            const float z = outside[k].second + (outside[k + 1].second - outside[k].second) * t;
            const float a = 2.0f * kPi * u;
            // Folds deepen towards the hem; the inside follows the outside.
            const float depth = std::clamp((waist - 2.0f - z) / (waist - 2.0f - hem), 0.0f, 1.0f);
            r *= 1.0f + 0.07f * depth * std::sin(9.0f * a + 0.6f * std::sin(2.0f * a));
            return Vector(r * std::cos(a), r * 0.86f * std::sin(a), z);
        });
    }
    // The two tails of a dress coat, from the waist at the back to the back of the knees,
    // tapering, a little apart and swept back off the seat.
    Geometry tails;
    for (const float side : {-1.0f, 1.0f}) {
        Geometry tail = sweptBody({{-25.0f, 0.9f, 0.4f, side * 0.6f, 0.0f, 2.4f},
                                   {-14.0f, 2.2f, 0.5f, side * 0.3f, 0.0f, 2.6f},
                                   {-3.0f, 3.0f, 0.6f, 0.0f, 0.0f, 2.6f},
                                   {5.0f, 3.2f, 0.6f, 0.0f, 0.0f, 2.6f}},
                                  0.4f, 0.6f, 10, {}, 2);
        tail.rotateX(deg(10.0f)).translate(Vector(side * 3.7f, 8.6f, 0.0f));
        tails.append(tail);
    }
    return tails;
}

}  // namespace player::showgen
