// Pictures with text: the credits' caption strips, the closing title strips and the two
// full-screen additive pictures of the sprites part. All are light on black, because the show
// adds them to the frame (black adds nothing).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "font.h"
#include "noise.h"
#include "output_dir.h"
#include "pictures.h"
#include "raster.h"

namespace player::showgen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Line {
    std::string_view text;
    float cell;   // font pixel size; shrunk when the line would not fit
    Fcol colour;
};

// Lines centred on a black strip, each with a soft glow of its own colour.
Raster textStrip(int width, int height, const Line* lines, int lineCount, float gap, float glow) {
    Raster strip(width, height, 3);
    float total = 0.0f;
    TextStyle styles[4];
    for (int i = 0; i < lineCount; ++i) {
        TextStyle& s = styles[i];
        s.cell = lines[i].cell;
        const float fit = (width * 0.94f) / std::max(1.0f, textWidth(lines[i].text, s) / s.cell);
        s.cell = std::min(s.cell, fit);
        total += textHeight(s) + (i ? gap : 0.0f);
    }
    float y = (height - total) * 0.5f;
    for (int i = 0; i < lineCount; ++i) {
        Raster mask = makeMask(width, height);
        drawTextCentred(mask, lines[i].text, width * 0.5f, std::round(y), styles[i]);
        const int radius = std::max(1, static_cast<int>(styles[i].cell * 0.8f));
        addMask(strip, blurred(mask, radius, 3), lines[i].colour * glow);
        addMask(strip, mask, lines[i].colour);
        y += textHeight(styles[i]) + gap;
    }
    // A thin rule under the text; it fades out towards both ends.
    for (int x = 0; x < width; ++x) {
        const float along = static_cast<float>(x) / (width - 1);
        const float fade = std::sin(along * kPi);
        strip.add(x, height - 5, Fcol(0.35f, 0.35f, 0.45f) * (fade * fade));
    }
    return strip;
}

// The emblem shown at the end of order 29: the player's name in a ring of light with rays.
Raster emblem() {
    const int w = 640, h = 480;
    Raster r(w, h, 3);
    const float cx = w * 0.5f, cy = h * 0.5f;
    r.fill([&](float u, float v) {
        const float x = u * w - cx, y = v * h - cy;
        const float d = std::sqrt(x * x + y * y), a = std::atan2(y, x);
        const float ring = std::exp(-std::pow((d - 170.0f) / 4.0f, 2.0f)) + 0.4f * std::exp(-std::pow((d - 185.0f) / 2.0f, 2.0f));
        const float rays = std::pow(0.5f + 0.5f * std::cos(a * 24.0f), 12.0f) * std::exp(-d / 160.0f) * smoothstep(60.0f, 120.0f, d);
        const float haze = 0.12f * std::exp(-d * d / (140.0f * 140.0f));
        return Fcol(0.4f, 0.6f, 1.0f) * ring + Fcol(0.5f, 0.35f, 0.9f) * rays + Fcol(0.2f, 0.25f, 0.5f) * haze;
    });
    Raster big = makeMask(w, h), small = makeMask(w, h);
    TextStyle title{20.0f, 1.0f, 0.3f, 0.0f};
    drawTextCentred(big, "3DS", cx, cy - 95.0f, title);
    TextStyle sub{7.0f, 1.2f, 0.35f, 0.0f};
    drawTextCentred(small, "PLAYER", cx, cy + 70.0f, sub);
    addMask(r, blurred(big, 10, 3), Fcol(0.3f, 0.5f, 1.0f) * 1.5f);
    addMask(r, big, Fcol(0.9f, 0.95f, 1.0f));
    addMask(r, blurred(small, 4, 3), Fcol(0.8f, 0.4f, 1.0f));
    addMask(r, small, Fcol(1.0f, 0.9f, 1.0f));
    return r;
}

// The picture behind the order-30 flash: a large "13" in neon tubes with a shock ring.
Raster neonThirteen() {
    const int w = 1024, h = 768;
    Raster r(w, h, 3);
    Raster digits = makeMask(w, h);
    TextStyle style{56.0f, 1.0f, 0.5f, 0.0f};
    drawTextCentred(digits, "13", w * 0.5f - 20.0f, (h - textHeight(style)) * 0.5f, style);
    // The tube is the band just inside the digits' outline: the mask minus its own erosion.
    const Raster soft = blurred(digits, 10, 2);
    Raster tube = makeMask(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float m = digits.value(x, y), s = soft.value(x, y);
            tube.setValue(x, y, m * smoothstep(0.98f, 0.7f, s));
        }
    r.fill([&](float u, float v) {
        const float x = (u - 0.5f) * w, y = (v - 0.5f) * h;
        const float d = std::sqrt(x * x + y * y);
        const float shock = std::exp(-std::pow((d - 360.0f) / 14.0f, 2.0f)) * 0.5f;
        const float streak = std::exp(-y * y / 30.0f) * std::exp(-std::fabs(x) / 400.0f) * 0.6f;
        return Fcol(1.0f, 0.5f, 0.2f) * shock + Fcol(1.0f, 0.8f, 0.6f) * streak;
    });
    addMask(r, blurred(tube, 14, 3), Fcol(1.0f, 0.25f, 0.45f) * 2.0f);
    addMask(r, blurred(tube, 3, 2), Fcol(1.0f, 0.5f, 0.6f));
    addMask(r, tube, Fcol(1.0f, 0.95f, 0.95f));
    addMask(r, digits, Fcol(0.12f, 0.02f, 0.06f));
    return r;
}

}  // namespace

void writeTitles(OutputDir& out) {
    const Fcol white(1.0f, 1.0f, 1.0f), cyan(0.5f, 0.9f, 1.0f), pink(1.0f, 0.6f, 0.85f),
        gold(1.0f, 0.85f, 0.5f);

    // Captions: drawn at 0.4 x 0.1 of the screen (256 x 48 pixels at 640 x 480).
    const Line code[] = {{"CODE", 3.5f, cyan}, {"3DS PLAYER TEAM", 5.0f, white}};
    out.writeJpeg("cred2.jpg", textStrip(512, 96, code, 2, 8.0f, 0.6f));
    const Line art[] = {{"MUSIC & GRAPHICS", 3.5f, pink}, {"MADE BY SHOWGEN", 5.0f, white}};
    out.writeJpeg("cred1.jpg", textStrip(512, 96, art, 2, 8.0f, 0.6f));

    // Closing strips: 0.5 x 0.15 of the screen (320 x 72 pixels at 640 x 480).
    const Line title[] = {{"3DS PLAYER", 9.0f, white}, {"A REAL-TIME 3D SHOW", 3.5f, pink}};
    out.writeJpeg("murvandel.jpg", textStrip(640, 144, title, 2, 12.0f, 0.8f));
    const Line credits[] = {{"CODE  MUSIC  GRAPHICS", 4.0f, gold}, {"THE 3DS PLAYER TEAM", 5.0f, white}};
    out.writeJpeg("tessolune.jpg", textStrip(640, 144, credits, 2, 12.0f, 0.8f));

    out.writeJpeg("mutha.jpg", emblem());
    out.writeJpeg("13.jpg", neonThirteen());
}

}  // namespace player::showgen
