// The two portraits of the credits part, "quistan.jpg" and "velmoro.jpg", each with an alpha
// picture that cuts the figure out ("…_alpha.jpg", grey, same size). They are drawn with alpha
// blending over the left 40 % of the screen, so the colour outside the figure never shows.
//
// A portrait is a cel-shaded bust built from signed-distance shapes, back to front: torso, neck,
// ears, head, face, hair, each with a dark outline. Coordinates: x across the picture 0..1, y
// downwards in the same unit (0 .. height/width).
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "noise.h"
#include "output_dir.h"
#include "pictures.h"
#include "raster.h"

namespace player::showgen {

namespace {

struct P {
    float x, y;
};

float length(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distances, negative inside, in picture-width units.
float ellipse(P p, float cx, float cy, float rx, float ry) {
    const float dx = (p.x - cx) / rx, dy = (p.y - cy) / ry;
    return (length(dx, dy) - 1.0f) * std::min(rx, ry);
}
float roundedBox(P p, float cx, float cy, float hx, float hy, float radius) {
    const float dx = std::fabs(p.x - cx) - hx + radius, dy = std::fabs(p.y - cy) - hy + radius;
    return length(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f) - radius;
}
float capsule(P p, float ax, float ay, float bx, float by, float radius) {
    const float vx = bx - ax, vy = by - ay, wx = p.x - ax, wy = p.y - ay;
    const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    return length(wx - vx * t, wy - vy * t) - radius;
}
struct Palette {
    Fcol skin, skinShadow, hair, hairLight, cloth, clothShadow, pattern, rim, iris, lips, line;
};

struct PortraitStyle {
    int width, height;
    Palette colours;
    bool longHair;
    bool glasses;
    float gazeX;       // iris offset, in eye widths
    float headTilt;    // head centre shift per unit below it (a slight lean)
    uint32_t seed;
};

// Cel shading of a fake normal (nx, ny towards the right and down, nz out of the picture) lit
// from the upper left: three flat bands with narrow soft steps.
float celLight(float nx, float ny, float nz) {
    const float lx = -0.45f, ly = -0.55f, lz = 0.7f;
    const float d = nx * lx + ny * ly + nz * lz;
    return 0.52f + 0.3f * smoothstep(0.18f, 0.24f, d) + 0.18f * smoothstep(0.72f, 0.78f, d);
}

// The rim light from the right and behind.
float rimLight(float nx, float nz) { return smoothstep(0.55f, 0.7f, nx) * smoothstep(0.6f, 0.2f, nz); }

class Painter {
public:
    Painter(int width, int height) : colour_(width, height, 3), alpha_(width, height, 1), w_(width) {}

    // Paints a layer: its outline (the shape grown by the line width) in the line colour, then
    // its fill from `shade`. The alpha picture keeps the union of all outlines.
    void layer(const std::function<float(P)>& shape, const std::function<Fcol(P)>& shade, Fcol line, float lineWidth) {
        for (int y = 0; y < colour_.height(); ++y) {
            for (int x = 0; x < colour_.width(); ++x) {
                const P p{(x + 0.5f) / w_, (y + 0.5f) / w_};
                const float d = shape(p) * w_;  // in pixels
                const float outer = coverage(d - lineWidth);
                if (outer <= 0.0f) continue;
                colour_.blend(x, y, line, outer);
                alpha_.setValue(x, y, std::max(alpha_.value(x, y), outer));
                const float inner = coverage(d);
                if (inner > 0.0f) colour_.blend(x, y, shade(p), inner);
            }
        }
    }
    // Paints detail strokes (no alpha change): `strength` gives the coverage at p.
    void detail(const std::function<float(P)>& strength, const std::function<Fcol(P)>& shade) {
        for (int y = 0; y < colour_.height(); ++y)
            for (int x = 0; x < colour_.width(); ++x) {
                const P p{(x + 0.5f) / w_, (y + 0.5f) / w_};
                const float s = strength(p);
                if (s > 0.0f) colour_.blend(x, y, shade(p), s);
            }
    }
    float pixels(float d) const { return d * w_; }

    Raster colour_, alpha_;
    float w_;
};

void paintPortrait(const PortraitStyle& style, Raster& colourOut, Raster& alphaOut) {
    const Palette& c = style.colours;
    Painter painter(style.width, style.height);
    const float aspect = static_cast<float>(style.height) / style.width;
    const float lw = std::max(1.5f, style.width / 160.0f);  // outline width in pixels

    // Where everything sits (a bust filling the picture; the head in the upper half).
    const float headX = 0.5f, headY = aspect * 0.33f, headRx = 0.22f, headRy = 0.28f;
    const float shoulderY = aspect * 0.53f;
    const float neckTop = headY + headRy * 0.7f, neckBottom = shoulderY + 0.05f;
    const auto tilt = [&](P p) { return P{p.x - (p.y - headY) * style.headTilt, p.y}; };

    // The background outside the figure: the line colour, so the soft alpha edge shows an outline.
    painter.colour_.fill([&](float, float) { return c.line; });

    // Long hair hangs behind the shoulders.
    if (style.longHair) {
        painter.layer(
            [&](P p) {
                const P q = tilt(p);
                const float wave = 0.012f * std::sin(q.y * 40.0f);
                return roundedBox(P{q.x + wave, q.y}, headX, headY + 0.32f, 0.27f, 0.5f, 0.2f);
            },
            [&](P p) {
                const float strand = 0.5f + 0.5f * std::sin(p.x * 140.0f + std::sin(p.y * 12.0f) * 3.0f);
                return mix(c.hair, c.hairLight, 0.25f * strand);
            },
            c.line, lw);
    }

    // Torso with shoulders, and the clothes' pattern.
    painter.layer(
        [&](P p) {
            const float body = roundedBox(p, 0.5f, shoulderY + 0.75f, 0.47f, 0.75f, 0.28f);
            return body;
        },
        [&](P p) {
            const float nx = std::clamp((p.x - 0.5f) / 0.47f, -1.0f, 1.0f);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx));
            const float top = smoothstep(shoulderY + 0.15f, shoulderY, p.y);
            const float light = celLight(nx, -0.6f * top, nz);
            Fcol base = mix(c.clothShadow, c.cloth, (light - 0.52f) / 0.48f);
            // Diagonal stripes or diamonds, depending on the portrait.
            const float s = style.longHair ? std::fabs(std::sin((p.x + p.y) * 45.0f) * std::sin((p.x - p.y) * 45.0f))
                                           : 0.5f + 0.5f * std::sin((p.x * 0.6f + p.y) * 70.0f);
            base = mix(base, c.pattern * (0.6f + 0.4f * light), smoothstep(0.75f, 0.8f, s) * 0.6f);
            return base + c.rim * (0.7f * rimLight(nx, nz));
        },
        c.line, lw);

