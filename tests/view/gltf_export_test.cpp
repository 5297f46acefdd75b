// The glTF export's conversion, read back with tinygltf's loader and played by a small glTF
// evaluator of its own (linear, spherical and step interpolation, the node tree): pivots, an
// instance, a hide track, a mesh of several materials, spline tracks between their keys, the
// cameras, the up axis and the modelled pose, each against the scene's own per-frame update.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <cmath>
#include <map>

#include "scene/scene.h"
#include "support/corpus.h"
#include "support/test_files.h"
#include "view/gltf_builder.h"
#include "view/scene_view.h"
#include "view_scenes.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Column-major 4x4, glTF's convention.
struct Mat4 {
    // Starts as the identity. Element (row, column) is m[column * 4 + row], so each run of four
    // numbers is one column and m[12..14] hold the translation.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Product this × b, built column by column: entry (row, c) is this matrix's row dotted with
    // b's column c. In world(), parent × local sends a child's point through local first and then
    // through the parent.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    // Transforms p as a point (w = 1) by adding the translation column. The bottom row is never
    // read, so the result is only right for affine matrices.
    Vector apply(Vector p) const {
        return Vector(static_cast<float>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]),
                      static_cast<float>(m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]),
                      static_cast<float>(m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]));
    }
    // Determinant of the upper-left 3x3 block alone. It is negative when the axes are turned over
    // (a mirror) and zero when a scale of zero collapses them; the hide and mirror tests check
    // both cases.
    double det3() const {
        return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
    }
};

// Builds T × R × S in one matrix from glTF's translation, unit quaternion (x, y, z, w) and scale.
// Each rotation column is multiplied by its scale factor, and the translation goes in the last
// column. Example: q = (0, 0, 0.7071, 0.7071), a quarter turn about z, gives column 0 = (0, 1, 0),
// so the x axis turns onto y.
Mat4 trs(const std::vector<double>& t, const std::vector<double>& q, const std::vector<double>& s) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    // The rotation matrix, stored column by column as r[c * 3 + row] to match the loop below.
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    Mat4 out;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) out.m[c * 4 + row] = r[c * 3 + row] * s[c];
    out.m[12] = t[0];
    out.m[13] = t[1];
    out.m[14] = t[2];
    return out;
}

// The glTF asset read back from its .glb, and played.
class Played {
public:
    // Loads the .glb from memory. On failure loaded is false and error holds tinygltf's error and
    // warning text, which each test prints through its ASSERT.
    explicit Played(const std::vector<uint8_t>& glb) {
        tinygltf::TinyGLTF loader;
        // The image callback accepts every image without decoding it, so no image decoder is
        // needed and only the image records are checked.
        loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                                 int, void*) { return true; },
                              nullptr);
        std::string err, warn;
        loaded = loader.LoadBinaryFromMemory(&model, &err, &warn, glb.data(), static_cast<unsigned>(glb.size()));
        error = err + warn;
        // parent[i] stays -1 for a root; the scan of every node's children list fills in the rest,
        // and world() climbs these links.
        parent.assign(model.nodes.size(), -1);
        for (size_t i = 0; i < model.nodes.size(); ++i)
            for (int c : model.nodes[i].children) parent[c] = static_cast<int>(i);
    }

    // Copies an accessor's values out as floats: count times the components of its type (3 for
    // VEC3, 4 for VEC4, 1 for SCALAR), starting at the buffer view's offset plus the accessor's.
    // The bytes are taken as tightly packed 4-byte floats; its callers pass position, normal, and
    // animation time and value accessors.
    std::vector<float> floats(int accessor) const {
        const tinygltf::Accessor& a = model.accessors[accessor];
        const tinygltf::BufferView& v = model.bufferViews[a.bufferView];
        const size_t n = a.count * tinygltf::GetNumComponentsInType(a.type);
        std::vector<float> out(n);
        std::memcpy(out.data(), model.buffers[v.buffer].data.data() + v.byteOffset + a.byteOffset, n * 4);
        return out;
    }

    // A node's world matrix at time t (in seconds, as a player's float clock holds them).
    Mat4 world(int node, float t) const {
        // Recurses up the parent chain, so the root's matrix is applied last: world = root × … ×
        // parent × local, each level sampled at the same t.
        Mat4 local = localAt(node, t);
        // A root's world matrix is its local matrix.
        return parent[node] < 0 ? local : world(parent[node], t) * local;
    }

    // Index of the first node with this name, or -1; the tests check it with ASSERT_GE before
    // using it.
    int findNode(const std::string& name) const {
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].name == name) return static_cast<int>(i);
        return -1;
    }

    tinygltf::Model model;
    bool loaded = false;
    std::string error;
    std::vector<int> parent;

