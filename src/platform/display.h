// DisplayWindow: the show's one window over SDL2, with its OpenGL 1.x context, the display-mode
// switch of the full-screen setting, and the window events the main loop needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace player {

struct DisplaySettings {
    std::string title = "3DS Player";
    int width = 640;   // client size, in pixels
    int height = 480;
    // Full screen switches the display to width x height at 32 bits per pixel (or, when the
    // display has no such mode, covers the desktop) and hides the cursor; otherwise a normal
    // resizable window with a client area of exactly width x height.
    bool fullscreen = true;
};

// What one pass over the waiting events did.
struct DisplayEvents {
    bool quit = false;       // Escape was pressed or the window was closed: leave the main loop
    bool activated = false;  // windowActive went from false to true
    bool resized = false;    // the client size changed and the viewport followed it
};

enum class DisplayFailure {
    None,
    NoDisplay,          // nothing to show a window on; the capture mode is the way to render
    CreateWindow,       // the video system or the window could not be created
    ChoosePixelFormat,  // no OpenGL context with a suitable surface format
    SetPixelFormat,     // the context could not be bound to the window
};

// The text shown for a failure (the window-creation texts have two blanks after the colon).
const char* displayFailureMessage(DisplayFailure failure);

class DisplayWindow {
public:
    DisplayWindow() = default;
    ~DisplayWindow();  // close()
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Creates the window and its double-buffered RGB surface with 24 depth bits, makes the
    // OpenGL context current, sets the viewport to the client size and shows the window.
    // On failure the failure's message goes to a message box where one can be shown and always
    // to stderr, everything created is released, and false is returned: the caller exits with 1.
    // Refuses (NoDisplay) when DISPLAY and WAYLAND_DISPLAY are both unset, or when SDL ends up
    // with its offscreen or dummy driver, unless SDL_VIDEODRIVER asks for that driver.
    bool open(const DisplaySettings& settings);

    // Handles every waiting event and returns at once: a resize sets the viewport, the first
    // activation of a window that is not minimised sets windowActive, Escape restores the
    // display mode and asks to quit, closing the window asks to quit.
    DisplayEvents pump();
    // Called by pump for every event after the window has handled it (keys and the mouse for a
    // program that reacts to more than Escape).
    void setEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }
    // Sleeps until an event arrives or timeoutMs passes (negative: no limit), then pump().
    DisplayEvents wait(int timeoutMs);
    void swapBuffers();
    // Replaces the window's title (no effect while closed).
    void setTitle(const std::string& title);

    // Gives the display back its own mode and shows the cursor again; safe to call any number
    // of times, also before open or after close.
    void restoreDisplayMode();
    // Restores the display mode, releases the context, destroys the window and shuts the video
    // system down (if open() started it). Safe to call twice.
    void close();

    bool isOpen() const { return window_ != nullptr; }
    // Set by the first activation of a window that is not minimised; never cleared.
    bool windowActive() const { return windowActive_; }
    // Escape or a close request was seen; stays set.
    bool quitRequested() const { return quitRequested_; }
    int clientWidth() const { return clientWidth_; }
    int clientHeight() const { return clientHeight_; }
    // SDL's id of the window (0 when closed): lets tests address events to it.
    uint32_t windowId() const;
    DisplayFailure failure() const { return failure_; }

private:
    bool fail(DisplayFailure failure, const std::string& detail);
    void handle(const SDL_Event& event, DisplayEvents& result);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool videoStarted_ = false;
    bool fullscreenSet_ = false;  // the display mode is switched (or the desktop covered)
    bool cursorHidden_ = false;
    bool minimised_ = false;      // as the window events last reported it
    bool windowActive_ = false;
    bool quitRequested_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    DisplayFailure failure_ = DisplayFailure::None;
    std::function<void(const SDL_Event&)> listener_;
};

}  // namespace player
