// Text over the finished frame: lines in a small bitmap font on a dark translucent box in the
// top-left corner, for the interactive mode's overlay. Every GL state is kept as it was, so the
// show's next frame is drawn as if nothing had been drawn over this one.
#pragma once

#include <string>
#include <vector>

namespace player {

// Draws `lines` into the area (0, 0) .. (width, height) of the buffer being drawn, the font
// scaled to stay legible on large pictures; a line too long for the width is broken at blanks.
// Characters outside the font are drawn as blanks; lower-case letters as capitals.
void drawOverlayText(const std::vector<std::string>& lines, int width, int height);

// The font scale drawOverlayText uses for an area `height` pixels high.
int overlayTextScale(int height);

}  // namespace player
