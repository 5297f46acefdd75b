// Fixture files for the scene tests: a minimal valid scene (one camera, one triangle) around
// whatever editor and key-frame chunks a test adds, written with the chunk writer.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene.h"
#include "writers/chunk_writer.h"

namespace player::testing {

inline MeshDesc triangleMesh(const char* name = "Tri") {
    MeshDesc m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    m.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return m;
}

inline void standardCamera(ChunkWriter& w) {
    w.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0.0f, 50.0f);
}

// main { editor { before, camera, triangle, after } keyframer { keyframer } }. Leave out the
// camera or the triangle with the flags.
struct SceneParts {
    ChunkWriter::Body editor;         // written after the camera and the triangle
    ChunkWriter::Body editorFirst;    // written before them (materials)
    ChunkWriter::Body keyframer;      // the key-frame section's body; none = no section
    bool camera = true;
    bool triangle = true;
};

inline std::vector<uint8_t> sceneFile(const SceneParts& parts) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            if (parts.editorFirst) parts.editorFirst(e);
            if (parts.camera) standardCamera(e);
            if (parts.triangle) e.namedMesh(triangleMesh());
            if (parts.editor) parts.editor(e);
        });
        if (parts.keyframer) m.chunk(ChunkId::KeyFramer, parts.keyframer);
    });
    return w.bytes();
}

// Prepares every track with keys, as scene preparation does before the first update.
inline void prepareTracks(Scene& scene) {
    for (SceneObject* n : scene.nodes) {
        if (n->positionTrack.keyCount > 0) n->positionTrack.prepare();
        if (n->rotationTrack.keyCount > 0) n->rotationTrack.prepare();
        if (n->scaleTrack.keyCount > 0) n->scaleTrack.prepare();
        if (n->colorTrack.keyCount > 0) n->colorTrack.prepare();
        if (n->rollTrack.keyCount > 0) n->rollTrack.prepare();
        if (n->fovTrack.keyCount > 0) n->fovTrack.prepare();
        if (n->hotspotTrack.keyCount > 0) n->hotspotTrack.prepare();
        if (n->falloffTrack.keyCount > 0) n->falloffTrack.prepare();
        if (n->hideTrack.keyCount > 0) n->hideTrack.prepare();
    }
}

}  // namespace player::testing
