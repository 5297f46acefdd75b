// The glTF export's animation and what moves with it: every key frame of the range sampled
// through the tracks the per-frame update evaluates (glTF interpolates linearly between the
// samples, and by steps for what a hide track shows), the file's cameras as they look through
// the update's positions, targets and roll, and its lights.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "view/gltf_builder.h"

namespace player {

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;
// The field of view of a 3D Studio lens spans the picture's width; glTF's its height, for
// pictures of this shape (the viewer's stills and window).
constexpr float kPictureAspect = 4.0f / 3.0f;

// The viewer's lights for a file without its own (see the view's placement): a key, a fill
// and a back light around its first view, as directions in the turned frame.
struct AddedLight {
    const char* name;
    float r, g, b;
    float x, y, z;  // from the model towards the light, in (right, up, back) of the first view
};
constexpr AddedLight kAddedLights[] = {
    {"3ds-view key light", 0.75f, 0.75f, 0.72f, -1.0f, 1.0f, 1.0f},
    {"3ds-view fill light", 0.3f, 0.31f, 0.34f, 0.9f, -0.3f, 1.0f},
    {"3ds-view back light", 0.35f, 0.35f, 0.35f, 0.3f, 0.6f, -1.0f},
};

// A rotation whose -z axis points along `forward` (glTF's cameras and lights look along -z).
std::array<float, 4> lookAlong(Vector forward) {
    const Vector z = normalised(forward * -1.0f);
    Vector up(0.0f, 1.0f, 0.0f);
    if (std::fabs(dot(up, z)) > 0.999f) up = Vector(0.0f, 0.0f, 1.0f);
    const Vector x = normalised(cross(up, z));
    const Vector y = cross(z, x);
    return quaternionOfBasis(x, y, z);
}

}  // namespace

std::array<float, 4> quaternionOfBasis(Vector x, Vector y, Vector z) {
    // Column matrix m[row][column] with the basis as its columns.
    const float m00 = x.x, m10 = x.y, m20 = x.z, m01 = y.x, m11 = y.y, m21 = y.z, m02 = z.x, m12 = z.y, m22 = z.z;
    std::array<float, 4> q;
    const float trace = m00 + m11 + m22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    const float l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(l > 0.0f) || !std::isfinite(l)) return {0.0f, 0.0f, 0.0f, 1.0f};
    for (float& c : q) c /= l;
    // One of the two quaternions of a rotation, always the same one.
    if (q[3] < 0.0f) for (float& c : q) c = -c;
    return q;
}

std::array<float, 4> GltfSpace::rotation(const Matrix& r, bool top) const {
    const Matrix turned = top ? r * turn : r;
    // Conjugated by the z mirror: the images of x and y mirrored, the image of z mirrored and negated.
    const auto row = [&](int i) { return GltfSpace::local(Vector(turned.at(i, 0), turned.at(i, 1), turned.at(i, 2))); };
    Vector x = row(0), y = row(1), z = row(2) * -1.0f;
    // Rows of unit length (a rotation track's matrix is a rotation up to rounding).
    x = normalised(x);
    y = normalised(y);
    z = normalised(z);
    return quaternionOfBasis(x, y, z);
}

std::vector<int32_t> GltfBuilder::sampledFrames() const {
    std::vector<int32_t> frames;
    for (int32_t f = first_; f <= last_; ++f) frames.push_back(f);
    return frames;
}

void GltfBuilder::addTrack(Track track, tinygltf::Node& node) {
    const size_t width = static_cast<size_t>(track.width);
    if (track.values.size() < width) return;
    const std::vector<double> firstValue(track.values.begin(), track.values.begin() + static_cast<long>(width));
    // The node at rest shows the first key frame; a value that never changes needs no channel.
    const std::vector<double> neutral = track.path == "rotation" ? std::vector<double>{0, 0, 0, 1}
                                        : track.path == "scale"  ? std::vector<double>{1, 1, 1}
                                                                 : std::vector<double>{0, 0, 0};
    if (firstValue != neutral) {
        if (track.path == "translation") node.translation = firstValue;
        if (track.path == "rotation") node.rotation = firstValue;
        if (track.path == "scale") node.scale = firstValue;
    }
    bool changes = false;
    for (size_t i = width; i < track.values.size() && !changes; ++i) changes = track.values[i] != track.values[i % width];
    if (changes) tracks_.push_back(std::move(track));
}

