// Scenes for the rendering tests, assembled in memory: the records live in the builder, the
// scene's tables point at them, so a test states exactly the geometry, materials and lights
// it needs without going through a file.
#pragma once

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "scene/scene.h"

namespace player::render_test {

struct Geometry {
    std::vector<Vector> vertices;
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<TexCoord> texCoords;  // as the renderer stores them (v negated); may be empty
};

// A square of half-size s in the plane z = z0 whose faces look towards +z (seen from a
// camera on the +z side). Texture coordinates run 0..1 across it.
inline Geometry square(float s, float z0 = 0.0f) {
    Geometry g;
    g.vertices = {{-s, -s, z0}, {-s, s, z0}, {s, s, z0}, {s, -s, z0}};
    g.faces = {{0, 1, 2}, {0, 2, 3}};
    g.texCoords = {{0.0f, -0.0f}, {0.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, -0.0f}};
    return g;
}

// The same square with its faces turned towards -z.
inline Geometry backwardSquare(float s, float z0 = 0.0f) {
    Geometry g = square(s, z0);
    for (auto& f : g.faces) std::swap(f[1], f[2]);
    return g;
}

// A square of half-size s in the plane y = y0 whose faces look towards +y.
inline Geometry floorSquare(float s, float y0 = 0.0f) {
    Geometry g;
    g.vertices = {{-s, y0, -s}, {s, y0, -s}, {s, y0, s}, {-s, y0, s}};
    g.faces = {{0, 1, 2}, {0, 2, 3}};
    return g;
}

// A closed cube of half-size s around the origin, every face looking outwards.
inline Geometry cube(float s) {
    Geometry g;
    for (int i = 0; i < 8; ++i) g.vertices.push_back({(i & 1) ? s : -s, (i & 2) ? s : -s, (i & 4) ? s : -s});
    // Each face as a quad a, b, c, d going clockwise seen from outside (the winding whose
    // cross(e2, e1) points outwards).
    const int quads[6][4] = {{4, 6, 7, 5}, {0, 1, 3, 2}, {1, 5, 7, 3}, {0, 2, 6, 4}, {2, 3, 7, 6}, {0, 4, 5, 1}};
    for (const auto& q : quads) {
        g.faces.push_back({q[0], q[1], q[2]});
        g.faces.push_back({q[0], q[2], q[3]});
    }
    return g;
}

// A closed sphere of `rings` x `segments` quads (two triangles each) around `centre`, every
// face looking outwards, with texture coordinates from longitude and latitude.
inline Geometry sphere(float radius, int rings, int segments, Vector centre = {0.0f, 0.0f, 0.0f}) {
    Geometry g;
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        const float theta = pi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector p(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            g.vertices.push_back(centre + p * radius);
            g.texCoords.push_back({static_cast<float>(s) / segments, -static_cast<float>(r) / rings});
        }
    }
    auto index = [&](int r, int s) { return r * (segments + 1) + s; };
    auto add = [&](int a, int b, int c) {
        // Keep the winding whose cross(e2, e1) points away from the centre.
        const Vector p0 = g.vertices[a];
        const Vector n = cross(g.vertices[c] - p0, g.vertices[b] - p0);
        if (dot(n, p0 + g.vertices[b] + g.vertices[c] - centre * 3.0f) < 0.0f) std::swap(b, c);
        g.faces.push_back({a, b, c});
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            if (r != 0) add(index(r, s), index(r, s + 1), index(r + 1, s + 1));
            if (r != rings - 1) add(index(r, s), index(r + 1, s + 1), index(r + 1, s));
        }
    }
    return g;
}

