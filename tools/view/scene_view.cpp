// SceneView: loading with the viewer's leniency, cameras, the added lights, display switches
// and drawing.
#include "view/scene_view.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>

#include "io/error_code.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "scene/track_preparation.h"

namespace player {

namespace {


std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

SceneView::SceneView() : scene_(std::make_unique<Scene>()), orbitCamera_(std::make_unique<Camera>()) {
    orbitCamera_->name = "orbit";
}

SceneView::~SceneView() = default;

int32_t SceneView::load(const std::filesystem::path& file, bool partial) {
    file_ = file;
    // The viewer brings its own camera, shows what a file cut short holds before the cut, and
    // shows every node of a mesh that several nodes name under instance names.
    ReadOptions read;
    read.partial = partial;
    read.withoutCamera = true;
    read.instanceNamesNameNodes = true;
    const int32_t code = scene_->load(file.string(), read);
    if (code != ErrorCode::Ok) {
        loadMessage_ = loadFailureText(code, scene_->loadDiagnostic);
        return code;
    }
    if (scene_->cut) warnings_.push_back(scene_->cut->text() + "; shown: what was read before the cut");
    addedCamera_ = scene_->cameras.empty();
    fileCameraCount_ = static_cast<int>(scene_->cameras.size());
    prepareContent();
    guess();
    return code;
}

void SceneView::setSettings(const ViewSettings& given) {
    ViewSettings settings = given;
    if (settings.guessUp) settings.up = guessedUp_;
    if (settings.guessPose) settings.pose = guessedPose_;
    const bool reframe = settings.pose != settings_.pose || settings.up != settings_.up ||
                         settings.angles.azimuth != settings_.angles.azimuth ||
                         settings.angles.elevation != settings_.angles.elevation ||
                         settings.angles.distance != settings_.angles.distance;
    settings_ = settings;
    if (prepared_ && reframe) frame();
}

void SceneView::prepareContent() {
    if (contentPrepared_) return;
    contentPrepared_ = true;
    // A mesh without material would be drawn black: it gets a plain grey one (instances too).
    Material* grey = nullptr;
    for (const std::vector<Mesh*>* meshes : {&scene_->meshes, &scene_->meshInstances}) {
        for (Mesh* mesh : *meshes) {
            if (mesh->material != nullptr) continue;
            if (grey == nullptr) {
                grey = scene_->createMaterial();
                grey->name = "3ds-view grey";
                grey->ambientColor = Fcol(0.7f, 0.7f, 0.7f);
                grey->diffuseColor = Fcol(0.72f, 0.72f, 0.75f);
            }
            mesh->material = grey;
        }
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
    collectModelledPlacements();
    prepareTracks(*scene_);
}

void SceneView::prepare(float aspect) {
    aspect_ = aspect > 0.0f ? aspect : 4.0f / 3.0f;
    prepareContent();

    // The viewer decodes the maps itself (more formats, one missing map does not untexture the
    // rest): the table is held back while the scene is prepared.
    std::vector<TextureEntry*> entries = std::move(scene_->textures);
    scene_->textures.clear();
    prepareScene(*scene_, 0, file_.parent_path());
    splitByMaterial();
    scene_->textures = std::move(entries);
    loadMaps();

    for (Light* light : scene_->lights) fileLights_.push_back(FileLight{light, light->position, light->color});
    fileAmbient_ = scene_->ambient->color;
    if (scene_->lights.empty()) addLights();

    prepared_ = true;
    frame_ = static_cast<float>(scene_->firstFrame);
    frame();
    // The file's cameras reach past the whole scene, however large it is.
    const float reach = 4.0f * ((boundsHigh_ + boundsLow_) * 0.5f).length() + 8.0f * boundsRadius_;
    for (int i = 0; i < fileCameraCount_; ++i)
        scene_->cameras[i]->farDistance = std::max(scene_->cameras[i]->farDistance, reach);
    selectCamera(fileCameraCount_ > 0 ? 0 : orbitCameraIndex());
}

void SceneView::draw(int width, int height) {
    if (width > 0 && height > 0) {
        viewWidth_ = width;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        if (aspect != aspect_) {
            aspect_ = aspect;
            fitFraming();
            if (scene_->activeCamera == orbitCamera_.get()) placeOrbitCamera();
        }
    }
    const Background& background = settings_.background;
    glViewport(0, 0, width, height);
    glClearColor(background.red, background.green, background.blue, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(*scene_, true);
    glDisable(GL_BLEND);
    if (settings_.grid || settings_.axes) drawGuides();
}

SceneSummary SceneView::summary() const {
    SceneSummary s;
    s.objects = static_cast<int>(scene_->meshes.size());
    for (const Mesh* mesh : scene_->meshes) {
        s.vertices += static_cast<long long>(mesh->vertices.size());
        s.faces += static_cast<long long>(mesh->faces.size());
    }
    s.cameras = fileCameraCount_;
    s.lights = static_cast<int>(fileLights_.size());
    s.maps = static_cast<int>(scene_->textures.size());
    s.firstFrame = firstFrame();
    s.lastFrame = lastFrame();
    return s;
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
    scene_->activeCamera = cameraIndex_ < fileCameraCount_ ? scene_->cameras[cameraIndex_] : orbitCamera_.get();
    // The model turns to the up axis only through the orbit camera.
    if (prepared_) setFrame(frame_);
}

void SceneView::setOrbitPose(const OrbitPose& pose) {
    orbit_ = pose;
    orbit_.pitch = std::clamp(orbit_.pitch, -kMaxPitch, kMaxPitch);
    orbit_.yaw = std::fmod(orbit_.yaw, 360.0f);
    if (cameraIndex_ != orbitCameraIndex()) {
        selectCamera(orbitCameraIndex());
    } else {
        placeOrbitCamera();
        placeAddedLights();
    }
}

void SceneView::orbitBy(float yawDegrees, float pitchDegrees) {
    OrbitPose pose = orbit_;
    pose.yaw += yawDegrees;
    pose.pitch = std::clamp(pose.pitch + pitchDegrees, -kMaxDragPitch, kMaxDragPitch);
    setOrbitPose(pose);
}

void SceneView::zoomBy(float factor) {
    if (!(factor > 0.0f)) return;
    OrbitPose pose = orbit_;
    pose.distance = std::clamp(pose.distance / factor, fitDistance_ / kMaxZoom, fitDistance_ * kMaxZoom);
    setOrbitPose(pose);
}

void SceneView::resetView() { setOrbitPose(framing_); }

void SceneView::setPose(Pose pose) {
    settings_.guessPose = false;
    if (pose == settings_.pose) return;
    settings_.pose = pose;
    if (prepared_) frame();
}

void SceneView::setUpAxis(UpAxis up) {
    settings_.guessUp = false;
    if (up == settings_.up) return;
    settings_.up = up;
    if (prepared_) frame();
}

void SceneView::cycleUpAxis() {
    setUpAxis(settings_.up == UpAxis::Z ? UpAxis::Y : settings_.up == UpAxis::Y ? UpAxis::X : UpAxis::Z);
}

void SceneView::setOutlined(bool on) {
    if (on == outlined_) return;
    outlined_ = on;
    if (on) {
        // Outline drawing environment-maps the mesh, overwriting its texture coordinates.
        savedTexCoords_.clear();
        for (const std::vector<Mesh*>* meshes : {&scene_->meshes, &scene_->meshInstances})
            for (Mesh* mesh : *meshes) savedTexCoords_.emplace_back(mesh, mesh->texCoords);
        for (const std::unique_ptr<Mesh>& part : partMeshes_) savedTexCoords_.emplace_back(part.get(), part->texCoords);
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

void SceneView::addLights() {
    keyLight_ = std::make_unique<Light>();
    keyLight_->name = "3ds-view key light";
    fillLight_ = std::make_unique<Light>();
    fillLight_->name = "3ds-view fill light";
    backLight_ = std::make_unique<Light>();
    backLight_->name = "3ds-view back light";
    for (Material* material : scene_->materials) fileMaterialAmbients_.emplace_back(material, material->ambientColor);
    setAddedLightOn(true);
}

void SceneView::setAddedLightOn(bool on) {
    if (!keyLight_) return;
    addedLightOn_ = on;
    auto& lights = scene_->lights;
    lights.clear();
    if (on) lights.insert(lights.end(), {keyLight_.get(), fillLight_.get(), backLight_.get()});
    // Under the added ambient every material shows its own colour (the renderer multiplies the
    // ambient by the material's ambient colour, which many files leave black, then by its
    // diffuse colour).
    for (auto& [material, ambient] : fileMaterialAmbients_) material->ambientColor = on ? Fcol(1.0f, 1.0f, 1.0f) : ambient;
    if (prepared_) setFrame(frame_);
}

void SceneView::setLightLevel(int level) {
    lightLevel_ = std::clamp(level, -kMaxLightLevel, kMaxLightLevel);
    if (prepared_) setFrame(frame_);
}

}  // namespace player
