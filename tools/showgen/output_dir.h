// OutputDir: the folder the show is generated into. Every generated file goes through it, so the
// generator can list what it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace player::showgen {

class Raster;

struct WrittenFile {
    std::string name;
    size_t bytes = 0;
};

class OutputDir {
public:
    explicit OutputDir(std::filesystem::path dir) : dir_(std::move(dir)) {}

    const std::filesystem::path& path() const { return dir_; }

    // Writes the bytes under `name`; false when the file cannot be written.
    bool write(const std::string& name, const std::vector<uint8_t>& bytes);
    // Encodes the raster as a baseline JPEG (quality 90; grey rasters as one-component JPEGs).
    bool writeJpeg(const std::string& name, const Raster& picture);

    // Records a failure that is not a write error (a module the writer refuses, say).
    void fail(const std::string& name, const std::string& why);

    const std::vector<WrittenFile>& written() const { return written_; }
    bool failed() const { return failed_; }

private:
    std::filesystem::path dir_;
    std::vector<WrittenFile> written_;
    bool failed_ = false;
};

}  // namespace player::showgen