    // Neck, shaded darker under the chin.
    painter.layer(
        [&](P p) { return roundedBox(p, 0.5f, (neckTop + neckBottom) * 0.5f, 0.09f, (neckBottom - neckTop) * 0.5f, 0.05f); },
        [&](P p) {
            const float nx = std::clamp((p.x - 0.5f) / 0.085f, -1.0f, 1.0f);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx));
            const float chinShadow = smoothstep(headY + headRy + 0.06f, headY + headRy - 0.02f, p.y);
            return mix(mix(c.skinShadow, c.skin, (celLight(nx, 0.0f, nz) - 0.52f) / 0.48f), c.skinShadow, chinShadow);
        },
        c.line, lw);
    // The collar: a V for one, a rolled collar for the other.
    painter.layer(
        [&](P p) {
            if (style.longHair) return roundedBox(p, 0.5f, shoulderY + 0.07f, 0.13f, 0.035f, 0.03f);
            const float v = std::fabs(p.x - 0.5f) * 1.6f - (p.y - (shoulderY + 0.04f));
            return std::max(roundedBox(p, 0.5f, shoulderY + 0.12f, 0.2f, 0.09f, 0.05f), -v * 0.5f);
        },
        [&](P p) { return mix(c.clothShadow, c.cloth, 0.6f + 0.4f * std::sin(p.x * 90.0f)); }, c.line, lw);

    // Ears, then the head: an egg, narrower at the chin.
    for (int side = -1; side <= 1; side += 2) {
        painter.layer(
            [&, side](P p) { return ellipse(tilt(p), headX + side * (headRx - 0.005f), headY + 0.02f, 0.04f, 0.06f); },
            [&](P) { return c.skinShadow; }, c.line, lw);
    }
    const auto head = [&](P p) {
        const P q = tilt(p);
        const float ry = q.y > headY ? headRy : headRy * 0.92f;
        const float narrow = q.y > headY ? 1.0f - 0.28f * smoothstep(0.0f, headRy, q.y - headY) : 1.0f;
        return ellipse(P{(q.x - headX) / narrow + headX, q.y}, headX, headY, headRx, ry) * narrow;
    };
    painter.layer(head,
                  [&](P p) {
                      const P q = tilt(p);
                      const float nx = std::clamp((q.x - headX) / headRx, -1.0f, 1.0f);
                      const float ny = std::clamp((q.y - headY) / headRy, -1.0f, 1.0f);
                      const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                      const float light = celLight(nx, ny, nz);
                      Fcol s = mix(c.skinShadow, c.skin, (light - 0.52f) / 0.48f);
                      // Cheeks warm a little.
                      const float cheek = std::exp(-std::pow(length(std::fabs(q.x - headX) - 0.11f, q.y - headY - 0.07f) / 0.04f, 2.0f));
                      s = mix(s, c.lips, 0.18f * cheek);
                      return s + c.rim * (0.5f * rimLight(nx, nz));
                  },
                  c.line, lw);

    // Face: brows, eyes, nose, mouth (strokes that do not change the cut-out).
    const float eyeY = headY + 0.015f, eyeDx = 0.075f, eyeR = 0.034f;
    for (int side = -1; side <= 1; side += 2) {
        const float ex = headX + side * eyeDx;
        const auto eye = [&, ex](P p) {
            const P q = tilt(p);
            // Almond: the intersection of two discs.
            const float upper = length(q.x - ex, q.y - (eyeY + eyeR * 0.9f)) - eyeR * 1.5f;
            const float lower = length(q.x - ex, q.y - (eyeY - eyeR * 0.9f)) - eyeR * 1.5f;
            return std::max(upper, lower);
        };
        painter.layer(eye,
                      [&, ex](P p) {
                          const P q = tilt(p);
                          const float ix = ex + style.gazeX * eyeR * 0.6f;
                          const float r = length(q.x - ix, q.y - eyeY);
                          Fcol e = Fcol(0.95f, 0.95f, 0.97f);
                          e = mix(e, c.iris, 1.0f - smoothstep(eyeR * 0.55f, eyeR * 0.6f, r));
                          e = mix(e, Fcol(0.02f, 0.02f, 0.04f), 1.0f - smoothstep(eyeR * 0.25f, eyeR * 0.3f, r));
                          const float glint = length(q.x - ix + eyeR * 0.2f, q.y - eyeY + eyeR * 0.2f);
                          return mix(e, Fcol(1.0f, 1.0f, 1.0f), 1.0f - smoothstep(eyeR * 0.1f, eyeR * 0.15f, glint));
                      },
                      c.line, lw * 0.8f);
        painter.detail(
            [&, ex, side](P p) {
                const P q = tilt(p);
                const float d = capsule(q, ex - side * 0.045f, eyeY - 0.045f, ex + side * 0.04f, eyeY - 0.058f, 0.008f);
                return coverage(painter.pixels(d));
            },
            [&](P) { return c.hair * 0.8f; });
        if (style.glasses) {
            painter.detail(
                [&, ex](P p) {
                    const P q = tilt(p);
                    const float ring = std::fabs(roundedBox(q, ex, eyeY, 0.058f, 0.042f, 0.02f)) - 0.004f;
                    return coverage(painter.pixels(ring));
                },
                [&](P) { return Fcol(0.08f, 0.1f, 0.14f); });
        }
    }
    if (style.glasses) {
        painter.detail(
            [&](P p) { return coverage(painter.pixels(capsule(tilt(p), headX - 0.018f, eyeY - 0.01f, headX + 0.018f, eyeY - 0.01f, 0.004f))); },
            [&](P) { return Fcol(0.08f, 0.1f, 0.14f); });
    }
    // Nose: a shadow stroke on the side away from the light, and the tip.
    painter.detail(
        [&](P p) {
            const P q = tilt(p);
            const float ridge = capsule(q, headX + 0.012f, eyeY + 0.03f, headX + 0.022f, eyeY + 0.1f, 0.004f);
            const float tip = capsule(q, headX - 0.015f, eyeY + 0.112f, headX + 0.02f, eyeY + 0.112f, 0.005f);
            return coverage(painter.pixels(std::min(ridge, tip))) * 0.8f;
        },
        [&](P) { return c.skinShadow * 0.75f; });
    // Mouth: a gentle smile and a lower-lip tint.
    painter.detail(
        [&](P p) {
            const P q = tilt(p);
            const float mx = q.x - headX, my = q.y - (eyeY + 0.17f);
            const float curve = my + 0.9f * mx * mx * (1.0f / 0.05f) * 0.05f * 3.0f;
            const float along = std::fabs(mx) - 0.045f;
            const float d = std::max(std::fabs(curve) - 0.004f, along);
            return coverage(painter.pixels(d));
        },
        [&](P) { return c.lips * 0.55f; });
    painter.detail(
        [&](P p) {
            const P q = tilt(p);
            return coverage(painter.pixels(ellipse(q, headX, eyeY + 0.185f, 0.028f, 0.01f))) * 0.6f;
        },
        [&](P) { return c.lips; });

    // Hair in front: a cap over the top of the head with a fringe, strands shaded in bands.
    painter.layer(
        [&](P p) {
            const P q = tilt(p);
            float cap = ellipse(q, headX, headY - 0.03f, headRx + 0.025f, headRy + 0.01f);
            // The face opening: the face below a fringe line that waves across the forehead.
            const float fringe = headY - 0.09f + 0.02f * std::sin((q.x - headX) * (style.longHair ? 30.0f : 55.0f));
            const float opening = std::max(ellipse(q, headX, headY + 0.06f, headRx - 0.02f, headRy), fringe - q.y);
            if (style.longHair) {
                // Locks falling past the face to the shoulders on both sides.
                const float sides = roundedBox(q, headX, headY + 0.2f, headRx + 0.05f, 0.3f, 0.12f);
                const float locks = std::max(sides, (headRx - 0.03f) - std::fabs(q.x - headX));
                cap = std::min(cap, locks);
            } else {
                // Short hair ends above the ears, with spikes along the top.
                const float a = std::atan2(q.y - headY, q.x - headX);
                const float spikes = 0.018f * std::max(0.0f, std::sin(a * 11.0f)) * smoothstep(0.2f, -0.6f, std::sin(a));
                cap = std::max(cap - spikes, q.y - (headY + 0.01f));
            }
            return std::max(cap, -opening);
        },
        [&](P p) {
            const P q = tilt(p);
            const float nx = std::clamp((q.x - headX) / (headRx + 0.05f), -1.0f, 1.0f);
            const float ny = std::clamp((q.y - headY) / (headRy + 0.05f), -1.0f, 1.0f);
            const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
            const float light = celLight(nx, ny, nz);
            const float strand = tiledNoise(std::atan2(q.y - headY, q.x - headX) * 20.0f, length(q.x - headX, q.y - headY) * 8.0f, 64, style.seed);
            Fcol h = mix(c.hair, c.hairLight, clamp01((light - 0.6f) * 2.2f + (strand - 0.5f) * 0.6f));
            return h + c.rim * (0.6f * rimLight(nx, nz));
        },
        c.line, lw);

    colourOut = painter.colour_;
    alphaOut = painter.alpha_;
}

}  // namespace

