// Reads xwd's screen dumps (the X Window Dump format, version 7).
#include "support/xwd_dump.h"

namespace player::test {

namespace {

uint32_t bigEndian32(const std::vector<uint8_t>& data, size_t offset) {
    // The caller has already checked that all four bytes at offset lie inside data.
    return (uint32_t(data[offset]) << 24) | (uint32_t(data[offset + 1]) << 16) | (uint32_t(data[offset + 2]) << 8) |
           data[offset + 3];
}

// A channel's value under `mask`, scaled to 0..255.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // A zero mask reads as 0 and also keeps the shift loop below from running forever.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    // Shift down to the mask's lowest set bit, then scale by its width: mask 0xF800 gives shift 11
    // and top 0x1F, so a field of 31 becomes 255 and a field of 16 becomes 16 * 255 / 31 = 131.
    const uint32_t top = mask >> shift;
    return ((pixel >> shift) & top) * 255u / top;
}

}  // namespace

bool readXwdDump(const std::vector<uint8_t>& data, XwdDump& dump, std::string& error) {
    constexpr size_t kFields = 25;  // the header's 32-bit fields, before the window's name
    if (data.size() < kFields * 4) {
        error = "too short for an xwd header";
        return false;
    }
    uint32_t field[kFields];
    // The header fields are always read big-endian; byteOrder only decides how the pixel bytes are
    // put together below.
    for (size_t i = 0; i < kFields; ++i) field[i] = bigEndian32(data, i * 4);
    const uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
    const uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
    const uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16], colours = field[19];
    // The pixels start after headerSize bytes and `colours` colour map entries of 12 bytes each.
    const size_t pixelsAt = size_t(headerSize) + size_t(colours) * 12;
    const size_t bytesPerPixel = bitsPerPixel / 8;
    // field[1] must be 7 and the format 2. The last condition proves that every row read below,
    // bytesPerLine bytes from pixelsAt, lies inside data, and the bytesPerLine check keeps each
    // row's pixels within its line.
    if (field[1] != 7 || format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 ||
        width > 32768 || height > 32768 || size_t(bytesPerLine) < size_t(width) * bytesPerPixel ||
        pixelsAt + size_t(bytesPerLine) * height > data.size()) {
        error = "not a 24 or 32 bit ZPixmap dump this reader knows";
        return false;
    }
    dump.width = int(width);
    dump.height = int(height);
    dump.pixels.assign(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &data[pixelsAt + size_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bytesPerPixel;
            uint32_t pixel = 0;
            for (size_t b = 0; b < bytesPerPixel; ++b) {
                // With byteOrder 0 the bytes are walked last to first, so a 32-bit pixel stored as
                // 0x11 0x22 0x33 0x44 assembles to 0x44332211; any other value keeps the stored
                // order.
                const size_t at = byteOrder == 0 ? bytesPerPixel - 1 - b : b;  // 0: least significant first
                pixel = (pixel << 8) | p[at];
            }
            // Red goes to bits 16 to 23, green to 8 to 15 and blue to 0 to 7, each already scaled
            // to 0..255 by channel.
            dump.pixels[size_t(y) * width + x] =
                (channel(pixel, redMask) << 16) | (channel(pixel, greenMask) << 8) | channel(pixel, blueMask);
        }
    }
    return true;
}

}  // namespace player::test