private:
    // The node's pose at t. It starts from the node's static translation, rotation and scale,
    // using glTF's defaults where a field is absent. Each part is then replaced by the value of
    // any animation channel aimed at this node and that path.
    Mat4 localAt(int node, float t) const {
        const tinygltf::Node& n = model.nodes[node];
        std::vector<double> tr = n.translation.empty() ? std::vector<double>{0, 0, 0} : n.translation;
        std::vector<double> q = n.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : n.rotation;
        std::vector<double> s = n.scale.empty() ? std::vector<double>{1, 1, 1} : n.scale;
        for (const tinygltf::Animation& a : model.animations)
            for (const tinygltf::AnimationChannel& c : a.channels) {
                if (c.target_node != node) continue;
                const tinygltf::AnimationSampler& sampler = a.samplers[c.sampler];
                // Times and values are copied afresh for each channel on each call; values holds
                // width numbers per key, in key order.
                const std::vector<float> times = floats(sampler.input), values = floats(sampler.output);
                // Rotations are four-wide quaternions; translations and scales are three-wide
                // vectors.
                const size_t width = c.target_path == "rotation" ? 4 : 3;
                std::vector<double>& out = c.target_path == "rotation" ? q : c.target_path == "scale" ? s : tr;
                // k ends as the last key whose time is at or before t, or 0 when t comes before
                // the first key. Example: times {0, 0.5, 1} and t = 0.7 give k = 1 and u = (0.7 -
                // 0.5) / 0.5 = 0.4.
                size_t k = 0;
                while (k + 1 < times.size() && times[k + 1] <= t) ++k;
                // u stays 0 before the first key and at or past the last one, where there is no
                // next key, so the key's value is held; next is clamped for the same case.
                const double u = k + 1 < times.size() && t > times[k] ? (t - times[k]) / (times[k + 1] - times[k]) : 0.0;
                const size_t next = std::min(k + 1, times.size() - 1);
                // Starts from key k's value; STEP samplers and exact key times keep it unchanged.
                for (size_t i = 0; i < width; ++i) out[i] = values[k * width + i];
                if (sampler.interpolation == "STEP" || u == 0.0) continue;
                if (width == 3) {
                    for (size_t i = 0; i < 3; ++i) out[i] += u * (values[next * 3 + i] - values[k * 3 + i]);
                } else {
                    // Spherical interpolation. d is the cosine between the two quaternions, and a
                    // negative d flips the second so the turn takes the shorter way, as glTF
                    // players do.
                    double d = 0;
                    for (size_t i = 0; i < 4; ++i) d += values[k * 4 + i] * values[next * 4 + i];
                    const double sign = d < 0 ? -1 : 1;
                    // Clamped to 1 so rounding just above 1 cannot make acos return NaN.
                    d = std::min(1.0, std::fabs(d));
                    const double angle = std::acos(d);
                    // Below a micro-radian the sines vanish, so the weights fall back to the
                    // linear ones (1 - u, u).
                    const double a0 = angle < 1e-6 ? 1 - u : std::sin((1 - u) * angle) / std::sin(angle);
                    const double a1 = angle < 1e-6 ? u : std::sin(u * angle) / std::sin(angle);
                    for (size_t i = 0; i < 4; ++i) out[i] = a0 * values[k * 4 + i] + sign * a1 * values[next * 4 + i];
                }
            }
        // Animated or not, the pose is composed the same way as a static node's.
        return trs(tr, q, s);
    }
};

// A scene file loaded as the export loads it (the viewer's leniency, tracks prepared).
struct Loaded {
    // Declared first, so it is built before the constructor body loads the file into it.
    SceneView view;
    std::vector<uint8_t> bytes;
    // The converter's output. Its meshNodes pair scene nodes with the index of the glTF node that
    // holds their mesh, and firstFrame and lastFrame give the exported range.
    GltfAsset asset;
    // The export's mapping from scene coordinates to glTF's, set from the same up axis and scale,
    // so the tests compare update and asset both in glTF space.
    GltfSpace space;

    Loaded(const fs::path& file, const GltfOptions& options) {
        // EXPECT rather than ASSERT, because a constructor cannot return early: a failed load is
        // recorded and the conversion still runs on whatever the view holds.
        EXPECT_EQ(view.load(file), 0) << view.loadMessage();
        // Prepares the tracks as the viewer does, so the scene.update that the comparisons drive
        // matches what the viewer shows.
        view.prepareContent();
        bytes = test::readFileBytes(file);
        // The converter gets the raw bytes and the file's folder as well as the parsed scene, so
        // it can read settings from the file and look for maps beside it.
        asset = convertToGltf(view.scene(), file.parent_path(), bytes, options);
        space.turn = upAxisTurn(options.up);
        space.scale = options.scale;
    }
};

// The largest distance, over the given frames, between where the update puts each drawn mesh
// node's vertices (up to 16 of each) and where the glTF asset puts them, as a fraction of the
// model's size (its reach from the origin at the first frame). Between key frames the segments
// where the update turns the long way round (its rotation keys more than half a turn apart, as
// the file asks; glTF's interpolation takes the short way unless the export samples the turn)
// are counted too, for the figures: there the update's point lies farther from the middle of
// its two key frames' points than they lie from each other.
struct Difference {
    // The worst distance found, divided by the model's size before it is returned.
    double largest = 0.0;
    // Node-frame pairs compared; a node that is hidden, faceless or not a mesh at a frame is not
    // counted.
    int compared = 0;
    // Node-frame pairs flagged as turning the long way; only fractional frames can be flagged.
    int longWay = 0;
    // Node name and frame of the worst pair, for failure messages.
    std::string worst;
};

// Steps the scene's own update through each frame and checks each drawn mesh node's sampled
// vertices against that node's glTF world matrix at the matching time. It leaves the scene updated
// to the last frame it asked for.
Difference compareWithUpdate(Loaded& loaded, const Played& played, const std::vector<float>& frames, int fps) {
    Scene& scene = loaded.view.scene();
    Difference d;
    // Starts just above zero, so a model lying at the origin divides by a tiny number rather than
    // by zero.
    double size = 1e-6;
    // Returns one list per entry of meshNodes, in the same order, even for a skipped node, so
    // index n means the same node in both loops below.
    const auto pointsAt = [&](float frame) {
        scene.update(frame);
        std::vector<std::vector<Vector>> points;
        for (const auto& [node, g] : loaded.asset.meshNodes) {
            points.emplace_back();
            const Mesh* mesh = recordAs<Mesh>(node->record);
            if (mesh == nullptr || mesh->faces.empty() || node->hidden) continue;
            // Uses the same stride as the comparison loop, so point k here is vertex i there.
            // Example: 100 vertices give a stride of 6 and points at vertices 0, 6, …, 96; 8
            // vertices give a stride of 1 and all eight points.
            for (size_t i = 0; i < mesh->vertices.size(); i += std::max<size_t>(1, mesh->vertices.size() / 16))
                points.back().push_back(loaded.space.world(node->matrix.transformPoint(mesh->vertices[i])));
        }
        return points;
    };
    for (const float frame : frames) {
        // At a key frame the update is compared with the asset only; at a fractional frame the two
        // key frames around it are also sampled for the long-way check.
        const bool between = frame != std::floor(frame);
        std::vector<std::vector<Vector>> before, after;
        if (between) {
            // Each pointsAt call re-runs the update, so the key-frame samples must be taken before
            // or after, never during, the use of ours.
            before = pointsAt(std::floor(frame));
            after = pointsAt(std::ceil(frame));
        }
        // The middle of the chord, for a point a quarter of the way.
        const float share = frame - std::floor(frame);
        const std::vector<std::vector<Vector>> ours = pointsAt(frame);
        // glTF time zero is the export's first frame. Example: with first frame 10 at 25 frames a
        // second, frame 20 plays at 0.4 s.
        const float t = (frame - static_cast<float>(loaded.asset.firstFrame)) / static_cast<float>(fps);
        for (size_t n = 0; n < loaded.asset.meshNodes.size(); ++n) {
            const auto& [node, g] = loaded.asset.meshNodes[n];
            // Skipped where pointsAt drew nothing for this node at this frame.
            if (ours[n].empty()) continue;
            const Mesh* mesh = recordAs<Mesh>(node->record);
            const Mat4 world = played.world(g, t);
            // The glTF positions are read by the scene vertex's own index i, so vertex i of the
            // scene's mesh must be POSITION entry i of primitive 0.
            const std::vector<float> p =
                played.floats(played.model.meshes[played.model.nodes[g].mesh].primitives[0].attributes.at("POSITION"));
            bool longWay = false;
            double largest = 0.0;
            size_t k = 0;
            for (size_t i = 0; i < mesh->vertices.size(); i += std::max<size_t>(1, mesh->vertices.size() / 16), ++k) {
                const Vector theirs = world.apply(Vector(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]));
                // The model's size is measured at the first frame only, so every later frame is
                // scaled by that same figure.
                if (frame == frames.front()) size = std::max<double>(size, ours[n][k].length());
                largest = std::max<double>(largest, (ours[n][k] - theirs).length());
                if (between && k < before[n].size() && k < after[n].size()) {
                    const Vector middle = before[n][k] + (after[n][k] - before[n][k]) * share;
                    // Flagged when the update's point lies farther from the chord point than the
                    // chord is long, plus a tolerance of a thousandth of the model's size.
                    longWay = longWay || (ours[n][k] - middle).length() > (after[n][k] - before[n][k]).length() + 1e-3 * size;
                }
            }
            ++d.compared;
            if (longWay) ++d.longWay;
            if (largest > d.largest) {
                d.largest = largest;
                d.worst = node->name + " at frame " + std::to_string(frame);
            }
        }
    }
    // Taken as a fraction of the model's size, so the 0.01-scale export and the corpus's varied
    // models share one tolerance.
    d.largest /= size;
    return d;
}

