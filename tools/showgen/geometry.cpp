// Geometry: shape builders and transforms for the generated scenes.
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint16_t kEdgesVisible = 7;  // the face flag 3D Studio writes for a plain triangle

uint16_t u16(size_t v) { return static_cast<uint16_t>(v); }

}  // namespace

// Face indices from `other` are shifted by `base`, the vertex count before the insert, so
// appending a 24-vertex box to another box turns its face (0, 1, 2) into (24, 25, 26); uv is
// appended too, keeping one entry per vertex.
Geometry& Geometry::append(const Geometry& other) {
    const size_t base = vertices.size();
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    uv.insert(uv.end(), other.uv.begin(), other.uv.end());
    for (FaceDesc f : other.faces) {
        f.a = u16(f.a + base);
        f.b = u16(f.b + base);
        f.c = u16(f.c + base);
        faces.push_back(f);
    }
    return *this;
}

Geometry& Geometry::translate(Vector offset) {
    for (Vector& v : vertices) v += offset;
    return *this;
}

Geometry& Geometry::scale(Vector f) {
    for (Vector& v : vertices) v = Vector(v.x * f.x, v.y * f.y, v.z * f.z);
    return *this;
}

// Right-handed rotations, as in the next two methods: rotateZ by pi/2 sends (1, 0, 0) to (0, 1,
// 0), and rotateX by pi/2 sends (0, 1, 0) to (0, 0, 1).
Geometry& Geometry::rotateX(float a) {
    const float c = std::cos(a), s = std::sin(a);
    for (Vector& v : vertices) v = Vector(v.x, v.y * c - v.z * s, v.y * s + v.z * c);
    return *this;
}

Geometry& Geometry::rotateY(float a) {
    const float c = std::cos(a), s = std::sin(a);
    for (Vector& v : vertices) v = Vector(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
    return *this;
}

Geometry& Geometry::rotateZ(float a) {
    const float c = std::cos(a), s = std::sin(a);
    for (Vector& v : vertices) v = Vector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
    return *this;
}

// Negating x reverses every triangle's winding, so swapping b and c makes each face
// counter-clockwise from outside again.
Geometry Geometry::mirroredX() const {
    Geometry g = *this;
    for (Vector& v : g.vertices) v.x = -v.x;
    for (FaceDesc& f : g.faces) std::swap(f.b, f.c);
    return g;
}

// Starts from 1e30 and maximum from -1e30, so a mesh without vertices gives a minimum above its
// maximum.
Vector Geometry::minimum() const {
    Vector m(1e30f, 1e30f, 1e30f);
    for (const Vector& v : vertices) m = Vector(std::min(m.x, v.x), std::min(m.y, v.y), std::min(m.z, v.z));
    return m;
}

Vector Geometry::maximum() const {
    Vector m(-1e30f, -1e30f, -1e30f);
    for (const Vector& v : vertices) m = Vector(std::max(m.x, v.x), std::max(m.y, v.y), std::max(m.z, v.z));
    return m;
}

// Each corner is n + u*c0 + v*c1, every component in -1..1, then scaled by h: on the +x side,
// corner (1, 1) gives (h.x, h.y, h.z). The corners go round in u-then-v order, and u x v = n, so
// both triangles wind counter-clockwise seen from outside.
Geometry box(Vector h) {
    Geometry g;
    // Each side: its outward normal axis and two in-plane axes (u, v) with u x v = normal.
    const struct { Vector n, u, v; } sides[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
    };
    for (const auto& s : sides) {
        const size_t base = g.vertices.size();
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            const Vector p = s.n + s.u * c[0] + s.v * c[1];
            g.vertices.emplace_back(p.x * h.x, p.y * h.y, p.z * h.z);
            g.uv.emplace_back((c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f);
        }
        g.faces.push_back({u16(base), u16(base + 1), u16(base + 2), kEdgesVisible});
        g.faces.push_back({u16(base), u16(base + 2), u16(base + 3), kEdgesVisible});
    }
    return g;
}

// The grid has (columns + 1) x (rows + 1) vertices, indexed row by row through `at`. For example,
// columns = 2 and rows = 1 give 6 vertices and 4 faces.
Geometry plane(float halfX, float halfY, int columns, int rows) {
    Geometry g;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c) {
            const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
            g.vertices.emplace_back(-halfX + 2.0f * halfX * u, -halfY + 2.0f * halfY * v, 0.0f);
            g.uv.emplace_back(u, v);
        }
    const auto at = [&](int c, int r) { return u16(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            g.faces.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1), kEdgesVisible});
            g.faces.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1), kEdgesVisible});
        }
    return g;
}

