// ChunkWriter: builds a 3D Studio (.3ds) byte buffer chunk by chunk from code. Chunks nest and
// get their lengths written when they close; helpers write the common chunks. Every value is
// taken as the file stores it (Z-up points, v not negated), so a fixture states exactly the
// bytes it needs. Raw bytes and explicit wrong lengths make malformed files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math/fcol.h"
#include "math/vector.h"
#include "scene/chunk_id.h"

namespace player {

// Spline parameters of one key; a parameter is written only when its bit is set in flags:
// 0x01 tension, 0x02 continuity, 0x04 bias, 0x08 ease to, 0x10 ease from.
struct KeySpline {
    uint16_t flags = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
    float easeTo = 0.0f;
    float easeFrom = 0.0f;
};

template <class Value>
struct KeyDesc {
    uint32_t frame = 0;
    Value value{};
    KeySpline spline{};
};
using VectorKeyDesc = KeyDesc<Vector>;  // position and scale keys, file frame
using ScalarKeyDesc = KeyDesc<float>;   // field of view, roll, hotspot, falloff
using ColorKeyDesc = KeyDesc<Fcol>;

struct RotationKeyDesc {
    uint32_t frame = 0;
    float angle = 0.0f;  // radians
    Vector axis{0.0f, 0.0f, 1.0f};  // file frame
    KeySpline spline{};
};

struct FaceDesc {
    uint16_t a = 0, b = 0, c = 0;
    uint16_t flags = 0;
};

struct MaterialGroupDesc {
    std::string material;
    std::vector<uint16_t> faces;
};

// A triangle mesh as the file stores it. Empty lists are not written (texCoords, smoothing,
// groups); meshMatrix holds the X axis, Y axis, Z axis and origin rows, 12 floats, and is
// written only when set.
struct MeshDesc {
    std::string name;
    std::vector<Vector> vertices;
    std::vector<FaceDesc> faces;
    std::vector<MaterialGroupDesc> groups;
    std::vector<uint32_t> smoothing;
    std::vector<std::pair<float, float>> texCoords;  // (u, v) as stored
    std::optional<std::array<float, 12>> meshMatrix;
};

// A material block: name, float colours, an integer transparency percentage and the maps,
// each only when set. Other layouts are written chunk by chunk.
struct MaterialDesc {
    std::string name{};
    std::optional<Fcol> ambient{};
    std::optional<Fcol> diffuse{};
    std::optional<Fcol> specular{};
    std::optional<int16_t> transparency{};
    std::optional<std::string> textureMap{};     // map file name
    std::optional<std::string> reflectionMap{};  // map file name
};

// A key-frame node: id chunk (when set), header, instance name (when set), pivot (when set);
// tracks follow from the body callback.
struct NodeDesc {
    ChunkId tag = ChunkId::ObjectNode;
    std::optional<uint16_t> id{};
    std::string name{};
    uint16_t parent = 0xFFFF;
    std::optional<std::string> instanceName{};
    std::optional<Vector> pivot{};
};

class ChunkWriter {
public:
    using Body = std::function<void(ChunkWriter&)>;

    // Opens a chunk; end() writes its length (header included) into the header.
    ChunkWriter& begin(uint16_t id);
    ChunkWriter& begin(ChunkId id) { return begin(static_cast<uint16_t>(id)); }
    // Opens a chunk whose header states `length` whatever it ends up holding (malformed files).
    ChunkWriter& beginWithLength(uint16_t id, uint32_t length);
    ChunkWriter& end();
    // begin, body, end.
    ChunkWriter& chunk(ChunkId id, const Body& body);
    ChunkWriter& chunk(uint16_t id, const Body& body);

