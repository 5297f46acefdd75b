// DisplayWindow on the desktop, over SDL2: window, OpenGL context, display mode and window events.
#include "platform/display.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "platform/desktop/read_back_present.h"
#include "platform/desktop/sdl_events.h"
#include "platform/desktop/sdl_video.h"

namespace player {

namespace {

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
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
        start = end + 1;
    }
    return false;
}

bool isInvisibleDriver(const std::string& driver) { return driver == "offscreen" || driver == "dummy"; }

// The first display's mode of exactly width x height, at 32 bits per pixel where it has one
// and at the desktop's refresh rate where it has that; false when it has no such size.
bool findExactMode(int width, int height, SDL_DisplayMode& found) {
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    int best = -1;
    for (int i = 0, count = SDL_GetNumDisplayModes(0); i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height) continue;
        const int score = (SDL_BITSPERPIXEL(mode.format) >= 24 ? 2 : 0) + (mode.refresh_rate == desktop.refresh_rate ? 1 : 0);
        if (score > best) {
            best = score;
            found = mode;
        }
    }
    return best >= 0;
}

// How full screen shows a picture of width x height: in the display's mode of that size when
// it has one (the mode SDL calls closest, larger or of another shape, would show the picture
// small or stretched), otherwise over the desktop in the desktop's mode.
struct FullscreenChoice {
    bool switchMode = false;
    SDL_DisplayMode mode{};
    Uint32 flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
};

FullscreenChoice chooseFullscreen(int width, int height) {
    FullscreenChoice choice;
    choice.switchMode = findExactMode(width, height, choice.mode);
    if (choice.switchMode) choice.flag = SDL_WINDOW_FULLSCREEN;
    return choice;
}

}  // namespace

// The desktop window's state: SDL's window and context, the scaling texture or the read-back
// presenter, and what the interface's accessors report.
struct DisplayWindow::Native {
    bool open(const DisplaySettings& settings);
    DisplayEvents pump();
    DisplayEvents wait(int timeoutMs);
    void swapBuffers();
    void setTitle(const std::string& title);
    bool setFullscreen(bool on);
    void restoreDisplayMode();
    void close();

    bool fail(DisplayFailure failure, const std::string& detail);
    void hideCursor();
    // Reads whether the display runs the picture's mode (when `switchMode` asked for it) and
    // its refresh rate.
    void readDisplayMode(bool switchMode);
    void handle(const SDL_Event& event, DisplayEvents& result);
    // Reads the drawable size and chooses the picture area, the render size and the viewport.
    void layout();
    // Makes the texture the picture is copied into hold renderWidth_ x renderHeight_; false
    // when the driver cannot have such a texture.
    bool prepareScaling();
    void drawScaledPicture();
    void releaseScaling();
    uint32_t windowId() const { return gl_.window != nullptr ? SDL_GetWindowID(gl_.window) : 0; }
    void emit(const Event& event) {
        if (listener_) listener_(event);
    }

    sdl_video::GlWindow gl_;
    DisplaySettings settings_;
    bool fullscreenSet_ = false;  // the display mode is switched (or the desktop covered)
    bool modeSwitched_ = false;
    bool cursorHidden_ = false;
    bool minimised_ = false;      // as the window events last reported it
    bool windowActive_ = false;
    bool quitRequested_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    // The window's client size in points before it went full screen: where setFullscreen(false)
    // takes it back to.
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
    bool resizePending_ = false;  // a switch changed the client size; the next pump() reports it
    int renderWidth_ = 0;
    int renderHeight_ = 0;
    PictureArea area_;
    bool scaled_ = false;
    ReadBackPresenter readBack_;  // prepared while the scaled picture is read back
    unsigned texture_ = 0;  // GL texture name of the scaled picture, 0 = none
    int textureWidth_ = 0;  // its size: powers of two, as OpenGL 1.1 wants them
    int textureHeight_ = 0;
    SwapSync sync_ = SwapSync::Off;
    int refreshRate_ = 60;
    DisplayFailure failure_ = DisplayFailure::None;
    std::function<void(const Event&)> listener_;
};

