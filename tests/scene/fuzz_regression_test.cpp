// Faults the fuzzer found in the reader, each pinned by a small file written chunk by chunk,
// and the saved inputs of fuzz/regressions replayed (as the player and as the viewer reads
// them): each loads or is refused, and a scene that loads can be prepared and animated (the fuzzing check runs this under the sanitizers).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/track_preparation.h"
#include "scene_files.h"

namespace player {
namespace {

using testing::sceneFile;
using testing::SceneParts;

// Loads, and when that succeeds prepares the tracks and updates at the frames the fuzzer uses.
int32_t loadAndAnimate(Scene& scene, const std::vector<uint8_t>& bytes, const ReadOptions& options = {}) {
    const int32_t result = scene.loadFromMemory(bytes, "fixture", options);
    if (result != ErrorCode::Ok) return result;
    prepareTracks(scene);
    for (float frame : {0.0f, 1.5f, static_cast<float>(scene.lastFrame), -3.0f, 1e9f}) scene.update(frame);
    return result;
}

std::vector<uint8_t> rotationKeysAt(uint32_t first, uint32_t second, uint32_t third) {
    SceneParts parts;
    parts.keyframer = [=](ChunkWriter& k) {
        const RotationKeyDesc keys[] = {{first, 0.1f}, {second, 0.2f}, {third, 0.3f}};
        k.node({ChunkId::ObjectNode, 0, "Tri", 0xFFFF}, [&](ChunkWriter& n) { n.rotationTrack(keys, 3); });
    };
    return sceneFile(parts);
}

// A key frame above the signed 32-bit range read as a negative frame, and preparing the
// rotation track subtracted such frames with signed overflow. Such keys are refused; frames up
// to the largest signed value still load and animate.
TEST(ReaderFuzzRegression, KeyFramesBeyondTheSignedRangeAreRefused) {
    struct Case {
        uint32_t frames[3];
        int32_t expected;
    } cases[] = {
        {{0, 12592, 0x8000003Fu}, ErrorCode::Malformed},
        {{0, 0xFFFFFFFFu, 5}, ErrorCode::Malformed},
        {{0, 100, 0x7FFFFFFFu}, ErrorCode::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames[2]);
        Scene scene;
        EXPECT_EQ(loadAndAnimate(scene, rotationKeysAt(c.frames[0], c.frames[1], c.frames[2])), c.expected);
        if (c.expected == ErrorCode::Malformed) {
            EXPECT_NE(scene.loadDiagnostic.text().find("beyond the last frame"), std::string::npos)
                << scene.loadDiagnostic.text();
        }
    }

    SceneParts position;
    position.keyframer = [](ChunkWriter& k) {
        const VectorKeyDesc keys[] = {{0, {0, 0, 0}}, {0x80000000u, {1, 1, 1}}};
        k.node({ChunkId::ObjectNode, 0, "Tri", 0xFFFF}, [&](ChunkWriter& n) {
            n.vectorTrack(ChunkId::PositionTrack, keys);
        });
    };
    Scene scene;
    EXPECT_EQ(loadAndAnimate(scene, sceneFile(position)), ErrorCode::Malformed);
    EXPECT_EQ(scene.loadDiagnostic.chunkId, static_cast<uint16_t>(ChunkId::PositionTrack));
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ReaderFuzzRegression, SavedInputsLoadOrAreRefusedWithAReason) {
    const std::filesystem::path dir = std::filesystem::path(PLAYER_SOURCE_DIR) / "fuzz" / "regressions";
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // As the player reads them, and as the viewer does.
        for (const ReadOptions& options : {ReadOptions{}, ReadOptions{.partial = true, .withoutCamera = true}}) {
            Scene scene;
            if (loadAndAnimate(scene, readBytes(entry.path()), options) != ErrorCode::Ok) {
                EXPECT_FALSE(scene.loadDiagnostic.empty());
            }
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace player
