// Temporary directories and JPEG encoding for tests.
#include "support/test_files.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/codecs/jpeg_encoder.h"

namespace player::test {

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is held in a mutable string
    // and its data() is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "player-test-XXXXXX").string();
    // If mkdtemp fails, path_ stays empty: the destructor removes nothing, and operator/ then
    // gives bare names relative to the working directory.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // trunc drops any earlier content; a failed open or write is not reported to the caller.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, since both iterators then compare equal
    // at once.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> encodeJpeg(std::span<const uint8_t> pixels, int width, int height, int channels,
                                bool progressive) {
    // Any channel count other than 1 is treated as RGB.
    const JpegPixelFormat format = channels == 1 ? JpegPixelFormat::Grey : JpegPixelFormat::Rgb;
    return player::encodeJpeg(pixels, width, height, format,
                              {.quality = 100, .chroma = JpegChroma::Full, .accurateDct = true, .progressive = progressive});
}

std::vector<uint8_t> solidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // The size_t casts keep width * height from overflowing int before the multiply by 3.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
    }
    return pixels;
}

}  // namespace player::test