bool DisplayWindow::Native::fail(DisplayFailure failure, const std::string& detail) {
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

bool DisplayWindow::Native::open(const DisplaySettings& settings) {
    close();
    settings_ = settings;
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
    gl_.videoStarted = true;
    const std::string driver = sdl_video::currentDriver();
    if (isInvisibleDriver(driver) && !userAskedForDriver(driver)) {
        return fail(DisplayFailure::NoDisplay, "SDL chose its " + driver + " video driver");
    }

    if (!sdl_video::requestSurface(error)) return fail(DisplayFailure::ChoosePixelFormat, error);

    // Created hidden so that the first activation arrives once the context is current.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    int width = settings.windowWidth, height = settings.windowHeight;
    windowedWidth_ = width;
    windowedHeight_ = height;
    resizePending_ = false;
    FullscreenChoice choice;
    if (settings.fullscreen) {
        choice = chooseFullscreen(settings.width, settings.height);
        flags |= choice.flag;
        // At the display's top-left corner, where the switched mode shows the screen, and
        // covering the desktop when its mode is kept: without a window manager nobody else
        // moves or sizes the window.
        SDL_Rect bounds{0, 0, settings.width, settings.height};
        SDL_GetDisplayBounds(0, &bounds);
        x = bounds.x;
        y = bounds.y;
        width = choice.switchMode ? settings.width : bounds.w;
        height = choice.switchMode ? settings.height : bounds.h;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    gl_.window = SDL_CreateWindow(settings.title.c_str(), x, y, width, height, flags);
    if (gl_.window == nullptr) return fail(DisplayFailure::CreateWindow, sdl_video::lastError());
    if (settings.fullscreen) {
        // The mode takes effect when the window is shown; a refused mode leaves the desktop's
        // and the picture is then scaled into its area like on a display without the mode.
        if (choice.switchMode) SDL_SetWindowDisplayMode(gl_.window, &choice.mode);
        fullscreenSet_ = true;
        hideCursor();
    }

    if (!gl_.createContext()) return fail(DisplayFailure::ChoosePixelFormat, sdl_video::lastError());
    if (!gl_.makeCurrent()) return fail(DisplayFailure::SetPixelFormat, sdl_video::lastError());

    if (!settings.vsync) {
        SDL_GL_SetSwapInterval(0);
        sync_ = SwapSync::Off;
    } else if (SDL_GL_SetSwapInterval(-1) == 0) {
        sync_ = SwapSync::Adaptive;
    } else {
        sync_ = SDL_GL_SetSwapInterval(1) == 0 ? SwapSync::On : SwapSync::Off;
    }

    SDL_ShowWindow(gl_.window);
    SDL_RaiseWindow(gl_.window);
    readDisplayMode(choice.switchMode);
    layout();
    minimised_ = (SDL_GetWindowFlags(gl_.window) & SDL_WINDOW_MINIMIZED) != 0;
    return true;
}

void DisplayWindow::Native::hideCursor() {
    SDL_ShowCursor(SDL_DISABLE);
    cursorHidden_ = true;
}

void DisplayWindow::Native::readDisplayMode(bool switchMode) {
    SDL_DisplayMode current{};
    modeSwitched_ = false;
    if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(gl_.window), 0), &current) == 0) {
        modeSwitched_ = switchMode && current.w == settings_.width && current.h == settings_.height;
        if (current.refresh_rate > 0) refreshRate_ = current.refresh_rate;
    }
}

