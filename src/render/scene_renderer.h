// Scene renderer: draws a prepared, updated scene through its active camera with the
// program's own projection, box culling, face culling and per-vertex lighting on the CPU.
#pragma once

#include <cstdint>
#include <span>

#include "math/fcol.h"

namespace player {

class Scene;
struct Camera;
struct Light;
struct SceneObject;

// Bit of Face::drawFlags: the face faces the camera in the current frame.
constexpr int32_t kFaceVisible = 0x40;

// The camera's `direction`, `up`, `viewMatrix`, `projection` and `viewProjection` from its
// position, target, roll, field of view (horizontal, degrees) and near and far distances, with
// the aspect ratio of the current OpenGL viewport.
void updateCameraMatrices(Camera& camera);

// Advances scene.framesDrawn, sets up the active camera, records the viewport size in the scene
// and loads the camera's projection and view into OpenGL. With `drawObjects` it then draws every
// visible object node: opaque meshes first, then meshes with a transparent material added onto
// the frame without depth writes. Leaves GL_BLEND on with (GL_ONE, GL_ONE), depth writes on,
// the modelview matrix at the camera's view. Allocates nothing.
void drawScene(Scene& scene, bool drawObjects);

// The size of the viewport `scene` was last drawn in, or of the current viewport before its first
// draw. A part that slides the viewport sizes it from here: the window's size, which the moved
// viewport itself no longer tells.
struct ViewportSize {
    int32_t width = 0;
    int32_t height = 0;
};
ViewportSize sceneViewportSize(const Scene& scene);

// Draws one object node through `camera` for frame number `frame` (a number no earlier draw of
// this node used): culls it by its bounding box, marks the faces that face the camera and their
// vertices, lights those vertices with the ambient colour and the point lights, and sends the
// triangles (and, for an outlined node, its black silhouette lines). The node's per-frame state
// (matrices, eye position, vertex stamps and colours, face flags) is kept in the node and mesh.
void drawObject(SceneObject& node, const Camera& camera, Fcol ambient, std::span<Light* const> lights, int32_t frame);

}  // namespace player
