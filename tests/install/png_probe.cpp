// png_probe: reads a picture the install tests check and prints what they compare.
//   png_probe FILE.png  ->  "WIDTH HEIGHT DIFFERING CHANNELS CLEAR_CORNERS SEEN" where DIFFERING
//                           counts the pixels that differ from the picture's most common colour
//                           (alpha included) by more than 8 in a channel, CHANNELS is the file's
//                           (4: with alpha), CLEAR_CORNERS how many of the four corners have
//                           alpha 0, and SEEN the pixels whose alpha is at least 128
// Exits 1, saying why, when FILE is not a PNG that decodes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: png_probe FILE.png\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        std::fprintf(stderr, "png_probe: %s is not a PNG file\n", argv[1]);
        return 1;
    }
    int width = 0, height = 0, channels = 0;
    uint8_t* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        std::fprintf(stderr, "png_probe: %s does not decode: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const size_t count = size_t(width) * size_t(height);
    std::map<uint32_t, size_t> colours;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + 4 * i;
        ++colours[(uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]];
    }
    uint32_t common = 0;
    size_t most = 0;
    for (const auto& [colour, n] : colours)
        if (n > most) most = n, common = colour;
    const std::array<int, 4> base{int(common >> 24), int((common >> 16) & 0xFF), int((common >> 8) & 0xFF),
                                  int(common & 0xFF)};
    size_t differing = 0, seen = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + 4 * i;
        seen += p[3] >= 128;
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(p[c]) - base[c]) > 8) {
                ++differing;
                break;
            }
        }
    }
    int clearCorners = 0;
    for (const auto& [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}})
        clearCorners += pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] == 0;
    stbi_image_free(pixels);
    std::printf("%d %d %zu %d %d %zu\n", width, height, differing, channels, clearCorners, seen);
    return 0;
}
