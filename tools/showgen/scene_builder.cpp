// SceneBuilder: writes a generated scene in the chunk layout 3D Studio uses.
#include "scene_builder.h"

#include <cassert>
#include <cmath>

namespace player::showgen {

namespace {

constexpr uint16_t kFormatVersion = 3;  // M3D version chunk value
// kFormatVersion is written into both this chunk and the mesh version chunk inside the editor
// section, see bytes().
constexpr uint16_t kVersionChunk = 0x0002;
constexpr uint16_t kMeshVersionChunk = 0x3D3E;
constexpr uint16_t kKeyFrameHeaderChunk = 0xB00A;
constexpr uint16_t kCurrentTimeChunk = 0xB009;

// The enum values are the flag bits themselves, so Clamp through Closed map to 0 to 3.
uint16_t loopFlags(Loop loop) { return static_cast<uint16_t>(loop); }

}  // namespace

VectorKeyDesc vectorKey(uint32_t frame, Vector value, KeySpline spline) { return {frame, value, spline}; }
RotationKeyDesc rotationKey(uint32_t frame, float angle, Vector axis, KeySpline spline) {
    return {frame, angle, axis, spline};
}
ScalarKeyDesc scalarKey(uint32_t frame, float value, KeySpline spline) { return {frame, value, spline}; }
ColorKeyDesc colourKey(uint32_t frame, Fcol value, KeySpline spline) { return {frame, value, spline}; }

KeySpline tcb(float tension, float continuity, float bias) {
    KeySpline s;
    // The flag bits 0x07 mark the three fields set below, and the other KeySpline fields keep
    // their defaults.
    s.flags = 0x07;
    s.tension = tension;
    s.continuity = continuity;
    s.bias = bias;
    return s;
}

KeySpline eased(float easeTo, float easeFrom) {
    KeySpline s;
    // The flag bits 0x18 mark the two ease fields, and tension, continuity and bias keep their
    // defaults.
    s.flags = 0x18;
    s.easeTo = easeTo;
    s.easeFrom = easeFrom;
    return s;
}

Track<RotationKeyDesc> hinge(Vector axis, const std::vector<std::pair<uint32_t, float>>& anglesAtFrames, Loop loop,
                             KeySpline spline) {
    Track<RotationKeyDesc> t;
    t.loop = loop;
    // The player builds each key's quaternion from the axis as stored: a unit axis keeps every
    // step exactly the angle asked for, so whole turns close.
    axis = normalised(axis);
    float previous = 0.0f;
    for (size_t i = 0; i < anglesAtFrames.size(); ++i) {
        const auto [frame, angle] = anglesAtFrames[i];
        // For angles 0, pi/2 and pi this stores 0, -pi/2 and -pi/2, and the player's sum gives
        // back -pi.
        t.keys.push_back(rotationKey(frame, -(i == 0 ? angle : angle - previous), axis, spline));
        previous = angle;
    }
    return t;
}

namespace {

// Just enough quaternion for the rotation keys: the player builds a key's quaternion as
// (axis sin(a/2), cos(a/2)) from the stored angle a and accumulates key i as key_i * sum_(i-1).
struct Quaternion {
    // A default-constructed quaternion is the identity, with no turn.
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;

    // The axis is expected to be unit length, as the callers normalise it, otherwise the result is
    // not a pure rotation.
    static Quaternion stored(Vector axis, double angle) {
        const double s = std::sin(angle * 0.5);
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5)};
    }
    // This is the Hamilton product, and a * b applies b first and then a.
    Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // For unit quaternions the conjugate is the inverse.
    Quaternion conjugate() const { return {-x, -y, -z, w}; }
};

}  // namespace

