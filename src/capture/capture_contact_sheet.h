// The contact sheet: one frame from the middle of each range of the timeline, rendered by the
// capture mode, laid out in a grid with the range's orders and part written under each.
//
// The frame shown for a range is the one at the middle row of its middle order (rounded down):
// within half an order of the range's middle in time, but away from the order boundaries,
// where the show puts its fades and flashes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture.h"
#include "show/timeline.h"

namespace player {

// One cell of the sheet: a timeline range as the module plays it.
struct SheetRange {
    DemoPartId part = DemoPartId::Opening;
    int firstOrder = 0;
    int lastOrder = 0;
    int pickOrder = 0;          // the position of the frame shown: the middle order's middle row
    int pickRow = 0;
    double pickSeconds = 0.0;   // when the music reaches that position
    std::string label;          // "0-9 OPENING"
};

// The timeline's ranges over the module's order list, in playing order, with their times.
std::vector<SheetRange> sheetRanges(const ModuleTiming& timing);

// Draws `text` into an RGB8 image (`stride` bytes a row) with the built-in 5 x 7 font at
// `scale` pixels per font pixel, its top left corner at (x, y); clipped to the image. Letters
// are drawn in upper case; characters the font lacks leave a blank.
void drawSheetText(std::vector<uint8_t>& rgb, int width, int height, int x, int y, const std::string& text,
                   int scale, uint8_t grey);
// Width in pixels of `text` drawn at `scale`.
int sheetTextWidth(const std::string& text, int scale);

// The --contact-sheet mode: the show captured from order 0 at `settings` (its size is the size
// of each picture), the middle frame of each range kept, the sheet written to `output` as PNG.
// Returns the exit code (0, 1 when it cannot be made or written, 2 for bad show data, 128 + n
// after signal n).
int runContactSheet(const CaptureSettings& settings, const std::filesystem::path& output);

}  // namespace player