class GltfExport : public ::testing::Test {
protected:
    // Each test gets its own temporary folder for the scene files it writes.
    test::TempDir dir_;
};

// Key frames 0 to 40: "Arm" (two materials, a pivot, a spline path with tension, continuity
// and bias, a rotation and a scale), its child "Ball" hidden from 10 to 24, and a second node
// of the Ball mesh ("Ball2", an instance) elsewhere.
std::vector<uint8_t> partsFile() {
    // Chunks nest through the callbacks: the editor data (materials and meshes) comes first and
    // the key-framer data last, which the cut-short program test relies on.
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Red", .diffuse = Fcol(1.0f, 0.0f, 0.0f)});
            e.material(MaterialDesc{.name = "Blue", .diffuse = Fcol(0.0f, 0.0f, 1.0f)});
            // A 4 × 2 × 2 box from (1, -1, -1). Its twelve triangles are split evenly between the
            // two material groups below, six each.
            MeshDesc arm = test::boxMesh("Arm", Vector(1.0f, -1.0f, -1.0f), Vector(4.0f, 2.0f, 2.0f), "Red");
            arm.groups = {{"Red", {0, 1, 2, 3, 4, 5}}, {"Blue", {6, 7, 8, 9, 10, 11}}};
            // Identity axes with (2, 0, 0) in the last three numbers; the mirror test uses the
            // same layout with its first number negated.
            arm.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
            e.namedMesh(arm);
            MeshDesc ball = test::boxMesh("Ball", Vector(-0.5f, -0.5f, -0.5f), 1.0f, "Blue");
            ball.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            e.namedMesh(ball);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 40);
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Arm", .pivot = Vector(1.0f, 0.5f, 0.0f)},
                   [](ChunkWriter& n) {
                       // Path keys at frames 0, 20 and 40. The first two carry spline settings and
                       // the last is plain, so the path bends between keys and the halfway
                       // comparison sees the bend.
                       const VectorKeyDesc path[] = {{0, {0, 0, 0}, {0x07, 0.3f, -0.4f, 0.5f}},
                                                     {20, {10, 0, 5}, {0x1F, -0.2f, 0.6f, -0.3f, 0.5f, 0.25f}},
                                                     {40, {0, 10, 0}}};
                       n.vectorTrack(ChunkId::PositionTrack, path);
                       // Angle-and-axis keys: the middle key carries a spline setting, and the
                       // last turns about x rather than z.
                       const RotationKeyDesc turn[] = {{0, 0.0f, {0, 0, 1}}, {20, 1.2f, {0, 0, 1}, {0x01, 0.5f}},
                                                       {40, 0.8f, {1, 0, 0}}};
                       n.rotationTrack(turn);
                       const VectorKeyDesc size[] = {{0, {1, 1, 1}}, {40, {2, 1, 0.5f}}};
                       n.vectorTrack(ChunkId::ScaleTrack, size);
                   });
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 1, .name = "Ball", .parent = 0}, [](ChunkWriter& n) {
                const VectorKeyDesc at[] = {{0, {0, 3, 0}}};
                n.vectorTrack(ChunkId::PositionTrack, at);
                // Hidden from frame 10 until frame 25, where it shows again; the hide test checks
                // both edges.
                const uint32_t hide[] = {10, 25};
                n.hideTrack(hide);
            });
            // Same mesh name as the node above, so both nodes use the Ball mesh; the instance name
            // gives this node its own name.
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 2, .name = "Ball", .instanceName = "Ball2",
                            .pivot = Vector(0.25f, 0.0f, 0.0f)},
                   [](ChunkWriter& n) {
                       const VectorKeyDesc at[] = {{0, {-5, 5, 0}}, {40, {-5, 5, 8}}};
                       n.vectorTrack(ChunkId::PositionTrack, at);
                   });
        });
    });
    return w.bytes();
}

