// JPEG encoding over TurboJPEG, for the show generator, the tests and the benchmarks that make
// pictures: tightly packed 8-bit pixels, top row first, to the bytes of a baseline (or
// progressive) JPEG file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/codecs/jpeg_decoder.h"

namespace player {

// How the colour is sampled: every pixel's (4:4:4, keeps thin coloured strokes clean) or one per
// 2 x 2 block (4:2:0, smaller files). A grey picture has no colour to sample.
enum class JpegChroma { Full, Quarter };

struct JpegEncoding {
    int quality = 90;  // 1..100
    JpegChroma chroma = JpegChroma::Full;
    // The exact DCT: the same bytes whichever SIMD path the library takes on this machine.
    bool accurateDct = true;
    bool progressive = false;
};

// Encodes width x height pixels of `format` (`pixels` holds width * height * bytesPerPixel
// bytes). Empty, with *error (when given) saying why, when the size is not positive, `pixels`
// is too short or the encoder refuses.
std::vector<uint8_t> encodeJpeg(std::span<const uint8_t> pixels, int width, int height, JpegPixelFormat format,
                                const JpegEncoding& encoding = {}, std::string* error = nullptr);

}  // namespace player
