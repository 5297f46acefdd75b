// JPEG encoding over TurboJPEG.
#include "platform/codecs/jpeg_encoder.h"

#include <turbojpeg.h>

#include "platform/codecs/turbojpeg_format.h"

namespace player {

namespace {

std::vector<uint8_t> refuse(std::string* error, std::string why) {
    // The reason goes to *error only when a place for it was given; the empty vector is the
    // failure result.
    if (error != nullptr) *error = std::move(why);
    return {};
}

}  // namespace

std::vector<uint8_t> encodeJpeg(std::span<const uint8_t> pixels, int width, int height, JpegPixelFormat format,
                                const JpegEncoding& encoding, std::string* error) {
    if (width <= 0 || height <= 0) return refuse(error, "a picture of no pixels");
    // Dividing instead of multiplying width * height * bytes cannot overflow: 100 bytes of RGB at
    // width 10 give 33 / 10 = 3 rows, so a height of 4 is refused.
    if (pixels.size() / bytesPerPixel(format) / static_cast<size_t>(width) < static_cast<size_t>(height))
        return refuse(error, "fewer pixels than the picture's size");
    tjhandle encoder = tjInitCompress();
    // No handle exists yet, so the message is the library's last global one.
    if (encoder == nullptr) return refuse(error, tjGetErrorStr2(nullptr));
    const bool grey = format == JpegPixelFormat::Grey;
    const int subsampling = grey ? TJSAMP_GRAY : encoding.chroma == JpegChroma::Full ? TJSAMP_444 : TJSAMP_420;
    const int flags = (encoding.accurateDct ? TJFLAG_ACCURATEDCT : 0) | (encoding.progressive ? TJFLAG_PROGRESSIVE : 0);
    // A null buffer lets tjCompress2 allocate the output; tjFree releases it whether or not
    // compression succeeded.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (tjCompress2(encoder, pixels.data(), width, 0, height, turboPixelFormat(format), &jpeg, &size, subsampling,
                    encoding.quality, flags) == 0) {
        bytes.assign(jpeg, jpeg + size);
    } else if (error != nullptr) {
        *error = tjGetErrorStr2(encoder);
    }
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

}  // namespace player