TEST_F(GltfExport, NodesFollowTheUpdateAtEveryKeyFrameAndBetween) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    struct Case {
        UpAxis up;
        float scale;
    };
    // Each up axis turns the asset a different way, and the 0.01 scale shrinks it; because
    // differences are fractions of the model's size, one tolerance serves all three cases.
    for (const Case c : {Case{UpAxis::Z, 1.0f}, Case{UpAxis::Y, 1.0f}, Case{UpAxis::X, 0.01f}}) {
        SCOPED_TRACE(std::string("up ") + upAxisName(c.up) + ", scale " + std::to_string(c.scale));
        Loaded loaded(file, GltfOptions{.up = c.up, .scale = c.scale});
        const Played played(glbBytes(loaded.asset));
        ASSERT_TRUE(played.loaded) << played.error;
        std::vector<float> keys, between;
        for (int f = 0; f <= 40; ++f) keys.push_back(static_cast<float>(f));
        // Quarter and half frames between each pair of the 41 key frames, 80 in all.
        for (int f = 0; f < 40; ++f) between.insert(between.end(), {static_cast<float>(f) + 0.25f, static_cast<float>(f) + 0.5f});
        const Difference atKeys = compareWithUpdate(loaded, played, keys, 30);
        // 41 frames × 3 mesh nodes = 123, less the 15 frames (10 to 24) where the Ball is hidden:
        // 108.
        EXPECT_GT(atKeys.compared, 80);
        EXPECT_LT(atKeys.largest, 1e-5) << atKeys.worst;
        // Between key frames glTF interpolates the samples linearly; the spline bends a little.
        const Difference halfway = compareWithUpdate(loaded, played, between, 30);
        EXPECT_LT(halfway.largest, 5e-3) << halfway.worst;
    }
}

TEST_F(GltfExport, SharesAnInstancedMeshAndSplitsMaterials) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    Loaded loaded(file, GltfOptions{});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    const tinygltf::Model& model = played.model;
    // Ball counts once even though two nodes show it, so the instance shares its mesh rather than
    // copying it.
    ASSERT_EQ(model.meshes.size(), 2u);  // Arm, and Ball once for both of its nodes
    int ballUsers = 0;
    // A bool adds 1 for each node whose mesh is named Ball: the Ball and Ball2 nodes.
    for (const tinygltf::Node& node : model.nodes) ballUsers += node.mesh >= 0 && model.meshes[node.mesh].name == "Ball";
    EXPECT_EQ(ballUsers, 2);
    // Picks whichever of the two meshes is named Arm.
    const tinygltf::Mesh& arm = model.meshes[0].name == "Arm" ? model.meshes[0] : model.meshes[1];
    ASSERT_EQ(arm.primitives.size(), 2u);
    std::map<std::string, std::vector<double>> colours;
    for (const tinygltf::Primitive& p : arm.primitives) {
        // One primitive per material, so each primitive's material names which group it holds.
        const tinygltf::Material& m = model.materials[p.material];
        colours[m.name] = m.pbrMetallicRoughness.baseColorFactor;
        EXPECT_EQ(model.accessors[p.indices].count, 18u) << m.name;  // six faces each
    }
    EXPECT_EQ(colours["Red"], (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(colours["Blue"], (std::vector<double>{0, 0, 1, 1}));
    // The mesh's normals are unit vectors pointing out of the box.
    const std::vector<float> n = played.floats(arm.primitives[0].attributes.at("NORMAL"));
    const std::vector<float> p = played.floats(arm.primitives[0].attributes.at("POSITION"));
    Vector centre(0, 0, 0);
    // Average of all positions, each weighted by 3 / p.size(), which is one over the vertex count.
    // For a box this is its middle, so every outward normal points away from it.
    for (size_t i = 0; i < p.size(); i += 3) centre += Vector(p[i], p[i + 1], p[i + 2]) * (3.0f / static_cast<float>(p.size()));
    for (size_t i = 0; i < n.size(); i += 3) {
        const Vector normal(n[i], n[i + 1], n[i + 2]);
        EXPECT_NEAR(normal.length(), 1.0f, 1e-5f);
        EXPECT_GT(dot(normal, Vector(p[i], p[i + 1], p[i + 2]) - centre), 0.0f) << "vertex " << i / 3;
    }
}

TEST_F(GltfExport, HideTrackShrinksTheMeshByStepsWhileHidden) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    Loaded loaded(file, GltfOptions{});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    // The glTF node holding the Ball's mesh, named after the node plus " mesh"; the hide is
    // applied to this holder.
    const int holder = played.findNode("Ball mesh");
    ASSERT_GE(holder, 0);
    struct Case {
        float frame;
        bool hidden;
    };
    // The frames straddle both edges of the hidden span (9.5 and 10, 24.9 and 25), so a change
    // spread across the frame would fail. An exact zero shows the scale drops to nothing rather
    // than shrinking.
    for (const Case c : {Case{0, false}, Case{9, false}, Case{9.5f, false}, Case{10, true}, Case{17.5f, true},
                         Case{24, true}, Case{24.9f, true}, Case{25, false}, Case{40, false}}) {
        // Seconds at the default 30 frames a second, with the range starting at frame 0.
        const double det = played.world(holder, c.frame / 30.0f).det3();
        if (c.hidden)
            EXPECT_EQ(det, 0.0) << "frame " << c.frame;
        else
            EXPECT_GT(std::fabs(det), 0.1) << "frame " << c.frame;
    }
    // The node itself is not hidden: its children would vanish with it.
    EXPECT_GT(std::fabs(played.world(played.findNode("Ball"), 15.0f / 30.0f).det3()), 0.1);
}

TEST_F(GltfExport, ModelledPoseWritesEveryMeshOnceWhereTheFileStoresIt) {
    const fs::path file = dir_.path() / "pair.3ds";
    test::writeFile(file, test::scatteredPairFile(50.0f));
    // Modelled pose: the meshes as the file stores them, with no animation.
    Loaded loaded(file, GltfOptions{.pose = Pose::Modelled});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    EXPECT_TRUE(played.model.animations.empty());
    ASSERT_EQ(played.model.meshes.size(), 2u);
    // The stored boxes span x -3 to 3, y -1 to 1 (glTF's -z) and z -1 to 1 (glTF's y).
    Vector low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (const tinygltf::Node& node : played.model.nodes) {
        if (node.mesh < 0) continue;
        // Raw POSITION values with no node matrix applied, so the stored coordinates must sit in
        // the mesh data itself.
        const std::vector<float> p = played.floats(played.model.meshes[node.mesh].primitives[0].attributes.at("POSITION"));
        for (size_t i = 0; i < p.size(); i += 3) {
            low = Vector(std::min(low.x, p[i]), std::min(low.y, p[i + 1]), std::min(low.z, p[i + 2]));
            high = Vector(std::max(high.x, p[i]), std::max(high.y, p[i + 1]), std::max(high.z, p[i + 2]));
        }
    }
    EXPECT_NEAR(low.x, -3.0f, 1e-5f);
    EXPECT_NEAR(high.x, 3.0f, 1e-5f);
    EXPECT_NEAR(low.y, -1.0f, 1e-5f);
    EXPECT_NEAR(high.y, 1.0f, 1e-5f);
    EXPECT_NEAR(low.z, -1.0f, 1e-5f);
    EXPECT_NEAR(high.z, 1.0f, 1e-5f);
}

