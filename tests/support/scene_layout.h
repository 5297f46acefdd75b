// Small scenes written as 3DS files with the chunk writer, for tests that load them as the show
// loads its own: meshes, each with its object node, and one camera ("Camera01") looking at the
// origin. File axes: z up, so file x and z span the screen of a camera on the -y axis.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "math/vector.h"
#include "writers/chunk_writer.h"

namespace player::test {

struct SceneMesh {
    std::string name;
    std::vector<Vector> vertices;  // file axes
    std::vector<FaceDesc> faces;   // none: one triangle of the first three vertices
    Vector position{0.0f, 0.0f, 0.0f};  // the node's position key at frame 0, file axes
    std::optional<Vector> endPosition;  // a second position key, at the segment's last frame
    bool positionKey = true;            // false: the node has no position track
    bool rotationKey = true;            // one key of no rotation
    bool white = false;  // a white material; without one a mesh draws black
};

struct SceneLayout {
    std::vector<SceneMesh> meshes;  // in this order in the file
    // The order of the object nodes, as indices into `meshes`; empty: the same order. The
    // camera's nodes always come after them.
    std::vector<int> nodeOrder;
    int lastFrame = 100;                          // the key-frame segment is 0..lastFrame
    Vector cameraPosition{0.0f, -200.0f, 0.0f};   // file axes
    float fieldOfView = 60.0f;                    // horizontal, degrees
};

// The file's bytes: the material "WHITE" when a mesh uses it, the meshes, the camera, the
// key-frame segment, the object nodes (position, rotation and unit scale keys), then the camera
// and target nodes.
std::vector<uint8_t> sceneBytes(const SceneLayout& layout);

// A triangle 10 units wide and high around `centre`, in the file's x-z plane (facing a camera
// on the -y axis).
std::vector<Vector> triangleAround(Vector centre);

}  // namespace player::test
