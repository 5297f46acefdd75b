// ByteCursor: sub-cursors stay inside the cursor they are taken from, reads past the end fail
// softly, and the reader's walk still reads a chunk that runs past its parent to its own end.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "scene/byte_cursor.h"
#include "scene/scene.h"
#include "scene_files.h"

namespace player {
namespace {

struct RangeCase {
    const char* what;
    uint64_t begin, end;            // asked of the parent [4, 12) of a 16-byte span
    size_t expectedBegin, expectedEnd;
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.what; }
};

class ByteCursorRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ByteCursorRange, IsClampedToItsParent) {
    const RangeCase& c = GetParam();
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    const ByteCursor parent = ByteCursor(bytes).range(4, 12);
    ByteCursor sub = parent.range(c.begin, c.end);
    EXPECT_EQ(sub.begin(), c.expectedBegin);
    EXPECT_EQ(sub.position(), c.expectedBegin);
    EXPECT_EQ(sub.end(), c.expectedEnd);
    // Every byte the sub-cursor reads is one of the parent's, and nothing beyond its end.
    size_t read = 0;
    uint8_t b = 0;
    while (sub.readU8(b)) {
        EXPECT_EQ(b, c.expectedBegin + read);
        ++read;
    }
    EXPECT_EQ(read, c.expectedEnd - c.expectedBegin);
    EXPECT_FALSE(sub.ok());
    sub.seek(0);
    EXPECT_EQ(sub.position(), c.expectedBegin) << "seek stays inside";
    sub.seek(100);
    EXPECT_EQ(sub.position(), c.expectedEnd) << "seek stays inside";
}

INSTANTIATE_TEST_SUITE_P(Ranges, ByteCursorRange,
                         ::testing::Values(RangeCase{"inside", 6, 10, 6, 10},
                                           RangeCase{"past_the_end", 8, 100, 8, 12},
                                           RangeCase{"before_the_begin", 0, 7, 4, 7},
                                           RangeCase{"wholly_after", 13, 15, 12, 12},
                                           RangeCase{"wholly_before", 0, 2, 4, 4},
                                           RangeCase{"reversed", 10, 6, 6, 6}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(ByteCursor, ReadsFailSoftlyAtTheEnd) {
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12};
    ByteCursor c(bytes);
    uint16_t a = 0;
    uint32_t b = 0;
    ASSERT_TRUE(c.readU16(a));
    EXPECT_EQ(a, 0x1234);
    ASSERT_TRUE(c.readU32(b));
    EXPECT_EQ(b, 0x12345678u);
    EXPECT_FALSE(c.readU16(a));
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.position(), 6u) << "a failed read does not move";
}

// The walk takes each chunk's bytes from the whole file, not from its parent: a key-frame
// segment whose values lie past the end its key-frame section claims is still read whole.
TEST(ByteCursor, ChunkRunningPastItsParentIsReadToItsOwnEnd) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            testing::standardCamera(e);
            e.namedMesh(testing::triangleMesh());
        });
        // The section claims its header and the segment's header only.
        m.beginWithLength(static_cast<uint16_t>(ChunkId::KeyFramer), 6 + 6);
        m.keyFrameSegment(5, 77);
        m.end();
    });
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(w.bytes()), ErrorCode::Ok) << scene.loadDiagnostic.text();
    EXPECT_EQ(scene.firstFrame, 5);
    EXPECT_EQ(scene.lastFrame, 77);
}

}  // namespace
}  // namespace player
