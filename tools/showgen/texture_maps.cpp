// Texture and reflection maps for the scene materials. Maps that cover surfaces tile
// seamlessly (the renderer repeats textures); the reflection map is laid out for the renderer's
// environment mapping, where a vertex's eye-space normal (nx, ny) picks the texel
// (nx/2 + 1/2, ny/2 + 1/2) and the picture's top row holds the downward normals.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

#include "noise.h"
#include "output_dir.h"
#include "pictures.h"
#include "raster.h"
#include "texture_maps.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// White marble with grey-blue veins bent by turbulence.
Raster marble() {
    const int size = 256;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float turbulence = tiledFractalNoise(u * 4.0f, v * 4.0f, 4, 5, 11u);
        const float veins = std::fabs(std::sin((u + v) * 2.0f * kPi * 2.0f + turbulence * 9.0f));
        const float fine = tiledFractalNoise(u * 16.0f, v * 16.0f, 16, 3, 12u);
        const float vein = std::pow(1.0f - veins, 6.0f);
        Fcol c = mix(Fcol(0.93f, 0.92f, 0.9f), Fcol(0.8f, 0.8f, 0.82f), fine);
        return mix(c, Fcol(0.35f, 0.4f, 0.5f), vein * 0.8f);
    });
    return r;
}

// Brushed steel panels with rivets at the corners.
Raster metal() {
    const int size = 128;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float brush = tiledNoise(u * 4.0f, v * 128.0f, 128, 21u) * 0.5f + tiledNoise(u * 2.0f, v * 64.0f, 64, 22u) * 0.5f;
        float level = 0.55f + 0.25f * brush;
        // Panel seams every half picture.
        const float pu = std::fmod(u * 2.0f, 1.0f), pv = std::fmod(v * 2.0f, 1.0f);
        const float seam = std::min(std::min(pu, 1.0f - pu), std::min(pv, 1.0f - pv));
        level *= 0.55f + 0.45f * smoothstep(0.0f, 0.03f, seam);
        // Rivets near the panel corners, lit from the upper left.
        for (float cx : {0.08f, 0.92f})
            for (float cy : {0.08f, 0.92f}) {
                const float dx = pu - cx, dy = pv - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d < 0.035f) level = 0.5f + 0.4f * clamp01(-(dx + dy) / 0.05f + 0.5f);
            }
        return Fcol(level * 0.95f, level * 0.97f, level);
    });
    return r;
}

// Sky above, dark ground below, a bright horizon: chrome reflects this.
Raster chrome() {
    const int size = 256;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float nx = u * 2.0f - 1.0f, ny = v * 2.0f - 1.0f;
        const float rr = std::min(nx * nx + ny * ny, 1.0f), nz = std::sqrt(1.0f - rr);
        // The view direction reflected about the normal (the eye looks along -z).
        const float ry = 2.0f * nz * ny, rx = 2.0f * nz * nx;
        Fcol c;
        if (ry >= 0.0f) {
            c = mix(Fcol(0.75f, 0.85f, 1.0f), Fcol(0.15f, 0.35f, 0.85f), std::pow(ry, 0.6f));
            const float sun = std::exp(-((rx + 0.4f) * (rx + 0.4f) + (ry - 0.55f) * (ry - 0.55f)) * 60.0f);
            c += Fcol(1.0f, 0.95f, 0.8f) * sun;
        } else {
            const float check = (static_cast<int>(std::floor(rx / (0.1f - ry))) + static_cast<int>(std::floor(1.0f / (0.05f - ry)))) & 1;
            c = mix(Fcol(0.35f, 0.3f, 0.28f), Fcol(0.12f, 0.1f, 0.1f), std::pow(-ry, 0.5f)) * (check ? 0.8f : 1.0f);
        }
        c += Fcol(1.0f, 0.9f, 0.8f) * std::exp(-ry * ry * 400.0f) * 0.6f;
        return c;
    });
    return r;
}

// Square floor tiles in two tones with grout lines.
Raster tiles() {
    const int size = 256;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const int tu = static_cast<int>(u * 8.0f), tv = static_cast<int>(v * 8.0f);
        const float fu = u * 8.0f - tu, fv = v * 8.0f - tv;
        const float grout = std::min(std::min(fu, 1.0f - fu), std::min(fv, 1.0f - fv));
        const float shade = 0.9f + 0.1f * (static_cast<float>(hashPoint(tu, tv, 31u) & 255) / 255.0f);
        Fcol tile = ((tu + tv) & 1) ? Fcol(0.85f, 0.82f, 0.75f) : Fcol(0.25f, 0.3f, 0.45f);
        tile *= shade * (0.9f + 0.1f * tiledNoise(u * 32.0f, v * 32.0f, 32, 32u));
        return mix(Fcol(0.15f, 0.14f, 0.13f), tile, smoothstep(0.02f, 0.05f, grout));
    });
    return r;
}

// Glowing cells of molten rock: the sun's surface (drawn unlit, so this is its colour).
Raster lava() {
    const int size = 256;
    Raster r(size, size, 3);
    r.fill([](float u, float v) {
        const float n = tiledFractalNoise(u * 8.0f, v * 8.0f, 8, 5, 41u);
        const float cells = std::fabs(tiledNoise(u * 12.0f, v * 12.0f, 12, 42u) - 0.5f) * 2.0f;
        const float heat = clamp01(n * 1.3f - 0.15f + (1.0f - cells) * 0.35f);
        return mix(mix(Fcol(0.55f, 0.08f, 0.0f), Fcol(1.0f, 0.55f, 0.05f), smoothstep(0.2f, 0.6f, heat)),
                   Fcol(1.0f, 0.95f, 0.6f), smoothstep(0.65f, 0.95f, heat));
    });
    return r;
}