void GltfBuilder::finishAnimation() {
    if (tracks_.empty()) return;
    tinygltf::Animation animation;
    animation.name = "key frames";
    for (Track& track : tracks_) {
        int input = -1;
        if (track.times.empty()) {
            if (timesAccessor_ < 0) {
                std::vector<float> times;
                for (int32_t f = first_; f <= last_; ++f)
                    times.push_back(static_cast<float>(f - first_) / static_cast<float>(options_.fps));
                timesAccessor_ = addFloats(times, TINYGLTF_TYPE_SCALAR, true);
            }
            input = timesAccessor_;
        } else {
            input = addFloats(track.times, TINYGLTF_TYPE_SCALAR, true);
        }
        tinygltf::AnimationSampler sampler;
        sampler.input = input;
        sampler.output = addFloats(track.values, track.width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, false);
        sampler.interpolation = track.step ? "STEP" : "LINEAR";
        animation.samplers.push_back(sampler);
        tinygltf::AnimationChannel channel;
        channel.sampler = static_cast<int>(animation.samplers.size()) - 1;
        channel.target_node = track.node;
        channel.target_path = track.path;
        animation.channels.push_back(channel);
    }
    model_.animations.push_back(animation);
}

void GltfBuilder::convertCameras() {
    const std::vector<int32_t> frames = sampledFrames();
    for (Camera* camera : scene_.cameras) {
        const int index = static_cast<int>(model_.nodes.size());
        tinygltf::Node node;
        node.name = utf8Name(camera->name);
        node.camera = static_cast<int>(model_.cameras.size());
        model_.nodes.push_back(node);
        model_.scenes[0].nodes.push_back(index);

        Track translation{index, "translation", {}, 3, false, {}}, rotation{index, "rotation", {}, 4, false, {}};
        std::array<float, 4> previous{0, 0, 0, 1};
        float fov = 0.0f, reach = 0.0f;
        for (size_t k = 0; k < frames.size(); ++k) {
            scene_.update(static_cast<float>(frames[k]));
            if (k == 0) fov = camera->fieldOfView;
            // The renderer's view: its z from the target back to the eye, its x from z and the
            // roll's up, and a projection whose centre lies one unit behind the eye.
            Vector d = camera->position - camera->target;
            if (std::fabs(d.z) < 0.00001f) d.z = 0.00001f;
            const float r = camera->roll * kRadiansPerDegree;
            const Vector z = normalised(d);
            const Vector x = normalised(cross(z, Vector(std::sin(r), std::cos(r), 0.0f)));
            const Vector y = cross(x, z);
            const Vector eye = space_.world(camera->position + z);
            std::array<float, 4> q = quaternionOfBasis(space_.worldDirection(x), space_.worldDirection(y),
                                                       space_.worldDirection(z));
            if (k > 0 && q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0.0f)
                for (float& c : q) c = -c;
            previous = q;
            translation.values.insert(translation.values.end(), {eye.x, eye.y, eye.z});
            rotation.values.insert(rotation.values.end(), q.begin(), q.end());
            reach = std::max(reach, eye.length());
        }
        addTrack(std::move(translation), model_.nodes[index]);
        addTrack(std::move(rotation), model_.nodes[index]);

        tinygltf::Camera out;
        out.name = utf8Name(camera->name);
        out.type = "perspective";
        const float half = std::clamp(fov, 1.0f, 179.0f) * 0.5f * kRadiansPerDegree;
        out.perspective.yfov = 2.0 * std::atan(std::tan(half) / kPictureAspect);
        out.perspective.aspectRatio = kPictureAspect;
        out.perspective.znear = std::max(scene_.nearDistance, 1e-3f) * options_.scale;
        out.perspective.zfar = reach + 10.0f * modelSize_ * options_.scale + out.perspective.znear;
        model_.cameras.push_back(out);
        for (SceneObject* n : scene_.cameraNodes)
            if (n->record == camera && n->fovTrack.keyCount > 1)
                asset_.notes.push_back("camera " + camera->name + ": its lens keeps its first key frame's field of view");
    }
}

