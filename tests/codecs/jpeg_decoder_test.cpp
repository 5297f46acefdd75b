// JPEG decoding: other people's files against reference decodes, the size limit, the
// "default.jpg" fallback and damaged data.
#include "platform/codecs/jpeg_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "io/error_code.h"
#include "support/corpus.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// Every test that uses this directory skips itself when the directory is absent, instead of
// failing.
const fs::path kCorpus = test::corpusDir("jpg");

#define SKIP_WITHOUT_CORPUS()                                                                        \
    if (!fs::is_directory(kCorpus))                                                                  \
    GTEST_SKIP() << "sample JPEGs not found at " << kCorpus << " (the shared corpus is not present)"

struct CorpusCase {
    const char* name;  // without extension; the reference decode is <name>.png
    JpegPixelFormat format;
    int width, height;
};

// Decoders round the inverse DCT and the chroma upsampling differently; a few steps apart is
// the same picture, a wrong row order or channel order is tens of steps apart.
constexpr int kTolerance = 4;

class JpegCorpus : public ::testing::TestWithParam<CorpusCase> {};

// The picture is decoded, then the PNG reference is loaded with the same channel count, and the
// largest single-byte difference is reported with its pixel and channel.
TEST_P(JpegCorpus, MatchesTheReferenceDecode) {
    SKIP_WITHOUT_CORPUS();
    const CorpusCase& c = GetParam();
    std::vector<uint8_t> pixels(jpegBufferSize(c.format));
    JpegSize size;
    ASSERT_EQ(decodeJpegFile(kCorpus, std::string(c.name) + ".jpg", c.format, pixels, size), ErrorCode::Ok);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);

    const int channels = static_cast<int>(bytesPerPixel(c.format));
    int w = 0, h = 0, fileChannels = 0;
    const std::string png = (kCorpus / (std::string(c.name) + ".png")).string();
    // The last argument forces the channel count, so a grey reference asked for as RGB is expanded
    // to three channels; fileChannels, the file's own count, is not compared.
    stbi_uc* reference = stbi_load(png.c_str(), &w, &h, &fileChannels, channels);
    ASSERT_NE(reference, nullptr) << png;
    ASSERT_EQ(w, size.width);
    ASSERT_EQ(h, size.height);
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < size_t(w) * size_t(h) * size_t(channels); ++i) {
        const int d = std::abs(int(pixels[i]) - int(reference[i]));
        if (d > worst) {
            worst = d;
            worstAt = i;
        }
    }
    stbi_image_free(reference);
    // worstAt is a byte index, so dividing by the channel count gives the pixel and the remainder
    // gives the channel.
    EXPECT_LE(worst, kTolerance) << "pixel " << worstAt / channels << " channel " << worstAt % channels;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, JpegCorpus,
    ::testing::Values(CorpusCase{"jd_jpg-size-33x33", JpegPixelFormat::Rgb, 33, 33},
                      CorpusCase{"jd_restarts", JpegPixelFormat::Rgb, 33, 33},
                      CorpusCase{"jd_jpg-progressive", JpegPixelFormat::Rgb, 32, 32},
                      CorpusCase{"jd_progressive3", JpegPixelFormat::Rgb, 650, 470},
                      CorpusCase{"jd_non-interleaved-mcu", JpegPixelFormat::Rgb, 64, 16},
                      CorpusCase{"jd_jpg-gray", JpegPixelFormat::Grey, 32, 32},
                      CorpusCase{"jd_grayscale_24x16_sampling2x2", JpegPixelFormat::Grey, 24, 16},
                      // A grey file asked for as RGB gives three equal channels.
                      CorpusCase{"jd_grayscale_24x16_sampling2x2", JpegPixelFormat::Rgb, 24, 16}),
    [](const ::testing::TestParamInfo<CorpusCase>& info) {
        // The bytes per pixel are appended so that the two decodes of the same grey file get
        // different names (_1 and _3), and every other character becomes '_', since test names
        // allow only letters, digits and underscores.
        std::string name = std::string(info.param.name) + "_" + std::to_string(bytesPerPixel(info.param.format));
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(JpegDecoder, MotionJpegFrameWithoutHuffmanTablesDecodesOrFailsCleanly) {
    SKIP_WITHOUT_CORPUS();
    std::vector<uint8_t> pixels(jpegBufferSize(JpegPixelFormat::Rgb));
    JpegSize size;
    // Motion-JPEG frames omit their Huffman tables. Either a full 960 × 720 decode or
    // JpegBadFormat passes; any other code fails and is printed in hex.
    const int32_t code = decodeJpegFile(kCorpus, "jd_mjpeg.jpg", JpegPixelFormat::Rgb, pixels, size);
    ASSERT_TRUE(code == ErrorCode::Ok || code == ErrorCode::JpegBadFormat) << std::hex << code;
    if (code == ErrorCode::Ok) {
        EXPECT_EQ(size.width, 960);
        EXPECT_EQ(size.height, 720);
    }
}

// The same file is decoded three ways. RGBA must equal RGB byte for byte with alpha 255, and grey
// must lie within 6 of the BT.601 luma computed from the RGB decode.
TEST(JpegDecoder, RgbaLeavesAnOpaqueAlphaByteAndGreyTakesLuminance) {
    SKIP_WITHOUT_CORPUS();
    std::vector<uint8_t> rgb(jpegBufferSize(JpegPixelFormat::Rgb));
    std::vector<uint8_t> rgba(jpegBufferSize(JpegPixelFormat::Rgba));
    std::vector<uint8_t> grey(jpegBufferSize(JpegPixelFormat::Grey));
    JpegSize size;
    ASSERT_EQ(decodeJpegFile(kCorpus, "as_IMAGE1.jpg", JpegPixelFormat::Rgb, rgb, size), ErrorCode::Ok);
    ASSERT_EQ(size.width, 400);
    ASSERT_EQ(size.height, 300);
    ASSERT_EQ(decodeJpegFile(kCorpus, "as_IMAGE1.jpg", JpegPixelFormat::Rgba, rgba, size), ErrorCode::Ok);
    ASSERT_EQ(decodeJpegFile(kCorpus, "as_IMAGE1.jpg", JpegPixelFormat::Grey, grey, size), ErrorCode::Ok);
    for (size_t i = 0; i < size_t(size.width) * size_t(size.height); ++i) {
        ASSERT_EQ(rgba[4 * i + 0], rgb[3 * i + 0]) << i;
        ASSERT_EQ(rgba[4 * i + 1], rgb[3 * i + 1]) << i;
        ASSERT_EQ(rgba[4 * i + 2], rgb[3 * i + 2]) << i;
        ASSERT_EQ(rgba[4 * i + 3], 255) << i;
        const double luma = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
        ASSERT_NEAR(grey[i], luma, 6.0) << i;
    }
}

// Pictures made here: the top half red, the bottom half blue, so row order shows.
std::vector<uint8_t> redOverBlue(int width, int height) {
    // The first height / 2 rows are turned from blue to red; with an odd height the middle row
    // stays blue.
    std::vector<uint8_t> pixels = test::solidRgb(width, height, 0, 0, 255);
    for (size_t i = 0; i < size_t(width) * size_t(height / 2); ++i) {
        pixels[3 * i] = 255;
        pixels[3 * i + 2] = 0;
    }
    return pixels;
}

TEST(JpegDecoder, TopRowComesFirst) {
    const std::vector<uint8_t> jpeg = test::encodeJpeg(redOverBlue(16, 16), 16, 16, 3);
    std::vector<uint8_t> pixels(16 * 16 * 3);
    JpegSize size;
    ASSERT_EQ(decodeJpegMemory(jpeg, JpegPixelFormat::Rgb, pixels, size), ErrorCode::Ok);
    // Byte 0 is the top-left pixel's red, and 15 × 16 × 3 is where the last of the 16 rows starts.
    // The margins of 15 allow for JPEG loss.
    EXPECT_GT(pixels[0], 240);                      // first row: red
    EXPECT_LT(pixels[2], 15);
    EXPECT_LT(pixels[15 * 16 * 3], 15);             // last row: blue
    EXPECT_GT(pixels[15 * 16 * 3 + 2], 240);
}

struct SizeCase {
    int width, height;
    int32_t expected;
};

class JpegSizeLimit : public ::testing::TestWithParam<SizeCase> {};

// Sides of up to 1024 pass. A side of 1025 in either direction gives JpegWrongSize, and then
// neither the size nor any pixel byte may change.
TEST_P(JpegSizeLimit, SidesAboveTheLimitAreRefusedBeforeAnyPixelIsDecoded) {
    const SizeCase& c = GetParam();
    const std::vector<uint8_t> source = test::solidRgb(c.width, c.height, 10, 200, 30);
    test::TempDir dir;
    test::writeFile(dir / "picture.jpg", test::encodeJpeg(source, c.width, c.height, 3));

    // A buffer big enough for the picture: only the size check can refuse it.
    std::vector<uint8_t> pixels(std::max(jpegBufferSize(JpegPixelFormat::Rgb), source.size()), 0xAB);
    // The 7 × 7 value shows whether the decoder wrote the size.
    JpegSize size{7, 7};
    ASSERT_EQ(decodeJpegFile(dir.path(), "picture.jpg", JpegPixelFormat::Rgb, pixels, size), c.expected);
    if (c.expected == ErrorCode::Ok) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        // Byte 1 is the green channel of the first pixel, 200 in the source.
        EXPECT_NEAR(pixels[1], 200, 3);
    } else {
        EXPECT_EQ(size.width, 7);
        EXPECT_EQ(size.height, 7);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0xAB; }))
            << "pixels were written for a refused picture";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegSizeLimit,
                         ::testing::Values(SizeCase{1024, 1024, ErrorCode::Ok}, SizeCase{1024, 8, ErrorCode::Ok},
                                           SizeCase{1025, 10, ErrorCode::JpegWrongSize},
                                           SizeCase{10, 1025, ErrorCode::JpegWrongSize},
                                           SizeCase{1025, 1025, ErrorCode::JpegWrongSize}));

