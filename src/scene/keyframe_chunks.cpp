// Filling-pass handlers of the key-frame data: nodes, their headers, ids, pivots, instance
// names and animation tracks.
#include <cstdint>
#include <string>

#include "scene/chunk_id.h"
#include "scene/file_values.h"
#include "scene/scene_reader.h"

namespace player {

namespace {

// Track header: flag word, 8 bytes the reader skips, key count.
bool readTrackHeader(ByteCursor& b, uint16_t& flags, uint32_t& count) {
    return b.readU16(flags) && b.skip(8) && b.readU32(count);
}

// Each key takes at least its frame, its flag word and its value in the file: at most this many
// keys fit in what is left of a track chunk.
size_t keysThatFit(const ByteCursor& b, size_t valueBytes) { return b.remaining() / (4 + 2 + valueBytes); }

// Bytes of each value in the file, and in memory at most kKeyBytesPerFileByte bytes of key for
// each byte of the smallest key in the file.
constexpr size_t kVectorValueBytes = 12, kRotationValueBytes = 16, kScalarValueBytes = 4, kColorValueBytes = 12;
constexpr size_t kHideKeyBytes = 6;
static_assert(sizeof(VectorKey) <= SceneReader::kKeyBytesPerFileByte * (6 + kVectorValueBytes));
static_assert(sizeof(RotationKey) <= SceneReader::kKeyBytesPerFileByte * (6 + kRotationValueBytes));
static_assert(sizeof(ScalarKey) <= SceneReader::kKeyBytesPerFileByte * (6 + kScalarValueBytes));
static_assert(sizeof(ColorKey) <= SceneReader::kKeyBytesPerFileByte * (6 + kColorValueBytes));
static_assert(sizeof(int32_t) <= SceneReader::kKeyBytesPerFileByte * kHideKeyBytes);

// Frame number, key header flag word, then each spline parameter whose bit is set, in the
// file's order: tension, continuity, bias, ease to, ease from.
bool readKeyHead(ByteCursor& b, TrackKey& key) {
    uint32_t frame;
    uint16_t flags;
    if (!b.readU32(frame) || !b.readU16(flags)) return false;
    key.frame = static_cast<int32_t>(frame);
    key.flags = flags;
    if ((flags & 0x01) != 0 && !b.readF32(key.tension)) return false;
    if ((flags & 0x02) != 0 && !b.readF32(key.continuity)) return false;
    if ((flags & 0x04) != 0 && !b.readF32(key.bias)) return false;
    if ((flags & 0x08) != 0 && !b.readF32(key.easeTo)) return false;
    if ((flags & 0x10) != 0 && !b.readF32(key.easeFrom)) return false;
    return true;
}

// Track header (flag word, 8 skipped bytes, key count) and the keys; each key takes at least
// its frame, its flag word and valueBytes, which bounds the count before anything is
// allocated. Returns what went wrong, or an empty text.
template <class Track, class ReadValue>
std::string readTrack(ByteCursor& b, Track& track, size_t valueBytes, ReadValue readValue) {
    uint16_t flags;
    uint32_t count;
    if (!readTrackHeader(b, flags, count)) return "track header cut short";
    if (count > keysThatFit(b, valueBytes))
        return std::to_string(count) + " keys announced, room for at most " + std::to_string(keysThatFit(b, valueBytes));
    track.flags = flags;
    track.keyCount = static_cast<int32_t>(count);
    // Each key is made where it is read: one pass over the keys, not a fill and then a read. The
    // keys come from the scene's key block, which the counting pass sized for them.
    track.keys.clear();
    track.keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto& key = track.keys.emplace_back();
        if (!readKeyHead(b, key) || !readValue(b, key))
            return "key " + std::to_string(i) + " of " + std::to_string(count) + " runs past the chunk";
        // Frames are signed 32-bit in memory: a file frame above that range would read as
        // negative, and the differences between key frames would overflow.
        if (key.frame < 0)
            return "key " + std::to_string(i) + " at frame " + std::to_string(static_cast<uint32_t>(key.frame)) +
                   ", beyond the last frame a track can hold (" + std::to_string(INT32_MAX) + ")";
    }
    return {};
}

}  // namespace

