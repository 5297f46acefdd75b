// SceneView: one 3D Studio file as the viewer shows it. The show's reader loads it, a file cut
// short as far as it goes; then the viewer's own leniency makes any loadable file show something
// sensible: a file without a camera gets one that frames the scene, a file without lights gets a key, a fill and a back
// light that follow the viewing camera and an ambient, a mesh without material a grey one, a mesh
// whose faces name several materials each face in its own, a mesh without a key-frame node a
// still node of its own, and maps in BMP, PNG, GIF or TGA are decoded as well as JPEG. A file with its own cameras and lights shows as the file says. The view adds
// a free orbit camera after the file's cameras; through it the model can be turned to any up
// axis. The meshes are drawn where the key frames place them or as the file stores them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "math/matrix.h"
#include "math/vector.h"
#include "scene/scene.h"
#include "view/view_settings.h"

namespace player {

// The free camera: it looks at `center` from `distance` away, turned by `yaw` about the up axis
// and raised by `pitch` (degrees), in the frame where the chosen up axis points up.
struct OrbitPose {
    Vector center{0.0f, 0.0f, 0.0f};
    float distance = 1.0f;
    float yaw = 35.0f;
    float pitch = 25.0f;
};

// What a file holds, for the info overlay.
struct SceneSummary {
    int objects = 0;      // meshes
    long long vertices = 0;
    long long faces = 0;
    int cameras = 0;      // the file's own
    int lights = 0;       // the file's own
    int maps = 0;         // map files named
    int32_t firstFrame = 0, lastFrame = 0;
};

class SceneView {
public:
    SceneView();
    ~SceneView();
    SceneView(const SceneView&) = delete;
    SceneView& operator=(const SceneView&) = delete;

    // Reads the file, a file without a camera or cut short too. Returns 0, or the reader's code
    // (0x0201, 0x0203 also for a file cut short before any mesh, -1) with loadMessage() saying why.
    // `partial` false reads a file cut short as the player does (a thumbnail of a file still
    // being copied is not cached in part).
    int32_t load(const std::filesystem::path& file, bool partial = true);
    // What is wrong with a refused file, then the reader's code: "triangle mesh (0x4100) at
    // offset 22: face list (0x4120): face 12 names vertex 99 of a mesh with 8 vertices (code -1)".
    const std::string& loadMessage() const { return loadMessage_; }
    // What a person should know about a file that loaded: where a file cut short ends and what
    // was left out ("the file is cut short at byte 7000: ...; shown: what was read before the cut").
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool cutShort() const { return scene_->cut.has_value(); }

    // The settings to show the file with; before prepare, or at any time after it.
    void setSettings(const ViewSettings& settings);
    const ViewSettings& settings() const { return settings_; }

    // The viewer's leniency without OpenGL: a grey material for meshes without one, a still
    // node for meshes no key-frame node places, the tracks prepared. prepare() does it first;
    // an export that draws nothing calls it alone.
    void prepareContent();

    // Prepares the loaded scene in the current OpenGL context and frames it for a viewport of
    // `aspect` (width / height): maps decoded, cameras and lights added where the file has none.
    // Notes (maps not found or not decoded) go to notes().
    void prepare(float aspect);
    const std::vector<std::string>& notes() const { return notes_; }
    // Gives back the OpenGL textures of the maps (in the context prepare ran in), before a
    // window drops the view for another file.
    void releaseTextures();

    // Places the scene at key frame `frame` (in the current pose and up axis) and the lights
    // that follow the camera.
    void setFrame(float frame);
    // Clears the viewport (0, 0, width, height) to the background and draws the scene through
    // the current camera, with the grid and axes when they are on.
    void draw(int width, int height);

    Scene& scene() { return *scene_; }
    const std::filesystem::path& file() const { return file_; }
    int32_t firstFrame() const { return scene_->firstFrame; }
    // The last key frame; never before the first.
    int32_t lastFrame() const { return scene_->lastFrame > scene_->firstFrame ? scene_->lastFrame : scene_->firstFrame; }
    bool addedCamera() const { return addedCamera_; }
    bool hasAddedLight() const { return keyLight_ != nullptr; }
    SceneSummary summary() const;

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
    // Moves the orbit camera and what it looks at across the view, so that the model follows
    // a drag of (dx, dy) pixels (y down) in the viewport last drawn.
    void panBy(float dxPixels, float dyPixels);
    // The first view: the settings' angles and distance, looking at the middle of the model,
    // with the whole model in view. resetView() goes back to it through the orbit camera.
    const OrbitPose& framingPose() const { return framing_; }
    void resetView();

    // What the view guesses for a file, when the settings leave it the choice (guessUp,
    // guessPose). Up: for a file without its own camera, the file's Y when more of the model's
    // area faces down at its lowest Y than at its lowest Z (twice as much, and at least 0.1 %
    // of all: a model converted from a program whose up axis is Y stands on its floor); else
    // Z. Pose: modelled when the file does not animate (no track of an object node with two
    // keys, no hide key), has no instanced mesh, and its key frames spread the meshes over more
    // than four times the size they have as stored; else key frames. What was measured, in
    // guessNote() ("up z: 12.0 % of the model's area faces down at its lowest z, 0.5 % at its
    // lowest y"; empty for a file with its own camera that keeps its key frames).
    UpAxis guessedUp() const { return guessedUp_; }
    Pose guessedPose() const { return guessedPose_; }
    const std::string& guessNote() const { return guessNote_; }
    bool upIsGuessed() const { return settings_.guessUp; }
    bool poseIsGuessed() const { return settings_.guessPose; }