TEST(JpegDecoder, APictureLargerThanTheBufferIsRefused) {
    const std::vector<uint8_t> jpeg = test::encodeJpeg(test::solidRgb(16, 16, 1, 2, 3), 16, 16, 3);
    std::vector<uint8_t> pixels(16 * 16 * 3 - 1);
    JpegSize size;
    // The buffer is one byte short of 16 × 16 × 3 = 768, so the check must compare the picture's
    // size with the buffer's length.
    EXPECT_EQ(decodeJpegMemory(jpeg, JpegPixelFormat::Rgb, pixels, size), ErrorCode::JpegWrongSize);
}

// What a data directory holds for a fallback case.
struct FallbackCase {
    const char* label;
    bool pictureIsJpeg;    // picture.jpg holds a JPEG (8 x 4); otherwise it holds `pictureBytes`
    const char* pictureBytes;  // nullptr: no picture.jpg at all
    bool withDefault;      // default.jpg (4 x 2) exists
    int32_t expected;
    int width, height;
};

class JpegFallback : public ::testing::TestWithParam<FallbackCase> {};

// A missing, empty or non-JPEG picture.jpg is replaced by default.jpg, which is 4 × 2. Without
// that file the result is JpegBadFormat.
TEST_P(JpegFallback, UnreadablePicturesAreReplacedByTheDefaultPicture) {
    const FallbackCase& c = GetParam();
    test::TempDir dir;
    if (c.pictureIsJpeg) {
        test::writeFile(dir / "picture.jpg", test::encodeJpeg(test::solidRgb(8, 4, 255, 0, 0), 8, 4, 3));
    } else if (c.pictureBytes != nullptr) {
        const std::string bytes = c.pictureBytes;
        test::writeFile(dir / "picture.jpg", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    if (c.withDefault) {
        test::writeFile(dir / "default.jpg", test::encodeJpeg(test::solidRgb(4, 2, 0, 255, 0), 4, 2, 3));
    }
    std::vector<uint8_t> pixels(jpegBufferSize(JpegPixelFormat::Rgb));
    JpegSize size;
    ASSERT_EQ(decodeJpegFile(dir.path(), "picture.jpg", JpegPixelFormat::Rgb, pixels, size), c.expected);
    if (c.expected == ErrorCode::Ok) {
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpegFallback,
    ::testing::Values(FallbackCase{"PresentPicture", true, nullptr, true, ErrorCode::Ok, 8, 4},
                      FallbackCase{"MissingPicture", false, nullptr, true, ErrorCode::Ok, 4, 2},
                      FallbackCase{"NotAJpeg", false, "this is not a picture", true, ErrorCode::Ok, 4, 2},
                      FallbackCase{"EmptyFile", false, "", true, ErrorCode::Ok, 4, 2},
                      FallbackCase{"MissingWithoutDefault", false, nullptr, false, ErrorCode::JpegBadFormat, 0, 0},
                      FallbackCase{"NotAJpegWithoutDefault", false, "garbage", false, ErrorCode::JpegBadFormat, 0, 0}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.label); });

TEST(JpegDecoder, DefaultPictureIsFoundWhateverItsLetterCase) {
    test::TempDir dir;
    test::writeFile(dir / "DEFAULT.JPG", test::encodeJpeg(test::solidRgb(4, 2, 0, 255, 0), 4, 2, 3));
    std::vector<uint8_t> pixels(jpegBufferSize(JpegPixelFormat::Rgb));
    JpegSize size;
    // The lookup for default.jpg ignores letter case, so DEFAULT.JPG stands in for the missing
    // file.
    ASSERT_EQ(decodeJpegFile(dir.path(), "missing.jpg", JpegPixelFormat::Rgb, pixels, size), ErrorCode::Ok);
    EXPECT_EQ(size.width, 4);
}

// Offset of the second start-of-scan marker of a progressive JPEG.
size_t secondScan(const std::vector<uint8_t>& jpeg) {
    // Counts FF DA pairs and returns the offset of the second one. A file starts with its own
    // marker, so 0 cannot be a scan and stands for fewer than two.
    int seen = 0;
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && ++seen == 2) return i;
    }
    return 0;
}

