// Geometry: triangle meshes built from code for the generated scenes, in the 3DS file's frame
// (Z up). Faces run counter-clockwise seen from outside, as 3D Studio writes them; every vertex
// has a texture coordinate, so any mesh can carry a texture map.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/vector.h"
#include "writers/chunk_writer.h"

namespace player::showgen {

struct Geometry {
    std::vector<Vector> vertices;
    std::vector<FaceDesc> faces;
    std::vector<std::pair<float, float>> uv;  // one per vertex

    // Adds another mesh's vertices and faces to this one.
    Geometry& append(const Geometry& other);
    Geometry& translate(Vector offset);
    Geometry& scale(Vector factors);
    // Rotations about the file's axes through the origin, angles in radians.
    Geometry& rotateX(float angle);
    Geometry& rotateY(float angle);
    Geometry& rotateZ(float angle);
    // Moves every vertex by f(vertex) (free-form bends and twists).
    template <typename F>
    Geometry& deform(F&& f) {
        for (Vector& v : vertices) v = f(v);
        return *this;
    }
    // The mirror image through the plane x = 0, faces turned so they still face outwards.
    Geometry mirroredX() const;
    // Smallest and largest coordinates.
    Vector minimum() const;
    Vector maximum() const;
};

// A box centred on the origin (24 vertices: every side has its own, so texture coordinates and
// outlines stay crisp at the edges).
Geometry box(Vector halfSize);
// A flat grid facing +z at z = 0, `columns` x `rows` cells: large floors are split into cells so
// that per-vertex effects (fog, environment mapping) stay smooth across them.
Geometry plane(float halfX, float halfY, int columns, int rows);
// A UV sphere: `rings` bands from pole to pole, `segments` around; the poles are single
// vertices. rings >= 2, segments >= 3.
Geometry sphere(float radius, int rings, int segments);
// An ellipsoid: a sphere scaled per axis.
Geometry ellipsoid(Vector radii, int rings, int segments);
// A tube along +z from z = 0 to z = height, radius r0 at the bottom and r1 at the top, with
// flat caps where the radius is above zero.
Geometry cylinder(float r0, float r1, float height, int segments, bool caps = true);
// A torus around the z axis.
Geometry torus(float majorRadius, float minorRadius, int segments, int sides);
// A surface of revolution around z through the profile points (radius, z), bottom to top;
// the ends close to the axis when their radius is 0.
Geometry lathe(const std::vector<std::pair<float, float>>& profile, int segments);
// A closed surface from pole to pole: a single vertex at point(u, 0), `rings` rings of
// `segments` vertices at v = 1 / (rings + 1) ... rings / (rings + 1), a single vertex at
// point(u, 1); u runs 0..1 round each ring without repeating its first vertex, counter-clockwise
// seen from the end at v = 1 when that end is above. Every vertex is shared by all the faces
// round it, so the averaged normals shade the surface smoothly and the outline finds no seam.
template <typename F>
Geometry closedSurface(int rings, int segments, F&& point) {
    Geometry g;
    g.vertices.push_back(point(0.0f, 0.0f));
    g.uv.emplace_back(0.5f, 0.0f);
    for (int r = 1; r <= rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float u = static_cast<float>(s) / segments, v = static_cast<float>(r) / (rings + 1);
            g.vertices.push_back(point(u, v));
            g.uv.emplace_back(u, v);
        }
    g.vertices.push_back(point(0.0f, 1.0f));
    g.uv.emplace_back(0.5f, 1.0f);
    const auto at = [&](int r, int s) { return static_cast<uint16_t>(1 + (r - 1) * segments + (s + segments) % segments); };
    const auto top = static_cast<uint16_t>(g.vertices.size() - 1);
    for (int s = 0; s < segments; ++s) g.faces.push_back({0, at(1, s + 1), at(1, s), 7});
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            g.faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), 7});
            g.faces.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s), 7});
        }
    for (int s = 0; s < segments; ++s) g.faces.push_back({at(rings, s), at(rings, s + 1), top, 7});
    return g;
}

// A closed parametric surface on a grid of `columns` x `rows` vertices, both directions wrapping
// (u and v run 0..1 without repeating the seam): used for the chain's shapes, whose vertex j
// has the same (u, v) in every shape.
template <typename F>
Geometry wrappedGrid(int columns, int rows, F&& point) {
    Geometry g;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
            g.vertices.push_back(point(u, v));
            g.uv.emplace_back(u, v);
        }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const auto at = [&](int cc, int rr) {
                return static_cast<uint16_t>(((rr + rows) % rows) * columns + (cc + columns) % columns);
            };
            g.faces.push_back({at(c, r), at(c + 1, r), at(c + 1, r + 1), 7});
            g.faces.push_back({at(c, r), at(c + 1, r + 1), at(c, r + 1), 7});
        }
    return g;
}

}  // namespace player::showgen
