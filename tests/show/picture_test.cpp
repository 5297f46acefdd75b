// Pictures drawn into the offscreen frame: placement, blend modes, overlays, orientation, the
// alpha mask and the fallbacks for pictures that cannot be used.
#include "show/picture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "io/error_code.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

using test::Rgb;

class PictureTest : public test::GlTest {
protected:
    // Writes a JPEG of `pixels` (3 channels, or 1 for a grey mask) into the data directory.
    void writeJpeg(const std::string& name, const std::vector<uint8_t>& pixels, int width, int height,
                   int channels = 3, bool progressive = false) {
        const std::vector<uint8_t> jpeg = test::encodeJpeg(pixels, width, height, channels, progressive);
        ASSERT_FALSE(jpeg.empty());
        test::writeFile(dir / name, jpeg);
    }
    void writeSolid(const std::string& name, Rgb c, int width = 16, int height = 16) {
        writeJpeg(name, test::solidRgb(width, height, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)), width, height);
    }
    // Grey mask: rows [0, split) at `top`, the rest at `bottom`.
    void writeMask(const std::string& name, int width, int height, int split, uint8_t top, uint8_t bottom) {
        std::vector<uint8_t> grey(size_t(width) * size_t(height), bottom);
        std::fill(grey.begin(), grey.begin() + ptrdiff_t(width) * split, top);
        writeJpeg(name, grey, width, height, 1);
    }

    // A picture loaded from the data directory, as the show's start-up loads its pictures.
    Picture loaded(std::string_view file, std::string_view alphaFile = {}) {
        Picture picture;
        picture.load(loader, file, alphaFile);
        return picture;
    }

    test::TempDir dir;
    PictureLoader loader{dir.path()};
};

// Texels of a small picture stretched over the frame are tens of pixels wide; probes stay away
// from the edges, where the repeating texture blends in the opposite edge.
constexpr Rgb kBackground{100, 150, 200};

TEST_F(PictureTest, DefaultPictureIsASmallUntexturedOverlay) {
    const Picture overlay;
    EXPECT_EQ(overlay.x, 0.0f);
    EXPECT_EQ(overlay.y, 0.0f);
    EXPECT_EQ(overlay.width, 0.1f);
    EXPECT_EQ(overlay.height, 0.1f);
    EXPECT_EQ(overlay.opacity, 1.0f);
    EXPECT_EQ(overlay.blendMode, 0);
    EXPECT_FALSE(overlay.hasTexture);
}

TEST_F(PictureTest, LoadPlacesTheLeftHalfAndPicksTheBlendMode) {
    writeSolid("a.jpg", {200, 100, 50});
    writeMask("mask.jpg", 16, 16, 16, 255, 255);
    const Picture plain = loaded("a.jpg");
    EXPECT_TRUE(plain.hasTexture);
    EXPECT_EQ(plain.blendMode, 0);
    EXPECT_EQ(plain.width, 0.5f);
    EXPECT_EQ(plain.height, 1.0f);
    const Picture masked = loaded("a.jpg", "mask.jpg");
    EXPECT_TRUE(masked.hasTexture);
    EXPECT_EQ(masked.blendMode, 3);
    EXPECT_NE(masked.texture, plain.texture);
}

