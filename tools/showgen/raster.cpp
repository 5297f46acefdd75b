// Raster: float picture storage, masks, blur and the shaping helpers of the generator.
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace player::showgen {

// The element count is computed in size_t, because the first operand is widened before the
// multiply, and every sample starts at 0.
Raster::Raster(int width, int height, int channels)
    : width_(width), height_(height), channels_(channels),
      data_(static_cast<size_t>(width) * height * channels, 0.0f) {}

Fcol Raster::get(int x, int y) const {
    const size_t i = index(x, y);
    // A one-channel raster returns its single sample in all three components, so a mask reads as
    // grey.
    if (channels_ == 1) return {data_[i], data_[i], data_[i]};
    return {data_[i], data_[i + 1], data_[i + 2]};
}

void Raster::set(int x, int y, Fcol c) {
    const size_t i = index(x, y);
    data_[i] = c.r;
    // Any raster that is not three-channel stores only the red component, and green and blue are
    // dropped.
    if (channels_ == 3) {
        data_[i + 1] = c.g;
        data_[i + 2] = c.b;
    }
}

void Raster::add(int x, int y, Fcol c) { set(x, y, get(x, y) + c); }

void Raster::blend(int x, int y, Fcol c, float alpha) {
    // A coverage of zero or less leaves the pixel untouched, and a coverage above 1 is capped so
    // the result is exactly c.
    if (alpha <= 0.0f) return;
    set(x, y, mix(get(x, y), c, std::min(alpha, 1.0f)));
}

std::vector<uint8_t> Raster::toBytes() const {
    std::vector<uint8_t> bytes(data_.size());
    for (size_t i = 0; i < data_.size(); ++i) {
        const float v = std::clamp(data_[i], 0.0f, 1.0f);
        // std::lround rounds halves away from zero, so 0.5 becomes 127.5 and then 128, and glow
        // sums above 1 end up at 255.
        bytes[i] = static_cast<uint8_t>(std::lround(v * 255.0f));
    }
    return bytes;
}

Raster makeMask(int width, int height) { return Raster(width, height, 1); }

namespace {

// One horizontal and one vertical running-sum pass.
Raster boxBlur(const Raster& in, int r) {
    const int w = in.width(), h = in.height();
    Raster across(w, h, 1), out(w, h, 1);
    // The divisor is the window width, for example r = 2 averages 5 samples with a scale of 0.2.
    const float scale = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y) {
        double sum = 0.0;
        // This primes the window for x = 0, with indices left of the edge clamped to 0, so with r
        // = 1 the sum is in[0] twice plus in[1].
        for (int k = -r; k <= r; ++k) sum += in.value(std::clamp(k, 0, w - 1), y);
        for (int x = 0; x < w; ++x) {
            across.setValue(x, y, static_cast<float>(sum) * scale);
            // The window slides by one: the sample entering at x + r + 1 is added, clamped to the
            // last column, and the one at x - r is removed, clamped to 0; the double sum limits
            // drift.
            sum += in.value(std::min(x + r + 1, w - 1), y) - in.value(std::max(x - r, 0), y);
        }
    }
    // The vertical pass repeats the same running sum down each column of the horizontal result.
    for (int x = 0; x < w; ++x) {
        double sum = 0.0;
        for (int k = -r; k <= r; ++k) sum += across.value(x, std::clamp(k, 0, h - 1));
        for (int y = 0; y < h; ++y) {
            out.setValue(x, y, static_cast<float>(sum) * scale);
            sum += across.value(x, std::min(y + r + 1, h - 1)) - across.value(x, std::max(y - r, 0));
        }
    }
    return out;
}

}  // namespace

// Each pass blurs the previous pass's output, and zero passes return an unchanged copy. boxBlur
// reads value only, so the output is always one channel.
Raster blurred(const Raster& mask, int radius, int passes) {
    Raster out = mask;
    for (int i = 0; i < passes; ++i) out = boxBlur(out, radius);
    return out;
}

// The mask sample is used as the blend coverage at the same x and y, so the mask must be at least
// as large as the target.
void paintMask(Raster& target, const Raster& mask, Fcol colour) {
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) target.blend(x, y, colour, mask.value(x, y));
}

void addMask(Raster& target, const Raster& mask, Fcol colour) {
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            const float m = mask.value(x, y);
            // Samples of zero or less are skipped, so a negative mask never darkens the target.
            if (m > 0.0f) target.add(x, y, colour * m);
        }
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float smoothstep(float edge0, float edge1, float v) {
    const float t = clamp01((v - edge0) / (edge1 - edge0));
    // This is the cubic 3t^2 - 2t^3, for example t = 0.25 gives 0.15625 and t = 0.5 gives 0.5.
    return t * t * (3.0f - 2.0f * t);
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

Fcol mix(Fcol a, Fcol b, float t) { return a + (b - a) * t; }

// This gives a one-pixel ramp across the edge: a distance of -0.5 or less is fully covered, 0
// gives 0.5, and +0.5 or more gives 0.
float coverage(float signedDistancePixels) { return clamp01(0.5f - signedDistancePixels); }

}  // namespace player::showgen
