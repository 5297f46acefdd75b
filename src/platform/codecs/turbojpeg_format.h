// The TurboJPEG pixel format of a JpegPixelFormat, for the decoder and the encoder. Used inside
// src/platform/codecs only.
#pragma once

#include <turbojpeg.h>

#include "platform/codecs/jpeg_decoder.h"

namespace player {

inline int turboPixelFormat(JpegPixelFormat format) {
    switch (format) {
        case JpegPixelFormat::Grey: return TJPF_GRAY;
        case JpegPixelFormat::Rgb: return TJPF_RGB;
        case JpegPixelFormat::Rgba: return TJPF_RGBA;
    }
    return TJPF_RGB;
}

}  // namespace player