bool DisplayWindow::Native::setFullscreen(bool on) {
    if (gl_.window == nullptr) {
        std::fprintf(stderr, "Cannot switch full screen %s: no window is open.\n", on ? "on" : "off");
        return false;
    }
    if (on == fullscreenSet_) return true;
    const int oldClientWidth = clientWidth_, oldClientHeight = clientHeight_;
    const int oldRenderWidth = renderWidth_, oldRenderHeight = renderHeight_;
    FullscreenChoice choice;
    if (on) {
        SDL_GetWindowSize(gl_.window, &windowedWidth_, &windowedHeight_);
        choice = chooseFullscreen(settings_.width, settings_.height);
        // A refused mode switch leaves the desktop's mode, as when the display has none.
        bool switched = choice.switchMode && SDL_SetWindowDisplayMode(gl_.window, &choice.mode) == 0 &&
                        SDL_SetWindowFullscreen(gl_.window, SDL_WINDOW_FULLSCREEN) == 0;
        if (!switched) {
            choice.switchMode = false;
            switched = SDL_SetWindowFullscreen(gl_.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
        }
        if (!switched) {
            std::fprintf(stderr, "Cannot switch to full screen: %s\n", sdl_video::lastError().c_str());
            return false;
        }
        fullscreenSet_ = true;
        hideCursor();
    } else {
        if (SDL_SetWindowFullscreen(gl_.window, 0) != 0) {
            std::fprintf(stderr, "Cannot leave full screen: %s\n", sdl_video::lastError().c_str());
            return false;
        }
        restoreDisplayMode();  // the cursor
        // A window opened full screen was made fixed in size; in a window it is resizable.
        SDL_SetWindowResizable(gl_.window, SDL_TRUE);
        SDL_SetWindowSize(gl_.window, windowedWidth_, windowedHeight_);
    }
    readDisplayMode(choice.switchMode);
    layout();
    // The window system may report the new size later as well; then pump() lays out again.
    resizePending_ = resizePending_ || clientWidth_ != oldClientWidth || clientHeight_ != oldClientHeight ||
                     renderWidth_ != oldRenderWidth || renderHeight_ != oldRenderHeight;
    return true;
}

void DisplayWindow::Native::layout() {
    SDL_GL_GetDrawableSize(gl_.window, &clientWidth_, &clientHeight_);
    // Full screen on anything but the picture's own size: the desktop's mode was kept, or the
    // switch was refused.
    scaled_ = fullscreenSet_ && (clientWidth_ != settings_.width || clientHeight_ != settings_.height);
    if (scaled_) {
        area_ = fitPictureArea(clientWidth_, clientHeight_, settings_.width, settings_.height);
        renderWidth_ = settings_.sharp ? area_.width : settings_.width;
        renderHeight_ = settings_.sharp ? area_.height : settings_.height;
        // Read back where that is the cheaper way, else through a texture; without either,
        // the show is drawn over the whole window.
        const ReadBackPresenter::Layout put{clientWidth_, clientHeight_, renderWidth_, renderHeight_,
                                            area_.x,      area_.y,       area_.width,  area_.height};
        if (readBack_.prepare(gl_.window, gl_.context, put)) {
            releaseScaling();
        } else {
            scaled_ = prepareScaling();
        }
    }
    if (!scaled_) {
        readBack_.release();
        releaseScaling();  // back in a window, or the texture could not be had
        area_ = {0, 0, clientWidth_, clientHeight_};
        renderWidth_ = clientWidth_;
        renderHeight_ = clientHeight_;
    }
    glViewport(0, 0, renderWidth_, renderHeight_);
    // A scaled frame's clears need not touch more than the part that is shown: on a software
    // renderer clearing the whole desktop each frame costs as much as drawing the picture.
    // (Read back, the show draws on a drawable of the picture's own size.)
    if (scaled_ && !readBack_.prepared()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, renderWidth_, renderHeight_);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

namespace {

// OpenGL 1.2's edge clamp (every Mesa has it): 1.1's GL_CLAMP would blend the picture's
// outer texels with the black border colour.
constexpr GLint kClampToEdge = 0x812F;

int powerOfTwoAtLeast(int size) {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

}  // namespace

bool DisplayWindow::Native::prepareScaling() {
    const int width = powerOfTwoAtLeast(renderWidth_), height = powerOfTwoAtLeast(renderHeight_);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > maxSize || height > maxSize || renderWidth_ > clientWidth_ || renderHeight_ > clientHeight_) {
        releaseScaling();
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glPushAttrib(GL_TEXTURE_BIT);
    if (texture_ == 0) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (width != textureWidth_ || height != textureHeight_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        textureWidth_ = width;
        textureHeight_ = height;
    }
    // Drawn one to one, a texel is a pixel; scaled, neighbouring texels blend.
    const bool oneToOne = renderWidth_ == area_.width && renderHeight_ == area_.height;
    const GLint filter = oneToOne ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, kClampToEdge);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, kClampToEdge);
    glPopAttrib();
    if (glGetError() != GL_NO_ERROR) {
        releaseScaling();
        return false;
    }
    return true;
}

void DisplayWindow::Native::releaseScaling() {
    if (texture_ != 0 && gl_.context != nullptr) glDeleteTextures(1, &texture_);
    texture_ = 0;
    textureWidth_ = textureHeight_ = 0;
}

void DisplayWindow::Native::drawScaledPicture() {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrix);
        glPushMatrix();
        glLoadIdentity();
    }

    glBindTexture(GL_TEXTURE_2D, texture_);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, renderWidth_, renderHeight_);
    // The texture is larger than the picture: its last row and column are repeated beside it,
    // so that the scaled edge blends with itself instead of with what the texture held there.
    if (textureHeight_ > renderHeight_) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, renderHeight_, 0, renderHeight_ - 1, renderWidth_, 1);
    }
    if (textureWidth_ > renderWidth_) {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, renderWidth_, 0, renderWidth_ - 1, 0, 1, renderHeight_);
    }

    for (GLenum state : {GL_ALPHA_TEST, GL_BLEND, GL_COLOR_MATERIAL, GL_CULL_FACE, GL_DEPTH_TEST, GL_DITHER, GL_FOG,
                         GL_LIGHTING, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
                         GL_TEXTURE_1D}) {
        glDisable(state);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Only the bars are cleared: the picture covers the rest.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    const bool sideBars = area_.width < clientWidth_;
    const PictureArea bars[2] = {
        sideBars ? PictureArea{0, 0, area_.x, clientHeight_} : PictureArea{0, 0, clientWidth_, area_.y},
        sideBars ? PictureArea{area_.x + area_.width, 0, clientWidth_ - area_.x - area_.width, clientHeight_}
                 : PictureArea{0, area_.y + area_.height, clientWidth_, clientHeight_ - area_.y - area_.height}};
    for (const PictureArea& bar : bars) {
        if (bar.width <= 0 || bar.height <= 0) continue;
        glScissor(bar.x, bar.y, bar.width, bar.height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);

    glViewport(area_.x, area_.y, area_.width, area_.height);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float u = float(renderWidth_) / float(textureWidth_);
    const float v = float(renderHeight_) / float(textureHeight_);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(u, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(u, v);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, v);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    for (GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(matrix);
        glPopMatrix();
    }
    glPopAttrib();
}

void DisplayWindow::Native::handle(const SDL_Event& event, DisplayEvents& result) {
    switch (event.type) {
        case SDL_QUIT:
            result.quit = true;
            emit(WindowClosedEvent{});
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                restoreDisplayMode();
                result.quit = true;
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != windowId()) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The event carries the size in points; the viewport wants pixels.
                    layout();
                    result.resized = true;
                    emit(WindowResizedEvent{clientWidth_, clientHeight_});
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
                    // What the window showed may be gone; the picture goes out with every frame.
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) readBack_.barsLost();
                    if (!minimised_ && !windowActive_) {
                        windowActive_ = true;
                        result.activated = true;
                    }
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    result.quit = true;
                    emit(WindowClosedEvent{});
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

DisplayEvents DisplayWindow::Native::pump() {
    DisplayEvents result;
    result.resized = resizePending_;
    resizePending_ = false;
    if (result.resized) emit(WindowResizedEvent{clientWidth_, clientHeight_});
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle(event, result);
        if (std::optional<Event> input = sdl_events::translateInput(event)) emit(*input);
        if (event.type == SDL_DROPFILE) SDL_free(event.drop.file);
    }
    if (result.quit) quitRequested_ = true;
    return result;
}