void GltfBuilder::convertLights() {
    const std::vector<int32_t> frames = sampledFrames();
    for (Light* light : scene_.lights) {
        const int index = static_cast<int>(model_.nodes.size());
        tinygltf::Node node;
        node.name = utf8Name(light->name);
        node.extensions["KHR_lights_punctual"] =
            tinygltf::Value(tinygltf::Value::Object{{"light", tinygltf::Value(static_cast<int>(model_.lights.size()))}});
        model_.nodes.push_back(node);
        model_.scenes[0].nodes.push_back(index);

        tinygltf::Light out;
        out.name = utf8Name(light->name);
        const bool spot = light->falloff > 0.0f;
        Track translation{index, "translation", {}, 3, false, {}};
        Fcol color{0, 0, 0};
        for (size_t k = 0; k < frames.size(); ++k) {
            scene_.update(static_cast<float>(frames[k]));
            if (k == 0) color = light->color;
            const Vector p = space_.world(light->position);
            translation.values.insert(translation.values.end(), {p.x, p.y, p.z});
        }
        out.color = {std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f), std::clamp(color.b, 0.0f, 1.0f)};
        out.intensity = 1.0;
        if (spot) {
            out.type = "spot";
            const float outer = std::clamp(light->falloff * 0.5f, 0.5f, 90.0f) * kRadiansPerDegree;
            out.spot.outerConeAngle = outer;
            out.spot.innerConeAngle = std::clamp(light->hotspot * 0.5f * kRadiansPerDegree, 0.0f, outer * 0.999f);
            const std::array<float, 4> q = lookAlong(space_.worldDirection(light->spotTarget - light->position));
            model_.nodes[index].rotation = {q[0], q[1], q[2], q[3]};
        } else {
            out.type = "point";
        }
        addTrack(std::move(translation), model_.nodes[index]);
        model_.lights.push_back(out);
        for (SceneObject* n : scene_.lightNodes)
            if (n->record == light && n->colorTrack.keyCount > 1)
                asset_.notes.push_back("light " + light->name + ": its colour keeps its first key frame's");
    }
    if (!scene_.lights.empty())
        asset_.notes.push_back("lights: glTF's fade with distance, the viewer's do not");
}

void GltfBuilder::addViewerLights() {
    // The first view's frame: the orbit camera's default angles (35 degrees round, 25 up).
    const float yaw = 35.0f * kRadiansPerDegree, pitch = 25.0f * kRadiansPerDegree;
    const Vector back(std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw));
    const Vector z = normalised(back);
    const Vector x = normalised(cross(z, Vector(0.0f, 1.0f, 0.0f)));
    const Vector y = cross(x, z);
    for (const AddedLight& added : kAddedLights) {
        const Vector towards = GltfSpace::local(normalised(x * added.x + y * added.y + z * added.z));
        tinygltf::Node node;
        node.name = added.name;
        node.extensions["KHR_lights_punctual"] =
            tinygltf::Value(tinygltf::Value::Object{{"light", tinygltf::Value(static_cast<int>(model_.lights.size()))}});
        const std::array<float, 4> q = lookAlong(towards * -1.0f);
        node.rotation = {q[0], q[1], q[2], q[3]};
        model_.nodes.push_back(node);
        model_.scenes[0].nodes.push_back(static_cast<int>(model_.nodes.size()) - 1);
        tinygltf::Light light;
        light.name = added.name;
        light.type = "directional";
        light.color = {added.r, added.g, added.b};
        light.intensity = 1.0;
        model_.lights.push_back(light);
    }
}

}  // namespace player
