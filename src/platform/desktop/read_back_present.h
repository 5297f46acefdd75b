// ReadBackPresenter: shows the picture drawn with OpenGL without the OpenGL buffer swap, for
// full screen on a display without the picture's mode when the picture is drawn by Mesa's
// software renderer on X11.
//
// Why: without a GPU every pixel OpenGL draws runs through the rasteriser's fragment pipeline,
// whatever it does. Scaling the 640 x 480 picture up to 1440 x 1080 as a textured quad cost
// about as much CPU time as drawing the show's heaviest part; the show's clears within the
// desktop-sized back buffer (scissored, so drawn as quads) cost more than whole-buffer clears
// of a buffer of the picture's size; and the swap sent the whole desktop-sized buffer, bars
// included, to the X server each frame.
//
// Here the context draws into a hidden window of exactly the picture's size, so drawing costs
// what it costs in a window of that size. The picture is read back once into a shared-memory
// image and sent to the X server (XShmPutImage), which shows it while the next frame is drawn:
// two images take turns, so the program waits for a copy only when it comes back to that image.
// When the picture is shown larger than drawn, the X server scales it with RENDER (into a
// pixmap of the picture's size, composited onto the window through a scaling transform with
// the bilinear filter): pixman's work, in the X server's process, beside the next frame's
// drawing rather than before it. Without RENDER the program scales it itself with pixman
// (the same bilinear result; the top and bottom halves on two threads) into an image of the
// area's size. The bars are filled by the X server once, and again after an expose. This uses
// a connection of its own to the window's X server, whose only traffic is the copies and
// their completion events.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Window;

namespace player {

class ReadBackPresenter {
public:
    // Where the picture goes: renderWidth x renderHeight pixels drawn, shown over (areaX, areaY,
    // areaWidth, areaHeight), counted from the bottom-left of the window's drawable of
    // drawableWidth x drawableHeight as OpenGL counts them.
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

    ReadBackPresenter();
    ~ReadBackPresenter();  // release()
    ReadBackPresenter(const ReadBackPresenter&) = delete;
    ReadBackPresenter& operator=(const ReadBackPresenter&) = delete;

    // True when `window` can be shown this way: an X11 window of SDL's whose X server has
    // shared-memory images (and RENDER, to scale it there), a 24-bit true-colour visual laid out as OpenGL's GL_BGRA, Mesa's
    // software renderer with GL_MESA_pack_invert, and an area inside the drawable. Then
    // `context` (current on `window` when called) is made current on a hidden window of the
    // picture's size, where the show draws until release(). False leaves nothing held and the
    // context on `window`.
    bool prepare(SDL_Window* window, void* context, const Layout& layout);
    bool prepared() const { return x11_ != nullptr; }
    // True when prepared for a picture shown larger than drawn and the X server scales it.
    bool scaledByServer() const;

    // Reads the drawn picture from the back buffer and has the X server put it into the area,
    // scaled to the area's size when it is not drawn at that size, the black bars too when
    // they are not on screen. Every OpenGL state is kept as it was.
    void present();

    // The window system lost what the window showed (an expose): the bars are filled again
    // with the next frame.
    void barsLost() { barsShown_ = false; }

    // Waits for the copies in flight, gives the context back to the window, closes the hidden
    // window and the connection.
    void release();

private:
    struct X11;  // the connection, the window's graphics context, the two shared-memory images,
                 // and the pixmap and pictures the X server scales with

    // Scales the rows [top, bottom) of the area from picture_ into `target` (the area's
    // pixels, `stride` bytes a row).
    void scaleRows(uint8_t* target, int stride, int top, int bottom) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;        // SDL_GLContext
    SDL_Window* canvas_ = nullptr;  // hidden, of the picture's size: the context draws there
    Layout layout_;
    bool barsShown_ = false;
    std::unique_ptr<X11> x11_;
    std::vector<uint32_t> picture_;  // the picture as read back, top row first, when scaled here
};

}  // namespace player