DisplayEvents DisplayWindow::Native::wait(int timeoutMs) {
    if (timeoutMs < 0) {
        SDL_WaitEvent(nullptr);
    } else {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
    }
    return pump();
}

void DisplayWindow::Native::setTitle(const std::string& title) {
    if (gl_.window != nullptr) SDL_SetWindowTitle(gl_.window, title.c_str());
}

void DisplayWindow::Native::swapBuffers() {
    if (gl_.window == nullptr) return;
    if (readBack_.prepared()) {
        readBack_.present();
        return;
    }
    if (scaled_) drawScaledPicture();
    SDL_GL_SwapWindow(gl_.window);
}

void DisplayWindow::Native::restoreDisplayMode() {
    if (fullscreenSet_ && gl_.window != nullptr) SDL_SetWindowFullscreen(gl_.window, 0);
    fullscreenSet_ = false;
    modeSwitched_ = false;
    if (cursorHidden_) SDL_ShowCursor(SDL_ENABLE);
    cursorHidden_ = false;
}

void DisplayWindow::Native::close() {
    restoreDisplayMode();
    readBack_.release();
    releaseScaling();
    gl_.release();
    scaled_ = false;
    sync_ = SwapSync::Off;
    refreshRate_ = 60;
}


// The interface's members, over the state above.

