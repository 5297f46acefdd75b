// SceneReader: the two-pass 3DS reader behind Scene::load. The counting pass walks the chunk
// tree and counts what the filling pass will store, so every table is sized once; the filling
// pass creates one record, material or node per chunk. Both walk the same in-memory file
// through a bounds-checked cursor. Internal to the scene folder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "math/fcol.h"
#include "scene/byte_cursor.h"
#include "scene/chunk_id.h"
#include "scene/scene.h"

namespace player {

// The index of the first item carrying each name, for lookups by name that stay cheap however
// many records, materials or map names a file holds. Items are added in increasing index order;
// only the newest one is ever renamed, so dropping it never uncovers an earlier item.
class FirstIndexByName {
public:
    void reserve(size_t n) { first_.reserve(n); }
    void add(const std::string& name, int32_t index) { first_.try_emplace(name, index); }
    // The newest item, `index`, no longer carries `name`.
    void dropNewest(const std::string& name, int32_t index) {
        const auto it = first_.find(name);
        if (it != first_.end() && it->second == index) first_.erase(it);
    }
    // The first index carrying name (byte for byte), or -1.
    int32_t find(const std::string& name) const {
        const auto it = first_.find(name);
        return it != first_.end() ? it->second : -1;
    }

private:
    std::unordered_map<std::string, int32_t> first_;
};

class SceneReader {
public:
    SceneReader(Scene& scene, std::span<const uint8_t> file, const ReadOptions& options);
    // The whole load after the file is in memory: 0, NoCameras, NoObjects or Malformed.
    int32_t read();

    static constexpr int kMaxChunkDepth = 64;
    static constexpr size_t kMaxNameBytes = 79;
    // Per-vertex arrays of all mesh nodes together; real scenes stay far below it.
    static constexpr uint64_t kMaxNodeVertexEntries = uint64_t{1} << 23;
    // Faces of all mesh instances together (a mesh named by a second node is copied for it).
    static constexpr uint64_t kMaxInstanceFaces = uint64_t{1} << 21;
    // A track key takes at most this many bytes in memory for each of its bytes in the file; the
    // key block is never sized beyond that many bytes per file byte.
    static constexpr uint64_t kKeyBytesPerFileByte = 5;

private:
    enum class Pass { Count, Fill };

    // read() but for handing the cut to the scene.
    int32_t readPasses();

    // One chunk being handled: its id, where its header starts, where it claims to end, and its
    // body (the bytes after the header up to its end, clamped to the file).
    struct Chunk {
        uint16_t id;
        uint64_t offset;
        uint64_t end;
        ByteCursor body;
        int depth;
    };

    // One number per kind the counting pass counts and the filling pass fills: the counting pass
    // ends with the tables' sizes, the filling pass uses each as the index of the next free slot.
    struct Counters {
        int32_t materials = 0, textures = 0, records = 0, cameras = 0, meshes = 0, lights = 0,
                nodes = 0, objectNodes = 0, cameraNodes = 0, targetNodes = 0, lightNodes = 0,
                spotlightNodes = 0, lightTargetNodes = 0, ambientNodes = 0;
    };

    // Each node chunk's kind with its list and counter, in the order the counts are compared.
    struct NodeTable {
        ChunkId chunk;
        NodeKind kind;
        const char* what;
        std::vector<SceneObject*> Scene::*table;
        int32_t Counters::*counter;
    };
    static constexpr NodeTable kNodeTables[] = {
        {ChunkId::ObjectNode, NodeKind::Object, "object nodes", &Scene::objectNodes, &Counters::objectNodes},
        {ChunkId::CameraNode, NodeKind::Camera, "camera nodes", &Scene::cameraNodes, &Counters::cameraNodes},
        {ChunkId::TargetNode, NodeKind::Target, "camera target nodes", &Scene::targetNodes, &Counters::targetNodes},
        {ChunkId::LightNode, NodeKind::Light, "light nodes", &Scene::lightNodes, &Counters::lightNodes},
        {ChunkId::LightTargetNode, NodeKind::LightTarget, "light target nodes", &Scene::lightTargetNodes,
         &Counters::lightTargetNodes},
        {ChunkId::SpotlightNode, NodeKind::Spotlight, "spotlight nodes", &Scene::spotlightNodes,
         &Counters::spotlightNodes},
        {ChunkId::AmbientNode, NodeKind::Ambient, "ambient nodes", &Scene::ambientNodes, &Counters::ambientNodes},
    };
    // The entry of a node chunk id (0xB001 to 0xB007).
    static const NodeTable& nodeTable(uint16_t id) {
        for (const NodeTable& t : kNodeTables)
            if (static_cast<uint16_t>(t.chunk) == id) return t;
        return kNodeTables[0];
    }
    template <class Visit>
    void forEachTable(Visit visit);

    // The walk shared by both passes: returns false once a handler rejected the file.
    bool walk(ByteCursor& level, int depth, Pass pass);
    bool walkBody(Chunk& chunk, Pass pass);
    bool countChunk(Chunk& chunk);
    // Counting pass: adds a track chunk's keys to countedKeyBytes_.
    void countTrackKeys(Chunk& c);
    bool fillChunk(Chunk& chunk);

