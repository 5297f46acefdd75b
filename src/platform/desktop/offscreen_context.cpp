// OffscreenContext: an OpenGL context on SDL's offscreen driver (EGL, Mesa), no display needed.
#include "platform/offscreen_context.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>

#include "image/pixel_formats.h"
#include "platform/desktop/sdl_video.h"

namespace player {

// Holds the SDL window and its OpenGL context; every method below treats a null window as "not
// open".
struct OffscreenContext::Surface {
    sdl_video::GlWindow gl;
};

// The Surface is made once here and never replaced, so the other methods can dereference surface_
// without a check.
OffscreenContext::OffscreenContext() : surface_(std::make_unique<Surface>()) {}

OffscreenContext::~OffscreenContext() { close(); }

bool OffscreenContext::isOpen() const { return surface_->gl.window != nullptr; }

bool OffscreenContext::open(int width, int height) {
    // Any earlier surface is released first, so calling open() again at another size starts over.
    // Clearing error_ means a successful open leaves it empty.
    close();
    error_.clear();
    if (width <= 0 || height <= 0) {
        error_ = "offscreen surface size must be positive";
        return false;
    }
    if (!sdl_video::start("offscreen", error_)) {
        error_ = "cannot start SDL's offscreen video driver: " + error_;
        return false;
    }
    // Recorded before any later step can fail, because each failure path below ends in close().
    surface_->gl.videoStarted = true;
    // The driver is chosen once per process: a running window system driver stays in charge.
    const std::string driver = sdl_video::currentDriver();
    // For example, if a visible window already started the x11 driver, start() succeeds but the
    // current driver reads "x11", and open() gives up.
    if (driver != "offscreen") {
        error_ = "SDL video already runs the " + driver + " driver; an offscreen context needs the offscreen driver";
        close();
        return false;
    }
    if (!sdl_video::requestSurface(error_)) {
        error_ = "OpenGL surface request refused: " + error_;
        close();
        return false;
    }
    surface_->gl.window = SDL_CreateWindow("3DS Player (offscreen)", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (surface_->gl.window == nullptr) {
        error_ = "cannot create the offscreen surface: " + sdl_video::lastError();
        close();
        return false;
    }
    if (!surface_->gl.createContext() || !surface_->gl.makeCurrent()) {
        error_ = "cannot create an OpenGL context on the offscreen surface: " + sdl_video::lastError();
        close();
        return false;
    }
    // A context that returns no renderer name is treated as unusable rather than reported as open.
    if (glGetString(GL_RENDERER) == nullptr) {
        error_ = "the offscreen OpenGL context does not answer";
        close();
        return false;
    }
    // The size is kept only after every check has passed. close() sets it back to zero.
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    return true;
}

void OffscreenContext::close() {
    surface_->gl.release();
    width_ = 0;
    height_ = 0;
}

bool OffscreenContext::makeCurrent() { return surface_->gl.makeCurrent(); }

void OffscreenContext::swapBuffers() {
    // Presenting would leave the drawn buffer undefined; nobody looks at this surface anyway.
    if (surface_->gl.window != nullptr) glFlush();
}

void OffscreenContext::readPixels(std::vector<uint8_t>& rgba) const {
    // For a 400 x 240 surface, rowBytes is 1600 and the buffer holds 384000 bytes. When the
    // context is closed, the size is 0 x 0, so the vector comes back empty.
    const size_t rowBytes = size_t(width_) * 4;
    rgba.resize(rowBytes * size_t(height_));
    if (surface_->gl.window == nullptr || rgba.empty()) return;
    // The caller's pack alignment is saved and put back afterwards. With alignment 1, each row is
    // exactly rowBytes long and never padded.
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    // glReadPixels fills the buffer from the bottom row up. The buffer is then handed to flipRows
    // with its row size and row count.
    flipRows(rgba, rowBytes, height_);
}

// Returns an empty string when closed or when GL gives no name. Otherwise the pointer belongs to
// the GL implementation.
const char* OffscreenContext::renderer() const {
    if (surface_->gl.window == nullptr) return "";
    const GLubyte* name = glGetString(GL_RENDERER);
    return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace player
