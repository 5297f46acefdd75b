// Mipmapped texture upload from tightly packed 8-bit pixels, with the picture rescaled to
// power-of-two sides the way gluBuild2DMipmaps rounds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/mipmap_side.h"

namespace player {

// Scratch bytes that cover any picture up to 1024 x 1024 with 4 channels.
constexpr size_t kMipmapScratchBytes = size_t{1024} * 1024 * 4;

// Area-averaging rescale of `source` (height rows of width pixels, `channels` bytes each,
// tightly packed) to outWidth x outHeight into `target`; every source pixel counts by how much
// of it an output pixel covers, and nothing wraps round from the opposite edge.
void resampleBox(const uint8_t* source, int width, int height, int channels, uint8_t* target, int outWidth,
                 int outHeight);

// Uploads `pixels` (height rows of width pixels, `channels` bytes each: 1 luminance, 3 RGB,
// 4 RGBA; rows tightly packed) with all mipmap levels into the bound GL_TEXTURE_2D through
// gluBuild2DMipmaps, sides rounded to powers of two as GLU rounds them. The rounding is done
// here first (resampleBox into `scratch`, which needs mipmapSide(width) * mipmapSide(height) *
// channels bytes): GLU's own rescaling turns the last row black when only the width needs it
// (a 33 x 32 picture loses its bottom row), and gluScaleImage blends the opposite edge into the
// first row and column when it enlarges. The unpack row alignment is 1 during the call and
// restored after it. Returns GLU's result: 0 on success.
int uploadMipmaps(int channels, int width, int height, const uint8_t* pixels, std::span<uint8_t> scratch);

}  // namespace player
