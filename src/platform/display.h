// DisplayWindow: the show's one window with its OpenGL 1.x context, the full-screen setting
// (a display-mode switch where the display has the picture's mode) and the window's events.
//
// This is the platform's interface: every platform defines DisplayWindow's members in its own
// folder (src/platform/desktop over SDL2, a browser's beside it) and the build links exactly one
// of them. What every platform shares (fitPictureArea, displayFailureMessage) is defined in
// src/platform itself. A platform without some of what is described here (a browser has no
// display modes) does the nearest thing and says so in its own folder.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/events.h"

namespace player {

struct DisplaySettings {
    std::string title = "3DS Player";
    // The show's picture, in pixels: the display mode full screen asks for, and the size the
    // show is drawn at when the display has no such mode.
    int width = 640;
    int height = 480;
    // Full screen switches the display to width x height at 32 bits per pixel when it offers
    // exactly that mode. Otherwise it keeps the desktop's mode, covers the desktop and shows the
    // picture scaled up into the largest centred area of its shape, with black bars around.
    // The cursor is hidden either way. Windowed: a resizable window whose client area starts
    // at windowWidth x windowHeight, drawn at its own size.
    bool fullscreen = true;
    int windowWidth = 640;
    int windowHeight = 480;
    // When the picture is scaled up, draw it at the area's own size instead (sharper, slower on
    // a software renderer; point sizes and line widths stay in pixels, so they look thinner).
    bool sharp = false;
    // Wait for the display's refresh on each swap (adaptive where the driver offers it).
    bool vsync = true;
};

// Where the picture is shown in a drawable, in pixels, x and y from the bottom-left as OpenGL
// counts them.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PictureArea&) const = default;
};

// The largest area of the picture's shape centred in a drawable of the given size.
PictureArea fitPictureArea(int drawableWidth, int drawableHeight, int pictureWidth, int pictureHeight);

// What the driver accepted for waiting on the display's refresh.
enum class SwapSync {
    Off,       // not asked for, or refused: a swap returns at once
    On,        // every swap waits for the next refresh
    Adaptive,  // waits, except that a late frame is shown at once instead of a refresh later
};

// What one pass over the waiting events did.
struct DisplayEvents {
    bool quit = false;       // Escape was pressed or the window was closed: leave the main loop
    bool activated = false;  // windowActive went from false to true
    bool resized = false;    // the client size (or the size drawn at) changed and the viewport followed it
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
    DisplayWindow();
    ~DisplayWindow();  // close()
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Creates the window and its double-buffered RGB surface with 24 depth bits, makes the
    // OpenGL context current, asks for the swap sync, shows the window at the top-left corner
    // of the display when full screen, and sets the viewport to the size the show draws at.
    // On failure the failure's message goes to a message box where one can be shown and always
    // to stderr, everything created is released, and false is returned: the caller exits with 1.
    // Desktop: refuses (NoDisplay) when DISPLAY and WAYLAND_DISPLAY are both unset, or when SDL
    // ends up with its offscreen or dummy driver, unless SDL_VIDEODRIVER asks for that driver.
    bool open(const DisplaySettings& settings);

    // Handles every waiting event and returns at once: a resize sets the viewport (and places
    // the picture area again), the first activation of a window that is not minimised sets
    // windowActive, Escape restores the display mode and asks to quit, closing the window asks
    // to quit.
    DisplayEvents pump();
    // Called by pump for every key, mouse, wheel and file-drop event, and for the window's
    // resize and close, after the window has handled it (Escape reaches the listener too, once
    // the window has asked to quit).
    void setEventListener(std::function<void(const Event&)> listener);
    // Sleeps until an event arrives or timeoutMs passes (negative: no limit), then pump().
    DisplayEvents wait(int timeoutMs);
    // Presents the frame. When the picture is scaled, the drawn picture (renderWidth x
    // renderHeight at the bottom-left of the back buffer) is shown over the picture area with
    // black around it: where the platform reads it back (presentsByReadBack), without a swap;
    // otherwise copied into a texture drawn over the picture area before the swap. Every GL
    // state is kept as it was.
    void swapBuffers();
    // Replaces the window's title (no effect while closed).
    void setTitle(const std::string& title);

    // Switches an open window to full screen or back while the show runs, keeping the OpenGL
    // context and every texture. Full screen follows the same rules as open() with
    // DisplaySettings::fullscreen; back in a window, the display has its own mode again, the
    // cursor shows and the client area is the one the window had before (windowWidth x
    // windowHeight for a window opened full screen). The viewport, the render size and the
    // picture area follow, and the next pump() reports `resized` when the client size or the
    // size drawn at changed.
    // False, with the reason on stderr, when the window is closed or the window system refuses
    // the switch: the window then stays as it was.
    bool setFullscreen(bool on);
    // True while the window is full screen (the display's mode switched or the desktop covered).
    bool fullscreen() const;

    // Gives the display back its own mode and shows the cursor again; safe to call any number
    // of times, also before open or after close.
    void restoreDisplayMode();
    // Restores the display mode, releases the context, destroys the window and shuts the video
    // system down (if open() started it). Safe to call twice.
    void close();

    bool isOpen() const;
    // Set by the first activation of a window that is not minimised; never cleared.
    bool windowActive() const;
    // Escape or a close request was seen; stays set.
    bool quitRequested() const;
    // The window's drawable size, in pixels (more than its size in points on a HiDPI screen).
    int clientWidth() const;
    int clientHeight() const;
    // The size the show draws at, from the bottom-left of the drawable, and where the picture
    // is shown. Without scaling they are the whole drawable.
    int renderWidth() const;
    int renderHeight() const;
    PictureArea pictureArea() const;
    bool scaled() const;
    // True while the scaled picture is read back and put into the window by the window system
    // rather than drawn through a texture: the cheaper way where OpenGL draws on the CPU (the
    // desktop, on X11: platform/desktop/read_back_present.h). The show then draws on a
    // drawable of the picture's own size.
    bool presentsByReadBack() const;
    // True while the picture read back is shown larger than drawn and the window system scales
    // it (the X server's RENDER); false when the player scales it itself, or nothing is.
    bool scaledByWindowSystem() const;
    // True while the display runs the picture's own mode.
    bool modeSwitched() const;
    // Off while the picture is read back: no swap waits then.
    SwapSync swapSync() const;
    // The display's refresh rate in Hz, 60 when the display does not tell.
    int refreshRate() const;
    // The window system's id of the window (0 when closed): lets tests address events to it.
    uint32_t windowId() const;
    DisplayFailure failure() const;

private:
    // The platform's own part: its window and context handles and every state above. Defined
    // by each platform beside its definitions of the members.
    struct Native;
    std::unique_ptr<Native> native_;
};

}  // namespace player