Track<RotationKeyDesc> orientations(const std::vector<std::pair<uint32_t, std::vector<Turn>>>& keys, Loop loop,
                                    KeySpline spline) {
    Track<RotationKeyDesc> t;
    t.loop = loop;
    // previous is the orientation the player has built up before the current key, and it starts at
    // the identity.
    Quaternion previous;
    for (const auto& [frame, turns] : keys) {
        // Stored angles are the negated right-handed ones (see hinge); a later turn goes on the left.
        Quaternion q;
        // For turns [A, B] the result is q = B * A, so A is applied first.
        for (const Turn& turn : turns) q = Quaternion::stored(normalised(turn.axis), -turn.angle) * q;
        // The player composes a key's step on the left of the turns before it, with the axes
        // moved into its own frame (y and z exchanged): in the file's frame that multiplies the
        // step on the right, after the turns before.
        Quaternion step = previous.conjugate() * q;
        // q and -q give the same orientation. Flipping to w >= 0 keeps the angle in 0..pi, the
        // shortest way round, which is why consecutive keys must differ by less than half a turn.
        if (step.w < 0.0) step = {-step.x, -step.y, -step.z, -step.w};
        const double s = std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
        // Here s = sin(a/2) and w = cos(a/2), so atan2 recovers a/2. For example s = w = 0.7071
        // gives a = pi/2.
        const double angle = 2.0 * std::atan2(s, step.w);
        // A step with no measurable turn has no axis of its own, so z is used to keep the stored
        // axis unit length.
        const Vector axis = s > 1e-9 ? Vector(static_cast<float>(step.x / s), static_cast<float>(step.y / s),
                                              static_cast<float>(step.z / s))
                                     : Vector(0.0f, 0.0f, 1.0f);
        t.keys.push_back(rotationKey(frame, static_cast<float>(angle), axis, spline));
        // Go on from what the player will accumulate, so rounding does not drift.
        previous = previous * Quaternion::stored(axis, static_cast<float>(angle));
    }
    return t;
}

int SceneBuilder::addNode(Node node) {
    const int index = static_cast<int>(nodes_.size());
    // The node id is the vector index narrowed to 16 bits, and callers use the returned index as a
    // parent reference.
    node.desc.id = static_cast<uint16_t>(index);
    nodes_.push_back(std::move(node));
    return index;
}

int SceneBuilder::addObject(const ObjectDesc& object) {
    // The check only runs in builds with assertions, and in other builds mismatched counts reach
    // the writer.
    assert(object.geometry.uv.size() == object.geometry.vertices.size());
    objects_.push_back(object);
    Record r;
    r.kind = Record::Kind::Mesh;
    // The index refers to the ObjectDesc just pushed, and the mesh is emitted from it in bytes().
    r.object = objects_.size() - 1;
    r.name = object.name;
    records_.push_back(r);
    Node n;
    n.desc.tag = ChunkId::ObjectNode;
    n.desc.name = object.name;
    // Parent -1 becomes 0xFFFF, which restPosition and the node chunk treat as top level.
    n.desc.parent = object.parent < 0 ? 0xFFFF : static_cast<uint16_t>(object.parent);
    n.desc.pivot = object.pivot;
    n.tracks = object.tracks;
    n.use = Node::Use::Object;
    return addNode(n);
}

int SceneBuilder::addDummy(const std::string& name, int parent, Vector pivot, const Tracks& tracks) {
    Node n;
    n.desc.tag = ChunkId::ObjectNode;
    // No Record is added, so a dummy appears only in the key-framer section, under the fixed name
    // with its real name as the instance name.
    n.desc.name = "$$$DUMMY";
    n.desc.instanceName = name;
    n.desc.parent = parent < 0 ? 0xFFFF : static_cast<uint16_t>(parent);
    n.desc.pivot = pivot;
    n.tracks = tracks;
    n.use = Node::Use::Object;
    return addNode(n);
}

