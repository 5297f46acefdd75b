// Background pictures: the chain part's backdrop "x.jpg", the closing flower "virag.jpg" and the
// neutral "default.jpg".
#include <algorithm>
#include <cmath>

#include "noise.h"
#include "output_dir.h"
#include "pictures.h"
#include "raster.h"

namespace player::showgen {

namespace {


// The chain part draws its sparks and lines with this picture's texture still bound and the
// texture coordinate (1, 1) current, so their colour is multiplied by the texels at the picture's
// corners (the wrapped, filtered corner). A white frame keeps the sparks white and the lines blue.
Raster chainBackdrop() {
    const int w = 640, h = 480;
    Raster r(w, h, 3);
    const float aspect = static_cast<float>(w) / h;
    r.fill([&](float u, float v) {
        const float x = (u - 0.5f) * aspect, y = v - 0.5f;
        // Night blue, lighter towards a horizon a little below the middle.
        const float horizon = std::exp(-std::pow((v - 0.62f) * 5.0f, 2.0f));
        Fcol c = mix(Fcol(0.02f, 0.02f, 0.07f), Fcol(0.05f, 0.07f, 0.2f), v);
        c += Fcol(0.12f, 0.1f, 0.3f) * horizon;
        // A floor grid in perspective below the horizon.
        if (v > 0.62f) {
            const float depth = 0.08f / (v - 0.6f);
            const float gx = x * depth * 6.0f, gz = depth * 6.0f;
            const float lx = std::fabs(gx - std::round(gx)), lz = std::fabs(gz - std::round(gz));
            const float width = 0.03f * depth + 0.01f;
            const float line = std::max(1.0f - smoothstep(0.0f, width, lx), 1.0f - smoothstep(0.0f, width, lz));
            c += Fcol(0.1f, 0.2f, 0.55f) * (line * smoothstep(0.62f, 0.75f, v));
        }
        // The two beams of a large X through the middle.
        const float d1 = std::fabs(x * 0.6f - y * 0.8f), d2 = std::fabs(x * 0.6f + y * 0.8f);
        const float beams = std::exp(-d1 * d1 * 900.0f) + std::exp(-d2 * d2 * 900.0f);
        const float fadeOut = std::exp(-(x * x + y * y) * 2.0f);
        c += Fcol(0.15f, 0.12f, 0.4f) * (beams * fadeOut);
        // Faint stars in the sky.
        c += Fcol(0.8f, 0.85f, 1.0f) * (scatteredDots(u * w, v * h, 14.0f, 0.3f, 77u) * smoothstep(0.62f, 0.45f, v));
        // Vignette, then the frame.
        c *= 1.0f - 0.5f * (x * x + y * y);
        const float edge = std::min(std::min(u * w, (1.0f - u) * w), std::min(v * h, (1.0f - v) * h));
        const float frame = 1.0f - smoothstep(5.0f, 7.0f, edge);
        const float innerLine = std::exp(-std::pow(edge - 12.0f, 2.0f) * 0.5f);
        c = mix(c, Fcol(1.0f, 1.0f, 1.0f), frame);
        c += Fcol(0.3f, 0.35f, 0.6f) * innerLine;
        return c;
    });
    return r;
}

// The closing titles' full-screen picture: a large glowing flower in the lower left, the upper
// right kept dark for the title strips drawn over it.
Raster flower() {
    const int w = 800, h = 600;
    Raster r(w, h, 3);
    const float aspect = static_cast<float>(w) / h;
    const float cx = 0.36f * aspect, cy = 0.6f;
    r.fill([&](float u, float v) {
        const float x = u * aspect - cx, y = v - cy;
        const float dist = std::sqrt(x * x + y * y), angle = std::atan2(y, x);
        // Deep violet to black, darkest at the top right.
        Fcol c = mix(Fcol(0.12f, 0.03f, 0.14f), Fcol(0.01f, 0.0f, 0.03f), clamp01(u * 0.8f + (1.0f - v) * 0.6f - 0.3f));
        c += Fcol(0.25f, 0.06f, 0.2f) * std::exp(-dist * dist * 6.0f);
        // A stem, behind the petals, curving down out of the picture.
        const float stemX = cx + 0.05f * std::sin((v - cy) * 6.0f);
        const float stem = 1.0f - smoothstep(0.006f, 0.01f, std::fabs(u * aspect - stemX));
        if (v > cy + 0.2f) c = mix(c, Fcol(0.1f, 0.35f, 0.15f), stem * smoothstep(cy + 0.2f, cy + 0.3f, v));
        // Three rings of petals, each a rose curve of its own count and twist.
        const struct { int petals; float radius, twist; Fcol inner, outer; } rings[] = {
            {7, 0.42f, 0.0f, Fcol(0.9f, 0.35f, 0.55f), Fcol(0.45f, 0.05f, 0.35f)},
            {9, 0.3f, 0.35f, Fcol(1.0f, 0.55f, 0.6f), Fcol(0.7f, 0.12f, 0.4f)},
            {11, 0.18f, 0.7f, Fcol(1.0f, 0.8f, 0.55f), Fcol(0.9f, 0.35f, 0.3f)},
        };
        for (const auto& ring : rings) {
            const float a = angle * ring.petals + ring.twist + 0.25f * std::sin(dist * 9.0f);
            const float shape = std::pow(std::fabs(std::cos(a * 0.5f)), 0.6f);
            const float edge = ring.radius * (0.35f + 0.65f * shape);
            const float inside = 1.0f - smoothstep(edge - 0.006f, edge + 0.004f, dist);
            if (inside <= 0.0f) continue;
            const float along = clamp01(dist / edge);
            // Petal veins and a darker rim give the petals depth.
            const float vein = 0.92f + 0.08f * std::cos(a * 5.0f);
            Fcol petal = mix(ring.inner, ring.outer, along) * vein;
            petal *= 0.55f + 0.45f * smoothstep(1.0f, 0.7f, along);
            c = mix(c, petal, inside);
        }
        // Stamens: dots on a ring around the centre, and a golden heart.
        const float stamenRing = std::fabs(dist - 0.06f);
        const float dots = 0.5f + 0.5f * std::cos(angle * 23.0f);
        c += Fcol(1.0f, 0.85f, 0.3f) * (std::exp(-stamenRing * stamenRing * 40000.0f) * dots);
        c = mix(c, Fcol(1.0f, 0.75f, 0.2f), 1.0f - smoothstep(0.03f, 0.04f, dist));
        // Pollen drifting to the upper right, sparse and dim.
        c += Fcol(0.7f, 0.5f, 0.7f) * (scatteredDots(u * w, v * h, 18.0f, 0.25f, 311u) * 0.5f * (1.0f - v));
        return c;
    });
    return r;
}

// Neutral picture: the outlined figures are environment-mapped with it (texture coordinates
// from the eye-space normal: u = nx/2 + 1/2, v = ny/2 + 1/2, the picture's top row at v = 0,
// where the normals point down), and it stands in for any picture that cannot be read.
Raster neutralPattern() {
    const int size = 256;
    Raster r(size, size, 3);
    r.fill([&](float u, float v) {
        const float nx = u * 2.0f - 1.0f, ny = v * 2.0f - 1.0f;  // ny > 0: normal points up
        const float rr = std::min(nx * nx + ny * ny, 1.0f);
        const float nz = std::sqrt(1.0f - rr);
        // Studio light: a soft key from the upper left, a fill from the front, a ground bounce.
        const float key = std::max(0.0f, -0.45f * nx + 0.6f * ny + 0.66f * nz);
        const float rim = std::pow(rr, 3.0f);
        float level = 0.35f + 0.45f * key + 0.15f * nz + 0.25f * rim;
        level += 0.35f * std::pow(std::max(0.0f, -0.35f * nx + 0.55f * ny + 0.76f * nz), 40.0f);
        level -= 0.12f * smoothstep(0.0f, -0.8f, ny);
        // A fine check so that the picture reads as a pattern where it stands in for another.
        const int cu = static_cast<int>(u * 16.0f), cv = static_cast<int>(v * 16.0f);
        level *= ((cu + cv) & 1) ? 0.96f : 1.0f;
        return Fcol(level * 1.0f, level * 0.98f, level * 0.95f);
    });
    return r;
}

}  // namespace

void writeBackgrounds(OutputDir& out) {
    out.writeJpeg("x.jpg", chainBackdrop());
    out.writeJpeg("virag.jpg", flower());
    out.writeJpeg("default.jpg", neutralPattern());
}

}  // namespace player::showgen