TEST_F(PictureTest, PlacementInScreenFractions) {
    writeSolid("a.jpg", {200, 100, 50});
    Picture picture = loaded("a.jpg");

    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(frameNear({200, 100, 50}, 3));

    // Lies wholly beyond the right edge.
    picture.place(1.0f, 0.1f, 0.4f, 0.1f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(frameNear(kBackground, 0));

    // The middle quarter: columns 160..479, rows 120..359 from the top (y is the bottom edge).
    picture.place(0.25f, 0.25f, 0.5f, 0.5f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(regionNear(160, 120, 480, 360, {200, 100, 50}, 3));
    EXPECT_TRUE(pixelNear(159, 240, kBackground, 0));
    EXPECT_TRUE(pixelNear(480, 240, kBackground, 0));
    EXPECT_TRUE(pixelNear(320, 119, kBackground, 0));
    EXPECT_TRUE(pixelNear(320, 360, kBackground, 0));

    // setPosition moves it, keeping its size: now at the bottom-left corner.
    picture.setPosition(0.0f, 0.0f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(regionNear(0, 240, 320, 480, {200, 100, 50}, 3));
    EXPECT_TRUE(pixelNear(320, 240, kBackground, 0));
    EXPECT_TRUE(pixelNear(100, 239, kBackground, 0));
}

struct BlendCase {
    const char* label;
    bool textured;  // a solid picture of `colour`; otherwise an untextured overlay
    Rgb colour;
    int blendMode;
    float opacity;
    Rgb expected;  // over kBackground
};

class PictureBlend : public PictureTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(PictureBlend, CombinesWithTheFrameBelow) {
    const BlendCase& c = GetParam();
    Picture picture;
    if (c.textured) {
        writeSolid("solid.jpg", c.colour);
        ASSERT_EQ(picture.load(loader, "solid.jpg"), ErrorCode::Ok);
    }
    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    picture.blendMode = c.blendMode;
    picture.opacity = c.opacity;
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(frameNear(c.expected, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PictureBlend,
    ::testing::Values(
        BlendCase{"OpaqueReplaces", true, {60, 120, 180}, 0, 1.0f, {60, 120, 180}},
        BlendCase{"OpaqueOpacityScalesTheImage", true, {200, 100, 50}, 0, 0.5f, {100, 50, 25}},
        BlendCase{"AdditiveAddsAndSaturates", true, {100, 100, 100}, 1, 1.0f, {200, 250, 255}},
        BlendCase{"MultiplyHalvesWithOpacityHalf", true, {255, 255, 255}, 2, 0.5f, {50, 75, 100}},
        // Without a mask the alpha is the opacity, and the colour is scaled by it as well.
        BlendCase{"AlphaWithoutMaskMixesByOpacity", true, {255, 255, 255}, 3, 0.5f, {114, 139, 164}},
        // The show's overlays: a fade multiplies the frame by its opacity, a flash adds it.
        BlendCase{"FadeHalves", false, {}, 2, 0.5f, {50, 75, 100}},
        BlendCase{"FadeAtZeroIsBlack", false, {}, 2, 0.0f, {0, 0, 0}},
        BlendCase{"FlashAddsAQuarter", false, {}, 1, 0.25f, {164, 214, 255}},
        BlendCase{"UntexturedOpaqueIsGreyOfItsOpacity", false, {}, 0, 0.3f, {77, 77, 77}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.label); });

TEST_F(PictureTest, AlphaMaskMixesPixelForPixel) {
    writeSolid("red.jpg", {255, 0, 0});
    // Top quarter opaque, second quarter half, bottom half transparent.
    std::vector<uint8_t> grey(16 * 16, 0);
    std::fill(grey.begin(), grey.begin() + 16 * 4, uint8_t(255));
    std::fill(grey.begin() + 16 * 4, grey.begin() + 16 * 8, uint8_t(128));
    writeJpeg("mask.jpg", grey, 16, 16, 1);
    Picture picture = loaded("red.jpg", "mask.jpg");
    ASSERT_TRUE(picture.hasTexture);
    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(pixelNear(320, 60, {255, 0, 0}, 3));                  // rows 0..119: mask 255
    EXPECT_TRUE(pixelNear(320, 180, {178, 74, 99}, 4));               // rows 120..239: mask 128
    EXPECT_TRUE(regionNear(0, 300, 640, 460, kBackground, 3));       // mask 0
}

TEST_F(PictureTest, SmallerMaskLeavesTheRestToTheSharedGreyBuffer) {
    writeSolid("red.jpg", {255, 0, 0});
    writeMask("half.jpg", 16, 8, 8, 255, 255);   // 16 x 8 opaque: covers the top half's bytes
    writeMask("full.jpg", 16, 16, 16, 255, 255); // 16 x 16 opaque

    // A fresh grey buffer holds zeros beyond the small mask: the bottom half is transparent.
    Picture first = loaded("red.jpg", "half.jpg");
    first.place(0.0f, 0.0f, 1.0f, 1.0f);
    clearTo(kBackground);
    first.draw();
    EXPECT_TRUE(regionNear(0, 30, 640, 200, {255, 0, 0}, 3));
    EXPECT_TRUE(regionNear(0, 280, 640, 450, kBackground, 3));

    // After a full-size mask has been decoded, its bytes stay behind the small one's.
    loaded("red.jpg", "full.jpg");
    Picture second = loaded("red.jpg", "half.jpg");
    second.place(0.0f, 0.0f, 1.0f, 1.0f);
    clearTo(kBackground);
    second.draw();
    EXPECT_TRUE(regionNear(0, 30, 640, 450, {255, 0, 0}, 3));
}

TEST_F(PictureTest, TheImagesTopRowIsAtTheTopEdge) {
    std::vector<uint8_t> pixels = test::solidRgb(16, 16, 0, 0, 255);
    for (size_t i = 0; i < 16 * 8; ++i) {
        pixels[3 * i] = 255;
        pixels[3 * i + 2] = 0;
    }
    writeJpeg("redOverBlue.jpg", pixels, 16, 16);
    Picture picture = loaded("redOverBlue.jpg");
    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    picture.draw();
    EXPECT_TRUE(regionNear(0, 30, 640, 220, {255, 0, 0}, 3));
    EXPECT_TRUE(regionNear(0, 260, 640, 450, {0, 0, 255}, 3));
}

TEST_F(PictureTest, OddWidthPicturesKeepTheirRows) {
    // 33 x 32: rows of 99 bytes, and only the width needs rounding to a power of two, which
    // GLU's own rescaling gets wrong on the last row (black).
    const int w = 33, h = 32;
    std::vector<uint8_t> pixels = test::solidRgb(w, h, 0, 0, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 3];
            p[0] = 255;
            p[2] = 0;
        }
    }
    writeJpeg("odd.jpg", pixels, w, h);
    Picture picture = loaded("odd.jpg");
    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    picture.draw();
    // Left half red and right half blue on every row, the last ones included.
    EXPECT_TRUE(regionNear(30, 30, 260, 460, {255, 0, 0}, 6));
    EXPECT_TRUE(regionNear(360, 30, 610, 460, {0, 0, 255}, 6));
}

struct UnusableCase {
    const char* label;
    int width, height;     // size of picture.jpg; 0 = no such file
    bool corrupt;          // picture.jpg's pixel data cannot be decoded
    bool withDefault;      // default.jpg (green) exists
    bool withMask;         // an alpha file is given (mask.jpg: unusable when `maskTooLarge`)
    bool maskTooLarge;
    int32_t expectedCode;
    bool textured;
    Rgb expected;          // drawn at opacity 1 over kBackground
};

class UnusablePicture : public PictureTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusablePicture, FallsBackToTheDefaultPictureOrAGreyQuad) {
    const UnusableCase& c = GetParam();
    if (c.width > 0) {
        std::vector<uint8_t> pixels = test::solidRgb(c.width, c.height, 255, 0, 0);
        std::vector<uint8_t> jpeg = test::encodeJpeg(pixels, c.width, c.height, 3, /*progressive=*/c.corrupt);
        ASSERT_FALSE(jpeg.empty());
        if (c.corrupt) {
            // Impossible spectral bounds in the second progressive scan: the header reads, the
            // pixels do not.
            int seen = 0;
            for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
                if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && ++seen == 2) {
                    const size_t spectral = i + 5 + 2 * size_t(jpeg[i + 4]);
                    jpeg[spectral] = 70;
                    jpeg[spectral + 1] = 80;
                    break;
                }
            }
            ASSERT_EQ(seen, 2);
        }
        test::writeFile(dir / "picture.jpg", jpeg);
    }
    if (c.withDefault) writeSolid("default.jpg", {0, 255, 0});
    if (c.withMask) {
        if (c.maskTooLarge) {
            writeMask("mask.jpg", 1025, 10, 10, 255, 255);
        } else {
            writeMask("mask.jpg", 16, 16, 16, 255, 255);
        }
    }

    Picture picture;
    EXPECT_EQ(picture.load(loader, "picture.jpg", c.withMask ? "mask.jpg" : ""), c.expectedCode);
    EXPECT_EQ(picture.hasTexture, c.textured);
    EXPECT_EQ(picture.blendMode, c.withMask ? 3 : 0);
    picture.place(0.0f, 0.0f, 1.0f, 1.0f);
    clearTo(kBackground);
    picture.draw();
    EXPECT_TRUE(frameNear(c.expected, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusablePicture,
    ::testing::Values(
        UnusableCase{"MissingShowsDefault", 0, 0, false, true, false, false, ErrorCode::Ok, true, {0, 255, 0}},
        UnusableCase{"MissingWithoutDefaultIsGrey", 0, 0, false, false, false, false, ErrorCode::JpegBadFormat,
                     false, {255, 255, 255}},
        UnusableCase{"TooWide", 1025, 10, false, true, false, false, ErrorCode::JpegWrongSize, false,
                     {255, 255, 255}},
        UnusableCase{"TooTall", 10, 1025, false, true, false, false, ErrorCode::JpegWrongSize, false,
                     {255, 255, 255}},
        UnusableCase{"LargestAccepted", 1024, 1024, false, false, false, false, ErrorCode::Ok, true, {255, 0, 0}},
        UnusableCase{"Undecodable", 32, 32, true, true, false, false, ErrorCode::JpegBadFormat, false,
                     {255, 255, 255}},
        // With a mask, an untextured picture keeps blend mode 3: the grey quad is opaque anyway.
        UnusableCase{"UndecodableWithMask", 32, 32, true, false, true, false, ErrorCode::JpegBadFormat, false,
                     {255, 255, 255}},
        UnusableCase{"MaskTooLarge", 16, 16, false, false, true, true, ErrorCode::JpegWrongSize, false,
                     {255, 255, 255}},
        UnusableCase{"UsableMask", 16, 16, false, false, true, false, ErrorCode::Ok, true, {255, 0, 0}}),
    [](const ::testing::TestParamInfo<UnusableCase>& info) { return std::string(info.param.label); });

TEST_F(PictureTest, NamesFromSceneFilesAreLookedUpInTheDataDirectory) {
    writeSolid("brick.jpg", {200, 100, 50});
    const Picture picture = loaded("C:\\MAPS\\BRICK.JPG");
    EXPECT_TRUE(picture.hasTexture);
}

TEST_F(PictureTest, DrawLeavesTheStateItPromises) {
    writeSolid("a.jpg", {200, 100, 50});
    Picture picture = loaded("a.jpg");
    picture.blendMode = 1;
    picture.opacity = 0.75f;

    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.1f, 0.2f, 0.3f);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, 3.0f);
    glEnable(GL_CULL_FACE);
    picture.draw();

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[12], 0.1f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.75f);

    // No depth was written: the depth buffer still holds the cleared value.
    GLfloat depth = 0.0f;
    glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);

    // The untextured path turns texturing off.
    Picture overlay;
    overlay.draw();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(PictureTest, TextureParameters) {
    writeSolid("a.jpg", {200, 100, 50}, 33, 20);
    const Picture picture = loaded("a.jpg");
    ASSERT_TRUE(picture.hasTexture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    GLfloat priority = 0.0f;
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, &priority);
    EXPECT_FLOAT_EQ(priority, 1.0f);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    // Mipmapped at power-of-two sizes: 33 x 20 becomes 32 x 16, with levels down to 1 x 1.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 32);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 5, GL_TEXTURE_WIDTH, &value);
    EXPECT_EQ(value, 1);
    GLint unpack = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    EXPECT_EQ(unpack, 4) << "loading restores the row alignment";
}

}  // namespace
}  // namespace player
