// DisplayWindow over SDL2: window, OpenGL context, display mode and window events.
#include "platform/display.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl_video.h"

namespace player {

namespace {

// A variable that is set but empty counts as unset, so DISPLAY= is no display.
bool envSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// True when SDL_VIDEODRIVER names `driver` (it may hold a comma-separated list).
bool userAskedForDriver(const std::string& driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked == nullptr) return false;
    const std::string list = asked;
    size_t start = 0;
    // The loop runs while start <= size, so the last entry is still compared. Example
    // "x11,offscreen": the first pass compares "x11", then start is 4; find returns npos, which
    // min clamps to 13, so "offscreen" is compared; start becomes 14 and the loop ends. The
    // comparison ignores case.
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Drivers that show nothing on any screen.
bool isInvisibleDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

}  // namespace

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

DisplayWindow::~DisplayWindow() { close(); }

// Always returns false so that callers can write return fail(...); the detail goes to stderr on
// its own indented line, below the message.
bool DisplayWindow::fail(DisplayFailure failure, const std::string& detail) {
    failure_ = failure;
    const char* message = displayFailureMessage(failure);
    std::fprintf(stderr, "%s\n", message);
    if (!detail.empty()) std::fprintf(stderr, "  (%s)\n", detail.c_str());
    // Closed first, so the box is not hidden behind a full-screen window and the display has
    // its own mode back. Without a display there is nothing a box could be shown on.
    close();
    if (failure != DisplayFailure::NoDisplay) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", message, nullptr);
    }
    return false;
}

// Closing first lets open() be called again on an open window, which then starts from nothing; the
// per-open flags are reset with it.
bool DisplayWindow::open(const DisplaySettings& settings) {
    close();
    failure_ = DisplayFailure::None;
    windowActive_ = false;
    quitRequested_ = false;

    // Without a window system SDL would fall back to drawing nowhere; an invisible show helps
    // nobody, so say what to do instead. An explicit SDL_VIDEODRIVER (kmsdrm on a console, or
    // offscreen on purpose) is the user's choice.
    if (!envSet("SDL_VIDEODRIVER") && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        return fail(DisplayFailure::NoDisplay, "DISPLAY and WAYLAND_DISPLAY are unset");
    }
    std::string error;
    if (!sdl_video::start(nullptr, error)) return fail(DisplayFailure::CreateWindow, error);
    // Set only after start succeeded, so close() stops the video system only when it is running.
    videoStarted_ = true;
    const std::string driver = sdl_video::currentDriver();
    // With SDL_VIDEODRIVER=offscreen the user asked for that driver, so the open goes on.
    if (isInvisibleDriver(driver) && !userAskedForDriver(driver)) {
        return fail(DisplayFailure::NoDisplay, "SDL chose its " + driver + " video driver");
    }

    // The surface attributes are set before the window is created, since SDL applies them to
    // windows created afterwards.
    if (!sdl_video::requestSurface(error)) return fail(DisplayFailure::ChoosePixelFormat, error);

    // Created hidden so that the first activation arrives once the context is current.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    SDL_DisplayMode mode{};
    bool haveMode = false;
    if (settings.fullscreen) {
        // Refresh rate 0 leaves the rate open; the closest mode may differ in size. When there is
        // none, FULLSCREEN_DESKTOP covers the desktop at its own mode.
        const SDL_DisplayMode wanted{SDL_PIXELFORMAT_RGB888, settings.width, settings.height, 0, nullptr};
        haveMode = SDL_GetClosestDisplayMode(0, &wanted, &mode) != nullptr;
        flags |= haveMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               settings.width, settings.height, flags);
    if (window_ == nullptr) return fail(DisplayFailure::CreateWindow, sdl_video::lastError());
    if (settings.fullscreen) {
        // The mode takes effect when the window is shown; a refused mode leaves the desktop's.
        if (haveMode) SDL_SetWindowDisplayMode(window_, &mode);
        // Set for both kinds of full screen, so that restoreDisplayMode leaves either of them.
        fullscreenSet_ = true;
        SDL_ShowCursor(SDL_DISABLE);
        cursorHidden_ = true;
    }

    // Each failure from here goes through fail(), which closes the window and the video system
    // made so far.
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) return fail(DisplayFailure::ChoosePixelFormat, sdl_video::lastError());
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
        return fail(DisplayFailure::SetPixelFormat, sdl_video::lastError());
    }

    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // The drawable size is in pixels, which on a HiDPI screen is more than the window's size in
    // points; the viewport covers all of it.
    SDL_GL_GetDrawableSize(window_, &clientWidth_, &clientHeight_);
    glViewport(0, 0, clientWidth_, clientHeight_);
    // A window that starts minimised reports no activation until it is restored.
    minimised_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
    return true;
}

void DisplayWindow::handle(const SDL_Event& event, DisplayEvents& result) {
    switch (event.type) {
        case SDL_QUIT:
            result.quit = true;
            break;
        case SDL_KEYDOWN:
            // Escape is acted on whichever window has focus; window events below are checked
            // against this window's id.
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                restoreDisplayMode();
                result.quit = true;
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowId()) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    clientWidth_ = event.window.data1;
                    clientHeight_ = event.window.data2;
                    glViewport(0, 0, clientWidth_, clientHeight_);
                    result.resized = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimised_ = false;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // Reported at most once: windowActive_ is never cleared, so later focus or
                    // expose events report nothing, and nothing is reported while minimised.
                    if (!minimised_ && !windowActive_) {
                        windowActive_ = true;
                        result.activated = true;
                    }
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    result.quit = true;
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

// Drains the whole queue; each event goes first to handle(), then to the listener. A quit seen in
// any pass stays in quitRequested_.
DisplayEvents DisplayWindow::pump() {
    DisplayEvents result;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event, result);
        if (listener_) listener_(event);
    }
    if (result.quit) quitRequested_ = true;
    return result;
}

DisplayEvents DisplayWindow::wait(int timeoutMs) {
    // A null event pointer only waits: the event stays on the queue for pump() to take.
    if (timeoutMs < 0) {
        SDL_WaitEvent(nullptr);
    } else {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
    }
    return pump();
}

void DisplayWindow::setTitle(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void DisplayWindow::swapBuffers() {
    if (window_ != nullptr) SDL_GL_SwapWindow(window_);
}

// Each step checks and clears its own flag, so repeated calls do nothing more.
void DisplayWindow::restoreDisplayMode() {
    if (fullscreenSet_ && window_ != nullptr) SDL_SetWindowFullscreen(window_, 0);
    fullscreenSet_ = false;
    if (cursorHidden_) SDL_ShowCursor(SDL_ENABLE);
    cursorHidden_ = false;
}

void DisplayWindow::close() {
    restoreDisplayMode();
    // The context is unbound and deleted while its window still exists; then the window goes, then
    // the video system. Each handle is nulled, so a second call does nothing.
    if (context_ != nullptr) {
        SDL_GL_MakeCurrent(window_, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
        context_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        sdl_video::stop();
        videoStarted_ = false;
    }
}

// 0 stands for no window.
uint32_t DisplayWindow::windowId() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

}  // namespace player