void writePortraits(OutputDir& out) {
    PortraitStyle quistan{};
    quistan.width = 256;
    quistan.height = 512;
    quistan.colours = {Fcol(0.96f, 0.8f, 0.68f), Fcol(0.66f, 0.48f, 0.45f), Fcol(0.08f, 0.1f, 0.2f),
                       Fcol(0.25f, 0.35f, 0.6f),  Fcol(0.1f, 0.55f, 0.6f),   Fcol(0.04f, 0.22f, 0.3f),
                       Fcol(0.7f, 0.95f, 0.9f),   Fcol(0.3f, 0.85f, 1.0f),   Fcol(0.2f, 0.45f, 0.75f),
                       Fcol(0.85f, 0.4f, 0.4f),   Fcol(0.03f, 0.03f, 0.06f)};
    quistan.longHair = false;
    quistan.glasses = true;
    quistan.gazeX = 0.0f;
    quistan.headTilt = 0.0f;
    quistan.seed = 4711u;

    PortraitStyle velmoro{};
    velmoro.width = 320;
    velmoro.height = 640;
    velmoro.colours = {Fcol(0.9f, 0.68f, 0.55f), Fcol(0.6f, 0.38f, 0.36f), Fcol(0.45f, 0.12f, 0.08f),
                       Fcol(0.9f, 0.45f, 0.2f),  Fcol(0.5f, 0.2f, 0.6f),    Fcol(0.2f, 0.06f, 0.28f),
                       Fcol(1.0f, 0.75f, 0.3f),  Fcol(1.0f, 0.6f, 0.3f),    Fcol(0.35f, 0.55f, 0.25f),
                       Fcol(0.8f, 0.25f, 0.35f), Fcol(0.06f, 0.02f, 0.04f)};
    velmoro.longHair = true;
    velmoro.glasses = false;
    velmoro.gazeX = 0.5f;
    velmoro.headTilt = 0.08f;
    velmoro.seed = 1234u;

    for (const auto& [name, style] : {std::pair<std::string, PortraitStyle>{"quistan", quistan}, {"velmoro", velmoro}}) {
        Raster colour(1, 1, 3), alpha(1, 1, 1);
        paintPortrait(style, colour, alpha);
        out.writeJpeg(name + ".jpg", colour);
        out.writeJpeg(name + "_alpha.jpg", alpha);
    }
}

}  // namespace player::showgen
