// The 3DS reader's walk, its two passes and the steps after them; Scene::load.
#include "scene/scene_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "io/whole_file.h"
#include "scene/chunk_id.h"

namespace player {

namespace {

// Larger files are refused before anything is read: the show's scenes are well under a
// megabyte, and the counts of a hostile file must stay far from the int32 limit.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 28;

// Each byte of a well-formed tree lies in at most kMaxChunkDepth + 1 nested chunks. Only
// chunks that run past their parent make the walks revisit bytes, and only they can use up
// this allowance.
constexpr uint64_t kBytesVisitedPerFileByte = SceneReader::kMaxChunkDepth + 2;

// Lengths from 0x80000000 up are negative as signed 32-bit numbers.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

std::string hexId(uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

std::string tooLarge(uint64_t size) {
    return "file of " + std::to_string(size) + " bytes is larger than the " +
           std::to_string(kMaxFileBytes) + " a scene may have";
}

}  // namespace

SceneReader::SceneReader(Scene& scene, std::span<const uint8_t> file, const ReadOptions& options)
    : scene_(scene), file_(file), options_(options) {}

int32_t SceneReader::read() {
    const int32_t result = readPasses();
    scene_.cut = cut_;
    return result;
}

int32_t SceneReader::readPasses() {
    Scene& s = scene_;

    // Counting pass.
    byteBudget_ = kBytesVisitedPerFileByte * (file_.end() + 1);
    ByteCursor top = file_;
    if (!walk(top, 0, Pass::Count)) return ErrorCode::Malformed;

    if (counted_.cameras < 1 && !options_.withoutCamera) return refuseIncomplete(ErrorCode::NoCameras, "camera");
    if (counted_.meshes < 1) return refuseIncomplete(ErrorCode::NoObjects, "triangle mesh");

    forEachTable([](const char*, int32_t count, auto& table, int32_t) { table.assign(count, nullptr); });
    // The nodes and their keys in one block each. The keys the counting pass found in a file of n
    // bytes take at most kKeyBytesPerFileByte * n bytes, unless chunks that run past their parents
    // made it count some twice: the block is not made larger for those.
    const uint64_t keyBytes = std::min(countedKeyBytes_, kKeyBytesPerFileByte * file_.end());
    s.nodeBlock = std::make_unique<NodeBlock>(static_cast<size_t>(counted_.nodes), static_cast<size_t>(keyBytes));

    // Filling pass.
    fill_ = Counters{};
    recordNames_.reserve(static_cast<size_t>(counted_.records));
    materialNames_.reserve(static_cast<size_t>(counted_.materials));
    mapFileNames_.reserve(static_cast<size_t>(counted_.textures));
    byteBudget_ = kBytesVisitedPerFileByte * (file_.end() + 1);
    top = file_;
    const bool filled = walk(top, 0, Pass::Fill);
    if (!filled && !(failedAtCut_ && options_.partial)) return ErrorCode::Malformed;

    // Equal map file names share one entry: the table ends as long as the distinct names.
    if (fill_.textures != counted_.textures) {
        counted_.textures = fill_.textures;
        s.textures.resize(static_cast<size_t>(fill_.textures));
    }
    if (filled) {
        if (!compareCounts()) return ErrorCode::Malformed;
    } else {
        // The read stopped at the cut: what it was reading there is left out, and why says so.
        const std::string why = s.loadDiagnostic.text();
        cut_->leftOut = keptAtCut_.empty() ? why
                                           : "the rest of \"" + keptAtCut_ + "\", whose vertices and faces are kept (" + why + ")";
        s.loadDiagnostic = LoadDiagnostic{};
        failed_ = false;
        keepWhatPrecedesCut();
    }
    if (!validate()) return ErrorCode::Malformed;
    if (options_.partial && cut_ && !anythingDrawable()) {
        fail(cut_->text() + "; no mesh with a face lies before the cut");
        return ErrorCode::NoObjects;
    }

    if (!moveVerticesIntoNodeSpace()) return ErrorCode::Malformed;
    holdFileValuesInEmptyTracks();
    if (!s.linkHierarchy(s.root)) {
        fail("node hierarchy deeper than " + std::to_string(Scene::kMaxHierarchyDepth) + " levels");
        return ErrorCode::Malformed;
    }
    return ErrorCode::Ok;
}

void SceneReader::noteCutShort(uint64_t offset, std::string what) {
    if (cutShort_.empty()) cutShort_ = "at offset " + std::to_string(offset) + " " + std::move(what);
}

// A file is cut short when its main chunk (the first at the top) claims more bytes than the file
// holds; the cut then runs through a chain of chunks, each inside the one before. A chunk deeper
// in the file that claims too much while its parent ends within the file is damage, not a cut.
// Each pass follows the chain from the top (the filling pass enters chunks the counting pass
// does not). The walk is depth-first and ends every level after a chunk that runs past it, so
// the chunks met one level deeper than the last link are inside it.
void SceneReader::followCut(const Chunk& c) {
    if (c.end <= file_.end()) return;
    const bool starts = c.depth == 0 && c.offset == 0 && c.id == static_cast<uint16_t>(ChunkId::Main);
    const bool goesOn = cutDepth_ >= 0 && c.depth == cutDepth_ + 1;
    if (!starts && !goesOn) return;
    if (!cut_) cut_.emplace();
    cut_->fileBytes = file_.end();
    cut_->chunkId = c.id;
    cut_->chunkOffset = c.offset;
    cut_->chunkEnd = c.end;
    cutDepth_ = c.depth;
}

void SceneReader::keepWhatPrecedesCut() {
    Scene& s = scene_;
    // Each fill counter stands at the first item the cut interrupted.
    forEachTable([](const char*, int32_t, auto& table, int32_t filled) { table.resize(static_cast<size_t>(filled)); });
    // A mesh, light or camera made whole inside a named object that the cut then ran through
    // has no place in the records: it goes too.
    std::unordered_set<const SceneRecord*> kept(s.records.begin(), s.records.end());
    const auto unrecorded = [&](const SceneRecord* r) { return kept.count(r) == 0; };
    std::erase_if(s.cameras, unrecorded);
    std::erase_if(s.meshes, unrecorded);
    std::erase_if(s.lights, unrecorded);
}

bool SceneReader::anythingDrawable() const {
    for (const Mesh* mesh : scene_.meshes)
        if (!mesh->faces.empty()) return true;
    return false;
}

// The code stays the one the counts give; the diagnostic says when the file is empty, is no
// 3DS file or is cut short, which is what a user needs to know about such a file.
int32_t SceneReader::refuseIncomplete(int32_t code, const char* missing) {
    const ByteCursor& f = file_;
    ByteCursor start = f.range(0, f.end());
    uint16_t firstId = 0;
    if (f.end() == 0) {
        fail("the file is empty");
    } else if (!start.readU16(firstId) || firstId != static_cast<uint16_t>(ChunkId::Main)) {
        fail("the file does not start with a main chunk (0x4D4D): not a 3DS file");
    } else if (!cutShort_.empty()) {
        fail("the file is cut short: " + cutShort_ + "; no " + missing + " before the cut");
    }
    return code;
}

bool SceneReader::walkBody(Chunk& chunk, Pass pass) {
    if (chunk.depth + 1 > kMaxChunkDepth)
        return fail(chunk, "chunks nested deeper than " + std::to_string(kMaxChunkDepth) + " levels");
    return walk(chunk.body, chunk.depth + 1, pass);
}

bool SceneReader::walk(ByteCursor& level, int depth, Pass pass) {
    while (level.position() < level.end()) {
        const size_t start = level.position();
        // The header is read from the file, not the level: a chunk may run past its parent.
        ByteCursor header = file_.range(start, file_.end());
        uint16_t id = 0;
        uint32_t length = 0;
        if (!header.readU16(id) || !header.readU32(length)) {  // cut short by the file's end
            noteCutShort(start, "a chunk header starts " + std::to_string(file_.end() - start) +
                                    " bytes before the file's end");
            return true;
        }
        // A length shorter than the header, or negative as a signed 32-bit number, ends the level.
        if (length < 6 || length > kMaxChunkLength) return true;
        const uint64_t chunkEnd = static_cast<uint64_t>(start) + length;
        // The body, too, is taken from the file, not from the level: a chunk that runs past its
        // parent is read to its own end (within the file), and the level ends after it.
        Chunk chunk{id, start, chunkEnd, file_.range(start + 6, chunkEnd), depth};

        const uint64_t visited = 6 + chunk.body.remaining();
        if (visited > byteBudget_)
            return fail(chunk, "chunks that run past their parents make the tree revisit its bytes too often");
        byteBudget_ -= visited;

        followCut(chunk);
        // Only a chunk on the cut's chain says where the file is cut: one that claims too much
        // inside a whole parent is damage, or no chunk at all (the counting pass walks a map
        // file name's bytes as chunks).
        if (chunkEnd > file_.end() && cut_ && cut_->chunkOffset == start && cutDepth_ == depth)
            noteCutShort(start, chunkName(id) + std::string(" (") + hexId(id) + ") claims " +
                                    std::to_string(length) + " bytes, " + std::to_string(file_.end() - start) +
                                    " are left");
        if (!(pass == Pass::Count ? countChunk(chunk) : fillChunk(chunk))) return false;
        // A chunk that runs past the level's end ends the level.
        if (chunkEnd >= level.end()) return true;
        level.seek(static_cast<size_t>(chunkEnd));
    }
    return true;
}

// The counting pass descends only where it must to reach what it counts; a mesh, light or
// camera chunk is counted without being entered.
bool SceneReader::countChunk(Chunk& c) {
    Counters& n = counted_;
    switch (static_cast<ChunkId>(c.id)) {
        case ChunkId::Main:
        case ChunkId::EditorData:
        case ChunkId::KeyFramer:
        case ChunkId::TextureMap:
        case ChunkId::ReflectionMap:
            return walkBody(c, Pass::Count);
        case ChunkId::AmbientLight:
            ++n.records;
            return true;
        case ChunkId::NamedObject:
            c.body.readName(kMaxNameBytes);
            if (!walkBody(c, Pass::Count)) return false;
            ++n.records;
            return true;
        case ChunkId::TriangleMesh: ++n.meshes; return true;
        case ChunkId::Light: ++n.lights; return true;
        case ChunkId::Camera: ++n.cameras; return true;
        case ChunkId::MaterialBlock:
            ++n.materials;
            return walkBody(c, Pass::Count);
        case ChunkId::MaterialName:
            c.body.readName(kMaxNameBytes);
            return walkBody(c, Pass::Count);
        case ChunkId::MapFileName:
            // Walked from the start of the body, name bytes and all, as the filling pass
            // does not: whatever that finds is counted too.
            if (!walkBody(c, Pass::Count)) return false;
            ++n.textures;
            return true;
        case ChunkId::AmbientNode:
        case ChunkId::ObjectNode:
        case ChunkId::CameraNode:
        case ChunkId::TargetNode:
        case ChunkId::LightNode:
        case ChunkId::LightTargetNode:
        case ChunkId::SpotlightNode: {
            if (!walkBody(c, Pass::Count)) return false;
            ++n.nodes;
            ++(n.*(nodeTable(c.id).counter));
            return true;
        }
        case ChunkId::NodeHeader:
            // A dummy's node header makes a record of its own.
            if (c.body.readName(kMaxNameBytes) == "$$$DUMMY") ++n.records;
            return true;
        case ChunkId::PositionTrack:
        case ChunkId::RotationTrack:
        case ChunkId::ScaleTrack:
        case ChunkId::FovTrack:
        case ChunkId::RollTrack:
        case ChunkId::ColorTrack:
        case ChunkId::HotspotTrack:
        case ChunkId::FalloffTrack:
        case ChunkId::HideTrack:
            countTrackKeys(c);
            return true;
        default:
            return true;
    }
}

bool SceneReader::fillChunk(Chunk& c) {
    switch (static_cast<ChunkId>(c.id)) {
        case ChunkId::ColorF32: return readColorF32(c);
        case ChunkId::Color24: return readColor24(c);
        case ChunkId::PercentInt: return readPercentInt(c);
        case ChunkId::PercentF32: return readPercentF32(c);
        case ChunkId::AmbientLight: return readAmbientLight(c);
        case ChunkId::Main:
        case ChunkId::EditorData:
        case ChunkId::KeyFramer:
            return walkBody(c, Pass::Fill);
        case ChunkId::NamedObject: return readNamedObject(c);
        case ChunkId::TriangleMesh: return readTriangleMesh(c);
        case ChunkId::VertexList: return readVertexList(c);
        case ChunkId::FaceList: return readFaceList(c);
        case ChunkId::FaceMaterialGroup: return readFaceMaterialGroup(c);
        case ChunkId::TexCoords: return readTexCoords(c);
        case ChunkId::SmoothingGroups: return readSmoothingGroups(c);
        case ChunkId::MeshMatrix: return readMeshMatrix(c);
        case ChunkId::ProcedureName: return readProcedureName(c);
        case ChunkId::Light: return readLight(c);
        case ChunkId::Spotlight: return readSpotlight(c);
        case ChunkId::LightInnerRange: return readLightRange(c, false);
        case ChunkId::LightOuterRange: return readLightRange(c, true);
        case ChunkId::Camera: return readCamera(c);
        case ChunkId::MaterialName: return readMaterialName(c);
        case ChunkId::MaterialAmbient: return readMaterialColor(c, &Material::ambientColor);
        case ChunkId::MaterialDiffuse: return readMaterialColor(c, &Material::diffuseColor);
        case ChunkId::MaterialSpecular: return readMaterialColor(c, &Material::specularColor);
        case ChunkId::MaterialTransparency: return readMaterialTransparency(c);
        case ChunkId::TextureMap: return readMap(c, &Material::textureMap);
        case ChunkId::ReflectionMap: return readMap(c, &Material::reflectionMap);
        case ChunkId::MapFileName: return readMapFileName(c);
        case ChunkId::MaterialBlock: return readMaterialBlock(c);
        case ChunkId::AmbientNode:
        case ChunkId::ObjectNode:
        case ChunkId::CameraNode:
        case ChunkId::TargetNode:
        case ChunkId::LightNode:
        case ChunkId::LightTargetNode:
        case ChunkId::SpotlightNode:
            return readNode(c, nodeTable(c.id));
        case ChunkId::KeyFrameSegment: return readKeyFrameSegment(c);
        case ChunkId::NodeHeader: return readNodeHeader(c);
        case ChunkId::InstanceName: return readInstanceName(c);
        case ChunkId::Pivot: return readPivot(c);
        case ChunkId::PositionTrack: return readPositionTrack(c, &SceneObject::positionTrack);
        case ChunkId::RotationTrack: return readRotationTrack(c);
        case ChunkId::ScaleTrack: return readPositionTrack(c, &SceneObject::scaleTrack);
        case ChunkId::FovTrack: return readScalarTrack(c, &SceneObject::fovTrack);
        case ChunkId::RollTrack: return readScalarTrack(c, &SceneObject::rollTrack);
        case ChunkId::ColorTrack: return readColorTrack(c);
        case ChunkId::HotspotTrack: return readScalarTrack(c, &SceneObject::hotspotTrack);
        case ChunkId::FalloffTrack: return readScalarTrack(c, &SceneObject::falloffTrack);
        case ChunkId::HideTrack: return readHideTrack(c);
        case ChunkId::NodeId: return readNodeId(c);
    }
    return true;  // every other chunk is skipped by its length
}

// The fourteen kinds the counting pass counts and the filling pass fills: visit(what, count,
// table, fill counter) for each, in the order the counts are compared.
template <class Visit>
void SceneReader::forEachTable(Visit visit) {
    Scene& s = scene_;
    visit("materials", counted_.materials, s.materials, fill_.materials);
    visit("texture entries", counted_.textures, s.textures, fill_.textures);
    visit("records", counted_.records, s.records, fill_.records);
    visit("cameras", counted_.cameras, s.cameras, fill_.cameras);
    visit("meshes", counted_.meshes, s.meshes, fill_.meshes);
    visit("lights", counted_.lights, s.lights, fill_.lights);
    visit("nodes", counted_.nodes, s.nodes, fill_.nodes);
    for (const NodeTable& t : kNodeTables)
        visit(t.what, counted_.*(t.counter), s.*(t.table), fill_.*(t.counter));
}

bool SceneReader::compareCounts() {
    bool same = true;
    forEachTable([&](const char* what, int32_t counted, const auto&, int32_t filled) {
        if (same && counted != filled)
            same = fail("the counting and filling passes disagree on " + std::string(what) + ": " +
                        std::to_string(counted) + " counted, " + std::to_string(filled) + " filled");
    });
    return same;
}

// What the renderer and the update rely on and the passes alone do not ensure: every slot
// filled, and every mesh node's per-vertex arrays as long as its mesh.
bool SceneReader::validate() {
    const Scene& s = scene_;
    bool filled = true;
    forEachTable([&](const char* what, int32_t, const auto& table, int32_t) {
        for (size_t i = 0; filled && i < table.size(); ++i)
            if (table[i] == nullptr)
                filled = fail(std::string(what) + ": entry " + std::to_string(i) +
                              " was never filled (chunks nested where they do not belong)");
    });
    if (!filled) return false;
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const SceneObject& node = *s.nodes[i];
        const Mesh* mesh = recordAs<Mesh>(node.record);
        const size_t expected = mesh != nullptr ? static_cast<size_t>(mesh->vertexCount) : 0;
        if (node.vertexStates.size() != expected || node.eyeNormals.size() != expected)
            return fail("node " + std::to_string(i) + " (\"" + node.name +
                        "\") has per-vertex arrays that do not match its mesh");
    }
    return true;
}

// v becomes (v - T) R^-1 - pivot, T and R the mesh matrix's translation and 3x3 part, with x
// flipped for mirrored meshes (whose node's pivot x is negated for good).
static void placeInNodeSpace(Mesh& mesh, SceneObject& node) {
    const Matrix& m = mesh.meshMatrix;
    const Vector u(m[0], m[4], m[8]);
    const Vector v(m[1], m[5], m[9]);
    const Vector w(m[2], m[6], m[10]);
    const bool mirrored = dot(cross(u, v), w) < 0.0f;
    if (mirrored) node.pivot.x = -node.pivot.x;

    Matrix f = m.inverse();
    // A mesh without a mesh matrix chunk keeps the all-zero matrix, whose inverse would
    // turn every vertex into NaN: such meshes only take the translation and the pivot.
    bool finite = true;
    for (int i = 0; i < 12; ++i) finite = finite && std::isfinite(f[i]);
    if (!finite) f.identity();
    const Vector t(m[12], m[13], m[14]);
    f.setTranslation(f.transformDirection(-t) - node.pivot);
    for (Vector& p : mesh.vertices) {
        p = f.transformPoint(p);
        if (mirrored) p.x = -p.x;
    }
}

// Vertices come in the file's world space; each node that names a mesh shows it in its own
// frame. The first such node moves the mesh's own vertices; every later one gets an instance:
// a copy of the mesh whose vertices it moves from the file's, which becomes its record. So a
// mesh that several nodes name (wheels, sails) shows once where each of them places it.
bool SceneReader::moveVerticesIntoNodeSpace() {
    Scene& s = scene_;
    // Per mesh: how many nodes name it, then (for those named more than once) its file vertices.
    struct Sharing {
        int32_t nodes = 0;
        bool placed = false;
        std::vector<Vector> fileVertices;
    };
    std::unordered_map<const Mesh*, Sharing> sharing;
    sharing.reserve(s.meshes.size());
    for (const SceneObject* node : s.nodes)
        if (const Mesh* mesh = recordAs<Mesh>(node->record)) ++sharing[mesh].nodes;

    uint64_t copiedFaces = 0;
    for (SceneObject* node : s.nodes) {
        Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        Sharing& shared = sharing[mesh];
        if (!shared.placed) {
            shared.placed = true;
            if (shared.nodes > 1) shared.fileVertices = mesh->vertices;
            placeInNodeSpace(*mesh, *node);
            continue;
        }
        copiedFaces += mesh->faces.size();
        if (copiedFaces > kMaxInstanceFaces)
            return fail("meshes named by several nodes would need more than " + std::to_string(kMaxInstanceFaces) +
                        " faces in their copies");
        s.meshStore.push_back(std::make_unique<Mesh>(*mesh));
        Mesh* instance = s.meshStore.back().get();
        instance->vertices = shared.fileVertices;
        placeInNodeSpace(*instance, *node);
        node->record = instance;
        s.meshInstances.push_back(instance);
    }
    return true;
}

// A camera, target, light or ambient node whose track holds no key keeps what the file gave
// its record: the track's empty value becomes that value, so every update writes it again.
void SceneReader::holdFileValuesInEmptyTracks() {
    for (SceneObject* node : scene_.nodes) {
        switch (node->kind) {
            case NodeKind::Camera:
                if (const Camera* camera = recordAs<Camera>(node->record)) {
                    node->positionTrack.emptyValue = camera->position;
                    node->rollTrack.emptyValue = camera->roll;
                    node->fovTrack.emptyValue = camera->fieldOfView;
                }
                break;
            case NodeKind::Target:
                if (const Camera* camera = recordAs<Camera>(node->record))
                    node->positionTrack.emptyValue = camera->target;
                break;
            case NodeKind::Light:
                if (const Light* light = recordAs<Light>(node->record)) {
                    node->positionTrack.emptyValue = light->position;
                    node->colorTrack.emptyValue = light->color;
                }
                break;
            case NodeKind::Ambient:
                if (const AmbientLight* light = recordAs<AmbientLight>(node->record))
                    node->colorTrack.emptyValue = light->color;
                break;
            default:
                break;
        }
    }
}

bool SceneReader::fail(const Chunk& c, std::string message) {
    if (!failed_) {
        failed_ = true;
        failedAtCut_ = partialAndCut(c);
        scene_.loadDiagnostic = LoadDiagnostic{std::move(message), c.id, c.offset};
    }
    return false;
}

bool SceneReader::fail(std::string message) {
    if (!failed_) {
        failed_ = true;
        scene_.loadDiagnostic = LoadDiagnostic{std::move(message), 0, 0};
    }
    return false;
}

SceneObject* SceneReader::currentNode(Chunk& c) {
    SceneObject* node = current(scene_.nodes, fill_.nodes);
    if (node == nullptr) fail(c, "key-frame chunk outside a node");
    return node;
}

Mesh* SceneReader::currentMesh(Chunk& c) {
    Mesh* mesh = current(scene_.meshes, fill_.meshes);
    if (mesh == nullptr) fail(c, "mesh chunk outside a triangle mesh");
    return mesh;
}

Material* SceneReader::currentMaterial(Chunk& c) {
    Material* material = current(scene_.materials, fill_.materials);
    if (material == nullptr) fail(c, "material chunk with no current material (the block has no name chunk before it)");
    return material;
}

// A scene whose load failed is left empty, so that preparing, updating or drawing it
// (which callers that ignore the result will do) finds nothing to work on.
static void emptyScene(Scene& scene) {
    Scene fresh;
    fresh.fileName = std::move(scene.fileName);
    fresh.loadDiagnostic = std::move(scene.loadDiagnostic);
    fresh.cut = std::move(scene.cut);
    fresh.nearDistance = scene.nearDistance;
    fresh.farDistance = scene.farDistance;
    scene = std::move(fresh);
}

// Loading starts from a fresh scene, so a second load does not count on top of the first.
static void restart(Scene& scene, const std::string& name) {
    Scene fresh;
    fresh.nearDistance = scene.nearDistance;
    fresh.farDistance = scene.farDistance;
    fresh.fileName = name;
    scene = std::move(fresh);
}

int32_t Scene::loadFromMemory(std::span<const uint8_t> bytes, const std::string& name, const ReadOptions& options) {
    restart(*this, name);
    int32_t result;
    if (bytes.size() > kMaxFileBytes) {
        loadDiagnostic.message = tooLarge(bytes.size());
        result = ErrorCode::Malformed;
    } else {
        SceneReader reader(*this, bytes, options);
        result = reader.read();
    }
    if (result != ErrorCode::Ok) {
        if (loadDiagnostic.empty()) loadDiagnostic.message = errorMessage(result);
        emptyScene(*this);
    }
    return result;
}

int32_t Scene::load(const std::string& path, const ReadOptions& options) {
    std::string error;
    ReadFault fault = ReadFault::CannotOpen;
    const std::optional<FileBytes> bytes = readWholeFile(path, kMaxFileBytes, "a scene", error, &fault);
    if (!bytes) {
        restart(*this, path);
        loadDiagnostic.message = path + " " + error;
        return fault == ReadFault::TooLarge ? ErrorCode::Malformed : ErrorCode::FileNotFound;
    }
    return loadFromMemory(bytes->bytes(), path, options);
}

}  // namespace player