int SceneBuilder::addCamera(const std::string& name, Vector position, Vector target, float roll, float lens,
                            const Tracks& cameraTracks, const Tracks& targetTracks, int parent) {
    Record r;
    r.kind = Record::Kind::Camera;
    r.name = name;
    r.position = position;
    r.target = target;
    r.roll = roll;
    r.lens = lens;
    records_.push_back(r);
    Node camera;
    camera.desc.tag = ChunkId::CameraNode;
    camera.desc.name = name;
    camera.desc.parent = parent < 0 ? 0xFFFF : static_cast<uint16_t>(parent);
    camera.tracks = cameraTracks;
    // The position and roll tracks default to a single key at frame 0 holding the static values,
    // so the node matches the editor chunk.
    if (camera.tracks.position.keys.empty()) camera.tracks.position.keys.push_back(vectorKey(0, position));
    if (camera.tracks.roll.keys.empty()) camera.tracks.roll.keys.push_back(scalarKey(0, roll));
    // Without a track of its own the view keeps the lens's field of view (the player's rule for
    // lenses off its table: 15 / lens x 160 degrees).
    if (camera.tracks.fov.keys.empty()) camera.tracks.fov.keys.push_back(scalarKey(0, 2400.0f / lens));
    camera.use = Node::Use::Camera;
    const int index = addNode(camera);
    // The target node is added right after the camera, with the same name and parent, so its index
    // is the camera's plus one.
    Node aim;
    aim.desc.tag = ChunkId::TargetNode;
    aim.desc.name = name;
    aim.desc.parent = parent < 0 ? 0xFFFF : static_cast<uint16_t>(parent);
    aim.tracks = targetTracks;
    if (aim.tracks.position.keys.empty()) aim.tracks.position.keys.push_back(vectorKey(0, target));
    aim.use = Node::Use::Target;
    addNode(aim);
    return index;
}

int SceneBuilder::addLight(const std::string& name, Vector position, Fcol colour, const Tracks& tracks, int parent) {
    Record r;
    r.kind = Record::Kind::Light;
    r.name = name;
    r.position = position;
    r.colour = colour;
    records_.push_back(r);
    Node n;
    n.desc.tag = ChunkId::LightNode;
    n.desc.name = name;
    n.desc.parent = parent < 0 ? 0xFFFF : static_cast<uint16_t>(parent);
    n.tracks = tracks;
    // Light nodes always get position and colour keys, so writeTracks never writes an empty colour
    // track for them.
    if (n.tracks.position.keys.empty()) n.tracks.position.keys.push_back(vectorKey(0, position));
    if (n.tracks.colour.keys.empty()) n.tracks.colour.keys.push_back(colourKey(0, colour));
    n.use = Node::Use::Light;
    return addNode(n);
}

int SceneBuilder::addSpotlight(const std::string& name, Vector position, Vector target, Fcol colour, float hotspot,
                               float falloff, const Tracks& tracks, const Tracks& targetTracks) {
    Record r;
    r.kind = Record::Kind::Spotlight;
    r.name = name;
    r.position = position;
    r.target = target;
    r.colour = colour;
    r.hotspot = hotspot;
    r.falloff = falloff;
    records_.push_back(r);
    Node n;
    n.desc.tag = ChunkId::SpotlightNode;
    n.desc.name = name;
    n.tracks = tracks;
    if (n.tracks.position.keys.empty()) n.tracks.position.keys.push_back(vectorKey(0, position));
    if (n.tracks.colour.keys.empty()) n.tracks.colour.keys.push_back(colourKey(0, colour));
    if (n.tracks.hotspot.keys.empty()) n.tracks.hotspot.keys.push_back(scalarKey(0, hotspot));
    if (n.tracks.falloff.keys.empty()) n.tracks.falloff.keys.push_back(scalarKey(0, falloff));
    // The roll track defaults to a single 0 key, like the other spotlight tracks that are filled
    // when left empty.
    if (n.tracks.roll.keys.empty()) n.tracks.roll.keys.push_back(scalarKey(0, 0.0f));
    n.use = Node::Use::Spotlight;
    const int index = addNode(n);
    Node aim;
    aim.desc.tag = ChunkId::LightTargetNode;
    aim.desc.name = name;
    aim.tracks = targetTracks;
    // The light-target node follows the spotlight node, so its index is the returned one plus one.
    if (aim.tracks.position.keys.empty()) aim.tracks.position.keys.push_back(vectorKey(0, target));
    aim.use = Node::Use::SpotTarget;
    addNode(aim);
    return index;
}

int SceneBuilder::addAmbient(Fcol colour, const Tracks& tracks) {
    // A second call replaces the editor's ambient colour but still adds another ambient node.
    ambient_ = colour;
    Node n;
    n.desc.tag = ChunkId::AmbientNode;
    n.desc.name = "$AMBIENT$";
    n.tracks = tracks;
    if (n.tracks.colour.keys.empty()) n.tracks.colour.keys.push_back(colourKey(0, colour));
    n.use = Node::Use::Ambient;
    return addNode(n);
}

