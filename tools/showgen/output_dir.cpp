// OutputDir: writes the generated files, JPEG pictures through TurboJPEG.
#include "output_dir.h"

#include <turbojpeg.h>

#include <cstdio>
#include <fstream>

#include "raster.h"

namespace player::showgen {

namespace {

constexpr int kJpegQuality = 90;

// The encoded picture, or an empty vector when TurboJPEG refuses it.
std::vector<uint8_t> encodeJpeg(const Raster& picture) {
    const std::vector<uint8_t> pixels = picture.toBytes();
    tjhandle encoder = tjInitCompress();
    if (!encoder) return {};
    const bool grey = picture.channels() == 1;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 4:4:4 keeps the thin strokes of the caption text free of colour fringes; accurate DCT
    // keeps the bytes independent of the SIMD path the library picks.
    const int result = tjCompress2(encoder, pixels.data(), picture.width(), 0, picture.height(),
                                   grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &size,
                                   grey ? TJSAMP_GRAY : TJSAMP_444, kJpegQuality, TJFLAG_ACCURATEDCT);
    std::vector<uint8_t> bytes;
    if (result == 0) bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(encoder);
    return bytes;
}

}  // namespace

bool OutputDir::write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "showgen: cannot write %s\n", (dir_ / name).string().c_str());
        failed_ = true;
        return false;
    }
    written_.push_back({name, bytes.size()});
    return true;
}

void OutputDir::fail(const std::string& name, const std::string& why) {
    std::fprintf(stderr, "showgen: cannot make %s: %s\n", name.c_str(), why.c_str());
    failed_ = true;
}

bool OutputDir::writeJpeg(const std::string& name, const Raster& picture) {
    const std::vector<uint8_t> bytes = encodeJpeg(picture);
    if (bytes.empty()) {
        std::fprintf(stderr, "showgen: cannot encode %s: %s\n", name.c_str(), tjGetErrorStr());
        failed_ = true;
        return false;
    }
    return write(name, bytes);
}

}  // namespace player::showgen