// A planet wrapped around a sphere (longitude across, latitude down): oceans, continents,
// ice caps. Seamless across the date line.
Raster planet() {
    const int w = 512, h = 256;
    Raster r(w, h, 3);
    r.fill([](float u, float v) {
        const float height = tiledFractalNoise(u * 8.0f, v * 4.0f, 8, 6, 51u);
        const float latitude = std::fabs(v - 0.5f) * 2.0f;
        Fcol c;
        if (height < 0.54f) {
            c = mix(Fcol(0.02f, 0.08f, 0.3f), Fcol(0.1f, 0.35f, 0.6f), smoothstep(0.3f, 0.54f, height));
        } else {
            c = mix(Fcol(0.2f, 0.45f, 0.15f), Fcol(0.55f, 0.45f, 0.25f), smoothstep(0.55f, 0.7f, height));
            c = mix(c, Fcol(0.9f, 0.9f, 0.88f), smoothstep(0.72f, 0.8f, height));
        }
        const float ice = smoothstep(0.78f, 0.86f, latitude + (height - 0.5f) * 0.2f);
        const float clouds = smoothstep(0.55f, 0.75f, tiledFractalNoise(u * 16.0f, v * 8.0f, 16, 4, 52u));
        return mix(mix(c, Fcol(0.95f, 0.97f, 1.0f), ice), Fcol(1.0f, 1.0f, 1.0f), clouds * 0.7f);
    });
    return r;
}

// Bright traces on a dark board: lively under the fast unlit scene.
Raster circuit() {
    const int size = 256;
    Raster r(size, size, 3);
    const int grid = 16;
    r.fill([&](float u, float v) {
        const float gx = u * grid, gy = v * grid;
        const int cx = static_cast<int>(gx), cy = static_cast<int>(gy);
        const float fx = gx - cx, fy = gy - cy;
        const uint32_t h = hashPoint(cx, cy, 61u);
        Fcol c = Fcol(0.02f, 0.08f, 0.06f);
        // Each cell carries a horizontal or vertical trace, some with a pad in the middle.
        const float across = (h & 1) ? std::fabs(fy - 0.5f) : std::fabs(fx - 0.5f);
        const Fcol traceColour = (h & 6) == 0 ? Fcol(1.0f, 0.3f, 0.8f) : Fcol(0.2f, 0.95f, 0.8f);
        if ((h & 24) != 0) c = mix(c, traceColour, 1.0f - smoothstep(0.06f, 0.1f, across));
        const float pad = std::sqrt((fx - 0.5f) * (fx - 0.5f) + (fy - 0.5f) * (fy - 0.5f));
        if ((h & 96) == 96) c = mix(c, Fcol(1.0f, 0.85f, 0.3f), 1.0f - smoothstep(0.16f, 0.2f, pad));
        return c;
    });
    return r;
}

// A figure's sheen under two lights: `key` from above on the figure's left, `rim` from behind
// and below, over a soft `base`; laid out like the chrome map (bottom rows: upward normals).
Raster sheen(Fcol base, Fcol key, Fcol rim) {
    const int size = 128;
    Raster r(size, size, 3);
    r.fill([&](float u, float v) {
        const float nx = u * 2.0f - 1.0f, ny = v * 2.0f - 1.0f;
        const float rr = std::min(nx * nx + ny * ny, 1.0f);
        const float keyLight = clamp01(0.35f + 0.65f * (ny * 0.8f - nx * 0.35f));
        const float edge = smoothstep(0.55f, 1.0f, rr);
        Fcol c = mix(base, key, keyLight * keyLight);
        c = mix(c, rim, edge * clamp01(0.6f - ny * 0.6f));
        return c;
    });
    return r;
}

}  // namespace

Fcol poolColour(int i) {
    // The opening's stage from deep blue through violet, magenta and red to gold; the credits'
    // teal, then lilac.
    static const Fcol colours[] = {{0.12f, 0.2f, 0.5f},  {0.35f, 0.2f, 0.6f},  {0.65f, 0.2f, 0.5f},  {0.85f, 0.3f, 0.2f},
                                   {0.95f, 0.7f, 0.25f}, {0.15f, 0.5f, 0.5f}, {0.55f, 0.45f, 0.75f}};
    return colours[std::clamp(i, 0, static_cast<int>(std::size(colours)) - 1)];
}

void writeTextureMaps(OutputDir& out) {
    out.writeJpeg(kMarbleMapFile, marble());
    out.writeJpeg(kMetalMap, metal());
    out.writeJpeg(kChromeMap, chrome());
    out.writeJpeg(kTilesMap, tiles());
    out.writeJpeg(kLavaMap, lava());
    out.writeJpeg(kPlanetMap, planet());
    out.writeJpeg(kCircuitMap, circuit());
    for (size_t i = 0; i < std::size(kPoolMaps); ++i) {
        Raster plain(8, 8, 3);
        plain.fill([&](float, float) { return poolColour(static_cast<int>(i)); });
        out.writeJpeg(kPoolMaps[i], plain);
    }
    out.writeJpeg(kStageMap, sheen(Fcol(0.55f, 0.6f, 0.8f), Fcol(1.0f, 0.93f, 0.75f), Fcol(0.25f, 0.35f, 0.9f)));
    out.writeJpeg(kDancerMap, sheen(Fcol(0.75f, 0.5f, 0.6f), Fcol(1.0f, 0.88f, 0.85f), Fcol(0.65f, 0.3f, 0.8f)));
}

}  // namespace player::showgen
