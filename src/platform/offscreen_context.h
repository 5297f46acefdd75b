// OffscreenContext: a real OpenGL context without a display (on the desktop: Mesa through SDL's
// offscreen video driver). Used by the rendering tests, the inspector's rendering and the
// captures. A platform that renders only to a screen (the browser) does not define it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace player {

class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();  // close()
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Opens a width x height RGB surface with 24 depth bits, makes its context current and sets
    // the viewport to the whole surface. False with error() set when that fails. The process's
    // SDL video system must not already run another driver (such as a DisplayWindow's).
    bool open(int width, int height);
    void close();

    bool isOpen() const;
    bool makeCurrent();
    // Ends a frame. The surface is never shown, so it keeps the frame: readPixels after it
    // still returns what was drawn.
    void swapBuffers();

    // The frame as RGBA8, row 0 the top of the image; `rgba` is resized to width * height * 4
    // (no allocation once it has that size). Reads the buffer drawing goes to.
    void readPixels(std::vector<uint8_t>& rgba) const;

    int width() const { return width_; }
    int height() const { return height_; }
    // GL_RENDERER of the context (Mesa's software rasteriser: "llvmpipe ...").
    const char* renderer() const;
    const std::string& error() const { return error_; }

private:
    struct Surface;  // the platform's window and context
    std::unique_ptr<Surface> surface_;
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};

}  // namespace player
