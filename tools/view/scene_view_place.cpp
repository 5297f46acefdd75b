// SceneView: where things are. The meshes in their pose, the model turned to its up axis, the
// parts of meshes with several materials on their nodes, the framing of the first view, the
// orbit camera and the lights that follow the camera.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "scene/track_preparation.h"
#include "view/scene_view.h"

namespace player {

namespace {

constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
// The share of the viewport's width or height the framed model spans.
constexpr float kFramedShare = 0.8f;
// The framing camera's distance from the model's middle, in bounding-sphere radii.
constexpr float kFramingDistance = 3.0f;
// The lights added to a file without its own: a key light above and left of the camera, a
// weaker fill light from the right and below, a back light from behind the model (a rim on the
// silhouette, and the light that reaches surfaces whose normals the file turned inwards), and
// an ambient that shows every material's own colour, so that every side the camera sees is lit
// and none is flat.
constexpr Fcol kKeyLight{0.75f, 0.75f, 0.72f};
constexpr Fcol kFillLight{0.3f, 0.31f, 0.34f};
constexpr Fcol kBackLight{0.35f, 0.35f, 0.35f};
constexpr Fcol kAddedAmbient{0.3f, 0.3f, 0.3f};

// The view basis the renderer builds for a camera at `eye` looking at `target` without roll:
// x to the right of the picture, y up, z back towards the eye.
struct ViewBasis {
    Vector x, y, z;
};

ViewBasis viewBasis(Vector eye, Vector target) {
    Vector d = eye - target;
    if (std::fabs(d.z) < 0.00001f) d.z = 0.00001f;
    ViewBasis b;
    b.z = normalised(d);
    b.x = normalised(cross(b.z, Vector(0.0f, 1.0f, 0.0f)));
    b.y = cross(b.x, b.z);
    return b;
}

// Where the orbit camera sits relative to what it looks at, one unit away.
Vector orbitDirection(float yawDegrees, float pitchDegrees) {
    const float yaw = yawDegrees / kDegrees, pitch = pitchDegrees / kDegrees;
    return Vector(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw));
}

bool finite(Vector v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The matrix that takes a node's vertices back to where the file stores them: the reader moved
// them by v' = (v - T) R^-1 - pivot, x then flipped for a mirrored mesh (T and R the mesh
// matrix's translation and 3x3 part; only T when the mesh matrix has no inverse).
Matrix storedPlacement(const SceneObject& node, const Mesh& mesh) {
    const Matrix& m = mesh.meshMatrix;
    const Vector u(m[0], m[4], m[8]), v(m[1], m[5], m[9]), w(m[2], m[6], m[10]);
    const bool mirrored = dot(cross(u, v), w) < 0.0f;
    const Matrix inverse = m.inverse();
    bool invertible = true;
    for (int i = 0; i < 12; ++i) invertible = invertible && std::isfinite(inverse[i]);
    Matrix placed = m;
    if (!invertible) placed.translation(Vector(m[12], m[13], m[14]));
    Matrix local = translationMatrix(node.pivot);
    if (mirrored) local.scaleRows(Vector(-1.0f, 1.0f, 1.0f));
    return local * placed;
}

}  // namespace

Matrix upAxisTurn(UpAxis up) {
    Matrix m;
    m.identity();
    switch (up) {
        case UpAxis::Z:  // the file's Z is the program's Y already
            break;
        case UpAxis::Y:  // the file's Y is the program's Z
            m.row[1] = Wector(0.0f, 0.0f, -1.0f, 0.0f);
            m.row[2] = Wector(0.0f, 1.0f, 0.0f, 0.0f);
            break;
        case UpAxis::X:
            m.row[0] = Wector(0.0f, 1.0f, 0.0f, 0.0f);
            m.row[1] = Wector(-1.0f, 0.0f, 0.0f, 0.0f);
            break;
    }
    return m;
}

void SceneView::collectModelledPlacements() {
    modelled_.clear();
    modelledHidden_.clear();
    std::set<const Mesh*> shown;
    std::set<const SceneObject*> added;
    for (const auto& node : addedNodes_) added.insert(node.get());
    // A copy the reader made for a second node of a mesh is the same stored vertices again.
    const std::set<const Mesh*> instances(scene_->meshInstances.begin(), scene_->meshInstances.end());
    for (SceneObject* node : scene_->objectNodes) {
        const Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        if (instances.count(mesh) != 0 || !shown.insert(mesh).second) {
            modelledHidden_.push_back(node);
            continue;
        }
        // The viewer's own nodes hold meshes whose vertices the reader left where they are.
        modelled_.emplace_back(node, added.count(node) != 0 ? identityMatrix() : storedPlacement(*node, *mesh));
    }
}

void SceneView::splitByMaterial() {
    // After scene preparation: each part keeps the whole mesh's vertices, normals (smooth across
    // the parts' seams) and bounding box, and takes its faces; the mesh keeps the faces of its
    // own material and those of none.
    const size_t nodeCount = scene_->objectNodes.size();
    for (size_t i = 0; i < nodeCount; ++i) {
        SceneObject* node = scene_->objectNodes[i];
        Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        std::vector<Material*> others;
        for (const Face& face : mesh->faces)
            if (face.material != nullptr && face.material != mesh->material &&
                std::find(others.begin(), others.end(), face.material) == others.end())
                others.push_back(face.material);
        for (Material* material : others) {
            auto part = std::make_unique<Mesh>();
            part->name = mesh->name;
            part->vertices = mesh->vertices;
            part->normals = mesh->normals;
            part->texCoords = mesh->texCoords;
            part->texCoordCount = mesh->texCoordCount;
            part->meshMatrix = mesh->meshMatrix;
            part->boxCorners = mesh->boxCorners;
            part->material = material;
            for (const Face& face : mesh->faces)
                if (face.material == material) part->faces.push_back(face);
            part->vertexCount = static_cast<int32_t>(part->vertices.size());
            part->faceCount = static_cast<int32_t>(part->faces.size());
            part->twoSided = material->transparency != 0.0f ? 1 : 0;
            // Drawing writes reflection-mapped texture coordinates for every vertex it lights.
            if (material->reflectionMap != nullptr && part->texCoords.size() < part->vertices.size()) {
                part->texCoords.resize(part->vertices.size(), TexCoord{0.0f, 0.0f});
                part->texCoordCount = part->vertexCount;
            }

            auto partNode = std::make_unique<SceneObject>();
            partNode->name = node->name;
            partNode->record = part.get();
            partNode->lit = node->lit;
            partNode->outlined = node->outlined;
            partNode->vertexStates.assign(part->vertices.size(), VertexState{});
            partNode->eyeNormals.assign(part->vertices.size(), Vector(0.0f, 0.0f, 0.0f));
            partNode->drawIndices.assign((node->outlined ? 6 : 3) * part->faces.size() + part->vertices.size(), 0);
            prepareTracks(*partNode);
            scene_->nodes.push_back(partNode.get());
            scene_->objectNodes.push_back(partNode.get());
            partOf_.emplace_back(partNode.get(), node);
            partMeshes_.push_back(std::move(part));
            partNodes_.push_back(std::move(partNode));
        }
        if (others.empty()) continue;
        std::erase_if(mesh->faces, [mesh](const Face& face) { return face.material != nullptr && face.material != mesh->material; });
        mesh->faceCount = static_cast<int32_t>(mesh->faces.size());
        const size_t perFace = node->outlined ? 6 : 3;
        node->drawIndices.assign(perFace * mesh->faces.size() + mesh->vertices.size(), 0);
    }
}

bool SceneView::turned() const {
    return settings_.up != UpAxis::Z && scene_->activeCamera == orbitCamera_.get();
}

void SceneView::place(float frame, bool turn) {
    // The update starts from the file's light values, not from the ones scaled and turned last time.
    for (const FileLight& f : fileLights_) {
        f.light->position = f.position;
        f.light->color = f.color;
    }
    scene_->ambient->color = fileAmbient_;
    scene_->update(frame);
    for (FileLight& f : fileLights_) {
        f.position = f.light->position;
        f.color = f.light->color;
    }
    fileAmbient_ = scene_->ambient->color;

    if (settings_.pose == Pose::Modelled) {
        for (auto& [node, matrix] : modelled_) {
            node->matrix = matrix;
            node->hidden = 0;
        }
        for (SceneObject* node : modelledHidden_) node->hidden = 1;
    }
    if (turn) {
        const Matrix w = upAxisTurn(settings_.up);
        for (SceneObject* node : scene_->objectNodes) node->matrix = node->matrix * w;
        for (const FileLight& f : fileLights_) f.light->position = w.transformPoint(f.light->position);
    }
    for (auto& [part, whole] : partOf_) {
        part->matrix = whole->matrix;
        part->hidden = whole->hidden;
    }
    const float level = std::pow(kLightStep, static_cast<float>(lightLevel_));
    for (const FileLight& f : fileLights_) f.light->color = f.color * level;
    scene_->ambient->color = (keyLight_ && addedLightOn_ ? kAddedAmbient : fileAmbient_) * level;
}

void SceneView::setFrame(float frame) {
    frame_ = frame;
    place(frame, turned());
    if (scene_->activeCamera == orbitCamera_.get()) placeOrbitCamera();
    placeAddedLights();
}

void SceneView::computeBounds() {
    // What the orbit camera sees: the first frame, turned to the up axis.
    place(static_cast<float>(scene_->firstFrame), settings_.up != UpAxis::Z);
    framedPoints_.clear();
    for (int pass = 0; pass < 2 && framedPoints_.empty(); ++pass) {
        // Visible meshes first; a scene hidden at its first frame is framed by all of them.
        for (const SceneObject* node : scene_->objectNodes) {
            const Mesh* mesh = recordAs<Mesh>(node->record);
            if (mesh == nullptr || mesh->vertices.empty() || (pass == 0 && node->hidden)) continue;
            // Every vertex (a vertex of no face is never drawn, and its normal is not finite): the
            // outline of what is drawn, which a box's corners overstate on one side more than on another.
            for (size_t i = 0; i < mesh->vertices.size(); ++i) {
                if (i < mesh->normals.size() && !finite(mesh->normals[i])) continue;
                const Vector p = node->matrix.transformPoint(mesh->vertices[i]);
                if (finite(p)) framedPoints_.push_back(p);
            }
        }
    }
    Vector low(0.0f, 0.0f, 0.0f), high(0.0f, 0.0f, 0.0f);
    if (!framedPoints_.empty()) low = high = framedPoints_.front();
    for (const Vector& p : framedPoints_) {
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    boundsLow_ = low;
    boundsHigh_ = high;
    boundsRadius_ = std::max((high - low).length() * 0.5f, 1e-3f);
    place(frame_, turned());
}

void SceneView::fitFraming() {
    const ViewAngles& angles = settings_.angles;
    framing_.yaw = std::fmod(angles.azimuth, 360.0f);
    framing_.pitch = std::clamp(angles.elevation, -kMaxPitch, kMaxPitch);
    const float d0 = kFramingDistance * boundsRadius_;
    fitDistance_ = d0;
    framing_.distance = d0 * angles.distance;

    // The model's middle on screen: its projected extent, seen from the framing direction, is
    // centred by moving what the camera looks at across the view (a few rounds, since moving
    // changes the perspective a little), then the lens brings the extent to the framed share.
    const Vector back = orbitDirection(framing_.yaw, framing_.pitch);
    Vector centre = (boundsLow_ + boundsHigh_) * 0.5f;
    const float centreW = 1.0f + d0;  // the projection's w at the middle: one unit behind the eye
    float halfWidth = 0.0f, halfHeight = 0.0f;
    for (int round = 0; round < 4; ++round) {
        const Vector eye = centre + back * d0;
        const ViewBasis b = viewBasis(eye, centre);
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
        bool any = false;
        for (const Vector& p : framedPoints_) {
            const Vector v = p - eye;
            const float w = 1.0f - dot(v, b.z);
            if (!(w > 0.0f)) continue;
            const float x = dot(v, b.x) / w, y = dot(v, b.y) / w;
            if (!any) {
                left = right = x;
                bottom = top = y;
                any = true;
            }
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
        if (!any) break;
        halfWidth = std::max(-left, right);
        halfHeight = std::max(-bottom, top);
        centre += b.x * ((left + right) * 0.5f * centreW) + b.y * ((bottom + top) * 0.5f * centreW);
    }
    framing_.center = centre;
    // x on screen is x * scale / w, y is y * scale * aspect / w.
    const float widest = std::max(halfWidth, halfHeight * aspect_);
    fitScale_ = widest > 0.0f ? kFramedShare / widest : kFramedShare * (d0 + 1.0f) / boundsRadius_;
}

void SceneView::frame() {
    computeBounds();
    fitFraming();
    orbit_ = framing_;
    setFrame(frame_);
}

void SceneView::placeOrbitCamera() {
    Camera& camera = *orbitCamera_;
    const float d = std::max(orbit_.distance, 1e-4f);
    camera.target = orbit_.center;
    camera.position = orbit_.center + orbitDirection(orbit_.yaw, orbit_.pitch) * d;
    camera.roll = 0.0f;
    // The renderer's projection has its centre one unit behind the camera, so the lens is
    // chosen for the apparent size: the framing's, scaled by the zoom. A large scene keeps one
    // lens and the camera moves; a tiny one gets a longer lens.
    const float d0 = fitDistance_;
    const float scale = fitScale_ * (d0 / d) * (d + 1.0f) / (d0 + 1.0f);
    camera.fieldOfView = 2.0f * std::atan(1.0f / scale) * kDegrees;
    camera.nearDistance = std::max(d * 0.01f, 1e-4f);
    const Vector middle = (boundsLow_ + boundsHigh_) * 0.5f;
    camera.farDistance = (camera.position - middle).length() + 4.0f * boundsRadius_ + 10.0f;
}

void SceneView::panBy(float dxPixels, float dyPixels) {
    // A point at the orbit centre's depth moves x * scale / w of the half-width per unit, w = d + 1.
    const float d = std::max(orbit_.distance, 1e-4f);
    const float d0 = fitDistance_;
    const float scale = fitScale_ * (d0 / d) * (d + 1.0f) / (d0 + 1.0f);
    const float unitsPerPixel = 2.0f * (d + 1.0f) / (scale * static_cast<float>(std::max(viewWidth_, 1)));
    const Vector eye = orbit_.center + orbitDirection(orbit_.yaw, orbit_.pitch) * d;
    const ViewBasis b = viewBasis(eye, orbit_.center);
    OrbitPose pose = orbit_;
    pose.center += b.x * (-dxPixels * unitsPerPixel) + b.y * (dyPixels * unitsPerPixel);
    setOrbitPose(pose);
}

void SceneView::placeAddedLights() {
    if (!keyLight_ || scene_->activeCamera == nullptr) return;
    const Camera& camera = *scene_->activeCamera;
    const float level = std::pow(kLightStep, static_cast<float>(lightLevel_));
    keyLight_->color = kKeyLight * level;
    fillLight_->color = kFillLight * level;
    backLight_->color = kBackLight * level;
    const Vector toEye = camera.position - camera.target;
    // Far enough to light the whole model from nearly one direction each, as a studio's lamps do,
    // however close the camera is (a file's camera may stand in the middle of a large floor).
    const float reach = 3.0f * std::max({toEye.length(), 2.0f * boundsRadius_, 1e-3f});
    const ViewBasis b = viewBasis(camera.position, camera.target);
    keyLight_->position = camera.target + normalised(b.z + b.y * 1.0f - b.x * 1.0f) * reach;
    fillLight_->position = camera.target + normalised(b.z - b.y * 0.3f + b.x * 0.9f) * reach;
    backLight_->position = camera.target + normalised(-b.z + b.y * 0.6f + b.x * 0.3f) * reach;
}

}  // namespace player
