// ChunkWriter: nested chunks with lengths patched on close, little-endian values, common chunks.
#include "writers/chunk_writer.h"

#include <cassert>
#include <cstring>
#include <fstream>

namespace player {

// Records the header's offset for end() to patch, then writes the id and a zero placeholder; the
// six-byte header holds the id at start and the length at start + 2.
ChunkWriter& ChunkWriter::begin(uint16_t id) {
    open_.push_back({bytes_.size(), true});
    u16(id);
    return u32(0);
}

// Marked not to be patched, so end() leaves the stated length even when the chunk ends up holding
// something else.
ChunkWriter& ChunkWriter::beginWithLength(uint16_t id, uint32_t length) {
    open_.push_back({bytes_.size(), false});
    u16(id);
    return u32(length);
}

// Closes the innermost open chunk, so begins and ends must pair like brackets. The length counts
// the header: a chunk begun at offset 10 with a 12-byte body ends at 28 and gets 18 written at
// offset 12.
ChunkWriter& ChunkWriter::end() {
    assert(!open_.empty() && "ChunkWriter::end without an open chunk");
    // With assertions off, an unmatched end() does nothing.
    if (open_.empty()) return *this;
    const Open o = open_.back();
    open_.pop_back();
    if (o.patchLength) patchU32(o.start + 2, static_cast<uint32_t>(bytes_.size() - o.start));
    return *this;
}

// An empty body gives a bare chunk of length 6; chunks the body opens and closes lie inside this
// one and count in its length.
ChunkWriter& ChunkWriter::chunk(uint16_t id, const Body& body) {
    begin(id);
    if (body) body(*this);
    return end();
}

ChunkWriter& ChunkWriter::chunk(ChunkId id, const Body& body) {
    return chunk(static_cast<uint16_t>(id), body);
}

ChunkWriter& ChunkWriter::u8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

// Low byte first: 0x1234 is written as 34 12.
ChunkWriter& ChunkWriter::u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

ChunkWriter& ChunkWriter::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

ChunkWriter& ChunkWriter::f32(float v) {
    uint32_t bits;
    // memcpy takes the float's bit pattern without converting its value; the bits are then written
    // like any u32.
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}

ChunkWriter& ChunkWriter::point(Vector v) { return f32(v.x).f32(v.y).f32(v.z); }

ChunkWriter& ChunkWriter::color(Fcol c) { return f32(c.r).f32(c.g).f32(c.b); }

ChunkWriter& ChunkWriter::name(std::string_view t) { return text(t).u8(0); }

// No terminator or length is added, so a string field written with text alone runs straight into
// what follows.
ChunkWriter& ChunkWriter::text(std::string_view t) {
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    return *this;
}

ChunkWriter& ChunkWriter::raw(std::span<const uint8_t> b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

ChunkWriter& ChunkWriter::raw(std::initializer_list<uint8_t> b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
}

ChunkWriter& ChunkWriter::colorF32(Fcol c) {
    return chunk(ChunkId::ColorF32, [&](ChunkWriter& w) { w.color(c); });
}

ChunkWriter& ChunkWriter::color24(uint8_t r, uint8_t g, uint8_t b) {
    return chunk(ChunkId::Color24, [&](ChunkWriter& w) { w.u8(r).u8(g).u8(b); });
}

ChunkWriter& ChunkWriter::percentInt(int16_t percent) {
    // The cast keeps the two's-complement bits, so -1 is stored as FF FF.
    return chunk(ChunkId::PercentInt, [&](ChunkWriter& w) { w.u16(static_cast<uint16_t>(percent)); });
}

ChunkWriter& ChunkWriter::percentF32(float percent) {
    return chunk(ChunkId::PercentF32, [&](ChunkWriter& w) { w.f32(percent); });
}

ChunkWriter& ChunkWriter::ambientLight(Fcol c) {
    return chunk(ChunkId::AmbientLight, [&](ChunkWriter& w) { w.colorF32(c); });
}

ChunkWriter& ChunkWriter::vertexList(std::span<const Vector> vertices) {
    return chunk(ChunkId::VertexList, [&](ChunkWriter& w) {
        // A u16 count, then 12 bytes per vertex: three vertices make a 6 + 2 + 36 = 44-byte chunk.
        w.u16(static_cast<uint16_t>(vertices.size()));
        for (Vector v : vertices) w.point(v);
    });
}

ChunkWriter& ChunkWriter::faceList(std::span<const FaceDesc> faces, const Body& after) {
    return chunk(ChunkId::FaceList, [&](ChunkWriter& w) {
        w.u16(static_cast<uint16_t>(faces.size()));
        for (const FaceDesc& f : faces) w.u16(f.a).u16(f.b).u16(f.c).u16(f.flags);
        // Runs before the face-list chunk closes, so the chunks it writes become sub-chunks of the
        // face list and count in its length.
        if (after) after(w);
    });
}

ChunkWriter& ChunkWriter::materialGroup(std::string_view material, std::span<const uint16_t> faces) {
    return chunk(ChunkId::FaceMaterialGroup, [&](ChunkWriter& w) {
        w.name(material).u16(static_cast<uint16_t>(faces.size()));
        for (uint16_t f : faces) w.u16(f);
    });
}

ChunkWriter& ChunkWriter::smoothingGroups(std::span<const uint32_t> groups) {
    return chunk(ChunkId::SmoothingGroups, [&](ChunkWriter& w) {
        // No count is written; the number of entries follows only from the chunk length, four
        // bytes each.
        for (uint32_t g : groups) w.u32(g);
    });
}

ChunkWriter& ChunkWriter::texCoords(std::span<const std::pair<float, float>> uv) {
    return chunk(ChunkId::TexCoords, [&](ChunkWriter& w) {
        w.u16(static_cast<uint16_t>(uv.size()));
        for (const auto& [u, v] : uv) w.f32(u).f32(v);
    });
}

ChunkWriter& ChunkWriter::meshMatrix(const std::array<float, 12>& rows) {
    return chunk(ChunkId::MeshMatrix, [&](ChunkWriter& w) {
        for (float v : rows) w.f32(v);
    });
}

// The lambdas capture by reference and run inside chunk() before it returns, so every inner chunk
// closes before its parent and the descriptor is read while still in scope.
ChunkWriter& ChunkWriter::namedMesh(const MeshDesc& mesh) {
    return chunk(ChunkId::NamedObject, [&](ChunkWriter& w) {
        w.name(mesh.name);
        w.chunk(ChunkId::TriangleMesh, [&](ChunkWriter& m) {
            m.vertexList(mesh.vertices);
            m.faceList(mesh.faces, [&](ChunkWriter& f) {
                // Writing these from the face-list callback nests them inside the face list rather
                // than beside it.
                for (const MaterialGroupDesc& g : mesh.groups) f.materialGroup(g.material, g.faces);
                if (!mesh.smoothing.empty()) f.smoothingGroups(mesh.smoothing);
            });
            if (!mesh.texCoords.empty()) m.texCoords(mesh.texCoords);
            if (mesh.meshMatrix) m.meshMatrix(*mesh.meshMatrix);
        });
    });
}

ChunkWriter& ChunkWriter::namedCamera(std::string_view cameraName, Vector position, Vector target,
                                      float roll, float lens, const Body& extra) {
    return chunk(ChunkId::NamedObject, [&](ChunkWriter& w) {
        w.name(cameraName);
        w.chunk(ChunkId::Camera, [&](ChunkWriter& c) {
            // Two points, roll and lens make 32 bytes; `extra` appends inside the camera chunk
            // after them.
            c.point(position).point(target).f32(roll).f32(lens);
            if (extra) extra(c);
        });
    });
}

ChunkWriter& ChunkWriter::namedLight(std::string_view lightName, Vector position, Fcol c,
                                     const Body& extra) {
    return chunk(ChunkId::NamedObject, [&](ChunkWriter& w) {
        w.name(lightName);
        w.chunk(ChunkId::Light, [&](ChunkWriter& l) {
            l.point(position).colorF32(c);
            if (extra) extra(l);
        });
    });
}

ChunkWriter& ChunkWriter::material(const MaterialDesc& m) {
    return chunk(ChunkId::MaterialBlock, [&](ChunkWriter& w) {
        w.chunk(ChunkId::MaterialName, [&](ChunkWriter& n) { n.name(m.name); });
        // Each colour chunk wraps a float colour sub-chunk instead of holding the floats directly.
        if (m.ambient) w.chunk(ChunkId::MaterialAmbient, [&](ChunkWriter& c) { c.colorF32(*m.ambient); });
        if (m.diffuse) w.chunk(ChunkId::MaterialDiffuse, [&](ChunkWriter& c) { c.colorF32(*m.diffuse); });
        if (m.specular) w.chunk(ChunkId::MaterialSpecular, [&](ChunkWriter& c) { c.colorF32(*m.specular); });
        if (m.transparency)
            w.chunk(ChunkId::MaterialTransparency, [&](ChunkWriter& c) { c.percentInt(*m.transparency); });
        // Each map chunk holds an integer percentage fixed at 100, then a chunk with the
        // zero-terminated file name.
        auto map = [&](ChunkId id, const std::string& file) {
            w.chunk(id, [&](ChunkWriter& c) {
                c.percentInt(100);
                c.chunk(ChunkId::MapFileName, [&](ChunkWriter& f) { f.name(file); });
            });
        };
        if (m.textureMap) map(ChunkId::TextureMap, *m.textureMap);
        if (m.reflectionMap) map(ChunkId::ReflectionMap, *m.reflectionMap);
    });
}

ChunkWriter& ChunkWriter::keyFrameSegment(uint32_t first, uint32_t last) {
    return chunk(ChunkId::KeyFrameSegment, [&](ChunkWriter& w) { w.u32(first).u32(last); });
}

ChunkWriter& ChunkWriter::node(const NodeDesc& desc, const Body& tracks) {
    return chunk(desc.tag, [&](ChunkWriter& w) {
        if (desc.id) w.chunk(ChunkId::NodeId, [&](ChunkWriter& c) { c.u16(*desc.id); });
        // Name with its zero byte, two zero u16 words, then the parent index.
        w.chunk(ChunkId::NodeHeader, [&](ChunkWriter& c) { c.name(desc.name).u16(0).u16(0).u16(desc.parent); });
        if (desc.instanceName)
            w.chunk(ChunkId::InstanceName, [&](ChunkWriter& c) { c.name(*desc.instanceName); });
        if (desc.pivot) w.chunk(ChunkId::Pivot, [&](ChunkWriter& c) { c.point(*desc.pivot); });
        if (tracks) tracks(w);
    });
}

// Flags first, then one float per set bit in bit order; higher bits add no float. Flags 0x05 write
// the flags, tension and bias: 10 bytes.
ChunkWriter& ChunkWriter::keySpline(const KeySpline& s) {
    u16(s.flags);
    if (s.flags & 0x01) f32(s.tension);
    if (s.flags & 0x02) f32(s.continuity);
    if (s.flags & 0x04) f32(s.bias);
    if (s.flags & 0x08) f32(s.easeTo);
    if (s.flags & 0x10) f32(s.easeFrom);
    return *this;
}

ChunkWriter& ChunkWriter::trackHeader(uint16_t flags, uint32_t keyCount) {
    // Fourteen bytes: flags, two zero u32 words, key count.
    return u16(flags).u32(0).u32(0).u32(keyCount);
}

ChunkWriter& ChunkWriter::vectorTrack(ChunkId id, std::span<const VectorKeyDesc> keys, uint16_t flags) {
    return chunk(id, [&](ChunkWriter& w) {
        w.trackHeader(flags, static_cast<uint32_t>(keys.size()));
        // Frame, spline block and point: 4 + 2 + 12 = 18 bytes per key when the spline flags are
        // 0.
        for (const VectorKeyDesc& k : keys) w.u32(k.frame).keySpline(k.spline).point(k.value);
    });
}

ChunkWriter& ChunkWriter::rotationTrack(std::span<const RotationKeyDesc> keys, uint16_t flags) {
    return chunk(ChunkId::RotationTrack, [&](ChunkWriter& w) {
        w.trackHeader(flags, static_cast<uint32_t>(keys.size()));
        for (const RotationKeyDesc& k : keys) w.u32(k.frame).keySpline(k.spline).f32(k.angle).point(k.axis);
    });
}

ChunkWriter& ChunkWriter::scalarTrack(ChunkId id, std::span<const ScalarKeyDesc> keys, uint16_t flags) {
    return chunk(id, [&](ChunkWriter& w) {
        w.trackHeader(flags, static_cast<uint32_t>(keys.size()));
        for (const ScalarKeyDesc& k : keys) w.u32(k.frame).keySpline(k.spline).f32(k.value);
    });
}

ChunkWriter& ChunkWriter::colorTrack(std::span<const ColorKeyDesc> keys, uint16_t flags) {
    return chunk(ChunkId::ColorTrack, [&](ChunkWriter& w) {
        w.trackHeader(flags, static_cast<uint32_t>(keys.size()));
        for (const ColorKeyDesc& k : keys) w.u32(k.frame).keySpline(k.spline).color(k.value);
    });
}

ChunkWriter& ChunkWriter::hideTrack(std::span<const uint32_t> frames, uint16_t flags) {
    return chunk(ChunkId::HideTrack, [&](ChunkWriter& w) {
        w.trackHeader(flags, static_cast<uint32_t>(frames.size()));
        // A zero u16 stands where other tracks put spline flags, and no value follows: 6 bytes per
        // frame.
        for (uint32_t f : frames) w.u32(f).u16(0);
    });
}

ChunkWriter& ChunkWriter::trackWithKeyCount(ChunkId id, uint32_t announced, std::span<const uint8_t> b) {
    // The announced count is written whatever the size of `b`, so the count and the bytes after it
    // may disagree.
    return chunk(id, [&](ChunkWriter& w) { w.trackHeader(0, announced).raw(b); });
}

const std::vector<uint8_t>& ChunkWriter::bytes() const {
    // Checked only with assertions on; otherwise chunks opened with begin() and still open keep
    // their zero lengths.
    assert(open_.empty() && "ChunkWriter::bytes with a chunk still open");
    return bytes_;
}

void ChunkWriter::truncate(size_t n) {
    if (n < bytes_.size()) bytes_.resize(n);
    // Recorded header offsets could now lie past the end, where patching would write out of range,
    // so open chunks are dropped.
    open_.clear();
}

bool ChunkWriter::writeFile(const std::string& path) const {
    const std::vector<uint8_t>& b = bytes();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

void ChunkWriter::patchU32(size_t at, uint32_t v) {
    // at + 3 must lie within bytes_, which holds for offsets recorded by begin() since truncate
    // also clears open_.
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace player
