// Mipmapped upload: power-of-two rounding as GLU does it, with every row of the picture kept.
#include "render/mipmap_upload.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/gl_fixture.h"

namespace player {
namespace {

TEST(MipmapSide, RoundsLikeGlu) {
    const int cases[][2] = {{1, 1}, {2, 2}, {3, 4}, {5, 4}, {6, 8}, {20, 16}, {33, 32}, {48, 64},
                            {400, 512}, {640, 512}, {700, 512}, {768, 1024}, {1024, 1024}};
    for (const auto& c : cases) EXPECT_EQ(mipmapSide(c[0]), c[1]) << c[0];
}

TEST(ResampleBox, AveragesByCoveredAreaWithoutWrapping) {
    struct Case {
        std::vector<uint8_t> source;
        int outWidth;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {{0, 100, 200, 255}, 2, {50, 228}},           // halving averages pairs
        {{0, 255}, 4, {0, 0, 255, 255}},              // doubling repeats, the edges stay apart
        {{0, 90, 180}, 4, {0, 60, 120, 180}},         // 3 -> 4: partial cells weigh by overlap
        {{10, 20, 30, 40, 50}, 4, {12, 24, 36, 48}},  // 5 -> 4
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(c.expected.size());
        resampleBox(c.source.data(), int(c.source.size()), 1, 1, out.data(), c.outWidth, 1);
        EXPECT_EQ(out, c.expected) << c.source.size() << " -> " << c.outWidth;
    }
    // Both directions at once, RGB: a 2 x 2 picture shrunk to one pixel is its mean.
    const uint8_t square[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    uint8_t one[3] = {};
    resampleBox(square, 2, 2, 3, one, 1, 1);
    EXPECT_EQ(one[0], 64);
    EXPECT_EQ(one[1], 64);
    EXPECT_EQ(one[2], 64);
}

struct UploadCase {
    int width, height, channels;
};

class MipmapUpload : public test::GlTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(MipmapUpload, KeepsEveryRowAndBuildsAllLevels) {
    const UploadCase& c = GetParam();
    // White, with the last row red: GLU's own rescaling turned that row black when only the
    // width changed.
    std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * size_t(c.channels), 255);
    for (int x = 0; x < c.width; ++x) {
        uint8_t* p = &pixels[(size_t(c.height - 1) * c.width + x) * c.channels];
        p[1] = p[2] = 0;
    }
    std::vector<uint8_t> scratch(kMipmapScratchBytes);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    ASSERT_EQ(uploadMipmaps(c.channels, c.width, c.height, pixels.data(), scratch), 0);

    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, mipmapSide(c.width));
    EXPECT_EQ(h, mipmapSide(c.height));
    std::vector<uint8_t> level(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int x = 0; x < w; ++x) {
        const uint8_t* top = &level[size_t(x) * 4];
        const uint8_t* bottom = &level[(size_t(h - 1) * w + x) * 4];
        if (c.height > 1) {  // nothing of the last row wraps round to the first
            ASSERT_EQ(top[0], 255) << "column " << x;
            ASSERT_EQ(top[1], 255) << "column " << x;
        }
        ASSERT_EQ(bottom[0], 255) << "column " << x;  // red, not black
        ASSERT_LT(bottom[1], 200) << "column " << x;
    }
    const int levels = [&] {
        int n = 1;
        for (int s = std::max(w, h); s > 1; s /= 2) ++n;
        return n;
    }();
    GLint last = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels - 1, GL_TEXTURE_WIDTH, &last);
    EXPECT_EQ(last, 1);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    glDeleteTextures(1, &texture);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MipmapUpload,
                         ::testing::Values(UploadCase{33, 32, 3}, UploadCase{20, 16, 3}, UploadCase{65, 64, 4},
                                           UploadCase{5, 1, 3}, UploadCase{33, 33, 3}, UploadCase{32, 33, 4},
                                           UploadCase{64, 64, 3}, UploadCase{640, 480, 3},
                                           UploadCase{2, 8, 3}));  // 6-byte rows: needs row alignment 1

}  // namespace
}  // namespace player