    // Filling-pass handlers, one per chunk (editor_chunks.cpp, keyframe_chunks.cpp).
    bool readColorF32(Chunk& c);
    bool readColor24(Chunk& c);
    bool readPercentInt(Chunk& c);
    bool readPercentF32(Chunk& c);
    bool readAmbientLight(Chunk& c);
    bool readNamedObject(Chunk& c);
    bool readTriangleMesh(Chunk& c);
    bool readVertexList(Chunk& c);
    bool readFaceList(Chunk& c);
    bool readFaceMaterialGroup(Chunk& c);
    bool readTexCoords(Chunk& c);
    bool readSmoothingGroups(Chunk& c);
    bool readMeshMatrix(Chunk& c);
    bool readProcedureName(Chunk& c);
    bool readLight(Chunk& c);
    bool readSpotlight(Chunk& c);
    bool readLightRange(Chunk& c, bool outer);
    bool readCamera(Chunk& c);
    bool readMaterialBlock(Chunk& c);
    bool readMaterialName(Chunk& c);
    bool readMaterialColor(Chunk& c, Fcol Material::*field);
    bool readMaterialTransparency(Chunk& c);
    bool readMap(Chunk& c, TextureEntry* Material::*field);
    bool readMapFileName(Chunk& c);
    bool readNode(Chunk& c, const NodeTable& kind);
    bool readKeyFrameSegment(Chunk& c);
    bool readNodeId(Chunk& c);
    bool readNodeHeader(Chunk& c);
    bool readInstanceName(Chunk& c);
    bool readPivot(Chunk& c);
    bool readPositionTrack(Chunk& c, VectorTrack SceneObject::*field);
    bool readRotationTrack(Chunk& c);
    bool readScalarTrack(Chunk& c, ScalarTrack SceneObject::*field);
    bool readColorTrack(Chunk& c);
    bool readHideTrack(Chunk& c);

    // Steps after the filling pass.
    bool compareCounts();
    bool validate();
    bool moveVerticesIntoNodeSpace();
    void holdFileValuesInEmptyTracks();

    // Where the file is first found cut short (a header or a chunk running past its end).
    void noteCutShort(uint64_t offset, std::string what);
    // Follows the chunks the cut runs through, from the main chunk inwards.
    void followCut(const Chunk& c);
    // True for a chunk that a cut of the file runs through, when the read keeps what precedes it.
    bool partialAndCut(const Chunk& c) const { return options_.partial && cut_ && c.end > file_.end(); }
    // A partial read that stopped at the cut: every table keeps the items read whole before it.
    void keepWhatPrecedesCut();
    // Whether any mesh has a face to draw.
    bool anythingDrawable() const;
    // A partial read: keeps the mesh of the named object the cut interrupted, if it can be drawn.
    void keepMeshAtCut(const std::string& name);
    // Why the renderer could not index the mesh's vertices and texture coordinates, or "".
    static std::string indexProblem(const Mesh& mesh);
    // Returns code (NoCameras or NoObjects) with a diagnostic when the file is empty, not a
    // 3DS file or cut short.
    int32_t refuseIncomplete(int32_t code, const char* missing);

    // Rejects the file: ErrorCode::Malformed with a diagnostic naming the chunk.
    bool fail(const Chunk& c, std::string message);
    bool fail(std::string message);

    // The current record of a kind: the one at its fill counter, or nullptr.
    template <class T>
    static T* current(const std::vector<T*>& table, int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < table.size() ? table[index] : nullptr;
    }
    // Puts an item at a fill counter's slot; fails when the slot lies beyond the counted size.
    template <class T>
    bool put(Chunk& c, std::vector<T*>& table, int32_t index, T* item, const char* what) {
        if (index < 0 || static_cast<size_t>(index) >= table.size())
            return fail(c, std::string("more ") + what + " than the counting pass found");
        table[index] = item;
        return true;
    }
    SceneObject* currentNode(Chunk& c);
    Mesh* currentMesh(Chunk& c);
    Material* currentMaterial(Chunk& c);

    Scene& scene_;
    ByteCursor file_;
    ReadOptions options_;
    // Reader state of the filling pass.
    std::string pendingName_;
    Fcol scratchColor_{0.0f, 0.0f, 0.0f};
    float scratchPercent_ = 0.0f;
    int32_t* mapIndexTarget_ = nullptr;
    Counters counted_;  // what the counting pass found
    uint64_t countedKeyBytes_ = 0;  // bytes of the track keys the counting pass found, alignment included
    Counters fill_;
    // Lookups by name of the filling pass, over what is filled so far.
    FirstIndexByName recordNames_, materialNames_, mapFileNames_;
    // Guards against hostile trees: bytes handled per pass, per-vertex node entries.
    uint64_t byteBudget_ = 0;
    uint64_t nodeVertexEntries_ = 0;
    bool failed_ = false;
    bool failedAtCut_ = false;  // the first failure was in a chunk the cut runs through
    std::string cutShort_;
    std::optional<FileCut> cut_;
    std::string keptAtCut_;  // the mesh keepMeshAtCut kept
    int cutDepth_ = -1;  // depth of the innermost chunk followed by followCut
};

}  // namespace player
