// SceneView: the guess of a file's up axis and pose, for a file that does not say (see
// guessedUp and guessedPose in the header), measured on the model as placed at its first key
// frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "view/scene_view.h"

namespace player {

namespace {

// The share of the model's size, above its lowest point along an axis, where faces count as
// what it stands on.
constexpr float kFloorShare = 0.01f;
// A face facing down: its normal within about 25 degrees of straight down.
constexpr float kFacingDown = -0.9f;
// The file's Y is taken as up when the area facing down at its bottom is this many times the
// area facing down at the bottom along Z, and at least this share of the model's area.
constexpr float kYAreaFactor = 2.0f;
constexpr float kLeastFloorShare = 0.001f;
// Key frames that spread the meshes over this many times their stored size scatter them.
constexpr float kScatterFactor = 4.0f;

struct Placed {
    std::vector<Vector> points;                  // every drawn vertex, in the program's frame
    std::vector<std::array<Vector, 3>> triangles;
};

float diagonal(const std::vector<Vector>& points) {
    if (points.empty()) return 0.0f;
    Vector low = points.front(), high = points.front();
    for (const Vector& p : points) {
        low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return (high - low).length();
}

// The area of the triangles near the model's lowest point along `up` whose outward normals (the
// renderer's: along -(b - a) x (c - a)) face down, as a share of all the area.
float floorShare(const Placed& placed, Vector up, float size) {
    float low = INFINITY;
    for (const Vector& p : placed.points) low = std::min(low, dot(p, up));
    float total = 0.0f, floor = 0.0f;
    for (const auto& t : placed.triangles) {
        const Vector n = cross(t[1] - t[0], t[2] - t[0]) * -1.0f;
        const float twice = n.length();
        if (!(twice > 0.0f) || !std::isfinite(twice)) continue;
        total += twice;
        const float height = (dot(t[0], up) + dot(t[1], up) + dot(t[2], up)) / 3.0f - low;
        if (height <= kFloorShare * size && dot(n, up) / twice < kFacingDown) floor += twice;
    }
    return total > 0.0f ? floor / total : 0.0f;
}

}  // namespace

void SceneView::guess() {
    const auto placedAt = [this](Pose pose) {
        const Pose kept = settings_.pose;
        settings_.pose = pose;
        place(static_cast<float>(scene_->firstFrame), false);
        settings_.pose = kept;
        Placed placed;
        for (const SceneObject* node : scene_->objectNodes) {
            const Mesh* mesh = recordAs<Mesh>(node->record);
            if (mesh == nullptr || node->hidden) continue;
            const size_t first = placed.points.size();
            for (const Vector& v : mesh->vertices) placed.points.push_back(node->matrix.transformPoint(v));
            for (const Face& f : mesh->faces)
                placed.triangles.push_back({placed.points[first + f.vertexA], placed.points[first + f.vertexB],
                                            placed.points[first + f.vertexC]});
        }
        return placed;
    };

    guessedPose_ = Pose::Keyframes;
    bool animates = false;
    for (const SceneObject* node : scene_->objectNodes)
        animates = animates || node->positionTrack.keyCount > 1 || node->rotationTrack.keyCount > 1 ||
                   node->scaleTrack.keyCount > 1 || node->hideTrack.keyCount > 0;
    animates = animates && scene_->lastFrame > scene_->firstFrame;
    Placed placed = placedAt(Pose::Keyframes);
    const float keyed = diagonal(placed.points);
    char text[256];
    if (!animates && scene_->meshInstances.empty()) {
        const Placed stored = placedAt(Pose::Modelled);
        const float modelled = diagonal(stored.points);
        if (keyed > kScatterFactor * modelled && modelled > 0.0f) {
            guessedPose_ = Pose::Modelled;
            std::snprintf(text, sizeof text, "modelled: the key frames spread the meshes over %.0f times their stored size",
                          keyed / modelled);
            guessNote_ = text;
            placed = stored;
        }
    }

    guessedUp_ = UpAxis::Z;
    if (!scene_->cameras.empty() || placed.triangles.empty()) return;
    const float size = std::max(diagonal(placed.points), 1e-6f);
    // The file's Z is the program's y, the file's Y the program's z.
    const float alongZ = floorShare(placed, Vector(0.0f, 1.0f, 0.0f), size);
    const float alongY = floorShare(placed, Vector(0.0f, 0.0f, 1.0f), size);
    if (alongY > kYAreaFactor * alongZ && alongY >= kLeastFloorShare) guessedUp_ = UpAxis::Y;
    std::snprintf(text, sizeof text, "%sup %s: %.1f %% of the model's area faces down at its lowest z, %.1f %% at its lowest y",
                  guessNote_.empty() ? "" : "; ", upAxisName(guessedUp_), alongZ * 100.0f, alongY * 100.0f);
    guessNote_ += text;
}

}  // namespace player
