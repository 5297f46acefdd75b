// The viewer page's program: 3ds-view's reader, framing, lighting, keys and playback on a
// canvas. The page's script writes the files a person picks or drops into /view/ and opens the
// scene; then it calls one frame per animation frame and hands keys and the mouse over.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/events.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_keys.h"
#include "view/scene_view.h"
#include "view/view_controls.h"

namespace player {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kKeyFramesPerSecond = 30.0;  // as 3ds-view plays without --fps

struct PageView {
    WebCanvas canvas;
    std::unique_ptr<SceneView> view;
    std::unique_ptr<ViewControls> controls;
    std::string message;  // why the last file did not open, or the notes of the one that did
    std::string title;
    double lastMs = -1.0;
};

PageView page;

}  // namespace
}  // namespace player

using namespace player;

extern "C" {

// Opens the canvas "#view"; 0, or 1 with view_message() saying why.
EMSCRIPTEN_KEEPALIVE int view_start() {
    if (page.canvas.width() > 0) return 0;
    if (!page.canvas.open("#view", kWidth, kHeight)) {
        page.message = page.canvas.error();
        return 1;
    }
    return 0;
}

// Opens the scene file at `path` (its maps beside it). 0 when it shows; otherwise the reader's
// code (as 3ds-view exits with 2), with view_message() giving the reader's words, and the
// scene shown before (if any) is gone.
EMSCRIPTEN_KEEPALIVE int view_open(const char* path) {
    page.controls.reset();
    page.view = std::make_unique<SceneView>();
    page.message.clear();
    const int32_t code = page.view->load(path);
    if (code != 0) {
        page.message = page.view->loadMessage();
        std::fprintf(stderr, "3ds-view: %s: %s\n", path, page.message.c_str());
        page.view.reset();
        return code;
    }
    page.view->prepare(static_cast<float>(kWidth) / static_cast<float>(kHeight));
    for (const std::string& note : page.view->notes()) {
        std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
        page.message += (page.message.empty() ? "" : "\n") + note;
    }
    page.controls = std::make_unique<ViewControls>(*page.view, page.view->firstFrame());
    page.lastMs = -1.0;
    WebCanvas::reportGlErrors("opening the scene");
    return 0;
}

// One frame at millisecond time `nowMs`: the playback moves on by the time since the last
// frame, and the scene is drawn. The key frame shown, or -1 without a scene.
EMSCRIPTEN_KEEPALIVE double view_frame(double nowMs) {
    if (!page.controls) return -1.0;
    Playback& playback = page.controls->playback();
    if (page.lastMs >= 0.0) playback.advance((nowMs - page.lastMs) / 1000.0 * kKeyFramesPerSecond);
    page.lastMs = nowMs;
    page.view->setFrame(static_cast<float>(playback.frame));
    page.view->draw(kWidth, kHeight);
    WebCanvas::reportGlErrors("in a frame");
    return playback.frame;
}

// A key pressed: `key` is the KeyboardEvent.key value. 1 when the viewer has a use for it.
EMSCRIPTEN_KEEPALIVE int view_key(const char* key, int shift, int ctrl, int alt) {
    const Key k = webKey(key);
    if (!page.controls || k == Key::Unknown) return 0;
    page.controls->handle(Event{KeyEvent{k, KeyModifiers{shift != 0, ctrl != 0, alt != 0}, true, false}});
    return 1;
}

// The mouse moved by (dx, dy) canvas pixels with the left button `held`.
EMSCRIPTEN_KEEPALIVE void view_drag(int x, int y, int dx, int dy, int held) {
    if (!page.controls) return;
    MouseMotionEvent motion{x, y, dx, dy, MouseButtons{held != 0, false, false}};
    page.controls->handle(Event{motion});
}

// The wheel turned by `notches` (above zero: away from the user, which zooms in).
EMSCRIPTEN_KEEPALIVE void view_wheel(float notches) {
    if (page.controls) page.controls->handle(Event{WheelEvent{0.0f, notches}});
}

EMSCRIPTEN_KEEPALIVE const char* view_message() { return page.message.c_str(); }

// "3ds-view - FILE - frame F of A..B - camera NAME", as the desktop viewer's title.
EMSCRIPTEN_KEEPALIVE const char* view_title() {
    page.title = page.controls ? page.controls->title() : std::string();
    return page.title.c_str();
}

}  // extern "C"
