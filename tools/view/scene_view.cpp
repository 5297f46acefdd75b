// SceneView: loading with the viewer's leniency, framing, cameras, the added light, display
// switches and drawing.
#include "view/scene_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>

#include "io/whole_file.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "scene/error_code.h"
#include "writers/camera_copy.h"

namespace player {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// Name of the camera added to a copy of a file that has none; the copy is never written.
constexpr const char* kAddedCameraName = "3ds-view camera";
// The share of the viewport's width or height the framed scene's bounds span at most.
constexpr float kFramedShare = 0.8f;
// The framing camera's distance from the bounds' centre, in bounding-sphere radii.
constexpr float kFramingDistance = 3.0f;
constexpr Fcol kAddedLightColor{0.85f, 0.85f, 0.85f};
constexpr Fcol kAddedAmbient{0.3f, 0.3f, 0.3f};

std::string codeText(int32_t code) {
    char text[96];
    if (code < 0)
        std::snprintf(text, sizeof text, "%s (code %d)", errorMessage(code), code);
    else
        std::snprintf(text, sizeof text, "%s (code 0x%04X)", errorMessage(code), static_cast<unsigned>(code));
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

SceneView::SceneView() : scene_(std::make_unique<Scene>()), orbitCamera_(std::make_unique<Camera>()) {
    orbitCamera_->name = "orbit";
}

SceneView::~SceneView() = default;

int32_t SceneView::load(const std::filesystem::path& file) {
    file_ = file;
    int32_t code = scene_->load(file.string());
    if (code == ErrorCode::NoCameras) {
        // The show refuses a file without a camera; the viewer reads a copy with one added and
        // places that camera itself.
        std::string ignored;  // read a moment ago: a failure now leaves the reader's refusal
        const std::optional<FileBytes> bytes = readWholeFile(file, Scene::kMaxFileBytes, "a scene", ignored);
        if (const auto copy = bytes ? withAddedCamera(bytes->bytes(), kAddedCameraName) : std::nullopt) {
            scene_ = std::make_unique<Scene>();
            code = scene_->loadFromMemory(*copy, file.string());
            addedCamera_ = code == ErrorCode::Ok;
        }
    }
    if (code != ErrorCode::Ok) {
        loadMessage_ = codeText(code);
        const LoadDiagnostic& why = scene_->loadDiagnostic;
        if (!why.empty() && why.message != errorMessage(code)) loadMessage_ += ": " + why.text();
        return code;
    }
    fileCameraCount_ = addedCamera_ ? 0 : scene_->cameraCount;
    return code;
}

void SceneView::prepare(float aspect) {
    aspect_ = aspect > 0.0f ? aspect : 4.0f / 3.0f;

    // A mesh without material would be drawn black: it gets a plain grey one.
    Material* grey = nullptr;
    for (Mesh* mesh : scene_->meshes) {
        if (mesh->material != nullptr) continue;
        if (grey == nullptr) {
            grey = scene_->createMaterial();
            grey->name = "3ds-view grey";
            grey->ambientColor = Fcol(0.7f, 0.7f, 0.7f);
            grey->diffuseColor = Fcol(0.72f, 0.72f, 0.75f);
        }
        mesh->material = grey;
    }

    // A mesh that no key-frame node places (a file without key-frame data) would not be drawn:
    // it gets a still node of its own, its vertices where the file puts them.
    std::set<const SceneRecord*> placed;
    for (const SceneObject* node : scene_->nodes) placed.insert(node->record);
    for (Mesh* mesh : scene_->meshes) {
        if (placed.count(mesh) != 0) continue;
        auto node = std::make_unique<SceneObject>();
        node->name = mesh->name;
        node->record = mesh;
        scene_->nodes.push_back(node.get());
        scene_->objectNodes.push_back(node.get());
        addedNodes_.push_back(std::move(node));
    }
    scene_->nodeCount = static_cast<int32_t>(scene_->nodes.size());
    scene_->objectNodeCount = static_cast<int32_t>(scene_->objectNodes.size());

    // The viewer decodes the maps itself (more formats, one missing map does not untexture the
    // rest): the table is held back while the scene is prepared.
    std::vector<TextureEntry*> entries = std::move(scene_->textures);
    scene_->textures.clear();
    scene_->textureCount = 0;
    prepareScene(*scene_, 0, file_.parent_path());
    scene_->textures = std::move(entries);
    scene_->textureCount = static_cast<int32_t>(scene_->textures.size());
    loadMaps();

    computeBounds();
    // The file's cameras reach past the whole scene, however large it is.
    const float reach = 4.0f * ((boundsHigh_ + boundsLow_) * 0.5f).length() + 8.0f * boundsRadius_;
    for (int i = 0; i < fileCameraCount_; ++i)
        scene_->cameras[i]->farDistance = std::max(scene_->cameras[i]->farDistance, reach);

    if (scene_->lightCount == 0) {
        addedLight_ = std::make_unique<Light>();
        addedLight_->name = "3ds-view light";
        addedLight_->color = kAddedLightColor;
        fileAmbient_ = scene_->ambient->color;
        setAddedLightOn(true);
    }

    framing_.center = (boundsLow_ + boundsHigh_) * 0.5f;
    framing_.distance = kFramingDistance * boundsRadius_;
    orbit_ = framing_;
    fitFraming();
    selectCamera(fileCameraCount_ > 0 ? 0 : orbitCameraIndex());
    setFrame(static_cast<float>(scene_->firstFrame));
}

void SceneView::computeBounds() {
    scene_->update(static_cast<float>(scene_->firstFrame));
    Vector low(1e30f, 1e30f, 1e30f), high(-1e30f, -1e30f, -1e30f);
    bool any = false;
    for (int pass = 0; pass < 2 && !any; ++pass) {
        // Visible meshes first; a scene hidden at its first frame is framed by all of them.
        for (const SceneObject* node : scene_->objectNodes) {
            const Mesh* mesh = recordAs<Mesh>(node->record);
            if (mesh == nullptr || mesh->vertices.empty() || (pass == 0 && node->hidden)) continue;
            for (const Vector& corner : mesh->boxCorners) {
                const Vector p = node->matrix.transformPoint(corner);
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) continue;
                low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
                any = true;
            }
        }
    }
    if (!any) low = high = Vector(0.0f, 0.0f, 0.0f);
    boundsLow_ = low;
    boundsHigh_ = high;
    boundsRadius_ = std::max((high - low).length() * 0.5f, 1e-3f);
}

void SceneView::placeOrbitCamera() {
    Camera& camera = *orbitCamera_;
    const float yaw = orbit_.yaw / kDegrees;
    const float pitch = orbit_.pitch / kDegrees;
    const float d = std::max(orbit_.distance, 1e-4f);
    const Vector direction(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw));
    camera.target = orbit_.center;
    camera.position = orbit_.center + direction * d;
    camera.roll = 0.0f;
    // The renderer's projection has its centre one unit behind the camera, so the lens is
    // chosen for the apparent size: the framing's share of the viewport, scaled by the zoom. A
    // large scene keeps one lens and the camera moves; a tiny one gets a longer lens.
    const float d0 = framing_.distance;
    const float scale = fitScale_ * (d0 / d) * (d + 1.0f) / (d0 + 1.0f);
    camera.fieldOfView = 2.0f * std::atan(1.0f / scale) * kDegrees;
    camera.nearDistance = std::max(d * 0.01f, 1e-4f);
    camera.farDistance = d + 4.0f * boundsRadius_ + 10.0f;
}