TEST(JpegDecoder, DamageAfterAReadableHeaderFailsWithoutFallback) {
    // A progressive scan with impossible spectral bounds is a hard error in the pixel pass.
    std::vector<uint8_t> jpeg = test::encodeJpeg(redOverBlue(32, 32), 32, 32, 3, /*progressive=*/true);
    const size_t sos = secondScan(jpeg);
    ASSERT_GT(sos, 0u);
    // After FF DA and the 2-byte length comes the component count at +4, then 2 bytes per
    // component, then Ss, Se and Ah/Al. Ss = 70 and Se = 80 lie beyond the last coefficient index,
    // 63.
    const size_t components = jpeg[sos + 4];
    const size_t spectral = sos + 5 + 2 * components;  // Ss, Se, Ah/Al follow the component list
    jpeg[spectral] = 70;
    jpeg[spectral + 1] = 80;

    test::TempDir dir;
    test::writeFile(dir / "picture.jpg", jpeg);
    test::writeFile(dir / "default.jpg", test::encodeJpeg(test::solidRgb(4, 2, 0, 255, 0), 4, 2, 3));
    std::vector<uint8_t> pixels(jpegBufferSize(JpegPixelFormat::Rgb));
    JpegSize size;
    // The header was accepted, so the damage is reported as an error and default.jpg is not used;
    // the 32-pixel width has already been written.
    EXPECT_EQ(decodeJpegFile(dir.path(), "picture.jpg", JpegPixelFormat::Rgb, pixels, size), ErrorCode::JpegBadFormat);
    EXPECT_EQ(size.width, 32) << "the size is published once the header is accepted";
}

