// The sprites part's two textures: round glows on black that add light under additive blending.
// Their borders are black so the 20-unit squares show no edges.
#include <algorithm>
#include <cmath>

#include "output_dir.h"
#include "pictures.h"
#include "raster.h"

namespace player::showgen {

namespace {

// A white-hot core in a blue halo, with four faint rays: a distant star or galaxy.
Raster starGlow() {
    const int size = 128;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        const float d2 = x * x + y * y;
        const float core = std::exp(-d2 * 60.0f);
        const float halo = std::exp(-d2 * 7.0f);
        const float rays = std::exp(-x * x * 700.0f) * std::exp(-y * y * 3.0f) +
                           std::exp(-y * y * 700.0f) * std::exp(-x * x * 3.0f);
        Fcol c = Fcol(1.0f, 1.0f, 1.0f) * core + Fcol(0.25f, 0.45f, 1.0f) * (halo * 0.8f) +
                 Fcol(0.6f, 0.75f, 1.0f) * (rays * 0.5f);
        // Black at the border, whatever the halo left there.
        return c * (1.0f - smoothstep(0.8f, 1.0f, std::sqrt(d2)));
    });
    return r;
}

// A warm ring with a small hot centre: the second kind of sprite.
Raster ringGlow() {
    const int size = 96;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f;
        const float d = std::sqrt(x * x + y * y);
        const float ring = std::exp(-std::pow((d - 0.55f) * 9.0f, 2.0f));
        const float core = std::exp(-d * d * 40.0f);
        const float haze = std::exp(-d * d * 4.0f) * 0.25f;
        Fcol c = Fcol(1.0f, 0.55f, 0.2f) * ring + Fcol(1.0f, 0.9f, 0.7f) * core + Fcol(0.8f, 0.2f, 0.4f) * haze;
        return c * (1.0f - smoothstep(0.85f, 1.0f, d));
    });
    return r;
}

}  // namespace

void writeSpriteGlows(OutputDir& out) {
    out.writeJpeg("gal.jpg", starGlow());
    out.writeJpeg("gal2.jpg", ringGlow());
}

}  // namespace player::showgen
