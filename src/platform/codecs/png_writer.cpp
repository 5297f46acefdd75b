// PNG writing over libdeflate. Every row is stored with the Sub filter (each byte less the one a
// pixel to its left): one subtraction a byte, and rendered frames, with their flat areas and
// smooth shading, turn into long runs of small values. The whole picture is then compressed in
// one call at level 1. On frames of the default show this is about ten times faster than
// stb_image_write (per-row filter choice, its own DEFLATE at level 8) and the files come out
// smaller; zlib's best filter choice at level 6 saves another 8 % at five times the time.
#include "platform/codecs/png_writer.h"

#include <libdeflate.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace player {

namespace {

constexpr int kCompressionLevel = 1;
constexpr uint8_t kFilterSub = 1;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;  // a PNG chunk's length field
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kIhdrLength = 13;
// Signature, IHDR chunk, the IDAT chunk's length and type: what comes before the compressed data.
constexpr size_t kHeadBytes = sizeof kSignature + 12 + kIhdrLength + 8;
constexpr size_t kTailBytes = 4 + 12;  // IDAT's CRC, the IEND chunk

void putBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// Fills in the length, the type and the CRC of a chunk whose data is already at `chunk` + 8.
void sealChunk(uint8_t* chunk, const char (&type)[5], uint32_t length) {
    putBigEndian(chunk, length);
    std::memcpy(chunk + 4, type, 4);
    putBigEndian(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, size_t{length} + 4));
}

// The rows with the Sub filter: each byte less the same channel of the pixel to its left (the
// first pixel of a row as it is). kBytesOut 3 drops the fourth byte of 4-byte pixels.
template <size_t kBytesPerPixel, size_t kBytesOut = 3>
void filterSub(const uint8_t* pixels, size_t width, size_t height, uint8_t* out) {
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + y * width * kBytesPerPixel;
        *out++ = kFilterSub;
        std::memcpy(out, row, kBytesOut);
        out += kBytesOut;
        if constexpr (kBytesPerPixel == kBytesOut) {
            const size_t bytes = width * kBytesOut;
            for (size_t i = kBytesOut; i < bytes; ++i) out[i - kBytesOut] = static_cast<uint8_t>(row[i] - row[i - kBytesOut]);
            out += bytes - kBytesOut;
        } else {
            for (size_t x = 1; x < width; ++x, out += 3) {
                const uint8_t* p = row + x * kBytesPerPixel;
                out[0] = static_cast<uint8_t>(p[0] - p[-4]);
                out[1] = static_cast<uint8_t>(p[1] - p[-3]);
                out[2] = static_cast<uint8_t>(p[2] - p[-2]);
            }
        }
    }
}

std::string failure(const char* what, const std::filesystem::path& path, int code) {
    return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(code);
}

}  // namespace

PngEncoder::PngEncoder() : compressor_(libdeflate_alloc_compressor(kCompressionLevel)) {}

PngEncoder::~PngEncoder() { libdeflate_free_compressor(compressor_); }

const std::vector<uint8_t>& PngEncoder::encode(const uint8_t* pixels, int width, int height, PngInput input,
                                               std::string& error) {
    png_.clear();
    if (width < 1 || height < 1) {
        error = "a PNG needs at least one pixel, not " + std::to_string(width) + " x " + std::to_string(height);
        return png_;
    }
    if (compressor_ == nullptr) {
        error = "cannot start the PNG compressor: out of memory";
        return png_;
    }
    const bool alpha = input == PngInput::RgbaWithAlpha;
    const size_t rowBytes = 1 + size_t(width) * (alpha ? 4 : 3);
    const size_t filteredBytes = rowBytes * size_t(height);  // below 2^64: both sides are below 2^31
    try {
        filtered_.resize(filteredBytes);
        if (input == PngInput::Rgb)
            filterSub<3>(pixels, size_t(width), size_t(height), filtered_.data());
        else if (alpha)
            filterSub<4, 4>(pixels, size_t(width), size_t(height), filtered_.data());
        else
            filterSub<4>(pixels, size_t(width), size_t(height), filtered_.data());
        const size_t bound = libdeflate_zlib_compress_bound(compressor_, filteredBytes);
        png_.resize(kHeadBytes + bound + kTailBytes);
    } catch (const std::bad_alloc&) {
        error = "a " + std::to_string(width) + " x " + std::to_string(height) + " PNG does not fit in memory";
        png_.clear();
        return png_;
    }
    uint8_t* out = png_.data();
    const size_t compressed = libdeflate_zlib_compress(compressor_, filtered_.data(), filteredBytes,
                                                       out + kHeadBytes, png_.size() - kHeadBytes - kTailBytes);
    if (compressed == 0 || compressed > kMaxChunkLength) {
        // One data chunk holds any picture up to hundreds of millions of pixels.
        error = "a " + std::to_string(width) + " x " + std::to_string(height) + " picture is too large for a PNG";
        png_.clear();
        return png_;
    }

    std::memcpy(out, kSignature, sizeof kSignature);
    uint8_t* ihdr = out + sizeof kSignature;
    putBigEndian(ihdr + 8, static_cast<uint32_t>(width));
    putBigEndian(ihdr + 12, static_cast<uint32_t>(height));
    // 8 bits a sample, RGB (2) or RGBA (6), deflate, adaptive filtering, no interlace.
    const uint8_t rest[5] = {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0};
    std::memcpy(ihdr + 16, rest, sizeof rest);
    sealChunk(ihdr, "IHDR", kIhdrLength);
    uint8_t* idat = ihdr + 12 + kIhdrLength;
    sealChunk(idat, "IDAT", static_cast<uint32_t>(compressed));
    uint8_t* iend = idat + 12 + compressed;
    sealChunk(iend, "IEND", 0);
    png_.resize(static_cast<size_t>(iend + 12 - out));
    return png_;
}

std::string PngEncoder::writeFile(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                                  PngInput input) {
    std::string error;
    const std::vector<uint8_t>& png = encode(pixels, width, height, input, error);
    if (png.empty()) return "cannot write " + path.string() + ": " + error;
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (file == nullptr) return failure("create", path, errno);
    int code = 0;
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) code = errno;
    struct stat status {};
    const bool regular = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    if (std::fclose(file) != 0 && code == 0) code = errno;
    if (code == 0) return {};
    // A cut-off picture is no picture: the file goes (a device such as /dev/full stays).
    if (regular) std::remove(path.c_str());
    return failure("write", path, code);
}

std::string writePngFile(const std::filesystem::path& path, const uint8_t* pixels, int width, int height,
                         PngInput input) {
    PngEncoder encoder;
    return encoder.writeFile(path, pixels, width, height, input);
}

}  // namespace player
