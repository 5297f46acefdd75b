// Start-up and shut-down of SDL's video system and the OpenGL surface request, shared by the
// display window and the offscreen context. Used inside src/platform/desktop only.
#pragma once

#include <string>

struct SDL_Window;

namespace player::sdl_video {

// A window with its OpenGL context, and whether start() was called for them: the teardown the
// display window and the offscreen context share.
struct GlWindow {
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    bool videoStarted = false;

    // Creates the context on `window` and makes it current; false (context left null or
    // released by release()) when either step fails.
    bool createContext();
    bool makeCurrent();
    // Releases the context, destroys the window and stops the video system, each only if it
    // is there. Safe to call twice.
    void release();
};

// Starts the video system (reference-counted by SDL). With `forcedDriver` that driver is used
// whatever SDL_VIDEODRIVER says. False with `error` set on failure.
bool start(const char* forcedDriver, std::string& error);
void stop();

// The name of the running video driver, "" when none runs.
std::string currentDriver();

// Asks for an OpenGL 1.x compatibility context on an RGB surface of 8 bits a channel with
// 24 depth bits, double-buffered. False with `error` set when SDL refuses an attribute.
bool requestSurface(std::string& error);

// SDL's last error text.
std::string lastError();

}  // namespace player::sdl_video
