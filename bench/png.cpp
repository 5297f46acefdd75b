// PNG encoding of one frame of the default show at 640 x 480 (drawn at the start of the benchmark
// by the capture, as --capture draws it): the writer the capture uses, from RGB and from RGBA
// rows, beside stb_image_write, which the capture used before. Each reports the PNG's size.
// Needs the build's generated show (build/show).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "capture/capture.h"
#include "platform/codecs/png_writer.h"

namespace {

using namespace player;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Order 12, two seconds in: a busy frame, textured and shaded over most of the picture; its PNG
// is larger than the mean over the show's frames (151 KB with this writer).
constexpr int kOrder = 12;
constexpr int kFramesIn = 120;

struct Frame {
    std::vector<uint8_t> rgb;
    std::string failure;
};

const Frame& showFrame() {
    static const Frame frame = [] {
        Frame f;
        CaptureSettings settings;
        settings.dataDir = std::filesystem::path(PLAYER_BINARY_DIR) / "show";
        settings.startOrder = kOrder;
        settings.width = kWidth;
        settings.height = kHeight;
        ShowCapture capture;
        if (std::optional<int> failed = capture.open(settings)) {
            f.failure = "cannot start the show in " + settings.dataDir.string() + " (generate it with the build)";
            return f;
        }
        for (int i = 0; i < kFramesIn; ++i)
            if (!capture.drawNextFrame()) {
                f.failure = "the capture ended early";
                return f;
            }
        f.rgb = capture.readRgb();
        return f;
    }();
    return frame;
}

std::vector<uint8_t> withAlpha(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> rgba(rgb.size() / 3 * 4, 255);
    for (size_t p = 0; p < rgb.size() / 3; ++p)
        for (int c = 0; c < 3; ++c) rgba[4 * p + c] = rgb[3 * p + c];
    return rgba;
}

void encodeLoop(benchmark::State& state, PngInput input) {
    const Frame& frame = showFrame();
    if (!frame.failure.empty()) {
        state.SkipWithError(frame.failure.c_str());
        return;
    }
    const std::vector<uint8_t> pixels = input == PngInput::Rgb ? frame.rgb : withAlpha(frame.rgb);
    PngEncoder encoder;
    std::string error;
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = encoder.encode(pixels.data(), kWidth, kHeight, input, error).size();
        benchmark::DoNotOptimize(bytes);
    }
    if (bytes == 0) state.SkipWithError(error.c_str());
    state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_PngEncodeRgb(benchmark::State& state) { encodeLoop(state, PngInput::Rgb); }
BENCHMARK(BM_PngEncodeRgb)->Unit(benchmark::kMillisecond);

void BM_PngEncodeRgba(benchmark::State& state) { encodeLoop(state, PngInput::Rgba); }
BENCHMARK(BM_PngEncodeRgba)->Unit(benchmark::kMillisecond);

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_PngEncodeStbImageWrite(benchmark::State& state) {
    const Frame& frame = showFrame();
    if (!frame.failure.empty()) {
        state.SkipWithError(frame.failure.c_str());
        return;
    }
    std::vector<uint8_t> png;
    for (auto _ : state) {
        png.clear();
        stbi_write_png_to_func(appendBytes, &png, kWidth, kHeight, 3, frame.rgb.data(), kWidth * 3);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["KB"] = static_cast<double>(png.size()) / 1024.0;
}
BENCHMARK(BM_PngEncodeStbImageWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
