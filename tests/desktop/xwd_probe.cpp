// xwd_probe: reads a screen dump written by xwd (ZPixmap, 24 or 32 bits a pixel) and prints
// what the desktop tests compare: the dump's size, the box holding every lit pixel (any
// channel above 40) and the share of lit pixels inside that box.
//   xwd_probe FILE.xwd  ->  "WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SHARE" (RIGHT, BOTTOM exclusive;
//                           "WIDTH HEIGHT 0 0 0 0 0" when nothing is lit)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kLit = 40;

uint32_t bigEndian32(const std::vector<uint8_t>& data, size_t offset) {
    return (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) | (uint32_t(data[offset + 2]) << 8) |
           data[offset + 3];
}

int channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t top = mask >> shift;
    return int(((pixel >> shift) & top) * 255u / top);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xwd_probe FILE.xwd\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (data.size() < 100) {
        std::fprintf(stderr, "xwd_probe: %s is no xwd dump\n", argv[1]);
        return 1;
    }
    uint32_t field[25];
    for (int i = 0; i < 25; ++i) field[i] = bigEndian32(data, size_t(i) * 4);
    const uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
    const uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
    const uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16], colours = field[19];
    const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    if (field[1] != 7 || format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        size_t(bytesPerLine) < size_t(width) * bytesPerPixel || pixelsAt + size_t(bytesPerLine) * height > data.size()) {
        std::fprintf(stderr, "xwd_probe: %s: not a 24 or 32 bit ZPixmap dump this reader knows\n", argv[1]);
        return 1;
    }
    uint32_t left = width, top = height, right = 0, bottom = 0;
    std::vector<uint8_t> lit(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &data[pixelsAt + size_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (size_t b = 0; b < bytesPerPixel; ++b) {
                const size_t at = byteOrder == 0 ? bytesPerPixel - 1 - b : b;  // 0: least significant first
                pixel = (pixel << 8) | p[at];
            }
            if (channel(pixel, redMask) > kLit || channel(pixel, greenMask) > kLit || channel(pixel, blueMask) > kLit) {
                lit[size_t(y) * width + x] = 1;
                if (x < left) left = x;
                if (y < top) top = y;
                if (x + 1 > right) right = x + 1;
                if (y + 1 > bottom) bottom = y + 1;
            }
        }
    }
    if (right == 0) {
        std::printf("%u %u 0 0 0 0 0\n", width, height);
        return 0;
    }
    size_t count = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x) count += lit[size_t(y) * width + x];
    std::printf("%u %u %u %u %u %u %.3f\n", width, height, left, top, right, bottom,
                double(count) / (double(right - left) * double(bottom - top)));
    return 0;
}