    // Pose and up axis; each change frames the model again (and ends the guess).
    void setPose(Pose pose);
    Pose pose() const { return settings_.pose; }
    void setUpAxis(UpAxis up);
    UpAxis upAxis() const { return settings_.up; }
    void cycleUpAxis();

    // Display switches.
    void setOutlined(bool on);
    bool outlined() const { return outlined_; }
    void setTextured(bool on);
    bool textured() const { return textured_; }
    // The added lights and their ambient; no effect on a file with lights of its own.
    void setAddedLightOn(bool on);
    bool addedLightOn() const { return addedLightOn_; }
    // Every light and the ambient scaled by kLightStep^level, level from -kMaxLightLevel to
    // kMaxLightLevel (0: as added or as the file says).
    void setLightLevel(int level);
    int lightLevel() const { return lightLevel_; }
    void setBackground(const Background& background) { settings_.background = background; }
    void setGrid(bool on) { settings_.grid = on; }
    void setAxes(bool on) { settings_.axes = on; }

    // Bounds of the drawn meshes at the first frame, in the frame the orbit camera sees.
    Vector boundsLow() const { return boundsLow_; }
    Vector boundsHigh() const { return boundsHigh_; }

    static constexpr float kLightStep = 1.25f;
    static constexpr int kMaxLightLevel = 8;
    // The orbit camera's pitch: at most this far from level (the view needs a direction off
    // the vertical); a drag stops a little earlier.
    static constexpr float kMaxPitch = 89.5f;
    static constexpr float kMaxDragPitch = 85.0f;
    // The orbit camera comes at most this many times closer or farther than the framing distance.
    static constexpr float kMaxZoom = 50.0f;

private:
    void guess();
    void loadMaps();
    void addLights();
    void collectModelledPlacements();
    void splitByMaterial();
    // The scene at `frame` in the current pose, turned to the up axis when `turned`.
    void place(float frame, bool turned);
    void computeBounds();
    void fitFraming();
    void frame();
    void placeOrbitCamera();
    void placeAddedLights();
    bool turned() const;
    void drawGuides();

    std::unique_ptr<Scene> scene_;
    std::filesystem::path file_;
    std::string loadMessage_;
    std::vector<std::string> warnings_;
    std::vector<std::string> notes_;
    ViewSettings settings_;
    bool prepared_ = false;
    bool contentPrepared_ = false;
    UpAxis guessedUp_ = UpAxis::Z;
    Pose guessedPose_ = Pose::Keyframes;
    std::string guessNote_;
    bool addedCamera_ = false;
    int fileCameraCount_ = 0;
    int cameraIndex_ = 0;
    float aspect_ = 4.0f / 3.0f;
    int viewWidth_ = 640;  // of the last draw, for panning
    float frame_ = 0.0f;   // the key frame last placed
    std::unique_ptr<Camera> orbitCamera_;
    OrbitPose orbit_, framing_;
    float boundsRadius_ = 1.0f;
    float fitDistance_ = 1.0f;  // the distance the framing fits the model at
    float fitScale_ = 1.0f;     // the orbit camera's projection scale at that distance
    Vector boundsLow_{0.0f, 0.0f, 0.0f}, boundsHigh_{0.0f, 0.0f, 0.0f};
    // The drawn meshes' vertices at the first frame, what the framing fits in view.
    std::vector<Vector> framedPoints_;
    std::unique_ptr<Light> keyLight_, fillLight_, backLight_;
    // The file's materials and their own ambient colours, given back when the added lights go off.
    std::vector<std::pair<Material*, Fcol>> fileMaterialAmbients_;
    std::vector<std::unique_ptr<SceneObject>> addedNodes_;  // nodes of meshes the file places nowhere
    // The renderer gives a mesh one material: a mesh whose faces name several is drawn as parts,
    // one per material, each part a mesh of its own on a node that follows the mesh's node.
    std::vector<std::unique_ptr<Mesh>> partMeshes_;
    std::vector<std::unique_ptr<SceneObject>> partNodes_;
    std::vector<std::pair<SceneObject*, const SceneObject*>> partOf_;  // part's node, the mesh's node
    Fcol fileAmbient_{0.0f, 0.0f, 0.0f};
    bool addedLightOn_ = true;
    int lightLevel_ = 0;
    // The file's own lights and what the key frames gave them, before the view scaled and
    // turned them: every placement starts again from these.
    struct FileLight {
        Light* light;
        Vector position;
        Fcol color;
    };
    std::vector<FileLight> fileLights_;
    // The modelled pose: for each mesh its first node and the matrix that puts the node's
    // vertices back where the file stores them; the other nodes of a mesh are hidden.
    std::vector<std::pair<SceneObject*, Matrix>> modelled_;
    std::vector<SceneObject*> modelledHidden_;
    bool outlined_ = false;
    bool textured_ = true;
    // Materials and the maps they show while textures are on.
    std::vector<std::pair<Material*, TextureEntry*>> maps_;
    // Each mesh's own texture coordinates, kept while outline mode overwrites them.
    std::vector<std::pair<Mesh*, std::vector<TexCoord>>> savedTexCoords_;
};

// The rotation that brings the file's `up` axis to the program's up (Y); identity for Z, the
// 3D Studio convention.
Matrix upAxisTurn(UpAxis up);

}  // namespace player