// A camera that moves past a box and rolls, an omni light that moves, a spotlight: the camera's
// node stands one unit behind the update's eye (the renderer's projection centre) looking at
// its target, with the roll's up; the lights where the update puts them.
std::vector<uint8_t> camerasAndLightsFile() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .diffuse = Fcol(0.5f, 0.5f, 0.5f)});
            e.namedMesh(test::boxMesh("Box", Vector(-1.0f, -1.0f, -1.0f), 2.0f, "Grey"));
            e.namedCamera("Cam", Vector(0, -20, 5), Vector(0, 0, 0), 0.0f, 50.0f);
            e.namedLight("Lamp", Vector(5, -5, 10), Fcol(1.0f, 0.9f, 0.8f));
            e.namedLight("Spot", Vector(-5, -5, 10), Fcol(0.5f, 0.5f, 1.0f), [](ChunkWriter& l) {
                // Aimed at the origin, with 20 and 40 written after the target; the test reads
                // them back halved as glTF's inner and outer cone angles, 10 and 20 degrees.
                l.chunk(ChunkId::Spotlight, [](ChunkWriter& s) { s.point(Vector(0, 0, 0)).f32(20.0f).f32(40.0f); });
            });
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 20);
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Box"});
            // The camera and its target are two key-framer nodes with the same name, told apart by
            // their tags.
            k.node(NodeDesc{.tag = ChunkId::CameraNode, .id = 1, .name = "Cam"}, [](ChunkWriter& n) {
                const VectorKeyDesc at[] = {{0, {0, -20, 5}}, {20, {15, -15, 8}}};
                n.vectorTrack(ChunkId::PositionTrack, at);
                // Roll goes from 0 at frame 0 to 30 at frame 20; the roll check below follows it.
                const ScalarKeyDesc roll[] = {{0, 0.0f}, {20, 30.0f}};
                n.scalarTrack(ChunkId::RollTrack, roll);
                // A 45-degree field of view, which the test expects converted to glTF's vertical
                // yfov.
                const ScalarKeyDesc fov[] = {{0, 45.0f}};
                n.scalarTrack(ChunkId::FovTrack, fov);
            });
            k.node(NodeDesc{.tag = ChunkId::TargetNode, .id = 2, .name = "Cam"}, [](ChunkWriter& n) {
                const VectorKeyDesc at[] = {{0, {0, 0, 0}}, {20, {0, 0, 2}}};
                n.vectorTrack(ChunkId::PositionTrack, at);
            });
            k.node(NodeDesc{.tag = ChunkId::LightNode, .id = 3, .name = "Lamp"}, [](ChunkWriter& n) {
                const VectorKeyDesc at[] = {{0, {5, -5, 10}}, {20, {-5, -5, 10}}};
                n.vectorTrack(ChunkId::PositionTrack, at);
                const ColorKeyDesc colour[] = {{0, Fcol(1.0f, 0.9f, 0.8f)}};
                n.colorTrack(colour);
            });
        });
    });
    return w.bytes();
}

TEST_F(GltfExport, CamerasLookAndLightsStandAsTheUpdateSays) {
    const fs::path file = dir_.path() / "camera.3ds";
    test::writeFile(file, camerasAndLightsFile());
    Loaded loaded(file, GltfOptions{});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    ASSERT_EQ(played.model.cameras.size(), 1u);
    // 45 degrees across the width of a 4:3 picture.
    EXPECT_NEAR(played.model.cameras[0].perspective.yfov, 2.0 * std::atan(std::tan(22.5 * M_PI / 180.0) * 0.75), 1e-6);
    ASSERT_EQ(played.model.lights.size(), 2u);
    // In the order the file lists them: Lamp, then Spot.
    EXPECT_EQ(played.model.lights[0].type, "point");
    EXPECT_EQ(played.model.lights[1].type, "spot");
    EXPECT_NEAR(played.model.lights[1].spot.innerConeAngle, 10.0 * M_PI / 180.0, 1e-6);
    EXPECT_NEAR(played.model.lights[1].spot.outerConeAngle, 20.0 * M_PI / 180.0, 1e-6);
    // findNode takes the first node with each name.
    const int cam = played.findNode("Cam"), lamp = played.findNode("Lamp");
    ASSERT_GE(cam, 0);
    ASSERT_GE(lamp, 0);
    Scene& scene = loaded.view.scene();
    const Camera& camera = *scene.cameras[0];
    for (const float frame : {0.0f, 5.0f, 10.5f, 20.0f}) {
        SCOPED_TRACE(frame);
        scene.update(frame);
        // Seconds at the default 30 frames a second, with the range starting at frame 0.
        const Mat4 w = played.world(cam, frame / 30.0f);
        const Vector eye = loaded.space.world(camera.position), target = loaded.space.world(camera.target);
        const Vector at(static_cast<float>(w.m[12]), static_cast<float>(w.m[13]), static_cast<float>(w.m[14]));
        // A glTF camera looks down its own -z, so the view direction is minus the world matrix's
        // third column; the second column is its up and the fourth its place.
        const Vector forward = normalised(Vector(static_cast<float>(-w.m[8]), static_cast<float>(-w.m[9]), static_cast<float>(-w.m[10])));
        // One unit behind the eye, along the view.
        EXPECT_NEAR((at - (eye - normalised(target - eye))).length(), 0.0f, 2e-3f);
        EXPECT_GT(dot(forward, normalised(target - eye)), 0.99999f);
        // The roll: the camera's up leans as the renderer's (sin r, cos r, 0) up does.
        const Vector up(static_cast<float>(w.m[4]), static_cast<float>(w.m[5]), static_cast<float>(w.m[6]));
        const float r = camera.roll * static_cast<float>(M_PI) / 180.0f;
        // Rebuilds the renderer's frame: z points back from the target to the eye, x runs across,
        // and cross(x, z) is the rolled up, turned into glTF's axes by worldDirection. Example: at
        // frame 20 a roll of 30 degrees gives the up hint (0.5, 0.866, 0).
        const Vector z = normalised(camera.position - camera.target);
        const Vector x = normalised(cross(z, Vector(std::sin(r), std::cos(r), 0.0f)));
        EXPECT_GT(dot(up, normalised(loaded.space.worldDirection(cross(x, z)))), 0.9999f);
        const Mat4 l = played.world(lamp, frame / 30.0f);
        // lights[0] is the Lamp, the only light with a key-framer node here.
        const Vector lit = loaded.space.world(scene.lights[0]->position);
        EXPECT_NEAR((Vector(static_cast<float>(l.m[12]), static_cast<float>(l.m[13]), static_cast<float>(l.m[14])) - lit).length(), 0.0f, 1e-3f);
    }
}

