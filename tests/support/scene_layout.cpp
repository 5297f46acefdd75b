// Small scene files from the chunk writer.
#include "support/scene_layout.h"

#include <algorithm>

namespace player::test {

// Writes a SceneLayout as 3DS chunks with ChunkWriter: a Main chunk holding first the editor data
// (the optional material, the meshes and the camera), then the key framer (segment, object nodes,
// camera and target nodes). Each begin is closed by its matching end.
std::vector<uint8_t> sceneBytes(const SceneLayout& layout) {
    ChunkWriter w;
    w.begin(ChunkId::Main);
    w.begin(ChunkId::EditorData);
    // The material is written only when some mesh uses it.
    if (std::any_of(layout.meshes.begin(), layout.meshes.end(), [](const SceneMesh& m) { return m.white; })) {
        MaterialDesc white;
        white.name = "WHITE";
        white.ambient = Fcol(1.0f, 1.0f, 1.0f);
        white.diffuse = Fcol(1.0f, 1.0f, 1.0f);
        w.material(white);
    }
    for (const SceneMesh& m : layout.meshes) {
        MeshDesc mesh;
        mesh.name = m.name;
        mesh.vertices = m.vertices;
        mesh.faces = m.faces;
        if (mesh.faces.empty()) mesh.faces = {{0, 1, 2, 0}};
        if (m.white) {
            MaterialGroupDesc group;
            group.material = "WHITE";
            // The group covers every face, so the whole mesh is white.
            for (size_t f = 0; f < mesh.faces.size(); ++f) group.faces.push_back(static_cast<uint16_t>(f));
            mesh.groups = {group};
        }
        w.namedMesh(mesh);
    }
    const Vector eye = layout.cameraPosition;
    w.namedCamera("Camera01", eye, Vector(0.0f, 0.0f, 0.0f), 0.0f, 35.0f);
    w.end();

    w.begin(ChunkId::KeyFramer);
    const uint32_t lastFrame = static_cast<uint32_t>(layout.lastFrame);
    w.keyFrameSegment(0, lastFrame);
    // Node ids follow write order: with two meshes the object nodes are 0 and 1, the camera 2 and
    // the target 3.
    uint16_t id = 0;
    for (size_t n = 0; n < layout.meshes.size(); ++n) {
        // A non-empty nodeOrder needs an entry for each mesh, each a valid index into meshes.
        const SceneMesh& m = layout.meshes[layout.nodeOrder.empty() ? n : static_cast<size_t>(layout.nodeOrder[n])];
        NodeDesc node;
        node.tag = ChunkId::ObjectNode;
        node.id = id++;
        node.name = m.name;
        node.pivot = Vector(0.0f, 0.0f, 0.0f);
        w.node(node, [&](ChunkWriter& t) {
            if (m.positionKey) {
                std::vector<VectorKeyDesc> position = {{0, m.position, {}}};
                // The second key sits at the segment's last frame, so the node moves over the
                // whole segment.
                if (m.endPosition) position.push_back({lastFrame, *m.endPosition, {}});
                t.vectorTrack(ChunkId::PositionTrack, position);
            }
            if (m.rotationKey) {
                // A single key of angle 0 about z.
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
    // The target node shares the camera's name.
    target.name = "Camera01";
    w.node(target, [](ChunkWriter& t) {
        const VectorKeyDesc position[] = {{0, Vector(0.0f, 0.0f, 0.0f), {}}};
        t.vectorTrack(ChunkId::PositionTrack, position);
    });
    // Closes the key framer, then the Main chunk.
    w.end();
    w.end();
    return w.bytes();
}

std::vector<Vector> triangleAround(Vector centre) {
    return {centre + Vector(-5.0f, 0.0f, -5.0f), centre + Vector(5.0f, 0.0f, -5.0f), centre + Vector(0.0f, 0.0f, 5.0f)};
}

}  // namespace player::test