// The counting pass reads each track's key count, so that the keys of all tracks are allocated
// in one block; a count the chunk has no room for is left out, as the filling pass refuses it.
void SceneReader::countTrackKeys(Chunk& c) {
    size_t valueBytes = 0, keyBytes = 0, alignment = 0;
    switch (static_cast<ChunkId>(c.id)) {
        case ChunkId::PositionTrack:
        case ChunkId::ScaleTrack:
            valueBytes = kVectorValueBytes, keyBytes = sizeof(VectorKey), alignment = alignof(VectorKey);
            break;
        case ChunkId::RotationTrack:
            valueBytes = kRotationValueBytes, keyBytes = sizeof(RotationKey), alignment = alignof(RotationKey);
            break;
        case ChunkId::ColorTrack:
            valueBytes = kColorValueBytes, keyBytes = sizeof(ColorKey), alignment = alignof(ColorKey);
            break;
        case ChunkId::FovTrack:
        case ChunkId::RollTrack:
        case ChunkId::HotspotTrack:
        case ChunkId::FalloffTrack:
            valueBytes = kScalarValueBytes, keyBytes = sizeof(ScalarKey), alignment = alignof(ScalarKey);
            break;
        case ChunkId::HideTrack: {
            uint16_t count = 0;
            if (c.body.skip(10) && c.body.readU16(count) && c.body.skip(2) && count > 0 &&
                count <= c.body.remaining() / kHideKeyBytes)
                countedKeyBytes_ += uint64_t{count} * sizeof(int32_t) + alignof(int32_t) - 1;
            return;
        }
        default:
            return;
    }
    uint16_t flags;
    uint32_t count;
    if (!readTrackHeader(c.body, flags, count) || count == 0 || count > keysThatFit(c.body, valueBytes)) return;
    // Each track's keys start at their own alignment: up to alignment - 1 bytes before them.
    countedKeyBytes_ += uint64_t{count} * keyBytes + alignment - 1;
}

bool SceneReader::readNode(Chunk& c, const NodeTable& kind) {
    // Both passes count a node inside a node, but the inner one would take the outer one's slot.
    if (current(scene_.nodes, fill_.nodes) != nullptr) return fail(c, "node chunk inside another node");
    // The block holds as many nodes as the counting pass found.
    SceneObject* node = scene_.nodeBlock->add();
    if (node == nullptr) return fail(c, "more nodes than the counting pass found");
    node->kind = kind.kind;
    // A node without an id chunk is known by its place among the key-frame nodes: older files
    // give no ids, and their parent ids count the nodes in file order.
    node->id = fill_.nodes;
    int32_t& listFill = fill_.*(kind.counter);
    if (!put(c, scene_.nodes, fill_.nodes, node, "nodes") || !put(c, scene_.*(kind.table), listFill, node, kind.what) ||
        !walkBody(c, Pass::Fill))
        return false;
    // A partial read leaves out a node the cut runs through: some of its tracks would be missing.
    if (partialAndCut(c)) return fail(c, "node \"" + node->name + "\": the file ends inside it");
    ++fill_.nodes;
    ++listFill;
    return true;
}

bool SceneReader::readKeyFrameSegment(Chunk& c) {
    uint32_t first, last;
    if (!c.body.readU32(first) || !c.body.readU32(last)) return fail(c, "key-frame segment cut short");
    scene_.firstFrame = static_cast<int32_t>(first);
    scene_.lastFrame = static_cast<int32_t>(last);
    return true;
}

bool SceneReader::readNodeId(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    uint16_t id;
    if (!c.body.readU16(id)) return fail(c, "node id cut short");
    node->id = id;
    return true;
}

