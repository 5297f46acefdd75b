// JPEG encoding: what the encoder writes decodes back to the picture, in every pixel format and
// setting the programs use, and sizes it cannot encode are refused with a reason.
#include "platform/codecs/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "io/error_code.h"

namespace player {
namespace {

// A picture with a horizontal and a vertical ramp, so that a swapped axis or channel shows.
std::vector<uint8_t> ramps(int width, int height, JpegPixelFormat format) {
    const size_t channels = bytesPerPixel(format);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * channels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * channels];
            p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            if (channels >= 3) {
                p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
                p[2] = 128;
            }
            if (channels == 4) p[3] = 255;
        }
    return pixels;
}

TEST(JpegEncoder, EncodedPicturesDecodeBackToThePicture) {
    struct Case {
        const char* name;
        JpegPixelFormat format;
        JpegEncoding encoding;
        int tolerance;  // largest difference of a channel after the round trip
    };
    const Case cases[] = {
        {"rgb 4:4:4 q100", JpegPixelFormat::Rgb, {.quality = 100}, 4},
        {"rgb 4:2:0 q90 fast DCT", JpegPixelFormat::Rgb, {.chroma = JpegChroma::Quarter, .accurateDct = false}, 12},
        {"rgba progressive", JpegPixelFormat::Rgba, {.quality = 100, .progressive = true}, 4},
        {"grey", JpegPixelFormat::Grey, {.quality = 100}, 4},
    };
    const int width = 48, height = 32;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> pixels = ramps(width, height, c.format);
        std::string error;
        const std::vector<uint8_t> jpeg = encodeJpeg(pixels, width, height, c.format, c.encoding, &error);
        ASSERT_FALSE(jpeg.empty()) << error;
        EXPECT_EQ(encodeJpeg(pixels, width, height, c.format, c.encoding), jpeg);  // the same bytes every time

        std::vector<uint8_t> decoded(pixels.size());
        JpegSize size;
        ASSERT_EQ(decodeJpegMemory(jpeg, c.format, decoded, size), ErrorCode::Ok);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, height);
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::abs(int(decoded[i]) - int(pixels[i])));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST(JpegEncoder, SizesItCannotEncodeAreRefusedWithAReason) {
    const std::vector<uint8_t> pixels(16 * 16 * 3);
    struct Case {
        int width, height;
        size_t bytes;
    };
    for (const Case& c : {Case{0, 16, pixels.size()}, Case{16, -1, pixels.size()}, Case{16, 16, pixels.size() - 1}}) {
        std::string error;
        EXPECT_TRUE(encodeJpeg(std::span(pixels).first(c.bytes), c.width, c.height, JpegPixelFormat::Rgb, {}, &error)
                        .empty());
        EXPECT_FALSE(error.empty()) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace player
