// The thumbnailer: the still's drawing (the viewer's framing, lights and maps) at twice the asked
// size in an offscreen context, with a transparent background (a file manager shows the model on
// its own), cropped to what was drawn and scaled down with stb_image_resize.
#include "view/view_thumbnail.h"

// Private to this file: the viewer's only use of stb_image_resize.
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codecs/png_writer.h"
#include "platform/offscreen_context.h"
#include "view/scene_view.h"
#include "view/view_options.h"
#include "view/view_run.h"

namespace player {

namespace {

// Thumbnails are drawn at twice their size and scaled down (smooth edges without multisampling),
// up to this side; larger ones are drawn at their own size.
constexpr int kMaxSupersampledSide = 2048;
// The margin around the drawn part, as a share of its longer side.
constexpr double kMarginShare = 0.04;

int refuse(const std::string& message) {
    std::fprintf(stderr,
                 "3ds-view: %s\nUsage: 3ds-view --thumbnail SIZE INPUT OUTPUT (a PNG of at most SIZE x SIZE "
                 "pixels, SIZE from 1 to %d)\n",
                 message.c_str(), kMaxThumbnailSize);
    return 2;
}

bool parseSize(std::string_view text, int& size) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < 1 || value > kMaxThumbnailSize) return false;
    size = value;
    return true;
}

int drawnSide(int size) { return std::max(size, std::min(2 * size, kMaxSupersampledSide)); }

}  // namespace

std::optional<int> runThumbnailCommand(int argc, const char* const* argv) {
    if (argc < 2 || std::string_view(argv[1]) != "--thumbnail") return std::nullopt;
    if (argc != 5) return refuse("--thumbnail takes SIZE, INPUT and OUTPUT, in that order, and nothing else");
    int size = 0;
    if (!parseSize(argv[2], size))
        return refuse("--thumbnail: SIZE must be a whole number of pixels from 1 to " +
                      std::to_string(kMaxThumbnailSize) + ", not \"" + argv[2] + "\"");
    if (*argv[3] == '\0' || *argv[4] == '\0') return refuse("--thumbnail: INPUT and OUTPUT must not be empty");
    return writeThumbnail(argv[3], argv[4], size);
}

int writeThumbnail(const std::filesystem::path& input, const std::filesystem::path& output, int size) {
    ViewOptions options;
    options.files = {input};
    options.partialFiles = false;
    SceneView view;
    if (auto refused = loadView(view, options)) return *refused;
    ViewSettings settings = view.settings();
    settings.background.transparent = true;
    settings.guessUp = settings.guessPose = true;
    view.setSettings(settings);

    const int side = drawnSide(size);
    OffscreenContext context;
    if (!context.open(side, side)) {
        std::fprintf(stderr, "3ds-view: cannot open an offscreen OpenGL context: %s\n", context.error().c_str());
        return 1;
    }
    view.prepare(1.0f);
    // The whole model, framed, whatever the file's own cameras look at.
    view.selectCamera(view.orbitCameraIndex());
    view.setFrame(static_cast<float>(view.firstFrame()));

    RgbaPicture frame;
    frame.width = frame.height = side;
    drawStill(view, context, frame.pixels);
    const RgbaPicture thumbnail = fitThumbnail(frame, size);
    if (const std::string error =
            writePngFile(output, thumbnail.pixels.data(), thumbnail.width, thumbnail.height, PngInput::RgbaWithAlpha);
        !error.empty()) {
        std::fprintf(stderr, "3ds-view: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

RgbaPicture fitThumbnail(const RgbaPicture& frame, int size) {
    const int w = frame.width, h = frame.height;
    size = std::max(size, 1);
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = frame.pixels.data() + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            if (row[size_t(x) * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    int x0 = 0, y0 = 0, cropWidth = w, cropHeight = h;
    if (right >= 0) {
        const int longer = std::max(right - left + 1, bottom - top + 1);
        const int margin = std::max(1, static_cast<int>(std::lround(kMarginShare * longer)));
        x0 = std::max(0, left - margin);
        y0 = std::max(0, top - margin);
        cropWidth = std::min(w, right + 1 + margin) - x0;
        cropHeight = std::min(h, bottom + 1 + margin) - y0;
    }

    const double scale = std::min(1.0, static_cast<double>(size) / std::max(cropWidth, cropHeight));
    RgbaPicture out;
    out.width = std::clamp(static_cast<int>(std::lround(cropWidth * scale)), 1, size);
    out.height = std::clamp(static_cast<int>(std::lround(cropHeight * scale)), 1, size);
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    const size_t stride = size_t(w) * 4;
    const uint8_t* origin = frame.pixels.data() + size_t(y0) * stride + size_t(x0) * 4;
    if (out.width == cropWidth && out.height == cropHeight) {
        for (int y = 0; y < cropHeight; ++y)
            std::memcpy(out.pixels.data() + size_t(y) * size_t(cropWidth) * 4, origin + size_t(y) * stride,
                        size_t(cropWidth) * 4);
    } else {
        // Averaged in linear light, as the eye sums the pixels it replaces, each pixel weighed by
        // its coverage (a clear pixel's colour adds nothing).
        stbir_resize_uint8_srgb(origin, cropWidth, cropHeight, static_cast<int>(stride), out.pixels.data(), out.width,
                                out.height, 0, 4, 3, 0);
    }
    return out;
}

}  // namespace player
