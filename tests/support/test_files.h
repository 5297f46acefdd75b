// Test helpers for files: a temporary directory that cleans up after itself, and JPEG encoding
// (TurboJPEG) for pictures made inside a test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace player::test {

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> readFileBytes(const std::filesystem::path& path);

// Encodes tightly packed pixels (`channels` 3: R, G, B; 1: grey), top row first, as a baseline
// JPEG at quality 100 without chroma subsampling, or a progressive one. Empty on failure.
std::vector<uint8_t> encodeJpeg(std::span<const uint8_t> pixels, int width, int height, int channels,
                                bool progressive = false);

// width x height RGB pixels of one colour.
std::vector<uint8_t> solidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace player::test
