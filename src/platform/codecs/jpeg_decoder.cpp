// JPEG decoding over TurboJPEG, with the "default.jpg" fallback for pictures that cannot be read.
#include "platform/codecs/jpeg_decoder.h"

#include <turbojpeg.h>

#include <optional>

#include "io/asset_path.h"
#include "io/error_code.h"
#include "io/whole_file.h"
#include "platform/codecs/turbojpeg_format.h"

namespace player {

namespace {

// Larger files are taken as unreadable: a 1024 x 1024 picture is a few megabytes at most,
// even with generous metadata, and this keeps a stray huge file from being read into memory.
constexpr uint64_t kMaxJpegFileBytes = 64u << 20;

// TurboJPEG reports recoverable damage ("premature end of data") as a failed call whose error
// code is a warning; the output is complete apart from the damaged part.
bool succeeded(tjhandle decoder, int result) {
    return result == 0 || tjGetErrorCode(decoder) == TJERR_WARNING;
}

// The whole file, or nothing when it is not a regular file of a sensible size, or is empty:
// the picture is then replaced by the default one.
std::optional<FileBytes> readPictureFile(const std::filesystem::path& path) {
    std::string ignored;
    std::optional<FileBytes> bytes = readWholeFile(path, kMaxJpegFileBytes, "a picture", ignored);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

bool readHeader(tjhandle decoder, std::span<const uint8_t> jpeg, JpegSize& header) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const int result = tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                           &width, &height, &subsampling, &colourspace);
    // A tables-only stream parses without giving a size.
    if (!succeeded(decoder, result) || width <= 0 || height <= 0) return false;
    header = {width, height};
    return true;
}

// Steps shared by the file and memory forms once the JPEG bytes are chosen; `jpeg` is empty
// when no readable header was found.
int32_t decodeWithDecoder(tjhandle decoder, std::span<const uint8_t> jpeg, bool headerRead,
                          JpegSize header, JpegPixelFormat format, std::span<uint8_t> pixels,
                          JpegSize& size) {
    if (!headerRead) return ErrorCode::JpegBadFormat;
    if (header.width > kMaxJpegSide || header.height > kMaxJpegSide) return ErrorCode::JpegWrongSize;
    const size_t needed = size_t(header.width) * size_t(header.height) * bytesPerPixel(format);
    if (needed > pixels.size()) return ErrorCode::JpegWrongSize;
    size = header;
    const int result = tjDecompress2(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                                     pixels.data(), header.width, 0 /* tightly packed rows */,
                                     header.height, turboPixelFormat(format), 0);
    if (!succeeded(decoder, result)) return ErrorCode::JpegBadFormat;
    return ErrorCode::Ok;
}

// Releases the decoder on every path; a failed release matters only when all else went well.
int32_t finish(tjhandle decoder, int32_t code) {
    const int released = tjDestroy(decoder);
    if (code == ErrorCode::Ok && released != 0) return ErrorCode::JpegFreeFailure;
    return code;
}

}  // namespace

int32_t decodeJpegFile(const std::filesystem::path& dataDir, std::string_view name,
                       JpegPixelFormat format, std::span<uint8_t> pixels, JpegSize& size) {
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) return ErrorCode::JpegInitFailure;

    JpegSize header;
    std::optional<FileBytes> bytes = readPictureFile(resolveAsset(dataDir, name));
    bool headerRead = bytes && readHeader(decoder, bytes->bytes(), header);
    if (!headerRead) {
        bytes = readPictureFile(resolveAsset(dataDir, kDefaultPictureName));
        headerRead = bytes && readHeader(decoder, bytes->bytes(), header);
    }
    const std::span<const uint8_t> jpeg = bytes ? bytes->bytes() : std::span<const uint8_t>();
    return finish(decoder, decodeWithDecoder(decoder, jpeg, headerRead, header, format, pixels, size));
}

int32_t decodeJpegMemory(std::span<const uint8_t> jpeg, JpegPixelFormat format,
                         std::span<uint8_t> pixels, JpegSize& size) {
    tjhandle decoder = tjInitDecompress();
    if (decoder == nullptr) return ErrorCode::JpegInitFailure;
    JpegSize header;
    const bool headerRead = !jpeg.empty() && readHeader(decoder, jpeg, header);
    return finish(decoder, decodeWithDecoder(decoder, jpeg, headerRead, header, format, pixels, size));
}

}  // namespace player