Vector SceneBuilder::restPosition(int node) const {
    Vector p(0.0f, 0.0f, 0.0f);
    // The walk ends at any index outside nodes_, which covers both -1 and the 0xFFFF of a
    // top-level node.
    while (node >= 0 && node < static_cast<int>(nodes_.size())) {
        const Node& n = nodes_[static_cast<size_t>(node)];
        // Only translations add up, so rotation and scale keys are ignored. For example a child
        // key of (1, 0, 0) under a parent key of (0, 0, 5) gives (1, 0, 5).
        if (!n.tracks.position.keys.empty()) p += n.tracks.position.keys.front().value;
        node = n.desc.parent == 0xFFFF ? -1 : static_cast<int>(n.desc.parent);
    }
    return p;
}

void SceneBuilder::writeTracks(ChunkWriter& w, const Node& node) const {
    const Tracks& t = node.tracks;
    const auto vectorTrack = [&](ChunkId id, const Track<VectorKeyDesc>& track, Vector neutral) {
        // An empty vector track is still written, as one neutral key at frame 0 with the writer's
        // default flags.
        if (track.keys.empty()) {
            const VectorKeyDesc key = vectorKey(0, neutral);
            w.vectorTrack(id, std::span<const VectorKeyDesc>(&key, 1));
        } else {
            w.vectorTrack(id, track.keys, loopFlags(track.loop));
        }
    };
    const auto scalarTrack = [&](ChunkId id, const Track<ScalarKeyDesc>& track) {
        // Empty scalar tracks are left out entirely, unlike vector, rotation and colour tracks.
        if (!track.keys.empty()) w.scalarTrack(id, track.keys, loopFlags(track.loop));
    };
    switch (node.use) {
        case Node::Use::Object: {
            vectorTrack(ChunkId::PositionTrack, t.position, Vector(0.0f, 0.0f, 0.0f));
            if (t.rotation.keys.empty()) {
                // A missing rotation becomes a single zero turn about z at frame 0.
                const RotationKeyDesc key = rotationKey(0, 0.0f, Vector(0.0f, 0.0f, 1.0f));
                w.rotationTrack(std::span<const RotationKeyDesc>(&key, 1));
            } else {
                w.rotationTrack(t.rotation.keys, loopFlags(t.rotation.loop));
            }
            vectorTrack(ChunkId::ScaleTrack, t.scale, Vector(1.0f, 1.0f, 1.0f));
            if (!t.hide.empty()) w.hideTrack(t.hide);
            break;
        }
        case Node::Use::Camera:
            vectorTrack(ChunkId::PositionTrack, t.position, Vector(0.0f, 0.0f, 0.0f));
            scalarTrack(ChunkId::FovTrack, t.fov);
            scalarTrack(ChunkId::RollTrack, t.roll);
            break;
        case Node::Use::Target:
        case Node::Use::SpotTarget:
            vectorTrack(ChunkId::PositionTrack, t.position, Vector(0.0f, 0.0f, 0.0f));
            break;
        case Node::Use::Light:
            vectorTrack(ChunkId::PositionTrack, t.position, Vector(0.0f, 0.0f, 0.0f));
            // The colour track is written even when empty, and addLight, addSpotlight and
            // addAmbient always give it at least one key.
            w.colorTrack(t.colour.keys, loopFlags(t.colour.loop));
            break;
        case Node::Use::Spotlight:
            vectorTrack(ChunkId::PositionTrack, t.position, Vector(0.0f, 0.0f, 0.0f));
            w.colorTrack(t.colour.keys, loopFlags(t.colour.loop));
            scalarTrack(ChunkId::HotspotTrack, t.hotspot);
            scalarTrack(ChunkId::FalloffTrack, t.falloff);
            scalarTrack(ChunkId::RollTrack, t.roll);
            break;
        case Node::Use::Ambient:
            w.colorTrack(t.colour.keys, loopFlags(t.colour.loop));
            break;
    }
}