TEST(JpegDecoder, TruncatedDataKeepsThePicture) {
    std::vector<uint8_t> jpeg = test::encodeJpeg(redOverBlue(64, 64), 64, 64, 3);
    // Cut the entropy-coded data in the middle; the headers before it stay whole.
    size_t sos = 0;
    for (size_t i = 0; i + 1 < jpeg.size() && sos == 0; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) sos = i;
    }
    ASSERT_GT(sos, 0u);
    // Keeps the headers and half of the bytes from the first scan marker on.
    jpeg.resize(sos + (jpeg.size() - sos) / 2);
    std::vector<uint8_t> pixels(64 * 64 * 3);
    JpegSize size;
    // A cut short of the end still counts as a decode: Ok, with the top rows red.
    ASSERT_EQ(decodeJpegMemory(jpeg, JpegPixelFormat::Rgb, pixels, size), ErrorCode::Ok);
    EXPECT_EQ(size.width, 64);
    EXPECT_GT(pixels[0], 240);  // the rows before the cut are there
}

TEST(JpegDecoder, EmptyMemoryIsNotAPicture) {
    std::vector<uint8_t> pixels(16);
    JpegSize size;
    // Empty input is refused as JpegBadFormat.
    EXPECT_EQ(decodeJpegMemory({}, JpegPixelFormat::Rgb, pixels, size), ErrorCode::JpegBadFormat);
}

}  // namespace
}  // namespace player
