// Deterministic noise and random numbers for the generator: the same seed gives the same show
// on every run and every machine (integer hashing only; no clock, no global state).
#pragma once

#include <cstdint>

namespace player::showgen {

// A 32-bit integer hash of a lattice point and a seed.
uint32_t hashPoint(int x, int y, uint32_t seed);

// Smooth value noise in 0..1 at (x, y), lattice spacing 1.
float valueNoise(float x, float y, uint32_t seed);
// Sum of `octaves` value-noise layers, each of twice the frequency and half the weight; 0..1.
float fractalNoise(float x, float y, int octaves, uint32_t seed);
// Value noise that wraps with the given integer period in x and y (seamless textures).
float tiledNoise(float x, float y, int period, uint32_t seed);
float tiledFractalNoise(float x, float y, int period, int octaves, uint32_t seed);

// Scattered round dots (stars, pollen) at pixel position (x, y): the plane is cut into cells of
// `cell` pixels, and a cell holds one dot of radius about 1 pixel with probability `density`.
// Returns the dot's brightness there, 0..1.
float scatteredDots(float x, float y, float cell, float density, uint32_t seed);

// A small explicit random sequence (xorshift32) for scatter and layout decisions.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
    uint32_t next();
    // Uniform in [0, 1).
    float unit();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [0, n).
    int below(int n);

private:
    uint32_t state_;
};

}  // namespace player::showgen
