// SceneObject: a key-frame node. It points to the record of its own name and carries the
// tracks that move it; nodes of kinds 1 to 4 are linked into a hierarchy under the scene's root.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <vector>

#include "anim/hermite_track.h"
#include "anim/hide_track.h"
#include "anim/rotation_track.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "scene/scene_record.h"
#include "scene/vertex_state.h"

namespace player {

enum class NodeKind : int32_t {
    Object = 1,       // 0xB002; record: a Mesh or a Dummy
    Camera = 2,       // 0xB003; record: a Camera
    Target = 3,       // 0xB004; record: the Camera of the same name
    Light = 4,        // 0xB005; record: a Light
    LightTarget = 5,  // 0xB006; record: the Light of the same name
    Spotlight = 6,    // 0xB007; record: a Light
    Ambient = 7,      // 0xB001; record: the AmbientLight "$AMBIENT$"
};

// Node id of the root and the parent id of top-level nodes. A node whose file gives it no id
// chunk is given its index among the scene's nodes by the reader.
constexpr int32_t kNoNodeId = 0xFFFF;

struct SceneObject {
    SceneObject() = default;
    // A node whose track keys are allocated from keyMemory (the block a scene's reader sized for
    // the keys of its file) instead of one track at a time from the heap.
    explicit SceneObject(std::pmr::memory_resource* keyMemory)
        : scaleTrack(unitScaleTrack(keyMemory)),
          positionTrack(keyMemory),
          rotationTrack(keyMemory),
          colorTrack(keyMemory),
          rollTrack(keyMemory),
          fovTrack(keyMemory),
          falloffTrack(keyMemory),
          hotspotTrack(keyMemory),
          hideTrack(keyMemory) {}

    int32_t id = kNoNodeId;            // from chunk 0xB030, else the node's index in the scene's nodes
    std::string name;                  // node header name, replaced by an instance name
    SceneRecord* record = nullptr;     // the record of the node's name; may be none (see Scene)
    int32_t frameStamp = 0;            // frame of the last draw of this node
    float frameOffset = 0.0f;          // subtracted from the frame for object and dummy nodes
    NodeKind kind = NodeKind::Object;
    Matrix matrix = identityMatrix();  // local transform during update, world transform after it
    // Written by the renderer for each draw.
    Matrix modelView = identityMatrix();
    Matrix modelViewProjection = identityMatrix();
    Matrix inverseMatrix = identityMatrix();
    Vector eyeInObject{0.0f, 0.0f, 0.0f};  // camera position in object coordinates
    uint8_t hidden = 0;    // 1 = not drawn at the current frame
    uint8_t lit = 1;       // 1 = vertex lighting is computed
    uint8_t outlined = 0;  // outline drawing mode
    int32_t parentId = kNoNodeId;  // from the node header
    std::vector<VertexState> vertexStates;  // one per vertex of a mesh record, else empty
    std::vector<Vector> eyeNormals;         // one per vertex of a mesh record, else empty
    // Renderer scratch, sized by scene preparation: the vertex indices of the triangles (and
    // outline edges) drawn this frame, handed to OpenGL in one call. Empty = drawn vertex by vertex.
    std::vector<uint32_t> drawIndices;
    Vector pivot{0.0f, 0.0f, 0.0f};
    SceneObject* firstChild = nullptr;
    SceneObject* previousSibling = nullptr;
    SceneObject* nextSibling = nullptr;
    VectorTrack scaleTrack = unitScaleTrack();
    VectorTrack positionTrack;
    RotationTrack rotationTrack;
    ColorTrack colorTrack;
    ScalarTrack rollTrack;
    ScalarTrack fovTrack;
    ScalarTrack falloffTrack;
    ScalarTrack hotspotTrack;
    HideTrack hideTrack;

private:
    // A scale track without keys leaves the node at its own size.
    static VectorTrack unitScaleTrack(std::pmr::memory_resource* keyMemory = std::pmr::get_default_resource()) {
        VectorTrack t(keyMemory);
        t.emptyValue = Vector(1.0f, 1.0f, 1.0f);
        return t;
    }
};

}  // namespace player
