// OutputDir: writes the generated files, JPEG pictures through the platform's encoder.
#include "output_dir.h"

#include <cstdio>
#include <fstream>

#include "platform/codecs/jpeg_encoder.h"
#include "raster.h"

namespace player::showgen {

namespace {

// 4:4:4 keeps the thin strokes of the caption text free of colour fringes; the accurate DCT
// keeps the bytes independent of the SIMD path the library picks.
constexpr JpegEncoding kEncoding{.quality = 90, .chroma = JpegChroma::Full, .accurateDct = true};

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
    const JpegPixelFormat format = picture.channels() == 1 ? JpegPixelFormat::Grey : JpegPixelFormat::Rgb;
    std::string error;
    const std::vector<uint8_t> bytes =
        encodeJpeg(picture.toBytes(), picture.width(), picture.height(), format, kEncoding, &error);
    if (bytes.empty()) {
        std::fprintf(stderr, "showgen: cannot encode %s: %s\n", name.c_str(), error.c_str());
        failed_ = true;
        return false;
    }
    return write(name, bytes);
}

}  // namespace player::showgen
