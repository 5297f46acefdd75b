// JPEG decoding over TurboJPEG: the picture's size first, a refusal above 1024 pixels a side
// before any pixel is decoded, then tightly packed 8-bit pixels, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace player {

// Largest accepted picture side, in pixels; a side of exactly this size is accepted.
constexpr int kMaxJpegSide = 1024;

// The value is the number of bytes per pixel.
enum class JpegPixelFormat : int {
    Grey = 1,  // one byte, luminance
    Rgb = 3,   // R, G, B
    Rgba = 4,  // R, G, B, A with A = 255, a slot for a mask to fill in later
};

constexpr size_t bytesPerPixel(JpegPixelFormat format) { return static_cast<size_t>(format); }

// Bytes a buffer needs to hold any accepted picture in `format`.
constexpr size_t jpegBufferSize(JpegPixelFormat format) {
    return size_t{kMaxJpegSide} * kMaxJpegSide * bytesPerPixel(format);
}

// The picture size, in pixels.
struct JpegSize {
    int width = 0;
    int height = 0;
};

// Name of the picture shown in place of any picture that cannot be read.
constexpr std::string_view kDefaultPictureName = "default.jpg";

// Decodes the picture `name` from `dataDir` (looked up through resolveAsset) into `pixels`:
// height rows of width pixels, top row first, each row directly after the previous one.
// A file that cannot be read, or whose header cannot be parsed, is replaced by "default.jpg"
// from the same directory. Returns an ErrorCode:
//   0       success; `size` holds the picture's size;
//   0x0801  the decoder could not be created;
//   0x0803  a side above kMaxJpegSide (nothing decoded, `size` unchanged), or the picture does
//           not fit in `pixels` (a buffer of jpegBufferSize(format) bytes always fits);
//   0x0804  the pixels could not be decoded, also when neither the file nor "default.jpg" can
//           be read (`size` holds the size from the header when one was read);
//   0x0805  the decoder could not be released.
// `size` is published as soon as the header is accepted, before the pixels are decoded.
// Recoverable damage in the entropy-coded data (a truncated file, stray bytes) is not a
// failure: the decoder fills what it cannot read and the picture is kept.
int32_t decodeJpegFile(const std::filesystem::path& dataDir, std::string_view name,
                       JpegPixelFormat format, std::span<uint8_t> pixels, JpegSize& size);

// The same contract for a JPEG held in memory, without the "default.jpg" fallback: a header
// that cannot be parsed gives 0x0804.
int32_t decodeJpegMemory(std::span<const uint8_t> jpeg, JpegPixelFormat format,
                         std::span<uint8_t> pixels, JpegSize& size);

}  // namespace player