// The builder is not changed, so bytes() can be called again after further adds. Editor records
// and key-framer nodes are each written in the order they were added.
std::vector<uint8_t> SceneBuilder::bytes() const {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& main) {
        main.chunk(kVersionChunk, [](ChunkWriter& c) { c.u32(kFormatVersion); });
        main.chunk(ChunkId::EditorData, [&](ChunkWriter& editor) {
            editor.chunk(kMeshVersionChunk, [](ChunkWriter& c) { c.u32(kFormatVersion); });
            for (const MaterialDesc& m : materials_) editor.material(m);
            // The ambient chunk is written only once addAmbient has set a colour.
            if (ambient_) editor.ambientLight(*ambient_);
            for (size_t i = 0; i < records_.size(); ++i) {
                const Record& r = records_[i];
                switch (r.kind) {
                    case Record::Kind::Mesh: {
                        const ObjectDesc& o = objects_[r.object];
                        // The node whose name is this mesh's: its rest place and pivot give the
                        // mesh matrix and the world-space vertices.
                        int node = -1;
                        // The last matching object node wins. When no node matches, node stays -1
                        // and restPosition returns the origin.
                        for (size_t n = 0; n < nodes_.size(); ++n)
                            if (nodes_[n].use == Node::Use::Object && nodes_[n].desc.name == o.name) node = static_cast<int>(n);
                        const Vector origin = restPosition(node);
                        MeshDesc mesh;
                        mesh.name = o.name;
                        mesh.faces = o.geometry.faces;
                        mesh.texCoords = o.geometry.uv;
                        const float sx = o.mirrored ? -1.0f : 1.0f;
                        // A mirroring mesh matrix makes the reader flip x twice (through the
                        // matrix's inverse and its mirror step), so the vertices are stored as
                        // the authored ones moved to their place.
                        for (const Vector& v : o.geometry.vertices) mesh.vertices.push_back(v + o.pivot + origin);
                        // The matrix holds three axis rows and then the translation, and only the
                        // x axis is negated for a mirrored mesh.
                        mesh.meshMatrix = std::array<float, 12>{sx, 0, 0, 0, 1, 0, 0, 0, 1, origin.x, origin.y, origin.z};
                        if (!o.material.empty()) {
                            MaterialGroupDesc group{o.material, {}};
                            // All faces go into one material group, with face indices narrowed to
                            // 16 bits.
                            for (size_t f = 0; f < mesh.faces.size(); ++f) group.faces.push_back(static_cast<uint16_t>(f));
                            mesh.groups.push_back(group);
                        }
                        // Every face gets smoothing group 1, so the whole mesh shades as one
                        // smooth surface.
                        mesh.smoothing.assign(mesh.faces.size(), 1u);
                        editor.namedMesh(mesh);
                        break;
                    }
                    case Record::Kind::Camera:
                        editor.namedCamera(r.name, r.position, r.target, r.roll, r.lens);
                        break;
                    case Record::Kind::Light:
                        editor.namedLight(r.name, r.position, r.colour);
                        break;
                    case Record::Kind::Spotlight:
                        editor.namedLight(r.name, r.position, r.colour, [&](ChunkWriter& light) {
                            light.chunk(ChunkId::Spotlight, [&](ChunkWriter& spot) {
                                spot.point(r.target).f32(r.hotspot).f32(r.falloff);
                            });
                        });
                        break;
                }
            }
        });
        main.chunk(ChunkId::KeyFramer, [&](ChunkWriter& kf) {
            // The header holds a fixed word, the creator name and last_ as the final frame.
            kf.chunk(kKeyFrameHeaderChunk, [&](ChunkWriter& c) { c.u16(5).name("showgen").u32(last_); });
            kf.keyFrameSegment(first_, last_);
            // The current time is written as the segment's first frame.
            kf.chunk(kCurrentTimeChunk, [&](ChunkWriter& c) { c.u32(first_); });
            // Nodes are written in the order they were added, so each id equals its index and
            // parent references resolve.
            for (const Node& n : nodes_) kf.node(n.desc, [&](ChunkWriter& body) { writeTracks(body, n); });
        });
    });
    return w.bytes();
}

}  // namespace player::showgen