// Links the node to the record of its name; "$$$DUMMY" makes a Dummy record of its own,
// named later by an instance name chunk.
bool SceneReader::readNodeHeader(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    node->name = c.body.readName(kMaxNameBytes);
    uint16_t flags1 = 0, flags2 = 0, parent = 0;
    if (!c.body.readU16(flags1) || !c.body.readU16(flags2) || !c.body.readU16(parent))
        return fail(c, "node header cut short");
    node->parentId = parent;
    node->record = nullptr;
    node->vertexStates.clear();
    node->eyeNormals.clear();

    if (node->name == "$$$DUMMY") {
        scene_.dummyStore.push_back(std::make_unique<Dummy>());
        Dummy* dummy = scene_.dummyStore.back().get();
        if (!put(c, scene_.records, fill_.records, static_cast<SceneRecord*>(dummy), "records")) return false;
        node->record = dummy;
        recordNames_.add(dummy->name, fill_.records);
        ++fill_.records;
        return true;
    }
    // The first record of the node's name, byte for byte.
    const int32_t found = recordNames_.find(node->name);
    if (found >= 0) node->record = scene_.records[found];
    // A name that matches no record leaves the node without one: the update passes such a
    // node over and the renderer draws nothing for it.
    if (const Mesh* mesh = recordAs<Mesh>(node->record)) {
        nodeVertexEntries_ += static_cast<uint64_t>(mesh->vertexCount);
        if (nodeVertexEntries_ > kMaxNodeVertexEntries)
            return fail(c, "mesh nodes hold more than " + std::to_string(kMaxNodeVertexEntries) +
                               " vertices together");
        node->vertexStates.assign(mesh->vertexCount, VertexState{});
        node->eyeNormals.assign(mesh->vertexCount, Vector(0.0f, 0.0f, 0.0f));
    }
    return true;
}

// Renames the record added most recently (not necessarily the node's own) and the node; with
// ReadOptions::instanceNamesNameNodes, the node and only a Dummy of its own.
bool SceneReader::readInstanceName(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    std::string name = c.body.readName(kMaxNameBytes);
    if (fill_.records < 1) return fail(c, "instance name with no record before it");
    SceneRecord* newest = scene_.records[fill_.records - 1];
    if (options_.instanceNamesNameNodes && (newest != node->record || newest->kind != RecordKind::Dummy)) {
        node->name = std::move(name);
        return true;
    }
    recordNames_.dropNewest(newest->name, fill_.records - 1);
    newest->name = name;
    recordNames_.add(newest->name, fill_.records - 1);
    node->name = std::move(name);
    return true;
}

bool SceneReader::readPivot(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    if (!readPoint(c.body, node->pivot)) return fail(c, "pivot cut short");
    return true;
}

bool SceneReader::readPositionTrack(Chunk& c, VectorTrack SceneObject::*field) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    std::string problem = readTrack(c.body, node->*field, 12,
                                    [](ByteCursor& b, VectorKey& k) { return readPoint(b, k.value); });
    return problem.empty() || fail(c, std::move(problem));
}

bool SceneReader::readRotationTrack(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    std::string problem = readTrack(c.body, node->rotationTrack, 16, [](ByteCursor& b, RotationKey& k) {
        if (!b.readF32(k.angle) || !readPoint(b, k.axis)) return false;
        k.rotation.fromAngleAxis(k.angle, k.axis);
        k.rotation.normalize();
        return true;
    });
    return problem.empty() || fail(c, std::move(problem));
}

bool SceneReader::readScalarTrack(Chunk& c, ScalarTrack SceneObject::*field) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    std::string problem = readTrack(c.body, node->*field, 4,
                                    [](ByteCursor& b, ScalarKey& k) { return b.readF32(k.value); });
    return problem.empty() || fail(c, std::move(problem));
}

bool SceneReader::readColorTrack(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    std::string problem = readTrack(c.body, node->colorTrack, 12,
                                    [](ByteCursor& b, ColorKey& k) { return readColor(b, k.value); });
    return problem.empty() || fail(c, std::move(problem));
}

// Read in 16-bit steps: the low halves of the key count and of each frame, no spline
// parameters (a key that announces some would shift the keys after it).
bool SceneReader::readHideTrack(Chunk& c) {
    SceneObject* node = currentNode(c);
    if (node == nullptr) return false;
    uint16_t count = 0;
    if (!c.body.skip(10) || !c.body.readU16(count) || !c.body.skip(2))
        return fail(c, "hide track header cut short");
    if (!c.body.canRead(size_t{count} * 6))
        return fail(c, std::to_string(count) + " hide keys announced, room for at most " +
                           std::to_string(c.body.remaining() / 6));
    HideTrack& track = node->hideTrack;
    track.keyCount = count;
    track.frames.assign(count, 0);
    for (int32_t& frame : track.frames) {
        uint16_t low = 0;
        c.body.readU16(low);
        c.body.skip(4);
        frame = low;
    }
    return true;
}

}  // namespace player
