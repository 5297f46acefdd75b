// SurfacePresenter: shows the picture drawn with OpenGL through the window's own surface instead
// of the OpenGL buffer swap, for full screen on a display without the picture's mode when the
// picture is drawn by Mesa's software renderer.
//
// Why: without a GPU every pixel OpenGL draws runs through the rasteriser's fragment pipeline,
// whatever it does. Scaling the 640 x 480 picture up to 1440 x 1080 as a textured quad cost
// about as much CPU time as drawing the show's heaviest part, the show's clears within the
// desktop-sized back buffer (scissored, so drawn as quads) cost more than whole-buffer clears of
// a buffer of the picture's size, and the swap sent the whole desktop-sized buffer, bars
// included, to the window system each frame. Here the context draws into a hidden window of
// exactly the picture's size, so drawing costs what it costs in a window of that size; the
// picture is read back once, scaled on the CPU by pixman (the X server's own pixel library:
// bilinear, SIMD, the top and bottom halves on two threads), and only the picture's area is
// sent; the bars are filled once and sent again only when the window system lost them.
//
// Used on SDL's X11 driver, whose window surface is a shared-memory image put with
// XShmPutImage (a plain XPutImage on a remote display): it lives beside the OpenGL context on
// the same window without touching it. With a GPU, or elsewhere, the display window keeps
// drawing through a texture.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;
struct SDL_Surface;

namespace player {

class SurfacePresenter {
public:
    // Where the picture goes: renderWidth x renderHeight pixels at the bottom-left of the back
    // buffer, shown over (areaX, areaY, areaWidth, areaHeight), counted from the bottom-left
    // of a drawable of drawableWidth x drawableHeight as OpenGL counts them.
    struct Layout {
        int drawableWidth = 0;
        int drawableHeight = 0;
        int renderWidth = 0;
        int renderHeight = 0;
        int areaX = 0;
        int areaY = 0;
        int areaWidth = 0;
        int areaHeight = 0;
    };

    // True when `window` can show the picture through its surface: SDL's X11 driver, Mesa's
    // software renderer with GL_MESA_pack_invert, a surface of the drawable's size with 32-bit
    // pixels laid out as OpenGL's GL_BGRA, and an area inside it. Then `context` (current on
    // `window` when called) is made current on a hidden window of the picture's size, where
    // the show draws until release(). False leaves nothing held and the context on `window`.
    bool prepare(SDL_Window* window, void* context, const Layout& layout);
    bool prepared() const { return window_ != nullptr; }

    // Reads the drawn picture from the back buffer, puts it (scaled when its size is not the
    // area's) into the area of the window surface and sends that area to the window system,
    // the black bars too when they are not on screen. Every OpenGL state is kept as it was.
    // False when the window's surface is gone or changed size (a resize on its way): the frame
    // is not shown.
    bool present();

    // The window system lost what the window showed (an expose): the bars are sent again with
    // the next frame.
    void barsLost() { barsShown_ = false; }

    // Gives the context back to the window and closes the hidden one.
    void release();

private:
    SDL_Surface* surface() const;
    // Scales the rows [top, bottom) of the area from picture_ into the surface.
    void scaleRows(SDL_Surface& surface, int top, int bottom) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;        // SDL_GLContext
    SDL_Window* canvas_ = nullptr;  // hidden, of the picture's size: the context draws there
    Layout layout_;
    bool barsShown_ = false;
    std::vector<uint32_t> picture_;  // the picture as read back, top row first, when it is scaled
};

}  // namespace player