// Where a world point lands in a width x height frame drawn through `camera` (after its
// matrices are computed): pixel column and row, row 0 at the top.
struct ScreenPoint {
    int x, y;
};
inline ScreenPoint screenOf(const Camera& camera, Vector world, int width = 640, int height = 480) {
    const Wector c = camera.viewProjection.transformHomogeneous(world);
    const float x = (c.x / c.w + 1.0f) * 0.5f * static_cast<float>(width);
    const float y = (1.0f - (c.y / c.w + 1.0f) * 0.5f) * static_cast<float>(height);
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

class MemoryScene {
public:
    Scene scene;

    Camera& camera(Vector position, Vector target, float fieldOfView = 90.0f) {
        Camera& c = cameras_.emplace_back();
        c.name = "Camera" + std::to_string(cameras_.size());
        c.position = position;
        c.target = target;
        c.fieldOfView = fieldOfView;
        scene.cameras.push_back(&c);
        scene.records.push_back(&c);
        return c;
    }

    Light& light(Vector position, Fcol color) {
        Light& l = lights_.emplace_back();
        l.name = "Light" + std::to_string(lights_.size());
        l.position = position;
        l.color = color;
        scene.lights.push_back(&l);
        scene.records.push_back(&l);
        return l;
    }

    Material& material(Fcol ambient, Fcol diffuse, float transparency = 0.0f) {
        Material& m = materials_.emplace_back();
        m.name = "Material" + std::to_string(materials_.size());
        m.ambientColor = ambient;
        m.diffuseColor = diffuse;
        m.transparency = transparency;
        scene.materials.push_back(&m);
        return m;
    }

    // A texture table entry for `fileName`, as the reader makes one per distinct name.
    TextureEntry& texture(const std::string& fileName) {
        TextureEntry& t = textures_.emplace_back();
        t.index = static_cast<int32_t>(scene.textures.size());
        t.fileName = fileName;
        scene.textures.push_back(&t);
        return t;
    }

    // A mesh record and the object node that draws it.
    SceneObject& object(const Geometry& g, Material* material = nullptr) {
        Mesh& mesh = meshes_.emplace_back();
        mesh.name = "Mesh" + std::to_string(meshes_.size());
        mesh.vertices = g.vertices;
        mesh.vertexCount = static_cast<int32_t>(g.vertices.size());
        for (const auto& f : g.faces) {
            Face face;
            face.vertexA = f[0];
            face.vertexB = f[1];
            face.vertexC = f[2];
            face.material = material;
            mesh.faces.push_back(face);
        }
        mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
        mesh.texCoords = g.texCoords;
        mesh.texCoordCount = static_cast<int32_t>(g.texCoords.size());
        mesh.material = material;
        scene.meshes.push_back(&mesh);
        scene.records.push_back(&mesh);

        SceneObject& node = nodes_.emplace_back();
        node.id = static_cast<int32_t>(nodes_.size() - 1);
        node.name = mesh.name;
        node.kind = NodeKind::Object;
        node.record = &mesh;
        node.vertexStates.assign(g.vertices.size(), VertexState{});
        node.eyeNormals.assign(g.vertices.size(), Vector(0.0f, 0.0f, 0.0f));
        scene.nodes.push_back(&node);
        scene.objectNodes.push_back(&node);
        return node;
    }

    // A dummy record and its object node.
    SceneObject& dummy(Vector pivot) {
        Dummy& d = dummies_.emplace_back();
        d.name = "$$$DUMMY";
        SceneObject& node = nodes_.emplace_back();
        node.id = static_cast<int32_t>(nodes_.size() - 1);
        node.kind = NodeKind::Object;
        node.record = &d;
        node.pivot = pivot;
        scene.nodes.push_back(&node);
        scene.objectNodes.push_back(&node);
        return node;
    }

    static Mesh& meshOf(SceneObject& node) { return *recordAs<Mesh>(node.record); }

private:
    std::deque<Camera> cameras_;
    std::deque<Light> lights_;
    std::deque<Material> materials_;
    std::deque<TextureEntry> textures_;
    std::deque<Mesh> meshes_;
    std::deque<Dummy> dummies_;
    std::deque<SceneObject> nodes_;
};

}  // namespace player::render_test