TEST_F(GltfExport, ViewerLightsOnlyWhenAsked) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    for (const bool asked : {false, true}) {
        Loaded loaded(file, GltfOptions{.addedLights = asked});
        const Played played(glbBytes(loaded.asset));
        ASSERT_TRUE(played.loaded) << played.error;
        // partsFile has no lights, so every light present is one the export adds: three when
        // asked, none otherwise.
        ASSERT_EQ(played.model.lights.size(), asked ? 3u : 0u);
        for (const tinygltf::Light& light : played.model.lights) EXPECT_EQ(light.type, "directional");
    }
}

TEST_F(GltfExport, FromToAndFpsSetTheRangeAndItsClock) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    Loaded loaded(file, GltfOptions{.fps = 25, .from = 10, .to = 20});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    ASSERT_EQ(played.model.animations.size(), 1u);
    double end = 0.0;
    // The latest key time over all samplers is the clip's length: (20 - 10) / 25 = 0.4 s, with the
    // first exported frame at time zero.
    for (const tinygltf::AnimationSampler& sampler : played.model.animations[0].samplers)
        end = std::max(end, played.model.accessors[sampler.input].maxValues[0]);
    EXPECT_NEAR(end, 10.0 / 25.0, 1e-6);
    std::vector<float> keys;
    for (int f = 10; f <= 20; ++f) keys.push_back(static_cast<float>(f));
    // 25 here to match the option, for the frame-to-seconds conversion.
    const Difference atKeys = compareWithUpdate(loaded, played, keys, 25);
    // 11 frames × 3 nodes = 33, less the 11 frames where the Ball is hidden (all of 10 to 20 lie
    // inside its span of 10 to 24): 22.
    EXPECT_GT(atKeys.compared, 20);
    EXPECT_LT(atKeys.largest, 1e-5) << atKeys.worst;
}

// A mirrored mesh (its mesh matrix turns the axes over) with a pivot, turning: its node holds
// it flipped back, and it follows the update.
TEST_F(GltfExport, MirroredMeshFollowsTheUpdate) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .diffuse = Fcol(0.5f, 0.5f, 0.5f)});
            MeshDesc mesh = test::boxMesh("Mirror", Vector(1.0f, -1.0f, -1.0f), Vector(3.0f, 1.0f, 2.0f), "Grey");
            // A -1 as the first axis number turns the mesh over, so its 3x3 determinant is -1.
            mesh.meshMatrix = std::array<float, 12>{-1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
            e.namedMesh(mesh);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 10);
            k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Mirror", .pivot = Vector(0.5f, 0.25f, 0.0f)},
                   [](ChunkWriter& n) {
                       const VectorKeyDesc at[] = {{0, {-2, 0, 0}}, {10, {-2, 4, 0}}};
                       n.vectorTrack(ChunkId::PositionTrack, at);
                       const RotationKeyDesc turn[] = {{0, 0.0f, {0, 0, 1}}, {10, 1.0f, {0, 0, 1}}};
                       n.rotationTrack(turn);
                   });
        });
    });
    const fs::path file = dir_.path() / "mirror.3ds";
    test::writeFile(file, w.bytes());
    Loaded loaded(file, GltfOptions{});
    const Played played(glbBytes(loaded.asset));
    ASSERT_TRUE(played.loaded) << played.error;
    const int holder = played.findNode("Mirror mesh");
    ASSERT_GE(holder, 0);
    // The holder's world matrix keeps a negative determinant, so the flip is carried by the node's
    // matrix.
    EXPECT_LT(played.world(holder, 0.0f).det3(), 0.0);
    std::vector<float> keys;
    for (int f = 0; f <= 10; ++f) keys.push_back(static_cast<float>(f));
    const Difference atKeys = compareWithUpdate(loaded, played, keys, 30);
    // One mesh node, visible at each of the 11 frames.
    EXPECT_EQ(atKeys.compared, 11);
    EXPECT_LT(atKeys.largest, 1e-5) << atKeys.worst;
}

TEST_F(GltfExport, SameAssetEveryRun) {
    const fs::path file = dir_.path() / "parts.3ds";
    test::writeFile(file, partsFile());
    Loaded first(file, GltfOptions{});
    Loaded second(file, GltfOptions{});
    // Byte-for-byte equal: the conversion must give the same bytes from the same file every time.
    EXPECT_EQ(glbBytes(first.asset), glbBytes(second.asset));
}

// Every corpus file the reader takes: the asset loads back, and its meshes follow the update
// at every key frame and halfway between (the figures go to the test's output).
TEST_F(GltfExport, CorpusAnimationsFollowTheUpdate) {
    const std::vector<fs::path> files = test::corpusSceneFiles();
    // Skipped rather than failed where no corpus is present.
    if (files.empty()) GTEST_SKIP() << "no corpus at " << test::corpusDir("3ds");
    for (const fs::path& file : files) {
        SceneView probe;
        // Files the viewer refuses are left out; only those it loads are exported.
        if (probe.load(file) != 0) continue;
        SCOPED_TRACE(file.filename().string());
        Loaded loaded(file, GltfOptions{});
        const Played played(glbBytes(loaded.asset));
        ASSERT_TRUE(played.loaded) << played.error;
        std::vector<float> keys, between;
        for (int32_t f = loaded.asset.firstFrame; f <= loaded.asset.lastFrame; ++f) {
            keys.push_back(static_cast<float>(f));
            // A third and two thirds of the way: between the export's samples, which lie on key
            // frames and, where a track bends, on their quarters.
            if (f < loaded.asset.lastFrame)
                between.insert(between.end(), {static_cast<float>(f) + 1.0f / 3.0f, static_cast<float>(f) + 2.0f / 3.0f});
        }
        const Difference atKeys = compareWithUpdate(loaded, played, keys, 30);
        const Difference halfway = compareWithUpdate(loaded, played, between, 30);
        // Printed for every file, so the figures can be read from the test's output even when the
        // checks pass.
        std::printf("%-40s frames %d-%d: at key frames %.2e, between %.2e of the model's size (%d of %d node "
                    "segments where the update turns the long way round)\n",
                    file.filename().string().c_str(), loaded.asset.firstFrame, loaded.asset.lastFrame, atKeys.largest,
                    halfway.largest, halfway.longWay, halfway.compared);
        // Ten times looser than the synthetic tests' 1e-5 at key frames.
        EXPECT_LT(atKeys.largest, 1e-4) << atKeys.worst;
        // A third and two thirds of the way between key frames, long turns included, the
        // samples miss the splines by at most 1 % of the model's size (bb_mak_running: a run of
        // 24 key frames whose limbs turn up to half a turn each, and more in 262 segments).
        EXPECT_LT(halfway.largest, 1e-2) << halfway.worst;
    }
}


