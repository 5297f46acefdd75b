// A picture with a depth per pixel, drawn straight to WebGL past the GL emulation: one quad
// whose fragments take their colour and their depth from the picture, so that the depth test
// and the depth writes treat each pixel as the point it stands for. SwiftShader (a browser
// without a GPU) spends about a microsecond on each point and a few milliseconds on a quad over
// the whole frame, so a frame of tens of thousands of opaque stars is cheaper as one picture.
#pragma once

#include <cstdint>
#include <vector>

namespace player {

// A grey picture `width` x `height` whose lower left pixel is at window position (x, y), rows
// from the bottom up, four bytes a pixel: the grey level, then the window depth as a 24-bit
// fraction of 1 (most significant byte first). A pixel holding kDepthPictureEmpty draws nothing.
struct DepthPicture {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> pixels;  // each as its four bytes in memory order

    void reset(int left, int bottom, int w, int h);
    void set(int windowX, int windowY, uint8_t grey, float depth);
};

// The four bytes of an empty pixel: depth 1, which no "less" test passes.
inline constexpr uint32_t kDepthPictureEmpty = 0xFFFFFF00u;

// Draws `picture` with the current depth test, depth mask, colour mask and scissor, in the
// viewport (vx, vy, vw, vh). False, with nothing drawn, where the browser cannot write a depth
// from a fragment shader (no EXT_frag_depth or no high precision there).
bool drawDepthPicture(const DepthPicture& picture, int vx, int vy, int vw, int vh);

}  // namespace player
