// PNG writing: 8-bit RGB pictures, top row first, as PNG files, over libdeflate. Built for speed
// (a capture writes one per frame): every row gets the same filter and the DEFLATE level is
// low, so a file is larger than the smallest PNG of the same picture but is written several
// times faster. Two runs over the same pixels give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct libdeflate_compressor;

namespace player {

// How the pixels handed to the writer are laid out, rows packed one after the other, and what
// the PNG keeps of them.
enum class PngInput : int {
    Rgb = 3,   // R, G, B
    Rgba = 4,  // R, G, B, A; the PNG is RGB: the fourth byte (a framebuffer's alpha) is not written
    RgbaWithAlpha = 5,  // R, G, B, A, all four written (a picture with transparent parts)
};

// Encodes pictures one after the other, keeping its buffers and its compressor between them:
// once it has encoded a picture of a size, it allocates nothing for the next of that size.
// One encoder per thread.
class PngEncoder {
public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Encodes width x height pixels (`pixels` holds width * height * bytes-per-pixel bytes, top
    // row first). The PNG is valid until the next call. Empty with `error` set for a size a PNG
    // cannot hold (a side below 1 or above 2^31 - 1) or one too large for memory.
    const std::vector<uint8_t>& encode(const uint8_t* pixels, int width, int height, PngInput input,
                                       std::string& error);

    // encode(), then the PNG written to `path` (created or replaced). An empty text, or what
    // failed with the path in it ("cannot write frames/000012.png: No space left on device").
    std::string writeFile(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                          PngInput input);

private:
    libdeflate_compressor* compressor_ = nullptr;
    std::vector<uint8_t> filtered_;  // the rows as PNG stores them: a filter byte, then the row
    std::vector<uint8_t> png_;
};

// One picture to a PNG file, through an encoder of its own: an empty text, or what failed.
std::string writePngFile(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                         PngInput input);

}  // namespace player
