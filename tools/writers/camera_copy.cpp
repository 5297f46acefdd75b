// Appending a camera to a scene file's editor chunk.
#include "writers/camera_copy.h"

#include <algorithm>

#include "writers/chunk_writer.h"

namespace player {

namespace {

// Reads little-endian. The top byte is widened before the 24-bit shift so it cannot overflow a
// signed int. The caller keeps at + 3 inside the vector.
uint32_t readU32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Adds to a stored little-endian length and writes it back, wrapping modulo 2^32.
void addToU32(std::vector<uint8_t>& b, size_t at, uint32_t add) {
    const uint32_t v = readU32(b, at) + add;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<std::vector<uint8_t>> withAddedCamera(const std::vector<uint8_t>& file, std::string_view name) {
    if (file.size() < 6 || file[0] != 0x4D || file[1] != 0x4D) return std::nullopt;
    // The stated main length is clamped to the file size, so every read below stays inside the
    // vector.
    const uint64_t mainEnd = std::min<uint64_t>(readU32(file, 2), file.size());
    // Walks the main chunk's children, each with a 6-byte header: a 2-byte id and a 4-byte length.
    for (uint64_t at = 6; at + 6 <= mainEnd;) {
        const uint16_t id = static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
        const uint32_t length = readU32(file, at + 2);
        // A length under 6 would never advance the walk, so it is refused, as is any child that
        // runs past the main chunk.
        if (length < 6 || at + length > mainEnd) return std::nullopt;
        if (id == static_cast<uint16_t>(ChunkId::EditorData)) {
            ChunkWriter camera;
            camera.namedCamera(name, {0, -500, 100}, {0, 0, 0}, 0.0f, 50.0f);
            const std::vector<uint8_t>& extra = camera.bytes();
            std::vector<uint8_t> copy = file;
            // Inserting at the editor chunk's end makes the camera its last child.
            copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(at + length), extra.begin(), extra.end());
            // Both enclosing chunks, main and editor, grow by the inserted length; no other chunk
            // contains the insertion point.
            addToU32(copy, 2, static_cast<uint32_t>(extra.size()));
            addToU32(copy, static_cast<size_t>(at + 2), static_cast<uint32_t>(extra.size()));
            return copy;
        }
        at += length;
    }
    return std::nullopt;
}

}  // namespace player
