// xwd_probe: reads a screen dump written by xwd (ZPixmap, 24 or 32 bits a pixel) and prints
// what the desktop tests compare: the dump's size, the box holding every lit pixel (any
// channel above 40) and the share of lit pixels inside that box.
//   xwd_probe FILE.xwd  ->  "WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SHARE" (RIGHT, BOTTOM exclusive;
//                           "WIDTH HEIGHT 0 0 0 0 0" when nothing is lit)
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/xwd_dump.h"

namespace {

constexpr uint32_t kLit = 40;

bool lit(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > kLit || ((rgb >> 8) & 0xFF) > kLit || (rgb & 0xFF) > kLit; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xwd_probe FILE.xwd\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    player::test::XwdDump dump;
    std::string error;
    if (!player::test::readXwdDump(data, dump, error)) {
        std::fprintf(stderr, "xwd_probe: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    int left = dump.width, top = dump.height, right = 0, bottom = 0;
    for (int y = 0; y < dump.height; ++y) {
        for (int x = 0; x < dump.width; ++x) {
            if (!lit(dump.at(x, y))) continue;
            if (x < left) left = x;
            if (y < top) top = y;
            if (x + 1 > right) right = x + 1;
            if (y + 1 > bottom) bottom = y + 1;
        }
    }
    if (right == 0) {
        std::printf("%d %d 0 0 0 0 0\n", dump.width, dump.height);
        return 0;
    }
    size_t count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) count += lit(dump.at(x, y)) ? 1 : 0;
    std::printf("%d %d %d %d %d %d %.3f\n", dump.width, dump.height, left, top, right, bottom,
                double(count) / (double(right - left) * double(bottom - top)));
    return 0;
}