    ChunkWriter& u8(uint8_t v);
    ChunkWriter& u16(uint16_t v);
    ChunkWriter& u32(uint32_t v);
    ChunkWriter& f32(float v);
    ChunkWriter& point(Vector v);  // three f32 as given
    ChunkWriter& color(Fcol c);    // three f32
    // The text and a terminating zero byte.
    ChunkWriter& name(std::string_view text);
    // The text without a terminating zero.
    ChunkWriter& text(std::string_view text);
    ChunkWriter& raw(std::span<const uint8_t> bytes);
    ChunkWriter& raw(std::initializer_list<uint8_t> bytes);

    // Common chunks.
    ChunkWriter& colorF32(Fcol c);                              // 0x0010
    ChunkWriter& color24(uint8_t r, uint8_t g, uint8_t b);      // 0x0011
    ChunkWriter& percentInt(int16_t percent);                   // 0x0030
    ChunkWriter& percentF32(float percent);                     // 0x0031
    ChunkWriter& ambientLight(Fcol c);                          // 0x2100 with a float colour
    ChunkWriter& vertexList(std::span<const Vector> vertices);  // 0x4110
    // 0x4120 with the faces; `after` writes the sub-chunks that follow them.
    ChunkWriter& faceList(std::span<const FaceDesc> faces, const Body& after = {});
    ChunkWriter& materialGroup(std::string_view material, std::span<const uint16_t> faces);  // 0x4130
    ChunkWriter& smoothingGroups(std::span<const uint32_t> groups);                         // 0x4150
    ChunkWriter& texCoords(std::span<const std::pair<float, float>> uv);                     // 0x4140
    ChunkWriter& meshMatrix(const std::array<float, 12>& rows);                              // 0x4160
    // 0x4000 holding a 0x4100 with the vertex list, the face list (groups and smoothing inside
    // it), texture coordinates and mesh matrix.
    ChunkWriter& namedMesh(const MeshDesc& mesh);
    // 0x4000 holding a 0x4700; `extra` writes sub-chunks after the camera's fields.
    ChunkWriter& namedCamera(std::string_view name, Vector position, Vector target, float roll,
                             float lens, const Body& extra = {});
    // 0x4000 holding a 0x4600 with its position and a float colour sub-chunk first.
    ChunkWriter& namedLight(std::string_view name, Vector position, Fcol color, const Body& extra = {});
    ChunkWriter& material(const MaterialDesc& material);  // 0xAFFF
    ChunkWriter& keyFrameSegment(uint32_t first, uint32_t last);  // 0xB008
    // A node chunk of desc.tag with its header chunks; `tracks` writes the rest.
    ChunkWriter& node(const NodeDesc& desc, const Body& tracks = {});
    // Track header (flags, 8 zero bytes, key count) and keys.
    ChunkWriter& vectorTrack(ChunkId id, std::span<const VectorKeyDesc> keys, uint16_t flags = 0);
    ChunkWriter& rotationTrack(std::span<const RotationKeyDesc> keys, uint16_t flags = 0);
    ChunkWriter& scalarTrack(ChunkId id, std::span<const ScalarKeyDesc> keys, uint16_t flags = 0);
    ChunkWriter& colorTrack(std::span<const ColorKeyDesc> keys, uint16_t flags = 0);
    ChunkWriter& hideTrack(std::span<const uint32_t> frames, uint16_t flags = 0);
    // A track header announcing `announced` keys followed by `bytes` raw bytes.
    ChunkWriter& trackWithKeyCount(ChunkId id, uint32_t announced, std::span<const uint8_t> bytes = {});

    // The bytes so far; every chunk must be closed.
    const std::vector<uint8_t>& bytes() const;
    size_t size() const { return bytes_.size(); }
    // Drops everything after the first n bytes (a file cut short); open chunks are forgotten.
    void truncate(size_t n);
    bool writeFile(const std::string& path) const;

private:
    struct Open {
        size_t start;
        bool patchLength;
    };
    ChunkWriter& keySpline(const KeySpline& s);
    ChunkWriter& trackHeader(uint16_t flags, uint32_t keyCount);
    void patchU32(size_t at, uint32_t v);

    std::vector<uint8_t> bytes_;
    std::vector<Open> open_;
};

}  // namespace player
