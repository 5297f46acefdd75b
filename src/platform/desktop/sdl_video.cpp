// SDL video start-up and the OpenGL surface request.
#include "platform/desktop/sdl_video.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace player::sdl_video {

namespace {

// Mesa's software rasteriser takes and returns several megabytes of working memory every
// frame. With glibc's default thresholds those blocks are mapped and trimmed back to the
// kernel on each draw and paged in again, which made frames up to ten times slower. Keeping
// them in the heap costs nothing but the memory the rasteriser needs anyway.
void keepRendererMemoryInHeap() {
#ifdef __GLIBC__
    static const bool done = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

bool start(const char* forcedDriver, std::string& error) {
    keepRendererMemoryInHeap();
    if (forcedDriver != nullptr) {
        // Override priority: an SDL_VIDEODRIVER in the environment must not win.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
    }
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (forcedDriver != nullptr) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (result != 0) {
        error = lastError();
        return false;
    }
    return true;
}

void stop() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

std::string currentDriver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

bool requestSurface(std::string& error) {
    SDL_GL_ResetAttributes();
    // No alpha channel asked for: an alpha visual lets a compositor show the desktop through
    // the window wherever the frame's alpha is below 1.
    const bool ok = SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8) == 0 && SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8) == 0 &&
                    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8) == 0 && SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24) == 0 &&
                    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) == 0 &&
                    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1) == 0 &&
                    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1) == 0 &&
                    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) == 0;
    if (!ok) error = lastError();
    return ok;
}

bool GlWindow::createContext() {
    context = SDL_GL_CreateContext(window);
    return context != nullptr;
}

bool GlWindow::makeCurrent() {
    return window != nullptr && context != nullptr && SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context)) == 0;
}

void GlWindow::release() {
    if (context != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoStarted) {
        stop();
        videoStarted = false;
    }
}

std::string lastError() {
    const char* text = SDL_GetError();
    return text != nullptr ? text : "";
}

}  // namespace player::sdl_video