// 3ds-view --export as a program: refusals, a file cut short, a missing map, an output that
// cannot be written, the .gltf's files beside it.
class GltfProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test in this fixture is skipped before it runs when the program has not been built.
        if (!fs::exists(program())) GTEST_SKIP() << "3ds-view is not built";
    }
    // The built program, under the binary directory's bin folder.
    static fs::path program() { return fs::path(PLAYER_BINARY_DIR) / "bin" / "3ds-view"; }

    struct Run {
        int status = -1;
        std::string err;
    };
    Run run(const std::vector<std::string>& args) {
        // Wraps text in single quotes for the shell, writing each ' inside as '\'' (close, escaped
        // quote, reopen). Example: it's becomes 'it'\''s'.
        const auto quote = [](const std::string& text) {
            std::string q = "'";
            for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
            return q + "'";
        };
        std::string command = quote(program().string());
        for (const std::string& a : args) command += " " + quote(a);
        const fs::path err = dir_.path() / "stderr.txt";
        // No input, output thrown away, and errors sent to a file that is read back below.
        command += " </dev/null >/dev/null 2>" + quote(err.string());
        Run result;
        const int status = std::system(command.c_str());
        // The exit code when the program exited normally, -1 otherwise, so a run ended another way
        // matches no expected status.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        result.err = text.str();
        // Removed so outputs() never lists it.
        fs::remove(err);
        return result;
    }
    // The files in the test's folder but the inputs.
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().extension() != ".3ds" && entry.path().filename() != "wood.jpg") names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    test::TempDir dir_;
};

// A box whose material names a map; `withMap` writes the map beside it.
fs::path mappedBox(const fs::path& dir, bool withMap) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            // The material names wood.jpg, which is looked for beside the scene file.
            e.material(MaterialDesc{.name = "Wood", .diffuse = Fcol(0.6f, 0.4f, 0.2f), .textureMap = "wood.jpg"});
            MeshDesc box = test::boxMesh("Box", Vector(-1.0f, -1.0f, -1.0f), 2.0f, "Wood");
            e.namedMesh(box);
        });
    });
    const fs::path file = dir / "box.3ds";
    test::writeFile(file, w.bytes());
    // A 16 × 16 JPEG of one colour.
    if (withMap) test::writeFile(dir / "wood.jpg", test::encodeJpeg(test::solidRgb(16, 16, 200, 100, 50), 16, 16, 3, 90));
    return file;
}

TEST_F(GltfProgram, RefusedFileWritesNothingAndExitsTwo) {
    const fs::path file = dir_.path() / "wrong.3ds";
    // Ten bytes of text, not a chunk file.
    test::writeFile(file, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', '3', 'd', 's', '!'});
    const Run r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a 3DS file"), std::string::npos) << r.err;
    // No output at all, not even a partial one.
    EXPECT_TRUE(outputs().empty());
}

TEST_F(GltfProgram, FileCutShortExportsWhatTheViewerShowsWithItsWarning) {
    const std::vector<uint8_t> whole = partsFile();
    // Cut inside the key-frame data: the meshes are whole.
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 40);
    const fs::path file = dir_.path() / "cut.3ds";
    test::writeFile(file, cut);
    const Run r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
    // Only the .glb, with no leftover files.
    EXPECT_EQ(outputs(), std::vector<std::string>{"out.glb"});
}

TEST_F(GltfProgram, MissingMapIsNotedAndTheMaterialKeepsItsColour) {
    const fs::path file = mappedBox(dir_.path(), false);
    const Run r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("note: map wood.jpg: not found"), std::string::npos) << r.err;
    const Played played(test::readFileBytes(dir_.path() / "out.glb"));
    ASSERT_TRUE(played.loaded) << played.error;
    ASSERT_EQ(played.model.materials.size(), 1u);
    const auto& pbr = played.model.materials[0].pbrMetallicRoughness;
    // -1 means no texture is bound, tinygltf's value for an absent index.
    EXPECT_EQ(pbr.baseColorTexture.index, -1);
    // The red and blue of the material's (0.6, 0.4, 0.2).
    EXPECT_NEAR(pbr.baseColorFactor[0], 0.6, 1e-6);
    EXPECT_NEAR(pbr.baseColorFactor[2], 0.2, 1e-6);
    EXPECT_TRUE(played.model.images.empty());
}

