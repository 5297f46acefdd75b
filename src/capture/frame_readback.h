// FrameReadback: the frame drawn in an offscreen context, read back as the capture's writers
// take it (RGB8, top row first) or written as one PNG file. The capture sources read every
// frame through it; a program that writes a single picture (the inspector's preview) writes
// through it too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace player {

class OffscreenContext;

class FrameReadback {
public:
    explicit FrameReadback(const OffscreenContext& context) : context_(context) {}

    // The frame drawn last as RGB8, top row first, width x height x 3 bytes. The buffers are
    // kept from frame to frame: nothing is allocated once the first frame is read.
    const std::vector<uint8_t>& readRgb();
    // The frame drawn last as a PNG file (created or replaced): an empty text, or what failed
    // with the path in it.
    std::string writePng(const std::filesystem::path& path);

private:
    const OffscreenContext& context_;
    std::vector<uint8_t> rgba_, rgb_;
};

}  // namespace player
