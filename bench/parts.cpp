// Frames per second of each show part at 640 x 480 in the offscreen context (Mesa), on the
// build's generated default show, or on the tests' fixture show when it has not been generated.
// Each frame is finished (glFinish) before the next, so the figures include the rasteriser;
// besides frames per second each reports the CPU time of a frame over all threads.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "parts/chain_part.h"
#include "parts/credits_part.h"
#include "parts/fog_part.h"
#include "parts/opening_part.h"
#include "parts/slide_part.h"
#include "parts/sprites_part.h"
#include "parts/trails_part.h"
#include "platform/offscreen_context.h"
#include "run/show_assets.h"
#include "show/show_state.h"
#ifdef PLAYER_BENCH_FIXTURE_SHOW
#include "support/fixture_show.h"
#endif

namespace {

using namespace player;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kMsPerFrame = 16;

struct BenchShow {
    OffscreenContext context;
    std::unique_ptr<ShowState> show;
    std::string source;  // which show was loaded
    std::string failure;
};

bool hasShow(const std::filesystem::path& dir) {
    std::error_code error;
    return std::filesystem::exists(dir / "m3_2.xm", error) && std::filesystem::exists(dir / "csap.3ds", error);
}

// Opens the context and starts the show into `b`; on failure `b.failure` says why.
void startBenchShow(BenchShow& b) {
    if (!b.context.open(kWidth, kHeight)) {
        b.failure = "no offscreen context: " + b.context.error();
        return;
    }
    std::filesystem::path dir = std::filesystem::path(PLAYER_BINARY_DIR) / "show";
    b.source = "default show";
    if (!hasShow(dir)) {
#ifdef PLAYER_BENCH_FIXTURE_SHOW
        dir = std::filesystem::temp_directory_path() / "bench_parts_fixture_show";
        if (!test::writeFixtureShow(dir)) {
            b.failure = "cannot write the fixture show into " + dir.string();
            return;
        }
        b.source = "fixture show";
#else
        b.failure = "no show at " + dir.string() + " (build the default_show target)";
        return;
#endif
    }
    auto show = std::make_unique<ShowState>();
    show->dataDir = dir;
    if (auto problem = loadShowScenes(*show)) {
        b.failure = "the show is refused: " + problem->text();
        return;
    }
    createShowAssets(*show);
    b.show = std::move(show);
    std::fprintf(stderr, "parts benchmark on the %s (%s), renderer %s\n", b.source.c_str(), dir.c_str(),
                 b.context.renderer());
}

BenchShow& benchShow() {
    static BenchShow bench;
    static bool started = false;
    if (!started) {
        started = true;
        startBenchShow(bench);
    }
    return bench;
}

// CPU time of the whole process (every thread: the rasteriser's too), in milliseconds.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs `part` once per iteration at the given music position, the clock advancing 16 ms a
// frame and the row moving on every frame (the triggers fire as in the show), after
// `warmUpFrames` untimed frames.
template <class Part>
void runPart(benchmark::State& state, int order, int firstRow, int lastRow, int warmUpFrames, Part part) {
    BenchShow& bench = benchShow();
    if (!bench.show) {
        state.SkipWithError(bench.failure.c_str());
        return;
    }
    ShowState& show = *bench.show;
    glViewport(0, 0, kWidth, kHeight);
    int row = firstRow;
    auto frame = [&] {
        show.now += kMsPerFrame;
        show.musicOrder = order;
        show.musicRow = row;
        if (row % 8 == 0) ++show.syncCount;
        row = row == lastRow ? firstRow : row + 1;
        part(show);
        // Presented as a driver presents it, and waited for, so the frame's whole cost counts.
        bench.context.swapBuffers();
        glFinish();
    };
    for (int i = 0; i < warmUpFrames; ++i) frame();
    const double cpuBefore = processCpuMs();
    for (auto _ : state) frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    // What a frame costs in CPU over all threads: on a busy machine the wall-clock figure
    // above also counts the waits for a core, this one does not.
    state.counters["cpu_ms_per_frame"] = (processCpuMs() - cpuBefore) / frames;
}

void BM_OpeningPart(benchmark::State& state) { runPart(state, 5, 0, 63, 10, openingPart); }
void BM_FogPartFrozen(benchmark::State& state) { runPart(state, 10, 0, 63, 10, fogPart); }
// Order 13 from row 17: animated, with the shots.
void BM_FogPartShots(benchmark::State& state) { runPart(state, 13, 17, 63, 10, fogPart); }
void BM_SlidePart(benchmark::State& state) { runPart(state, 15, 0, 63, 10, slidePart); }
// Order 17 from row 33: the chain part's pre-roll runs inside each frame.
void BM_SlidePartWithChainPreRoll(benchmark::State& state) { runPart(state, 17, 33, 48, 10, slidePart); }
void BM_ChainPart(benchmark::State& state) {
    runPart(state, 19, 0, 63, 100, [](ShowState& show) { chainPart(show, true); });
}
// After seven seconds the field has its steady spread over the view's depth: about 5000
// sprites in view, adding up to about one screen of pixels.
void BM_SpritesPart(benchmark::State& state) { runPart(state, 27, 0, 63, 450, spritesPart); }
// The first second, where the trails scene goes on beneath the sprites (held half way through).
void BM_SpritesPartOverTrails(benchmark::State& state) {
    runPart(state, 26, 0, 63, 10, [](ShowState& show) {
        show.parts.sprites.clock = PartClock(show.now - 500);
        show.parts.sprites.previousElapsed = 500 - static_cast<int32_t>(kMsPerFrame);  // the sprites fly on
        spritesPart(show);
    });
}
void BM_CreditsPart(benchmark::State& state) { runPart(state, 35, 0, 63, 10, creditsPart); }

BENCHMARK(BM_OpeningPart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FogPartFrozen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FogPartShots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlidePart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlidePartWithChainPreRoll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChainPart)->Unit(benchmark::kMillisecond)->UseRealTime();
// Over the trails first: the sprite field is then still as the start-up placed it, mostly
// beyond the far plane, as in the part's first second in the show.
BENCHMARK(BM_SpritesPartOverTrails)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpritesPart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreditsPart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
