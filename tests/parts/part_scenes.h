// Small scenes for the show-part tests (support/scene_layout.h), loaded and prepared like the
// show's own: rows of meshes facing a camera on the file's -y axis. Also the part-independent
// show state the start-up would set up.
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
#include "support/scene_layout.h"

namespace player::part_test {

using test::SceneLayout;
using test::SceneMesh;
using test::sceneBytes;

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
        m.vertices = test::triangleAround(Vector(0.0f, 0.0f, 0.0f));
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
    show.parts.chainEmitters.clear();
    show.parts.chainEmitters.resize(vertices);
    for (ParticleSystem& emitter : show.parts.chainEmitters) emitter.init(100, Vector(0.0f, 0.0f, 0.0f), Fcol(1.0f, 1.0f, 1.0f));
    show.parts.angleHistory.assign(vertices, 0.0f);
    show.parts.axisHistory.assign(vertices, 0.0f);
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
