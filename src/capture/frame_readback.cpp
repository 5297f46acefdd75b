// FrameReadback: the offscreen frame to RGB or to a PNG file.
#include "capture/frame_readback.h"

#include "image/pixel_formats.h"
#include "platform/offscreen_context.h"
#include "platform/codecs/png_writer.h"

namespace player {

const std::vector<uint8_t>& FrameReadback::readRgb() {
    context_.readPixels(rgba_);
    rgbFromRgba(rgba_, rgb_);
    return rgb_;
}

std::string FrameReadback::writePng(const std::filesystem::path& path) {
    context_.readPixels(rgba_);
    return writePngFile(path, rgba_.data(), context_.width(), context_.height(), PngInput::Rgba);
}

}  // namespace player
