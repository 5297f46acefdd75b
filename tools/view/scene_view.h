// SceneView: one 3D Studio file as the viewer shows it. The show's reader loads it; then the
// viewer's own leniency makes any loadable file show something sensible: a file without a
// camera gets one that frames the scene, a file without lights gets a light that follows the
// viewing camera and a soft ambient, a mesh without material a grey one, a mesh without a
// key-frame node a still node of its own, and maps in BMP, PNG,
// GIF or TGA are decoded as well as JPEG. A file with its own cameras and lights shows as the
// file says. The view adds a free orbit camera after the file's cameras.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "math/vector.h"
#include "scene/scene.h"

namespace player {

// The free camera: it looks at `center` from `distance` away, turned by `yaw` about the up axis
// and raised by `pitch` (degrees).
struct OrbitPose {
    Vector center{0.0f, 0.0f, 0.0f};
    float distance = 1.0f;
    float yaw = 35.0f;
    float pitch = 25.0f;
};

class SceneView {
public:
    SceneView();
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // Reads the file. Returns 0, or the reader's code (0x0201, 0x0202 for a file that has no
    // camera even with one added, 0x0203, -1) with loadMessage() saying why.
    int32_t load(const std::filesystem::path& file);
    // "QX3DS No Object defined! (code 0x0203)", with the reader's diagnostic for a malformed file.
    const std::string& loadMessage() const { return loadMessage_; }

    // Prepares the loaded scene in the current OpenGL context and frames it for a viewport of
    // `aspect` (width / height): maps decoded, cameras and lights added where the file has none.
    // Notes (maps not found or not decoded) go to notes().
    void prepare(float aspect);
    const std::vector<std::string>& notes() const { return notes_; }

    // Places the scene at key frame `frame` and the light that follows the camera.
    void setFrame(float frame);
    // Clears the viewport (0, 0, width, height) and draws the scene through the current camera.
    void draw(int width, int height);

    Scene& scene() { return *scene_; }
    const std::filesystem::path& file() const { return file_; }
    int32_t firstFrame() const { return scene_->firstFrame; }
    // The last key frame; never before the first.
    int32_t lastFrame() const { return scene_->lastFrame > scene_->firstFrame ? scene_->lastFrame : scene_->firstFrame; }
    bool addedCamera() const { return addedCamera_; }
    bool hasAddedLight() const { return addedLight_ != nullptr; }

    // Cameras: the file's own in file order, then the orbit camera (always last).
    int cameraCount() const { return fileCameraCount_ + 1; }
    int cameraIndex() const { return cameraIndex_; }
    int orbitCameraIndex() const { return fileCameraCount_; }
    std::string cameraName(int index) const;
    // The index of the file camera named `name` (exact, then ignoring case), -1 when none.
    int findCamera(const std::string& name) const;
    void selectCamera(int index);
    void nextCamera() { selectCamera((cameraIndex_ + 1) % cameraCount()); }

    // The orbit camera. Moving it makes it the current camera; zoom > 1 comes closer.
    const OrbitPose& orbitPose() const { return orbit_; }
    void setOrbitPose(const OrbitPose& pose);
    void orbitBy(float yawDegrees, float pitchDegrees);
    void zoomBy(float factor);
    // The pose that frames the scene's bounds at the first frame from the default direction.
    const OrbitPose& framingPose() const { return framing_; }

    // Display switches.
    void setOutlined(bool on);
    bool outlined() const { return outlined_; }
    void setTextured(bool on);
    bool textured() const { return textured_; }
    // The added light and its ambient; no effect on a file with lights of its own.
    void setAddedLightOn(bool on);
    bool addedLightOn() const { return addedLightOn_; }

    // World-space bounds of the drawn meshes at the first frame.
    Vector boundsLow() const { return boundsLow_; }
    Vector boundsHigh() const { return boundsHigh_; }

    // The background colour every frame is cleared to.
    static constexpr float kBackground[3] = {0.16f, 0.17f, 0.19f};

private:
    void loadMaps();
    void computeBounds();
    void placeOrbitCamera();
    void fitFraming();

    std::unique_ptr<Scene> scene_;
    std::filesystem::path file_;
    std::string loadMessage_;
    std::vector<std::string> notes_;
    bool addedCamera_ = false;
    int fileCameraCount_ = 0;
    int cameraIndex_ = 0;
    float aspect_ = 4.0f / 3.0f;
    std::unique_ptr<Camera> orbitCamera_;
    OrbitPose orbit_, framing_;
    float boundsRadius_ = 1.0f;
    float fitScale_ = 1.0f;  // the orbit camera's projection scale at the framing pose
    Vector boundsLow_{0.0f, 0.0f, 0.0f}, boundsHigh_{0.0f, 0.0f, 0.0f};
    std::unique_ptr<Light> addedLight_;
    std::vector<std::unique_ptr<SceneObject>> addedNodes_;  // nodes of meshes the file places nowhere
    Fcol fileAmbient_{0.0f, 0.0f, 0.0f};
    bool addedLightOn_ = true;
    bool outlined_ = false;
    bool textured_ = true;
    // Materials and the maps they show while textures are on.
    std::vector<std::pair<Material*, TextureEntry*>> maps_;
    // Each mesh's own texture coordinates, kept while outline mode overwrites them.
    std::vector<std::pair<Mesh*, std::vector<TexCoord>>> savedTexCoords_;
};

}  // namespace player
