// What every platform's display window shares: the failure texts and the placing of the picture.
#include "platform/display.h"

#include <algorithm>
#include <cstdint>

namespace player {

const char* displayFailureMessage(DisplayFailure failure) {
    switch (failure) {
        case DisplayFailure::None: return "";
        case DisplayFailure::NoDisplay:
            return "No display to show the window on. To render the show without a display, use --capture.";
        case DisplayFailure::CreateWindow: return "CreateWindow() failed:  Cannot create a window.";
        case DisplayFailure::ChoosePixelFormat:
            return "ChoosePixelFormat() failed:  Cannot find a suitable pixel format.";
        case DisplayFailure::SetPixelFormat: return "SetPixelFormat() failed:  Cannot set format specified.";
    }
    return "";
}

// Example: drawable 1920x1080, picture 640x480: wide = 921600, tall = 691200, so wide > tall;
// width = (691200 + 240) / 480 = 1440, x = 240, y = 0, giving {240, 0, 1440, 1080}. Equal ratios
// keep the whole drawable.
PictureArea fitPictureArea(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight) {
    PictureArea area{0, 0, drawableWidth, drawableHeight};
    // Any size of zero or below gives the whole drawable.
    if (drawableWidth <= 0 || drawableHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return area;
    // The cross products are taken in 64 bits so that large sizes cannot overflow an int.
    const int64_t wide = int64_t(drawableWidth) * pictureHeight;
    const int64_t tall = int64_t(drawableHeight) * pictureWidth;
    if (wide > tall) {
        // Bars left and right.
        area.width = std::max(1, int((tall + pictureHeight / 2) / pictureHeight));
    } else if (wide < tall) {
        // Bars above and below; the height is rounded to the nearest pixel and is at least 1.
        area.height = std::max(1, int((wide + pictureWidth / 2) / pictureWidth));
    }
    // An odd leftover pixel falls on the right, or at the top.
    area.x = (drawableWidth - area.width) / 2;
    area.y = (drawableHeight - area.height) / 2;
    return area;
}

}  // namespace player
