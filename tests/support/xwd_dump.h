// Screen dumps written by xwd (ZPixmap, 24 or 32 bits a pixel), read into 0xRRGGBB pixels: how
// the desktop tests see what an X server shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace player::test {

struct XwdDump {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first

    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// False, with the reason in `error`, when `bytes` are not a dump this reader knows.
bool readXwdDump(const std::vector<uint8_t>& bytes, XwdDump& dump, std::string& error);

}  // namespace player::test
