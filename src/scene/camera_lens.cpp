// Camera lens (millimetres) to field of view (degrees).
#include "scene/camera_lens.h"

namespace player {

namespace {

struct LensEntry {
    float lens;
    float fieldOfView;
};

constexpr LensEntry kStockLenses[] = {
    {15.0f, 115.0f}, {20.0f, 94.28571f}, {24.0f, 84.0f},  {28.0f, 76.36364f}, {35.0f, 63.0f},
    {50.0f, 46.0f},  {85.0f, 28.0f},     {135.0f, 18.0f}, {200.0f, 12.0f},
};

}  // namespace

float lensToFieldOfView(float lens) {
    for (const LensEntry& e : kStockLenses)
        if (e.lens == lens) return e.fieldOfView;
    return 15.0f / lens * 160.0f;
}

}  // namespace player
