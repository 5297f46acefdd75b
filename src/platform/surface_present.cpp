// SurfacePresenter: the picture read back, scaled by pixman and put into the window's surface.
#include "platform/surface_present.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <pixman.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/sdl_video.h"

namespace player {

namespace {

// GL_MESA_pack_invert: glReadPixels stores the top row first.
constexpr GLenum kPackInvertMesa = 0x8758;

bool hasExtension(const char* name) {
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Mesa's renderers that draw on the CPU. A GPU draws the scaled picture for next to nothing,
// and reading it back would only slow it down.
bool softwareRenderer() {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer == nullptr) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (std::strstr(renderer, name) != nullptr) return true;
    }
    return false;
}

// Pixels of four bytes in GL_BGRA's order (blue first in memory on a little-endian machine;
// the fourth byte is ignored by a surface without alpha).
bool takesBgra(const SDL_Surface& surface) {
    const SDL_PixelFormat& f = *surface.format;
    return SDL_BYTEORDER == SDL_LIL_ENDIAN && f.BytesPerPixel == 4 && f.Rmask == 0x00FF0000u &&
           f.Gmask == 0x0000FF00u && f.Bmask == 0x000000FFu && surface.pitch % 4 == 0;
}

}  // namespace

SDL_Surface* SurfacePresenter::surface() const {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s == nullptr || s->w != layout_.drawableWidth || s->h != layout_.drawableHeight || !takesBgra(*s)) {
        return nullptr;
    }
    return s;
}

bool SurfacePresenter::prepare(SDL_Window* window, void* context, const Layout& layout) {
    release();
    const Layout& l = layout;
    if (window == nullptr || context == nullptr || sdl_video::currentDriver() != "x11") return false;
    if (l.renderWidth <= 0 || l.renderHeight <= 0 || l.areaWidth <= 0 || l.areaHeight <= 0 || l.areaX < 0 ||
        l.areaY < 0 || l.areaX + l.areaWidth > l.drawableWidth || l.areaY + l.areaHeight > l.drawableHeight ||
        l.renderWidth > l.drawableWidth || l.renderHeight > l.drawableHeight) {
        return false;
    }
    if (!softwareRenderer() || !hasExtension("GL_MESA_pack_invert")) return false;
    // The window's own framebuffer, not SDL's emulation of it through a renderer (which would
    // make a second OpenGL context on the window).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    window_ = window;
    context_ = context;
    layout_ = layout;
    if (surface() == nullptr) {
        release();
        return false;
    }
    // The surface the context draws on is chosen when a window is created: the same request
    // as the window's gives a drawable the context can be made current on.
    std::string error;
    if (!sdl_video::requestSurface(error)) {
        release();
        return false;
    }
    canvas_ = SDL_CreateWindow("3DS Player (picture)", 0, 0, l.renderWidth, l.renderHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    int width = 0, height = 0;
    if (canvas_ != nullptr) SDL_GL_GetDrawableSize(canvas_, &width, &height);
    if (canvas_ == nullptr || width != l.renderWidth || height != l.renderHeight ||
        SDL_GL_MakeCurrent(canvas_, static_cast<SDL_GLContext>(context_)) != 0) {
        release();
        return false;
    }
    barsShown_ = false;
    return true;
}

void SurfacePresenter::scaleRows(SDL_Surface& s, int top, int bottom) const {
    const Layout& l = layout_;
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, l.renderWidth, l.renderHeight,
                                                      const_cast<uint32_t*>(picture_.data()), l.renderWidth * 4);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, s.w, s.h, static_cast<uint32_t*>(s.pixels), s.pitch);
    if (source != nullptr && target != nullptr) {
        // Each pixel of the area samples the picture at its centre's place, between the four
        // nearest pixels; beyond the picture's edge its outer pixels repeat (as a texture
        // clamped to its edge).
        pixman_transform_t scale;
        const auto ratio = [](int from, int to) { return pixman_fixed_t((int64_t(from) * 65536 + to / 2) / to); };
        pixman_transform_init_scale(&scale, ratio(l.renderWidth, l.areaWidth), ratio(l.renderHeight, l.areaHeight));
        pixman_image_set_transform(source, &scale);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
        const int areaTop = l.drawableHeight - l.areaY - l.areaHeight;
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, top, 0, 0, l.areaX, areaTop + top,
                                 l.areaWidth, bottom - top);
    }
    if (source != nullptr) pixman_image_unref(source);
    if (target != nullptr) pixman_image_unref(target);
}

bool SurfacePresenter::present() {
    if (window_ == nullptr) return false;
    SDL_Surface* s = surface();
    if (s == nullptr) return false;
    const Layout& l = layout_;
    const int top = l.drawableHeight - l.areaY - l.areaHeight;  // the surface counts rows from the top
    const bool oneToOne = l.renderWidth == l.areaWidth && l.renderHeight == l.areaHeight;

    // Top row first: straight into the area when it is shown as drawn.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(kPackInvertMesa, GL_TRUE);
    if (oneToOne) {
        glPixelStorei(GL_PACK_ROW_LENGTH, s->pitch / 4);
        uint8_t* area = static_cast<uint8_t*>(s->pixels) + size_t(top) * size_t(s->pitch) + size_t(l.areaX) * 4;
        glReadPixels(0, 0, l.renderWidth, l.renderHeight, GL_BGRA, GL_UNSIGNED_BYTE, area);
    } else {
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        picture_.resize(size_t(l.renderWidth) * size_t(l.renderHeight));
        glReadPixels(0, 0, l.renderWidth, l.renderHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture_.data());
    }
    glPixelStorei(kPackInvertMesa, GL_FALSE);
    glPopAttrib();
    glPopClientAttrib();

    if (!oneToOne) {
        // The renderer's threads are idle now: the lower half is scaled beside the upper one.
        const int half = l.areaHeight / 2;
        if (std::thread::hardware_concurrency() > 1 && half > 0) {
            std::future<void> lower = std::async(std::launch::async, [&] { scaleRows(*s, half, l.areaHeight); });
            scaleRows(*s, 0, half);
            lower.get();
        } else {
            scaleRows(*s, 0, l.areaHeight);
        }
    }

    SDL_Rect rects[5] = {{l.areaX, top, l.areaWidth, l.areaHeight}};
    int count = 1;
    if (!barsShown_) {
        const int right = l.areaX + l.areaWidth, bottom = top + l.areaHeight;
        const SDL_Rect bars[4] = {{0, 0, l.drawableWidth, top},
                                  {0, bottom, l.drawableWidth, l.drawableHeight - bottom},
                                  {0, top, l.areaX, l.areaHeight},
                                  {right, top, l.drawableWidth - right, l.areaHeight}};
        for (const SDL_Rect& bar : bars) {
            if (bar.w <= 0 || bar.h <= 0) continue;
            SDL_FillRect(s, &bar, 0xFF000000u);  // black, the fourth byte opaque as OpenGL reads it
            rects[count++] = bar;
        }
    }
    if (SDL_UpdateWindowSurfaceRects(window_, rects, count) != 0) return false;
    barsShown_ = true;
    return true;
}

void SurfacePresenter::release() {
    if (canvas_ != nullptr) {
        SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
        SDL_DestroyWindow(canvas_);
        canvas_ = nullptr;
    }
    window_ = nullptr;
    context_ = nullptr;
    layout_ = {};
    barsShown_ = false;
    picture_.clear();
    picture_.shrink_to_fit();
}

}  // namespace player
