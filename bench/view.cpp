// The viewer on the largest scene file of the shared corpus (PLAYER_CORPUS_DIR in the
// environment points elsewhere at it; VIEW_BENCH_FILE names another file), at 640 x 480 in the
// offscreen context: frames drawn per second while the key frames play, and the time from
// nothing to the first frame drawn (load, context, scene preparation with its maps, first
// frame read back: what a still costs), and the time of a glTF export of the same file (load,
// conversion with its maps and every key frame sampled, the .glb's bytes), which should take
// less than the still.
#include <benchmark/benchmark.h>
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "io/whole_file.h"
#include "platform/offscreen_context.h"
#include "view/gltf_export.h"
#include "view/scene_view.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWidth = 640, kHeight = 480;

// The largest .3ds file of the corpus that the viewer loads.
fs::path benchFile() {
    if (const char* named = std::getenv("VIEW_BENCH_FILE")) return named;
    std::vector<fs::path> files;
    std::error_code ec;
    const char* corpus = std::getenv("PLAYER_CORPUS_DIR");  // a checkout elsewhere
    for (const auto& entry : fs::directory_iterator(fs::path(corpus != nullptr ? corpus : PLAYER_CORPUS_DIR) / "3ds", ec)) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".3ds") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return fs::file_size(a) > fs::file_size(b);
    });
    for (const fs::path& file : files) {
        player::SceneView probe;
        if (probe.load(file) == 0) return file;
    }
    return {};
}

const fs::path& file() {
    static const fs::path chosen = benchFile();
    return chosen;
}

void BM_ViewFramesPerSecond(benchmark::State& state) {
    if (file().empty()) {
        state.SkipWithError("no corpus file (set VIEW_BENCH_FILE)");
        return;
    }
    player::OffscreenContext context;
    if (!context.open(kWidth, kHeight)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    player::SceneView view;
    view.load(file());
    view.prepare(static_cast<float>(kWidth) / kHeight);
    const int first = view.firstFrame(), range = view.lastFrame() - view.firstFrame() + 1;
    int k = 0;
    for (auto _ : state) {
        view.setFrame(static_cast<float>(first + k++ % range));
        view.draw(kWidth, kHeight);
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(file().filename().string() + ", " + std::to_string(view.scene().meshes.size()) + " meshes");
}
BENCHMARK(BM_ViewFramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewFirstFrame(benchmark::State& state) {
    if (file().empty()) {
        state.SkipWithError("no corpus file (set VIEW_BENCH_FILE)");
        return;
    }
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        player::OffscreenContext context;
        context.open(kWidth, kHeight);
        player::SceneView view;
        view.load(file());
        view.prepare(static_cast<float>(kWidth) / kHeight);
        view.draw(kWidth, kHeight);
        context.readPixels(rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetLabel(file().filename().string());
}
BENCHMARK(BM_ViewFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ViewGltfExport(benchmark::State& state) {
    if (file().empty()) {
        state.SkipWithError("no corpus file (set VIEW_BENCH_FILE)");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        player::SceneView view;
        view.load(file());
        std::string error;
        const auto scene = player::readWholeFile(file(), uint64_t{1} << 30, "a scene file", error);
        const player::GltfAsset asset =
            player::convertToGltf(view.scene(), file().parent_path(), scene ? scene->bytes() : std::span<const uint8_t>{}, {});
        const std::vector<uint8_t> glb = player::glbBytes(asset);
        bytes = glb.size();
        benchmark::DoNotOptimize(glb.data());
    }
    state.SetLabel(file().filename().string() + ", " + std::to_string(bytes) + " bytes of .glb");
}
BENCHMARK(BM_ViewGltfExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