void SceneView::fitFraming() {
    // First the bounding sphere in the shorter side, then the lens that brings the bounds'
    // projected corners to the framed share of the viewport, seen from the framing pose.
    const float d0 = framing_.distance;
    const float sphereScale = kFramedShare * (d0 + 1.0f) / (boundsRadius_ * std::max(1.0f, aspect_));
    const float yaw = framing_.yaw / kDegrees, pitch = framing_.pitch / kDegrees;
    const Vector back(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw));
    const Vector eye = framing_.center + back * d0;
    // The view basis the renderer builds for a camera without roll.
    const Vector z = normalised(back);
    const Vector x = normalised(cross(z, Vector(0.0f, 1.0f, 0.0f)));
    const Vector y = cross(x, z);
    float widest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        const Vector corner((i & 1) ? boundsHigh_.x : boundsLow_.x, (i & 2) ? boundsHigh_.y : boundsLow_.y,
                            (i & 4) ? boundsHigh_.z : boundsLow_.z);
        const Vector v = corner - eye;
        const float w = 1.0f - dot(v, z);
        if (!(w > 0.0f)) continue;
        widest = std::max({widest, std::fabs(dot(v, x)) * sphereScale / w,
                           std::fabs(dot(v, y)) * sphereScale * aspect_ / w});
    }
    fitScale_ = widest > 0.0f ? sphereScale * kFramedShare / widest : sphereScale;
}

