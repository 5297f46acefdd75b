// The canvas's WebGL context through emscripten's html5 interface.
#include "platform/web/web_canvas.h"

#include <GL/gl.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

namespace player {

WebCanvas::~WebCanvas() { close(); }

// Calling close() first means that opening again replaces the earlier context instead of keeping
// both.
bool WebCanvas::open(const std::string& selector, int width, int height) {
    close();
    if (emscripten_set_canvas_element_size(selector.c_str(), width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
        error_ = "no canvas " + selector + " on the page";
        return false;
    }
    // The attributes start from emscripten's defaults. Versions 1.0 ask for WebGL 1.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = true;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attributes);
    // A created context has a positive handle. Zero or below means the browser refused.
    if (context <= 0) {
        error_ = "this browser gives the page no WebGL";
        return false;
    }
    // A context that cannot be made current is destroyed, so a failed open() holds none.
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        error_ = "the WebGL context cannot be made current";
        return false;
    }
    // The GL emulation sets its immediate mode up when a context is made through the browser
    // library (SDL, GLUT); a context made here tells it the same way.
    EM_ASM({
        Module.ctx = GLctx;
        Module.useWebGL = true;
        Browser.moduleContextCreatedCallbacks.forEach(function(created) { created(); });
    });
    // The handle is stored only after every step has succeeded, so close() destroys only a context
    // that open() completed. close() sets it to 0, which makes a second call do nothing.
    context_ = static_cast<int>(context);
    width_ = width;
    height_ = height;
    glViewport(0, 0, width, height);
    return true;
}

void WebCanvas::close() {
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    context_ = 0;
}

// The errors are drained one glGetError at a time. The limit of 16 keeps the loop from running on
// without end.
int WebCanvas::reportGlErrors(const char* where) {
    int count = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR && count < 16; e = glGetError()) {
        std::fprintf(stderr, "GL error 0x%04X %s\n", static_cast<unsigned>(e), where);
        ++count;
    }
    return count;
}

}  // namespace player
