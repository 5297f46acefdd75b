// The browser's canvas as the show's display: a WebGL 1 context on a page's <canvas>, drawn at a
// fixed size in pixels (the page scales the element to fit the window, with black bars).
#pragma once

#include <string>

namespace player {

class WebCanvas {
public:
    WebCanvas() = default;
    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Makes the canvas `selector` (a CSS selector such as "#show") `width` x `height` pixels,
    // creates its WebGL context without antialiasing (as the desktop's context) and with the
    // drawn frame kept until the next one (so that a page or a test can read it back), makes it
    // current and sets the viewport. False, with error() saying why, when WebGL is not there.
    bool open(const std::string& selector, int width, int height);
    // Gives the context back. Safe to call twice.
    void close();

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& error() const { return error_; }

    // Every OpenGL error raised since the last call, one "GL error 0x0500" line each on the
    // browser's console; the count of them.
    static int reportGlErrors(const char* where);

private:
    int context_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::string error_;
};

}  // namespace player