void SceneView::setFrame(float frame) {
    scene_->update(frame);
    if (scene_->activeCamera == orbitCamera_.get()) placeOrbitCamera();
    if (addedLight_ && scene_->activeCamera != nullptr) addedLight_->position = scene_->activeCamera->position;
}

void SceneView::draw(int width, int height) {
    if (width > 0 && height > 0) {
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        if (aspect != aspect_) {
            aspect_ = aspect;
            fitFraming();
            if (scene_->activeCamera == orbitCamera_.get()) placeOrbitCamera();
        }
    }
    glViewport(0, 0, width, height);
    glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(*scene_, true);
    glDisable(GL_BLEND);
}

std::string SceneView::cameraName(int index) const {
    if (index >= 0 && index < fileCameraCount_) return scene_->cameras[index]->name;
    return "orbit";
}

int SceneView::findCamera(const std::string& name) const {
    for (int i = 0; i < fileCameraCount_; ++i)
        if (scene_->cameras[i]->name == name) return i;
    for (int i = 0; i < fileCameraCount_; ++i)
        if (lower(scene_->cameras[i]->name) == lower(name)) return i;
    return -1;
}

void SceneView::selectCamera(int index) {
    cameraIndex_ = std::clamp(index, 0, orbitCameraIndex());
    if (cameraIndex_ < fileCameraCount_) {
        scene_->activeCamera = scene_->cameras[cameraIndex_];
    } else {
        scene_->activeCamera = orbitCamera_.get();
        placeOrbitCamera();
    }
    if (addedLight_) addedLight_->position = scene_->activeCamera->position;
}

void SceneView::setOrbitPose(const OrbitPose& pose) {
    orbit_ = pose;
    orbit_.pitch = std::clamp(orbit_.pitch, -85.0f, 85.0f);
    orbit_.yaw = std::fmod(orbit_.yaw, 360.0f);
    if (cameraIndex_ != orbitCameraIndex()) selectCamera(orbitCameraIndex());
    placeOrbitCamera();
    if (addedLight_) addedLight_->position = orbitCamera_->position;
}

void SceneView::orbitBy(float yawDegrees, float pitchDegrees) {
    OrbitPose pose = orbit_;
    pose.yaw += yawDegrees;
    pose.pitch += pitchDegrees;
    setOrbitPose(pose);
}

void SceneView::zoomBy(float factor) {
    if (!(factor > 0.0f)) return;
    OrbitPose pose = orbit_;
    pose.distance = std::clamp(pose.distance / factor, framing_.distance / 50.0f, framing_.distance * 50.0f);
    setOrbitPose(pose);
}

void SceneView::setOutlined(bool on) {
    if (on == outlined_) return;
    outlined_ = on;
    if (on) {
        // Outline drawing environment-maps the mesh, overwriting its texture coordinates.
        savedTexCoords_.clear();
        for (Mesh* mesh : scene_->meshes) savedTexCoords_.emplace_back(mesh, mesh->texCoords);
    }
    for (SceneObject* node : scene_->objectNodes) {
        Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        node->outlined = on ? 1 : 0;
        if (!on) continue;
        if (mesh->texCoords.size() < mesh->vertices.size()) mesh->texCoords.resize(mesh->vertices.size(), TexCoord{0, 0});
        // Room for the silhouette edges in the node's index scratch.
        const size_t needed = 6 * mesh->faces.size() + mesh->vertices.size();
        if (node->drawIndices.size() < needed) node->drawIndices.resize(needed, 0);
    }
    if (!on) {
        for (auto& [mesh, texCoords] : savedTexCoords_) mesh->texCoords = std::move(texCoords);
        savedTexCoords_.clear();
    }
}

void SceneView::setTextured(bool on) {
    textured_ = on;
    for (auto& [material, map] : maps_) material->textureMap = on ? map : nullptr;
}

void SceneView::setAddedLightOn(bool on) {
    if (!addedLight_) return;
    addedLightOn_ = on;
    auto& lights = scene_->lights;
    lights.erase(std::remove(lights.begin(), lights.end(), addedLight_.get()), lights.end());
    if (on) lights.push_back(addedLight_.get());
    scene_->lightCount = static_cast<int32_t>(lights.size());
    scene_->ambient->color = on ? kAddedAmbient : fileAmbient_;
}

}  // namespace player