// Vertex 0 is the pole at -z and the last vertex is the pole at +z. Between them lie rings - 1
// latitude rings of segments + 1 vertices each, so there are 2 + (rings - 1)(segments + 1)
// vertices in all.
Geometry ellipsoid(Vector radii, int rings, int segments) {
    Geometry g;
    g.vertices.emplace_back(0.0f, 0.0f, -radii.z);
    g.uv.emplace_back(0.5f, 1.0f);
    // Each ring repeats its first vertex at the end, so the texture wraps once around.
    const int columns = segments + 1;
    for (int r = 1; r < rings; ++r) {
        // Latitudes run strictly between the poles: rings = 4 gives -pi/4, 0 and pi/4.
        const float lat = -kPi / 2 + kPi * r / rings;
        for (int s = 0; s < columns; ++s) {
            // s % segments puts the last column on the first column's position, while its u
            // coordinate is 1 rather than 0.
            const float lon = 2.0f * kPi * static_cast<float>(s % segments) / segments;
            g.vertices.emplace_back(radii.x * std::cos(lat) * std::cos(lon), radii.y * std::cos(lat) * std::sin(lon),
                                    radii.z * std::sin(lat));
            g.uv.emplace_back(static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / rings);
        }
    }
    g.vertices.emplace_back(0.0f, 0.0f, radii.z);
    g.uv.emplace_back(0.5f, 0.0f);
    const size_t top = g.vertices.size() - 1;
    // Maps ring 1..rings-1 and column s to its vertex; at(1, 0) is 1, just after the bottom pole.
    const auto at = [&](int ring, int s) { return u16(1 + (ring - 1) * columns + s); };
    // The bottom fan takes s + 1 before s, so it winds counter-clockwise seen from below.
    for (int s = 0; s < segments; ++s) g.faces.push_back({0, at(1, s + 1), at(1, s), kEdgesVisible});
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s) {
            g.faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), kEdgesVisible});
            g.faces.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s), kEdgesVisible});
        }
    for (int s = 0; s < segments; ++s) g.faces.push_back({at(rings - 1, s), at(rings - 1, s + 1), u16(top), kEdgesVisible});
    return g;
}

Geometry sphere(float radius, int rings, int segments) { return ellipsoid({radius, radius, radius}, rings, segments); }

// The rings are stacked in profile order. rowStart records where each point's vertices begin, and
// a point with radius 0 or less contributes only one vertex, on the axis. The texture coordinate v
// falls from 1 at the first point to 0 at the last.
Geometry lathe(const std::vector<std::pair<float, float>>& profile, int segments) {
    Geometry g;
    const int n = static_cast<int>(profile.size());
    std::vector<int> rowStart(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto [radius, z] = profile[static_cast<size_t>(i)];
        rowStart[static_cast<size_t>(i)] = static_cast<int>(g.vertices.size());
        const float v = 1.0f - static_cast<float>(i) / (n - 1);
        if (radius <= 0.0f) {
            g.vertices.emplace_back(0.0f, 0.0f, z);
            g.uv.emplace_back(0.5f, v);
            continue;
        }
        // The first vertex of the ring is repeated at its end, so the texture wraps once around.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * kPi * static_cast<float>(s % segments) / segments;
            g.vertices.emplace_back(radius * std::cos(a), radius * std::sin(a), z);
            g.uv.emplace_back(static_cast<float>(s) / segments, v);
        }
    }
    // Each pair of neighbouring rows becomes a band. Two axis points give nothing, an axis point
    // and a ring give a fan of segments triangles, and two rings give two triangles per segment.
    for (int i = 0; i + 1 < n; ++i) {
        const bool lowPoint = profile[static_cast<size_t>(i)].first <= 0.0f;
        const bool highPoint = profile[static_cast<size_t>(i + 1)].first <= 0.0f;
        const int lo = rowStart[static_cast<size_t>(i)], hi = rowStart[static_cast<size_t>(i + 1)];
        for (int s = 0; s < segments; ++s) {
            const int s1 = s + 1;
            if (lowPoint && highPoint) continue;
            if (lowPoint) {
                g.faces.push_back({u16(lo), u16(hi + s), u16(hi + s1), kEdgesVisible});
                // Counter-clockwise seen from outside (from below for a bottom cap point).
                std::swap(g.faces.back().b, g.faces.back().c);
            } else if (highPoint) {
                g.faces.push_back({u16(lo + s), u16(lo + s1), u16(hi), kEdgesVisible});
            } else {
                g.faces.push_back({u16(lo + s), u16(lo + s1), u16(hi + s1), kEdgesVisible});
                g.faces.push_back({u16(lo + s), u16(hi + s1), u16(hi + s), kEdgesVisible});
            }
        }
    }
    return g;
}

// With caps, a radius above 0 gets an extra axis point at the same z, so the end closes as a flat
// fan whose rim vertices are separate from the side's. For example, r0 = 1, r1 = 0.5 and height 2
// give the profile (0, 0), (1, 0), (0.5, 2), (0, 2). With r1 = 0 the tube already ends on the
// axis, as a cone point.
Geometry cylinder(float r0, float r1, float height, int segments, bool caps) {
    std::vector<std::pair<float, float>> profile;
    if (caps && r0 > 0.0f) profile.emplace_back(0.0f, 0.0f);
    profile.emplace_back(r0, 0.0f);
    profile.emplace_back(r1, height);
    if (caps && r1 > 0.0f) profile.emplace_back(0.0f, height);
    return lathe(profile, segments);
}

// u turns round the z axis and v round the tube, whose centre line lies at majorRadius.
// wrappedGrid shares its seam vertices, giving segments x sides vertices.
Geometry torus(float majorRadius, float minorRadius, int segments, int sides) {
    return wrappedGrid(segments, sides, [&](float u, float v) {
        const float a = 2.0f * kPi * u, b = 2.0f * kPi * v;
        const float ring = majorRadius + minorRadius * std::cos(b);
        return Vector(ring * std::cos(a), ring * std::sin(a), minorRadius * std::sin(b));
    });
}

}  // namespace player::showgen
