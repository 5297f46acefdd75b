// Track evaluation cost: a prepared 100-key rotation track and a 100-key vector track,
// evaluated at frames that grow (as the show plays) and at random frames (fixed seed).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "anim/hermite_track.h"
#include "anim/rotation_track.h"

namespace {

using namespace player;

constexpr int kKeys = 100;
constexpr int kSpacing = 10;  // frames between keys
constexpr int kLastFrame = (kKeys - 1) * kSpacing;
constexpr size_t kFrames = 4096;  // a power of two, so the frame index wraps with a mask

// Spline parameters vary from key to key so no segment takes a shortcut.
void setParameters(TrackKey& k, int i) {
    k.frame = i * kSpacing;
    k.tension = 0.1f * static_cast<float>(i % 5) - 0.2f;
    k.continuity = 0.15f * static_cast<float>(i % 3) - 0.15f;
    k.bias = 0.2f * static_cast<float>(i % 4) - 0.3f;
    k.easeFrom = (i % 7 == 0) ? 0.3f : 0.0f;
    k.easeTo = (i % 11 == 0) ? 0.4f : 0.0f;
}

RotationTrack makeRotationTrack() {
    RotationTrack t;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (int i = 0; i < kKeys; ++i) {
        RotationKey k;
        setParameters(k, i);
        k.axis = normalised({unit(rng), unit(rng), unit(rng) + 2.0f});
        k.angle = 0.6f * unit(rng);
        k.rotation.fromAngleAxis(k.angle, k.axis);
        k.rotation.normalize();
        t.keys.push_back(k);
    }
    t.keyCount = kKeys;
    t.prepare();
    return t;
}

VectorTrack makeVectorTrack() {
    VectorTrack t;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-100.0f, 100.0f);
    for (int i = 0; i < kKeys; ++i) {
        VectorKey k;
        setParameters(k, i);
        k.value = {unit(rng), unit(rng), unit(rng)};
        t.keys.push_back(k);
    }
    t.keyCount = kKeys;
    t.prepare();
    return t;
}

// Playback: about 1.5 frames a step, so the cursor moves a key every 6 or 7 calls and the
// search restarts from key 0 once per pass.
const std::array<float, kFrames>& increasingFrames() {
    static const auto frames = [] {
        std::array<float, kFrames> f{};
        for (size_t i = 0; i < kFrames; ++i)
            f[i] = static_cast<float>(i) * (static_cast<float>(kLastFrame + 5) / kFrames);
        return f;
    }();
    return frames;
}

const std::array<float, kFrames>& randomFrames() {
    static const auto frames = [] {
        std::array<float, kFrames> f{};
        std::mt19937 rng(12345);
        std::uniform_real_distribution<float> frame(-5.0f, static_cast<float>(kLastFrame + 5));
        for (float& v : f) v = frame(rng);
        return f;
    }();
    return frames;
}

template <class Track>
void evaluateAll(benchmark::State& state, Track track, const std::array<float, kFrames>& frames) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.evaluate(frames[i]));
        i = (i + 1) & (kFrames - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RotationTrackIncreasing(benchmark::State& state) {
    evaluateAll(state, makeRotationTrack(), increasingFrames());
}
void BM_RotationTrackRandom(benchmark::State& state) {
    evaluateAll(state, makeRotationTrack(), randomFrames());
}
void BM_VectorTrackIncreasing(benchmark::State& state) {
    evaluateAll(state, makeVectorTrack(), increasingFrames());
}
void BM_VectorTrackRandom(benchmark::State& state) {
    evaluateAll(state, makeVectorTrack(), randomFrames());
}

BENCHMARK(BM_RotationTrackIncreasing);
BENCHMARK(BM_RotationTrackRandom);
BENCHMARK(BM_VectorTrackIncreasing);
BENCHMARK(BM_VectorTrackRandom);

}  // namespace

BENCHMARK_MAIN();
