// The power of two GLU rounds a texture side to, for gluBuild2DMipmaps: the desktop's upload
// rescales to it itself (render/mipmap_upload.h), the browser's GL layer rounds as GLU does.
#pragma once

namespace player {

// 33 -> 32, 48 -> 64, 768 -> 1024: halve down to 1 (-> 1) or 3 (-> 4), then scale back up.
// 1 for a side of 0 or less.
constexpr int mipmapSide(int side) {
    if (side <= 0) return 1;
    int scale = 1;
    for (;;) {
        if (side == 1) return scale;
        if (side == 3) return scale * 4;
        side >>= 1;
        scale *= 2;
    }
}

static_assert(mipmapSide(33) == 32 && mipmapSide(48) == 64 && mipmapSide(768) == 1024);

}  // namespace player
