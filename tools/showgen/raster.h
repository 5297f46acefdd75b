// Raster: a floating-point picture that the generator paints into before it is encoded.
//
// Pixels are linear 0..1 values (sums may exceed 1 until `toBytes` clamps them), row 0 is the
// top of the picture, as in the JPEG files the show reads. A raster has one channel (masks and
// alpha pictures) or three (colour pictures).
#pragma once

#include <cstdint>
#include <vector>

#include "math/fcol.h"

namespace player::showgen {

class Raster {
public:
    Raster(int width, int height, int channels);

    int width() const { return width_; }
    int height() const { return height_; }
    int channels() const { return channels_; }

    // Colour pictures: grey rasters read and write the red component only.
    Fcol get(int x, int y) const;
    void set(int x, int y, Fcol c);
    void add(int x, int y, Fcol c);
    // Mixes `c` over the pixel with coverage `alpha` (0..1).
    void blend(int x, int y, Fcol c, float alpha);

    float value(int x, int y) const { return data_[index(x, y)]; }
    void setValue(int x, int y, float v) { data_[index(x, y)] = v; }

    // Every pixel from a function of its centre in picture fractions: u = (x + 0.5) / width,
    // v = (y + 0.5) / height, both 0..1 with v = 0 at the top.
    template <typename F>
    void fill(F&& colourAt) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                set(x, y, colourAt((x + 0.5f) / width_, (y + 0.5f) / height_));
    }

    // 8-bit samples, rounded and clamped to 0..255, row after row.
    std::vector<uint8_t> toBytes() const;

private:
    size_t index(int x, int y) const { return (static_cast<size_t>(y) * width_ + x) * channels_; }

    int width_, height_, channels_;
    std::vector<float> data_;
};

// A one-channel coverage mask of the same size as a picture: text and shapes are drawn into
// masks first, so that one mask can be blurred into a glow and then painted in any colour.
Raster makeMask(int width, int height);

// Box blur of a one-channel raster, `passes` times with the given radius (three passes are close
// to a Gaussian). Edges clamp.
Raster blurred(const Raster& mask, int radius, int passes);

// Paints `colour` over `target` wherever `mask` covers (normal mixing).
void paintMask(Raster& target, const Raster& mask, Fcol colour);
// Adds `colour` × mask to `target` (a glow).
void addMask(Raster& target, const Raster& mask, Fcol colour);

// Shaping helpers used by every picture.
float clamp01(float v);
float smoothstep(float edge0, float edge1, float v);
float mix(float a, float b, float t);
Fcol mix(Fcol a, Fcol b, float t);
// Anti-aliased coverage of a signed distance (negative inside) measured in pixels.
float coverage(float signedDistancePixels);

}  // namespace player::showgen
