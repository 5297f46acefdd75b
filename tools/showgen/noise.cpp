// Deterministic noise and random numbers for the generator.
#include "noise.h"

#include <algorithm>
#include <cmath>

namespace player::showgen {

// Mixes the seed, x and y with multiplies, a rotate and a xorshift-multiply finish; any change
// here changes every generated picture and dot.
uint32_t hashPoint(int x, int y, uint32_t seed) {
    uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

float lattice(int x, int y, uint32_t seed) {
    // The top 24 bits times 2^-24 give a value in [0, 1) that a float holds exactly.
    return static_cast<float>(hashPoint(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

// Zero slope at t = 0 and t = 1, so neighbouring cells meet without creases.
float fade(float t) { return t * t * (3.0f - 2.0f * t); }

// C++ % keeps the sign of v, so a negative remainder is moved up: wrap(-1, 4) is -1 + 4 = 3.
int wrap(int v, int period) {
    const int m = v % period;
    return m < 0 ? m + period : m;
}

template <typename Corner>
float interpolate(float x, float y, Corner corner) {
    // floor rather than truncation, so negative coordinates take the lower corner: x = -0.25 gives
    // ix = -1 and a fraction of 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = fade(x - fx), ty = fade(y - fy);
    const float a = corner(ix, iy), b = corner(ix + 1, iy);
    const float c = corner(ix, iy + 1), d = corner(ix + 1, iy + 1);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

}  // namespace

float valueNoise(float x, float y, uint32_t seed) {
    return interpolate(x, y, [seed](int ix, int iy) { return lattice(ix, iy, seed); });
}

float fractalNoise(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f, f = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, offset by i * 1013, so the layers are not copies at
        // different scales.
        sum += valueNoise(x * f, y * f, seed + static_cast<uint32_t>(i) * 1013u) * weight;
        total += weight;
        weight *= 0.5f;
        f *= 2.0f;
    }
    // Dividing by the summed weights keeps the result in 0..1: three octaves weigh 0.875 in all.
    return sum / total;
}

float tiledNoise(float x, float y, int period, uint32_t seed) {
    return interpolate(x, y, [seed, period](int ix, int iy) {
        return lattice(wrap(ix, period), wrap(iy, period), seed);
    });
}

float tiledFractalNoise(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f, f = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        // The period grows with the frequency, so every octave still repeats at the same x: period
        // 8 at f = 2 wraps after 16 lattice units.
        sum += tiledNoise(x * f, y * f, period * static_cast<int>(f), seed + static_cast<uint32_t>(i) * 1013u) *
               weight;
        total += weight;
        weight *= 0.5f;
        f *= 2.0f;
    }
    return sum / total;
}

float scatteredDots(float x, float y, float cell, float density, uint32_t seed) {
    const int cx = static_cast<int>(std::floor(x / cell)), cy = static_cast<int>(std::floor(y / cell));
    float best = 0.0f;
    // A dot near a cell edge may reach into the neighbouring cell.
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const uint32_t h = hashPoint(cx + i, cy + j, seed);
            // The low 16 bits decide whether this cell holds a dot, with probability density.
            if (static_cast<float>(h & 0xFFFF) * (1.0f / 65536.0f) >= density) continue;
            const float ox = static_cast<float>((h >> 16) & 0xFF) * (1.0f / 256.0f);
            const float oy = static_cast<float>(h >> 24) * (1.0f / 256.0f);
            const float dx = x - (static_cast<float>(cx + i) + ox) * cell;
            const float dy = y - (static_cast<float>(cy + j) + oy) * cell;
            const float brightness = 0.3f + 0.7f * static_cast<float>(hashPoint(cx + i, cy + j, seed + 1u) & 0xFF) / 255.0f;
            // Gaussian falloff in pixels; taking the maximum means overlapping dots do not add up.
            best = std::max(best, brightness * std::exp(-(dx * dx + dy * dy) * 0.7f));
        }
    }
    return best;
}

uint32_t Random::next() {
    // xorshift 13/17/5 never leaves a nonzero state, which is why the constructor replaces a zero
    // seed.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Random::unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

// The high half of next() * n maps to [0, n) without a modulo: next() = 2^31 and n = 10 give 5.
int Random::below(int n) { return static_cast<int>((static_cast<uint64_t>(next()) * static_cast<uint64_t>(n)) >> 32); }

}  // namespace player::showgen
