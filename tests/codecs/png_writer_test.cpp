// PNG writing: pictures decode back to the same pixels (RGB and RGBA input, odd sizes, one
// pixel), every chunk's CRC holds, the bytes are the same from run to run, and write errors
// name the file.
#include "platform/codecs/png_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/test_files.h"

namespace player {
namespace {

// CRC-32 as the PNG standard writes it, one bit at a time: the reference for the writer's.
uint32_t referenceCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t bigEndian(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// The chunk types in order; a failure for a chunk running past the end or with a wrong CRC.
std::vector<std::string> checkedChunks(const std::vector<uint8_t>& png) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::string> types;
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return types;
    }
    for (size_t at = 8; at < png.size();) {
        if (png.size() - at < 12 || bigEndian(&png[at]) > png.size() - at - 12) {
            ADD_FAILURE() << "a chunk runs past the end at " << at;
            break;
        }
        const uint32_t length = bigEndian(&png[at]);
        types.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        EXPECT_EQ(bigEndian(&png[at + 8 + length]), referenceCrc(&png[at + 4], length + 4)) << types.back();
        at += 12 + length;
    }
    return types;
}

std::vector<uint8_t> randomPixels(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(count);
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
    return pixels;
}

TEST(PngWriterTest, PicturesDecodeToTheSamePixels) {
    struct Case {
        int width, height;
        PngInput input;
        bool noise;  // random pixels; otherwise gradients with flat runs, like a rendered frame
    };
    const Case cases[] = {
        {1, 1, PngInput::Rgb, true},      {1, 1, PngInput::Rgba, true},    {7, 5, PngInput::Rgb, true},
        {7, 5, PngInput::Rgba, true},     {640, 480, PngInput::Rgb, false}, {641, 3, PngInput::Rgba, false},
        {1, 300, PngInput::Rgb, false},   {333, 77, PngInput::Rgb, true},  {1, 1, PngInput::RgbaWithAlpha, true},
        {7, 5, PngInput::RgbaWithAlpha, true}, {641, 3, PngInput::RgbaWithAlpha, false},
    };
    PngEncoder encoder;  // one encoder across sizes, as a worker thread uses it
    for (const Case& c : cases) {
        const bool alpha = c.input == PngInput::RgbaWithAlpha;
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) +
                     (alpha ? " RGBA kept" : c.input == PngInput::Rgba ? " RGBA" : " RGB"));
        const size_t channels = c.input == PngInput::Rgb ? 3 : 4;
        std::vector<uint8_t> pixels = randomPixels(size_t(c.width) * c.height * channels, 17);
        if (!c.noise)
            for (size_t i = 0; i < pixels.size(); ++i) {
                const size_t x = i / channels % size_t(c.width), y = i / channels / size_t(c.width);
                pixels[i] = static_cast<uint8_t>(x / 16 * 8 + y / 32 * 3 + i % channels * 40);
            }
        std::string error;
        const std::vector<uint8_t> png = encoder.encode(pixels.data(), c.width, c.height, c.input, error);
        ASSERT_FALSE(png.empty()) << error;
        EXPECT_EQ(checkedChunks(png), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(encoder.encode(pixels.data(), c.width, c.height, c.input, error), png) << "not deterministic";

        int w = 0, h = 0, fileChannels = 0;
        stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &fileChannels, 0);
        ASSERT_NE(decoded, nullptr) << stbi_failure_reason();
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const size_t kept = alpha ? 4 : 3;  // alpha is written only when asked for
        EXPECT_EQ(fileChannels, static_cast<int>(kept));
        size_t differing = 0;
        for (size_t p = 0; p < size_t(w) * size_t(h); ++p)
            differing += std::memcmp(decoded + kept * p, pixels.data() + channels * p, kept) != 0;
        EXPECT_EQ(differing, 0u);
        stbi_image_free(decoded);
    }
}

TEST(PngWriterTest, FilesAndTheirErrors) {
    test::TempDir dir;
    const std::vector<uint8_t> rgb = randomPixels(4 * 3 * 3, 5);
    EXPECT_EQ(writePngFile(dir / "a.png", rgb.data(), 4, 3, PngInput::Rgb), "");
    PngEncoder encoder;
    std::string error;
    EXPECT_EQ(test::readFileBytes(dir / "a.png"), encoder.encode(rgb.data(), 4, 3, PngInput::Rgb, error));

    struct Case {
        std::filesystem::path path;
        int width, height;
        std::string expected;  // in the error text
    };
    const Case cases[] = {
        {"/dev/full", 4, 3, std::string("cannot write /dev/full: ") + std::strerror(ENOSPC)},
        {dir / "missing" / "b.png", 4, 3, "cannot create " + (dir / "missing" / "b.png").string()},
        {dir / "c.png", 0, 3, "at least one pixel, not 0 x 3"},
        {dir / "c.png", 4, -1, "at least one pixel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string text = encoder.writeFile(c.path, rgb.data(), c.width, c.height, PngInput::Rgb);
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "c.png"));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // a device is never removed after a failed write
}

}  // namespace
}  // namespace player
