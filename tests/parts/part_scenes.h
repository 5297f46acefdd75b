// Small scenes for the show-part tests, written as 3DS files with the chunk writer and loaded
// and prepared like the show's own: a row of meshes, each with its object node, and a camera
// on the file's -y axis looking at the origin (file axes: z up, so file x and z span the
// screen). Also the part-independent show state the start-up would set up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/vector.h"
#include "render/scene_preparation.h"
#include "scene/scene.h"
#include "show/show_state.h"
#include "writers/chunk_writer.h"

namespace player::part_test {

struct SceneMesh {
    std::string name;
    std::vector<Vector> vertices;  // file axes, around the node's position
    std::vector<FaceDesc> faces;   // none: one triangle of the first three vertices
    Vector position{0.0f, 0.0f, 0.0f};  // the node's one position key, file axes
    bool rotationKey = true;
    bool white = false;  // a white material; without one a mesh draws black
};

struct SceneLayout {
    std::vector<SceneMesh> meshes;
    int lastFrame = 100;
    float cameraDistance = 200.0f;  // the camera sits at file (0, -distance, 0)
    float fieldOfView = 60.0f;      // horizontal, degrees
};

// A square of half-size s facing the camera (in the file's x-z plane), centred on `centre`.
inline std::vector<Vector> facingSquare(float s, Vector centre = {0.0f, 0.0f, 0.0f}) {
    return {centre + Vector(-s, 0.0f, -s), centre + Vector(s, 0.0f, -s), centre + Vector(s, 0.0f, s),
            centre + Vector(-s, 0.0f, s)};
}

// `count` vertices in a row along file x, `spacing` apart, centred on x = 0, at height z.
inline std::vector<Vector> vertexRow(int count, float spacing, float z) {
    std::vector<Vector> row;
    for (int j = 0; j < count; ++j) {
        row.push_back(Vector((static_cast<float>(j) - static_cast<float>(count - 1) / 2.0f) * spacing, 0.0f, z));
    }
    return row;
}

inline std::vector<uint8_t> sceneBytes(const SceneLayout& layout) {
    ChunkWriter w;
    w.begin(ChunkId::Main);
    w.begin(ChunkId::EditorData);
    MaterialDesc white;
    white.name = "WHITE";
    white.ambient = Fcol(1.0f, 1.0f, 1.0f);
    white.diffuse = Fcol(1.0f, 1.0f, 1.0f);
    w.material(white);
    for (const SceneMesh& m : layout.meshes) {
        MeshDesc mesh;
        mesh.name = m.name;
        mesh.vertices = m.vertices;
        mesh.faces = m.faces;
        if (mesh.faces.empty()) mesh.faces = {{0, 1, 2, 0}};
        if (m.white) {
            MaterialGroupDesc group;
            group.material = "WHITE";
            for (size_t f = 0; f < mesh.faces.size(); ++f) group.faces.push_back(static_cast<uint16_t>(f));
            mesh.groups = {group};
        }
        w.namedMesh(mesh);
    }
    const Vector eye(0.0f, -layout.cameraDistance, 0.0f);
    w.namedCamera("Camera01", eye, Vector(0.0f, 0.0f, 0.0f), 0.0f, 35.0f);
    w.end();

    w.begin(ChunkId::KeyFramer);
    w.keyFrameSegment(0, static_cast<uint32_t>(layout.lastFrame));
    uint16_t id = 0;
    for (const SceneMesh& m : layout.meshes) {
        NodeDesc node;
        node.tag = ChunkId::ObjectNode;
        node.id = id++;
        node.name = m.name;
        node.pivot = Vector(0.0f, 0.0f, 0.0f);
        w.node(node, [&](ChunkWriter& t) {
            const VectorKeyDesc position[] = {{0, m.position, {}}};
            t.vectorTrack(ChunkId::PositionTrack, position);
            if (m.rotationKey) {
                const RotationKeyDesc rotation[] = {{0, 0.0f, Vector(0.0f, 0.0f, 1.0f), {}}};
                t.rotationTrack(rotation);
            }
            const VectorKeyDesc scale[] = {{0, Vector(1.0f, 1.0f, 1.0f), {}}};
            t.vectorTrack(ChunkId::ScaleTrack, scale);
        });
    }
    NodeDesc camera;
    camera.tag = ChunkId::CameraNode;
    camera.id = id++;
    camera.name = "Camera01";
    w.node(camera, [&](ChunkWriter& t) {
        const VectorKeyDesc position[] = {{0, eye, {}}};
        t.vectorTrack(ChunkId::PositionTrack, position);
        const ScalarKeyDesc fov[] = {{0, layout.fieldOfView, {}}};
        t.scalarTrack(ChunkId::FovTrack, fov);
    });
    NodeDesc target;
    target.tag = ChunkId::TargetNode;
    target.id = id++;
    target.name = "Camera01";
    w.node(target, [](ChunkWriter& t) {
        const VectorKeyDesc position[] = {{0, Vector(0.0f, 0.0f, 0.0f), {}}};
        t.vectorTrack(ChunkId::PositionTrack, position);
    });
    w.end();
    w.end();
    return w.bytes();
}

// Loaded and prepared with `prepareFlags` in the current GL context; null (and a test failure)
// when the file is refused.
inline std::unique_ptr<Scene> preparedScene(const SceneLayout& layout, uint32_t prepareFlags, float farDistance = 0.0f) {
    auto scene = std::make_unique<Scene>();
    const std::vector<uint8_t> bytes = sceneBytes(layout);
    const int32_t code = scene->loadFromMemory(bytes, "part.3ds");
    if (code != 0) {
        ADD_FAILURE() << "the test scene is refused: " << code << " " << scene->loadDiagnostic.text();
        return nullptr;
    }
    if (farDistance > 0.0f) scene->farDistance = farDistance;
    prepareScene(*scene, prepareFlags, {});
    return scene;
}

// The dancing figure's node layout: a torso, then forearm, hand and leg (the names the show
// looks up), each a small black triangle near the origin.
inline SceneLayout figureLayout() {
    SceneLayout layout;
    const char* names[] = {"TORZS", "ALKAR", "KEZFEJ", "LABFEJ"};
    for (int i = 0; i < 4; ++i) {
        SceneMesh m;
        m.name = names[i];
        m.vertices = {Vector(-5.0f, 0.0f, -5.0f), Vector(5.0f, 0.0f, -5.0f), Vector(0.0f, 0.0f, 5.0f)};
        m.position = Vector(10.0f * static_cast<float>(i) - 15.0f, 0.0f, 0.0f);
        layout.meshes.push_back(m);
    }
    return layout;
}

// The chain scene and what the start-up makes for it: one emitter of 100 white particles per
// vertex of all meshes, and the two delay lines of as many zeros.
inline bool setUpChain(ShowState& show, const SceneLayout& layout) {
    show.csapScene = preparedScene(layout, 0);
    if (show.csapScene == nullptr) return false;
    size_t vertices = 0;
    for (const Mesh* mesh : show.csapScene->meshes) vertices += static_cast<size_t>(mesh->vertexCount);
    show.chainEmitters.clear();
    show.chainEmitters.resize(vertices);
    for (ParticleSystem& emitter : show.chainEmitters) emitter.init(100, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    show.angleHistory.assign(vertices, 0.0f);
    show.axisHistory.assign(vertices, 0.0f);
    return true;
}

// Two rows of vertices facing the camera, 80 units apart: 8 above, 6 below, 20 units apart
// along x, so the lines between them stand upright and apart.
inline SceneLayout chainLayout() {
    SceneLayout layout;
    SceneMesh upper;
    upper.name = "Upper";
    upper.vertices = vertexRow(8, 20.0f, 40.0f);
    SceneMesh lower;
    lower.name = "Lower";
    lower.vertices = vertexRow(8, 20.0f, -40.0f);
    lower.vertices.resize(6);
    layout.meshes = {upper, lower};
    return layout;
}

// The overlays as the start-up leaves them.
inline void setUpOverlays(ShowState& show) {
    show.bandOverlay.place(0.0f, 0.2f, 1.0f, 0.2f);
    show.bandOverlay.blendMode = 1;
    show.bandOverlay.opacity = 0.1f;
    show.fadeOverlay.blendMode = 2;
    show.fadeOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    show.flashOverlay.blendMode = 1;
    show.flashOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace player::part_test