TEST_F(GltfProgram, GltfKeepsItsBufferAndMapsBesideItAndGlbHoldsThem) {
    const fs::path file = mappedBox(dir_.path(), true);
    Run r = run({file.string(), "--export", (dir_.path() / "out.gltf").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The .gltf keeps its buffer in out.bin and copies the map as out_wood.jpg, both named after
    // the output.
    EXPECT_EQ(outputs(), (std::vector<std::string>{"out.bin", "out.gltf", "out_wood.jpg"}));
    // The map is the file's JPEG as it is.
    EXPECT_EQ(test::readFileBytes(dir_.path() / "out_wood.jpg"), test::readFileBytes(dir_.path() / "wood.jpg"));
    std::ifstream in(dir_.path() / "out.gltf");
    std::stringstream json;
    json << in.rdbuf();
    // Matches the JSON's exact spacing; both files are referenced by name, relative to the .gltf.
    EXPECT_NE(json.str().find("\"uri\": \"out.bin\""), std::string::npos);
    EXPECT_NE(json.str().find("\"uri\": \"out_wood.jpg\""), std::string::npos);

    // The same scene as a .glb: the image is held in the asset itself, with its JPEG mime type.
    r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> first = test::readFileBytes(dir_.path() / "out.glb");
    const Played played(first);
    ASSERT_TRUE(played.loaded) << played.error;
    ASSERT_EQ(played.model.images.size(), 1u);
    EXPECT_EQ(played.model.images[0].mimeType, "image/jpeg");
    EXPECT_GE(played.model.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
    // Run after run, the same bytes.
    r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    EXPECT_EQ(test::readFileBytes(dir_.path() / "out.glb"), first);
}

// The material settings the reader leaves aside, read from the file by the export: a two-sided
// material and a map's tiling (u and v scale, u and v offset) as KHR_texture_transform, with
// v turned to glTF's downward v (offset 1 - scale - offset).
TEST_F(GltfProgram, TwoSidedMaterialAndMapTilingCarryOver) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.chunk(ChunkId::MaterialBlock, [](ChunkWriter& b) {
                b.chunk(ChunkId::MaterialName, [](ChunkWriter& n) { n.name("Tiles"); });
                b.chunk(ChunkId::MaterialDiffuse, [](ChunkWriter& c) { c.colorF32(Fcol(0.2f, 0.4f, 0.6f)); });
                // An empty chunk: its presence alone is what the doubleSided check below expects
                // to carry over.
                b.chunk(0xA081, [](ChunkWriter&) {});
                b.chunk(ChunkId::TextureMap, [](ChunkWriter& t) {
                    t.percentInt(100);
                    t.chunk(ChunkId::MapFileName, [](ChunkWriter& n) { n.name("wood.jpg"); });
                    // The four tiling values, 2, 3, 0.25 and 0.5, come back below as the u and v
                    // scale and the u and v offset.
                    t.chunk(0xA354, [](ChunkWriter& f) { f.f32(2.0f); });
                    t.chunk(0xA356, [](ChunkWriter& f) { f.f32(3.0f); });
                    t.chunk(0xA358, [](ChunkWriter& f) { f.f32(0.25f); });
                    t.chunk(0xA35A, [](ChunkWriter& f) { f.f32(0.5f); });
                });
            });
            e.namedMesh(test::boxMesh("Box", Vector(-1.0f, -1.0f, -1.0f), 2.0f, "Tiles"));
        });
    });
    const fs::path file = dir_.path() / "tiles.3ds";
    test::writeFile(file, w.bytes());
    test::writeFile(dir_.path() / "wood.jpg", test::encodeJpeg(test::solidRgb(16, 16, 200, 100, 50), 16, 16, 3));
    const Run r = run({file.string(), "--export", (dir_.path() / "out.glb").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Played played(test::readFileBytes(dir_.path() / "out.glb"));
    ASSERT_TRUE(played.loaded) << played.error;
    ASSERT_EQ(played.model.materials.size(), 1u);
    const tinygltf::Material& m = played.model.materials[0];
    EXPECT_TRUE(m.doubleSided);
    EXPECT_EQ(m.alphaMode, "OPAQUE");
    const auto found = m.pbrMetallicRoughness.baseColorTexture.extensions.find("KHR_texture_transform");
    ASSERT_NE(found, m.pbrMetallicRoughness.baseColorTexture.extensions.end());
    const tinygltf::Value& scale = found->second.Get("scale");
    const tinygltf::Value& offset = found->second.Get("offset");
    EXPECT_DOUBLE_EQ(scale.Get(0).GetNumberAsDouble(), 2.0);
    EXPECT_DOUBLE_EQ(scale.Get(1).GetNumberAsDouble(), 3.0);
    EXPECT_DOUBLE_EQ(offset.Get(0).GetNumberAsDouble(), 0.25);
    // v turned downward: 1 - 3 - 0.5 = -2.5.
    EXPECT_DOUBLE_EQ(offset.Get(1).GetNumberAsDouble(), 1.0 - 3.0 - 0.5);
    // The extension must also be listed in extensionsUsed for a reader to apply it.
    EXPECT_NE(std::find(played.model.extensionsUsed.begin(), played.model.extensionsUsed.end(), "KHR_texture_transform"),
              played.model.extensionsUsed.end());
}

TEST_F(GltfProgram, OutputThatCannotBeWrittenExitsOneAndLeavesNothing) {
    const fs::path file = mappedBox(dir_.path(), true);
    const fs::path locked = dir_.path() / "locked";
    fs::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    const bool enforced = ::access(locked.c_str(), W_OK) != 0;  // root writes anywhere
    // Two outputs: one whose folders do not exist, and one inside the locked folder.
    for (const std::string out : {(dir_.path() / "no" / "such" / "dir.glb").string(), (locked / "out.gltf").string()}) {
        // Where the lock is not enforced, only the missing-folder case runs.
        if (!enforced && out.find("locked") != std::string::npos) continue;
        SCOPED_TRACE(out);
        const Run r = run({file.string(), "--export", out});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
    // Neither attempt left a file, in the test folder or inside the locked one.
    EXPECT_EQ(outputs(), std::vector<std::string>{"locked"});
    EXPECT_TRUE(fs::is_empty(locked));
    ::chmod(locked.c_str(), 0755);
}

TEST_F(GltfProgram, OptionsThatDoNotGoTogetherAreRefused) {
    const fs::path file = mappedBox(dir_.path(), false);
    const std::string out = (dir_.path() / "out.glb").string();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case pairs its arguments with a fragment of the message expected on stderr; every case
    // must exit with 2.
    const Case cases[] = {
        {{"--export", out, "--still", "x.png"}, "choose one"},
        {{"--export", (dir_.path() / "out.obj").string()}, "a .glb or a .gltf"},
        {{"--export", out, "--scale", "0"}, "--scale must be a number above 0"},
        {{"--scale", "2"}, "--scale goes with --export"},
        {{"--export", out, "--frame", "3"}, "--frame goes with --still"},
        {{"--export", out, "--size", "10x10"}, "--size goes with --still or --capture"},
    };
    for (const Case& c : cases) {
        // The scene file goes first, then the case's options.
        std::vector<std::string> args{file.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run r = run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // None of the refused runs created any file.
    EXPECT_TRUE(outputs().empty());
}

}  // namespace
}  // namespace player