DisplayWindow::DisplayWindow() : native_(std::make_unique<Native>()) {}
DisplayWindow::~DisplayWindow() { native_->close(); }

bool DisplayWindow::open(const DisplaySettings& settings) { return native_->open(settings); }
DisplayEvents DisplayWindow::pump() { return native_->pump(); }
void DisplayWindow::setEventListener(std::function<void(const Event&)> listener) {
    native_->listener_ = std::move(listener);
}
DisplayEvents DisplayWindow::wait(int timeoutMs) { return native_->wait(timeoutMs); }
void DisplayWindow::swapBuffers() { native_->swapBuffers(); }
void DisplayWindow::setTitle(const std::string& title) { native_->setTitle(title); }
bool DisplayWindow::setFullscreen(bool on) { return native_->setFullscreen(on); }
bool DisplayWindow::fullscreen() const { return native_->fullscreenSet_; }
void DisplayWindow::restoreDisplayMode() { native_->restoreDisplayMode(); }
void DisplayWindow::close() { native_->close(); }
bool DisplayWindow::isOpen() const { return native_->gl_.window != nullptr; }
bool DisplayWindow::windowActive() const { return native_->windowActive_; }
bool DisplayWindow::quitRequested() const { return native_->quitRequested_; }
int DisplayWindow::clientWidth() const { return native_->clientWidth_; }
int DisplayWindow::clientHeight() const { return native_->clientHeight_; }
int DisplayWindow::renderWidth() const { return native_->renderWidth_; }
int DisplayWindow::renderHeight() const { return native_->renderHeight_; }
PictureArea DisplayWindow::pictureArea() const { return native_->area_; }
bool DisplayWindow::scaled() const { return native_->scaled_; }
bool DisplayWindow::modeSwitched() const { return native_->modeSwitched_; }
bool DisplayWindow::presentsByReadBack() const { return native_->readBack_.prepared(); }
bool DisplayWindow::scaledByWindowSystem() const { return native_->readBack_.scaledByServer(); }
SwapSync DisplayWindow::swapSync() const { return native_->readBack_.prepared() ? SwapSync::Off : native_->sync_; }
int DisplayWindow::refreshRate() const { return native_->refreshRate_; }
uint32_t DisplayWindow::windowId() const { return native_->windowId(); }
DisplayFailure DisplayWindow::failure() const { return native_->failure_; }

}  // namespace player
