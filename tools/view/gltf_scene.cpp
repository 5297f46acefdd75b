// The glTF export's conversion of the scene graph: key-frame nodes as nodes (a mesh's pivot, a
// mirrored mesh and a hide track on a child node of its own that holds the mesh), meshes shared
// by the nodes that place the same stored vertices (instances), one primitive per material,
// normals as the viewer shades them, materials and their maps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

#include "view/gltf_builder.h"

namespace player {

namespace {

// glTF's numbers for the values the export writes.
constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
constexpr int kArrayBuffer = TINYGLTF_TARGET_ARRAY_BUFFER;
constexpr int kIndexBuffer = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;

bool finite(Vector v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A mesh whose mesh matrix turns the axes over: the reader flipped its vertices' x.
bool mirroredMesh(const Mesh& mesh) {
    const Matrix& m = mesh.meshMatrix;
    const Vector u(m[0], m[4], m[8]), v(m[1], m[5], m[9]), w(m[2], m[6], m[10]);
    return dot(cross(u, v), w) < 0.0f;
}

// The viewer's vertex normals (the renderer's own rule): the normalised sum of the unit normals
// of the faces that use a vertex, whatever the smoothing groups. A vertex of no face, whose
// normal the viewer leaves undefined, gets the y axis (glTF wants unit normals throughout).
std::vector<Vector> viewerNormals(const Mesh& mesh) {
    std::vector<Vector> normals(mesh.vertices.size(), Vector(0.0f, 0.0f, 0.0f));
    for (const Face& face : mesh.faces) {
        const Vector p0 = mesh.vertices[face.vertexA];
        Vector n = cross(mesh.vertices[face.vertexB] - p0, mesh.vertices[face.vertexC] - p0);
        const float l = n.length();
        if (!(l > 0.0f) || !std::isfinite(l)) continue;
        n /= -l;
        normals[face.vertexA] += n;
        normals[face.vertexB] += n;
        normals[face.vertexC] += n;
    }
    for (Vector& n : normals) {
        const float l = n.length();
        n = l > 1e-12f && std::isfinite(l) ? n * (1.0f / l) : Vector(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

// The stored placement of a node's vertices (the viewer's modelled pose): the reader moved them
// by v' = (v - T) R^-1 - pivot, x then flipped for a mirrored mesh; this matrix undoes that.
Matrix storedPlacement(const SceneObject& node, const Mesh& mesh) {
    const Matrix& m = mesh.meshMatrix;
    const Matrix inverse = m.inverse();
    bool invertible = true;
    for (int i = 0; i < 12; ++i) invertible = invertible && std::isfinite(inverse[i]);
    Matrix placed = m;
    if (!invertible) placed.translation(Vector(m[12], m[13], m[14]));
    Matrix local = translationMatrix(node.pivot);
    if (mirroredMesh(mesh)) local.scaleRows(Vector(-1.0f, 1.0f, 1.0f));
    return local * placed;
}

float determinant3(const Matrix& m) {
    const Vector u(m[0], m[1], m[2]), v(m[4], m[5], m[6]), w(m[8], m[9], m[10]);
    return dot(cross(u, v), w);
}

std::vector<double> triple(Vector v) { return {v.x, v.y, v.z}; }

// A node of the tree that places a mesh or a dummy, or has children: the camera, target and
// light nodes without children are the cameras' and lights' own nodes, written apart.
bool carriesSomething(const SceneObject& node) {
    return recordAs<Mesh>(node.record) != nullptr || recordAs<Dummy>(node.record) != nullptr || node.firstChild != nullptr;
}

float dotq(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// Between two key frames, samples are added where linear interpolation would miss the track
// halfway by more than this share of the model's size (positions, scales), or by more than the
// angle whose half-angle cosine this is (rotations: 0.1 degree).
constexpr float kBendShare = 1e-4f;
const float kBendCosine = std::cos(0.05f * std::numbers::pi_v<float> / 180.0f);

}  // namespace

std::string utf8Name(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

GltfBuilder::GltfBuilder(Scene& scene, const std::filesystem::path& mapDir, std::span<const uint8_t> sceneBytes,
                         const GltfOptions& options, GltfAsset& asset)
    : scene_(scene), mapDir_(mapDir), options_(options), asset_(asset), model_(*asset.model),
      extras_(readMaterialExtras(sceneBytes)), buffer_((asset.model->buffers.emplace_back(), asset.model->buffers[0].data)) {
    space_.turn = upAxisTurn(options.up);
    space_.scale = options.scale;
}

int GltfBuilder::addAccessor(const void* bytes, size_t byteCount, int componentType, int type, size_t count,
                             std::vector<double> min, std::vector<double> max, int target) {
    while (buffer_.size() % 4 != 0) buffer_.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer_.size();
    view.byteLength = byteCount;
    view.target = target;
    const auto* p = static_cast<const uint8_t*>(bytes);
    buffer_.insert(buffer_.end(), p, p + byteCount);
    model_.bufferViews.push_back(view);
    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model_.bufferViews.size()) - 1;
    accessor.componentType = componentType;
    accessor.type = type;
    accessor.count = count;
    accessor.minValues = std::move(min);
    accessor.maxValues = std::move(max);
    model_.accessors.push_back(accessor);
    return static_cast<int>(model_.accessors.size()) - 1;
}

int GltfBuilder::addFloats(const std::vector<float>& values, int type, bool withBounds, int target) {
    const int width = tinygltf::GetNumComponentsInType(type);
    const size_t count = values.size() / static_cast<size_t>(width);
    std::vector<double> min, max;
    if (withBounds && count > 0) {
        min.assign(values.begin(), values.begin() + width);
        max = min;
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < width; ++c) {
                const double v = values[i * width + c];
                min[c] = std::min(min[c], v);
                max[c] = std::max(max[c], v);
            }
    }
    return addAccessor(values.data(), values.size() * sizeof(float), kFloat, type, count, std::move(min),
                       std::move(max), target);
}

void GltfBuilder::build() {
    model_.asset.version = "2.0";
    model_.asset.generator = "3ds-view";
    const int32_t fileLast = std::max(scene_.lastFrame, scene_.firstFrame);
    first_ = options_.from.value_or(scene_.firstFrame);
    last_ = std::max(first_, options_.to.value_or(fileLast));
    asset_.firstFrame = first_;
    asset_.lastFrame = last_;

    // The model's size at the first frame: the far end of the cameras.
    Vector low(0, 0, 0), high(0, 0, 0);
    bool any = false;
    scene_.update(static_cast<float>(first_));
    for (const SceneObject* node : scene_.objectNodes)
        if (const Mesh* mesh = recordAs<Mesh>(node->record))
            for (const Vector& v : mesh->vertices) {
                const Vector p = node->matrix.transformPoint(v);
                if (!finite(p)) continue;
                if (!any) low = high = p;
                any = true;
                low = Vector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
                high = Vector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
            }
    modelSize_ = std::max((high - low).length(), 1e-3f);

    model_.scenes.emplace_back();
    model_.defaultScene = 0;
    if (options_.pose == Pose::Modelled) {
        convertMeshesModelled();
    } else {
        convertHierarchy();
    }
    convertCameras();
    convertLights();
    if (options_.addedLights && scene_.lights.empty()) addViewerLights();
    finishAnimation();
    if (scene_.ambient != nullptr && (scene_.ambient->color.r > 0.0f || scene_.ambient->color.g > 0.0f ||
                                      scene_.ambient->color.b > 0.0f))
        asset_.notes.push_back("the ambient light is left out (glTF has none)");
    if (buffer_.empty()) model_.buffers.clear();
}

void GltfBuilder::convertMeshesModelled() {
    // Each mesh once, where the file stores it: the vertices placed in the world, no animation.
    const std::set<const Mesh*> instances(scene_.meshInstances.begin(), scene_.meshInstances.end());
    std::set<const Mesh*> shown;
    for (SceneObject* node : scene_.objectNodes) {
        const Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr || mesh->faces.empty() || instances.count(mesh) != 0 || !shown.insert(mesh).second) continue;
        // The viewer's own nodes (meshes no key-frame node places) hold the vertices as stored.
        // (They are the only nodes without an id: the reader gives every node one.)
        const bool ownNode = node->id == kNoNodeId;
        const Matrix placement = ownNode ? identityMatrix() : storedPlacement(*node, *mesh);
        const Matrix inverse = placement.inverse();
        const std::vector<Vector> viewer = viewerNormals(*mesh);
        std::vector<Vector> positions, normals;
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            positions.push_back(space_.world(placement.transformPoint(mesh->vertices[i])));
            // Normals by the inverse transpose.
            const Vector n = viewer[i];
            const Vector w(n.x * inverse[0] + n.y * inverse[1] + n.z * inverse[2],
                           n.x * inverse[4] + n.y * inverse[5] + n.z * inverse[6],
                           n.x * inverse[8] + n.y * inverse[9] + n.z * inverse[10]);
            const Vector g = space_.worldDirection(w);
            const float l = g.length();
            normals.push_back(l > 1e-12f && std::isfinite(l) ? g * (1.0f / l) : Vector(0.0f, 1.0f, 0.0f));
        }
        tinygltf::Node out;
        out.name = utf8Name(node->name);
        out.mesh = buildMesh(mesh->name, positions, normals, &mesh->texCoords, mesh->faces, mesh->material,
                             determinant3(placement) < 0.0f);
        model_.nodes.push_back(out);
        model_.scenes[0].nodes.push_back(static_cast<int>(model_.nodes.size()) - 1);
    }
}

void GltfBuilder::convertHierarchy() {
    std::set<const SceneObject*> linked;
    std::vector<SceneObject*> stack;
    for (SceneObject* child = scene_.root.firstChild; child != nullptr; child = child->nextSibling)
        if (carriesSomething(*child)) model_.scenes[0].nodes.push_back(convertNode(*child, true));
    // Nodes outside the tree (the viewer's own nodes of meshes no key-frame node places, nodes
    // whose parent the file does not hold) stand at the top.
    for (SceneObject* child = scene_.root.firstChild; child != nullptr; child = child->nextSibling) stack.push_back(child);
    while (!stack.empty()) {
        SceneObject* n = stack.back();
        stack.pop_back();
        linked.insert(n);
        for (SceneObject* c = n->firstChild; c != nullptr; c = c->nextSibling) stack.push_back(c);
    }
    for (SceneObject* node : scene_.objectNodes)
        if (linked.count(node) == 0) model_.scenes[0].nodes.push_back(convertNode(*node, true));
}

int GltfBuilder::convertNode(SceneObject& node, bool top) {
    const int index = static_cast<int>(model_.nodes.size());
    model_.nodes.emplace_back();
    model_.nodes[index].name = utf8Name(node.name);

    // Object and dummy nodes move by their tracks; the others pass their parent's frame on.
    const bool moves = recordAs<Mesh>(node.record) != nullptr || recordAs<Dummy>(node.record) != nullptr;
    if (moves) {
        struct Sample {
            Vector t, s;
            std::array<float, 4> q;
        };
        const float uniform = top ? space_.scale : 1.0f;
        const auto sampleAt = [&](float frame, const std::array<float, 4>* near) {
            const float own = frame - node.frameOffset;
            Sample out;
            const Vector t = node.positionTrack.evaluate(own);
            out.t = top ? space_.world(t) : GltfSpace::local(t);
            out.q = space_.rotation(node.rotationTrack.evaluate(own), top);
            out.s = node.scaleTrack.evaluate(own) * uniform;
            // On the same side of the sphere as the sample before: glTF's interpolation takes
            // the short way between them.
            if (near != nullptr && out.q[0] * (*near)[0] + out.q[1] * (*near)[1] + out.q[2] * (*near)[2] + out.q[3] * (*near)[3] < 0.0f)
                for (float& c : out.q) c = -c;
            return out;
        };
        Track translation{index, "translation", {}, 3, false, {}}, rotation{index, "rotation", {}, 4, false, {}},
            scale{index, "scale", {}, 3, false, {}};
        const auto put = [&](Track& track, float frame, std::initializer_list<float> values) {
            track.times.push_back((frame - static_cast<float>(first_)) / static_cast<float>(options_.fps));
            track.values.insert(track.values.end(), values);
        };
        // Every key frame, and where a track bends more than linear interpolation follows (a
        // fast spline) its samples at the quarters between two key frames too. A rotation the
        // update turns the long way round between two key frames (its keys' quaternions on
        // opposite sides of the sphere: a turn of more than half a turn, as the file asks) is
        // sampled in sixteenths, each on the side of the one before, so that glTF's
        // interpolation, which always takes the short way, follows it.
        const float bend = kBendShare * modelSize_ * (top ? space_.scale : 1.0f);
        Sample previous = sampleAt(static_cast<float>(first_), nullptr);
        bool dense[3] = {false, false, false};
        constexpr float kQuarters[3] = {0.25f, 0.5f, 0.75f};
        for (int32_t f = first_;; ++f) {
            put(translation, static_cast<float>(f), {previous.t.x, previous.t.y, previous.t.z});
            put(rotation, static_cast<float>(f), {previous.q[0], previous.q[1], previous.q[2], previous.q[3]});
            put(scale, static_cast<float>(f), {previous.s.x, previous.s.y, previous.s.z});
            if (f == last_) break;
            Sample next = sampleAt(static_cast<float>(f + 1), &previous.q);
            const float at = static_cast<float>(f);
            const Sample mid = sampleAt(at + 0.5f, &previous.q);
            if ((mid.t - (previous.t + next.t) * 0.5f).length() > bend) {
                for (const float q : kQuarters) {
                    const Sample s = sampleAt(at + q, nullptr);
                    put(translation, at + q, {s.t.x, s.t.y, s.t.z});
                }
                dense[0] = true;
            }
            std::array<float, 4> chord;
            for (int c = 0; c < 4; ++c) chord[c] = previous.q[c] + next.q[c];
            const float chordLength = std::sqrt(dotq(chord, chord));
            const float fromChord = chordLength > 0.0f ? std::fabs(dotq(mid.q, chord)) / chordLength : 1.0f;
            if (fromChord < kBendCosine) {
                // A turn the long way round (halfway off the short way's chord by more than the
                // key frames are apart) is up to a whole turn in one key frame: sixteenths.
                const bool longWay = fromChord < std::fabs(dotq(previous.q, next.q));
                const int parts = longWay ? 16 : 4;
                std::array<float, 4> side = previous.q;
                for (int k = 1; k < parts; ++k) {
                    const float frame = at + static_cast<float>(k) / static_cast<float>(parts);
                    const Sample s = sampleAt(frame, &side);
                    put(rotation, frame, {s.q[0], s.q[1], s.q[2], s.q[3]});
                    side = s.q;
                }
                // The next key frame on the side of the last quarter.
                if (dotq(next.q, side) < 0.0f)
                    for (float& c : next.q) c = -c;
                dense[1] = true;
            }
            if ((mid.s - (previous.s + next.s) * 0.5f).length() > kBendShare * uniform) {
                for (const float q : kQuarters) {
                    const Sample s = sampleAt(at + q, nullptr);
                    put(scale, at + q, {s.s.x, s.s.y, s.s.z});
                }
                dense[2] = true;
            }
            previous = next;
        }
        // A track sampled only at the key frames shares the key frames' times.
        if (!dense[0]) translation.times.clear();
        if (!dense[1]) rotation.times.clear();
        if (!dense[2]) scale.times.clear();
        addTrack(std::move(translation), model_.nodes[index]);
        addTrack(std::move(rotation), model_.nodes[index]);
        addTrack(std::move(scale), model_.nodes[index]);
    } else if (top) {
        // Only the up axis and the scale.
        const std::array<float, 4> q = space_.rotation(identityMatrix(), true);
        if (q[3] != 1.0f) model_.nodes[index].rotation = {q[0], q[1], q[2], q[3]};
        if (space_.scale != 1.0f) model_.nodes[index].scale = {space_.scale, space_.scale, space_.scale};
    }

    if (const Mesh* mesh = recordAs<Mesh>(node.record); mesh != nullptr && !mesh->faces.empty()) {
        bool mirrored = false;
        const int meshIndex = meshFor(node, *mesh, mirrored);
        const bool pivoted = node.pivot.x != 0.0f || node.pivot.y != 0.0f || node.pivot.z != 0.0f;
        const bool hides = node.hideTrack.keyCount > 0;
        if (!pivoted && !mirrored && !hides) {
            model_.nodes[index].mesh = meshIndex;
            asset_.meshNodes.emplace_back(&node, index);
        } else {
            // The mesh hangs on a node of its own: the pivot and the mirror place its stored
            // vertices in the node's frame, and the hide track shrinks it to nothing (scale 0,
            // by steps) while hidden, without hiding the node's children.
            tinygltf::Node holder;
            holder.name = utf8Name(node.name) + " mesh";
            holder.mesh = meshIndex;
            const Vector flipped = mirrored ? Vector(-node.pivot.x, node.pivot.y, node.pivot.z) : node.pivot;
            const Vector t = GltfSpace::local(flipped * -1.0f);
            if (pivoted) holder.translation = triple(t);
            const Vector shown(mirrored ? -1.0f : 1.0f, 1.0f, 1.0f);
            if (mirrored) holder.scale = triple(shown);
            const int holderIndex = static_cast<int>(model_.nodes.size());
            model_.nodes.push_back(holder);
            model_.nodes[index].children.push_back(holderIndex);
            asset_.meshNodes.emplace_back(&node, holderIndex);
            if (hides) {
                Track visible{holderIndex, "scale", {}, 3, true, {}};
                const auto sample = [&](int32_t frame) {
                    const bool hidden = node.hideTrack.evaluate(static_cast<float>(frame) - node.frameOffset);
                    const Vector s = hidden ? Vector(0.0f, 0.0f, 0.0f) : shown;
                    visible.times.push_back(static_cast<float>(frame - first_) / static_cast<float>(options_.fps));
                    visible.values.insert(visible.values.end(), {s.x, s.y, s.z});
                };
                sample(first_);
                for (int32_t frame = first_ + 1; frame <= last_; ++frame)
                    if (node.hideTrack.evaluate(static_cast<float>(frame) - node.frameOffset) !=
                        node.hideTrack.evaluate(static_cast<float>(frame - 1) - node.frameOffset))
                        sample(frame);
                addTrack(std::move(visible), model_.nodes[holderIndex]);
            }
        }
    }

    for (SceneObject* child = node.firstChild; child != nullptr; child = child->nextSibling) {
        if (!carriesSomething(*child)) continue;
        const int c = convertNode(*child, false);
        model_.nodes[index].children.push_back(c);
    }
    return index;
}

int GltfBuilder::meshFor(SceneObject& node, const Mesh& mesh, bool& mirrored) {
    // The stored vertices, in the mesh's own frame: a second node of the same mesh (the reader's
    // copy placed for that node's pivot) finds the mesh written for the first.
    mirrored = mirroredMesh(mesh);
    std::vector<Vector> stored;
    stored.reserve(mesh.vertices.size());
    for (const Vector& v : mesh.vertices) {
        const Vector u = mirrored ? Vector(-v.x, v.y, v.z) : v;
        stored.push_back(u + node.pivot);
    }
    for (const WrittenMesh& w : written_) {
        if (w.name != mesh.name || w.faceCount != mesh.faces.size() || w.stored.size() != stored.size()) continue;
        bool same = true;
        for (size_t i = 0; i < stored.size() && same; ++i)
            same = (stored[i] - w.stored[i]).length() <= 1e-5f * modelSize_;
        if (same) return w.index;
    }
    std::vector<Vector> positions, normals = viewerNormals(mesh);
    for (const Vector& u : stored) positions.push_back(GltfSpace::local(u));
    for (Vector& n : normals) n = GltfSpace::local(mirrored ? Vector(-n.x, n.y, n.z) : n);
    const int index = buildMesh(mesh.name, positions, normals, &mesh.texCoords, mesh.faces, mesh.material, false);
    written_.push_back(WrittenMesh{mesh.name, std::move(stored), mesh.faces.size(), index});
    return index;
}

int GltfBuilder::buildMesh(const std::string& name, const std::vector<Vector>& positions,
                           const std::vector<Vector>& normals, const std::vector<TexCoord>* texCoords,
                           const std::vector<Face>& faces, Material* meshMaterial, bool reverseWinding) {
    tinygltf::Mesh out;
    out.name = utf8Name(name);
    // The faces by material, in the order the materials first appear.
    std::vector<Material*> order;
    for (const Face& face : faces) {
        Material* m = face.material != nullptr ? face.material : meshMaterial;
        if (std::find(order.begin(), order.end(), m) == order.end()) order.push_back(m);
    }
    bool textured = false;
    for (Material* m : order) {
        const int mi = materialFor(m);
        textured = textured || (mi >= 0 && model_.materials[mi].pbrMetallicRoughness.baseColorTexture.index >= 0);
    }

    std::vector<float> p, n, uv;
    for (const Vector& v : positions) p.insert(p.end(), {v.x, v.y, v.z});
    for (const Vector& v : normals) n.insert(n.end(), {v.x, v.y, v.z});
    const int position = addFloats(p, TINYGLTF_TYPE_VEC3, true, kArrayBuffer);
    const int normal = addFloats(n, TINYGLTF_TYPE_VEC3, false, kArrayBuffer);
    int texCoord = -1;
    if (textured && texCoords != nullptr && texCoords->size() >= positions.size()) {
        // glTF's v runs down the picture from its top; the mesh holds 3D Studio's v negated.
        for (size_t i = 0; i < positions.size(); ++i) uv.insert(uv.end(), {(*texCoords)[i].u, 1.0f + (*texCoords)[i].v});
        texCoord = addFloats(uv, TINYGLTF_TYPE_VEC2, false, kArrayBuffer);
    }
    const bool wide = positions.size() > 65535;
    for (Material* m : order) {
        std::vector<uint32_t> indices;
        for (const Face& face : faces) {
            if ((face.material != nullptr ? face.material : meshMaterial) != m) continue;
            if (reverseWinding)
                indices.insert(indices.end(), {static_cast<uint32_t>(face.vertexA), static_cast<uint32_t>(face.vertexC),
                                               static_cast<uint32_t>(face.vertexB)});
            else
                indices.insert(indices.end(), {static_cast<uint32_t>(face.vertexA), static_cast<uint32_t>(face.vertexB),
                                               static_cast<uint32_t>(face.vertexC)});
        }
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = position;
        primitive.attributes["NORMAL"] = normal;
        if (texCoord >= 0) primitive.attributes["TEXCOORD_0"] = texCoord;
        if (wide) {
            primitive.indices = addAccessor(indices.data(), indices.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                            TINYGLTF_TYPE_SCALAR, indices.size(), {}, {}, kIndexBuffer);
        } else {
            std::vector<uint16_t> shorts(indices.begin(), indices.end());
            primitive.indices = addAccessor(shorts.data(), shorts.size() * 2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                            TINYGLTF_TYPE_SCALAR, shorts.size(), {}, {}, kIndexBuffer);
        }
        primitive.material = materialFor(m);
        out.primitives.push_back(primitive);
    }
    model_.meshes.push_back(out);
    return static_cast<int>(model_.meshes.size()) - 1;
}

int GltfBuilder::materialFor(Material* material) {
    if (material == nullptr) return -1;
    if (auto it = materials_.find(material); it != materials_.end()) return it->second;
    tinygltf::Material out;
    out.name = utf8Name(material->name);
    const auto extra = extras_.find(material->name);
    const MaterialExtras extras = extra != extras_.end() ? extra->second : MaterialExtras{};
    // The viewer lights a surface in its diffuse colour (its ambient colour only adds to the
    // light it gets): the base colour. A map carries the colour itself, scaled by the light.
    const float opacity = std::clamp(1.0f - material->transparency / 100.0f, 0.0f, 1.0f);
    auto& pbr = out.pbrMetallicRoughness;
    pbr.baseColorFactor = {std::clamp(material->diffuseColor.r, 0.0f, 1.0f), std::clamp(material->diffuseColor.g, 0.0f, 1.0f),
                           std::clamp(material->diffuseColor.b, 0.0f, 1.0f), opacity};
    pbr.metallicFactor = 0.0;
    pbr.roughnessFactor = 1.0;
    if (material->textureMap != nullptr && textureFor(material->textureMap, extras, pbr.baseColorTexture) >= 0)
        pbr.baseColorFactor = {1.0, 1.0, 1.0, opacity};
    if (material->transparency != 0.0f) out.alphaMode = "BLEND";
    // The viewer draws a transparent surface from both sides.
    out.doubleSided = extras.twoSided || material->transparency != 0.0f;
    if (material->reflectionMap != nullptr)
        asset_.notes.push_back("material " + material->name + ": its reflection map is left out");
    model_.materials.push_back(out);
    const int index = static_cast<int>(model_.materials.size()) - 1;
    materials_[material] = index;
    return index;
}

int GltfBuilder::textureFor(TextureEntry* entry, const MaterialExtras& extras, tinygltf::TextureInfo& info) {
    auto found = images_.find(entry);
    if (found == images_.end()) {
        std::string why;
        GltfAsset::Image image = entry->fileName.empty() ? GltfAsset::Image{} : mapImage(mapDir_, entry->fileName, why);
        int imageIndex = -1;
        if (!image.bytes.empty()) {
            // Two maps of the same name written beside a .gltf would overwrite each other.
            for (const GltfAsset::Image& other : asset_.images)
                if (other.fileName == image.fileName) image.fileName = std::to_string(asset_.images.size()) + "_" + image.fileName;
            asset_.images.push_back(std::move(image));
            imageIndex = static_cast<int>(asset_.images.size()) - 1;
            if (model_.samplers.empty()) {
                tinygltf::Sampler sampler;
                sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
                sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
                model_.samplers.push_back(sampler);
            }
            tinygltf::Texture texture;
            texture.sampler = 0;
            texture.source = imageIndex;
            model_.textures.push_back(texture);
            imageIndex = static_cast<int>(model_.textures.size()) - 1;
        } else if (!entry->fileName.empty()) {
            asset_.notes.push_back("map " + entry->fileName + ": " + why + "; its materials keep their colours");
        }
        found = images_.emplace(entry, imageIndex).first;
    }
    if (found->second < 0) return -1;
    info.index = found->second;
    info.texCoord = 0;
    if (extras.hasTiling &&
        (extras.uScale != 1.0f || extras.vScale != 1.0f || extras.uOffset != 0.0f || extras.vOffset != 0.0f)) {
        // 3D Studio's map coordinates scaled, then moved: (u s + o) in its v-up frame, which
        // in glTF's v-down frame moves v by 1 - s - o instead.
        tinygltf::Value::Object transform;
        transform["scale"] = tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(static_cast<double>(extras.uScale)),
                                                                    tinygltf::Value(static_cast<double>(extras.vScale))});
        transform["offset"] = tinygltf::Value(
            tinygltf::Value::Array{tinygltf::Value(static_cast<double>(extras.uOffset)),
                                   tinygltf::Value(static_cast<double>(1.0f - extras.vScale - extras.vOffset))});
        info.extensions["KHR_texture_transform"] = tinygltf::Value(transform);
        if (std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(), "KHR_texture_transform") ==
            model_.extensionsUsed.end())
            model_.extensionsUsed.push_back("KHR_texture_transform");
    }
    if (extras.rotation != 0.0f) asset_.notes.push_back("a map's rotation is left out");
    return info.index;
}

}  // namespace player
