// The viewer page's program: 3ds-view's reader, framing, lighting, keys, overlays and playback on
// a canvas. The page's script writes the files a person picks or drops into /view/ and opens
// their scenes; then it calls one frame per animation frame and hands keys and the mouse over.
// The keys are 3ds-view's key table (view_keys), which the page also reads for its key list.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/asset_path.h"
#include "platform/events.h"
#include "platform/web/gl_restore.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_keys.h"
#include "view/gltf_export.h"
#include "view/scene_view.h"
#include "view/shown_glb.h"
#include "view/view_controls.h"
#include "view/view_keys.h"

namespace player {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kKeyFramesPerSecond = 30.0;  // as 3ds-view plays without --fps

// What view_key tells the page to do, beyond what the program did itself.
enum KeyAnswer : int {
    kKeyUnused = 0,          // no action in the key table (the browser keeps the key)
    kKeyDone = 1,            // done by the program
    kKeyFullscreen = 2,      // the page goes to full screen or back
    kKeyClosed = 3,          // the files were closed (3ds-view quits): the page asks for others
    kKeySaveGltf = 4,        // the page saves the shown file as glTF (view_save_glb)
};

struct PageView {
    WebCanvas canvas;
    std::vector<std::string> files;  // the scenes opened together, in order
    size_t current = 0;
    std::unique_ptr<SceneView> view;  // the current file's, when it loaded
    SceneView empty;                  // what the controls hold while no file is shown
    std::unique_ptr<ViewControls> controls;
    // What the person chose (pose, up axis, guides, light level), kept from file to file.
    ViewSettings settings{.guessUp = true, .guessPose = true};
    int lightLevel = 0;
    std::string message;  // why the current file did not open, or the notes of the one that did
    std::string text;     // the last string handed to the page
    double lastMs = -1.0;
};

PageView page;

// Keeps the current view's choices for the next file, as 3ds-view does.
void remember() {
    if (!page.view) return;
    page.settings = page.view->settings();
    page.settings.angles = ViewAngles{};
    page.lightLevel = page.view->lightLevel();
}

// Shows file `index` of the list: 0, or the reader's code with page.message saying why.
int show(size_t index) {
    remember();
    if (page.view) page.view->releaseTextures();
    page.view.reset();
    page.current = index;
    page.message.clear();
    page.lastMs = -1.0;
    const std::string& path = page.files[index];
    auto view = std::make_unique<SceneView>();
    const int32_t code = view->load(path);
    if (code != 0) {
        page.message = view->loadMessage();
        std::fprintf(stderr, "3ds-view: %s: %s\n", path.c_str(), page.message.c_str());
        if (page.controls) page.controls->attach(page.empty, 0.0);
        return code;
    }
    for (const std::string& warning : view->warnings()) std::fprintf(stderr, "3ds-view: warning: %s\n", warning.c_str());
    view->setSettings(page.settings);
    view->prepare(static_cast<float>(kWidth) / static_cast<float>(kHeight));
    view->setLightLevel(page.lightLevel);
    for (const std::string& note : view->notes()) {
        std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
        page.message += (page.message.empty() ? "" : "\n") + note;
    }
    page.view = std::move(view);
    if (page.controls) page.controls->attach(*page.view, page.view->firstFrame());
    else page.controls = std::make_unique<ViewControls>(*page.view, page.view->firstFrame());
    WebCanvas::reportGlErrors("opening the scene");
    return 0;
}

const char* handOver(std::string text) {
    page.text = std::move(text);
    return page.text.c_str();
}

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

// Opens the scene files at `paths` (one a line, their maps beside them) and shows the first:
// the viewer's keys for the next and the previous file go round them. 0 when it shows;
// otherwise the reader's code (as 3ds-view exits with 2), with view_message() giving the
// reader's words; the files shown before are gone either way.
EMSCRIPTEN_KEEPALIVE int view_open(const char* paths) {
    if (page.view) remember();
    page.files.clear();
    std::istringstream lines(paths);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) page.files.push_back(line);
    if (page.files.empty()) {
        if (page.view) page.view->releaseTextures();
        page.view.reset();
        page.message = "no scene file";
        return 1;
    }
    return show(0);
}

// Closes the files (the page shows its open panel again).
EMSCRIPTEN_KEEPALIVE void view_close() {
    remember();
    if (page.view) page.view->releaseTextures();
    page.view.reset();
    page.files.clear();
    if (page.controls) page.controls->attach(page.empty, 0.0);
}

// One frame at millisecond time `nowMs`: the playback moves on by the time since the last
// frame, the scene is drawn and the help or the file's summary over it when asked for. The key
// frame shown, or -1 without a scene.
EMSCRIPTEN_KEEPALIVE double view_frame(double nowMs) {
    if (!page.view || !page.controls) return -1.0;
    const double seconds = page.lastMs >= 0.0 ? (nowMs - page.lastMs) / 1000.0 : 0.0;
    page.lastMs = nowMs;
    page.controls->drawFrame(seconds, kKeyFramesPerSecond, kWidth, kHeight);
    WebCanvas::reportGlErrors("in a frame");
    return page.controls->playback().frame;
}

// A key pressed or let go: `key` is the KeyboardEvent.key value. What the key table says the
// key does (see KeyAnswer); the modifiers are kept for the drags either way.
EMSCRIPTEN_KEEPALIVE int view_key(const char* key, int down, int shift, int ctrl, int alt) {
    const Key k = webKey(key);
    const KeyModifiers modifiers{shift != 0, ctrl != 0, alt != 0};
    if (page.controls) page.controls->handle(Event{KeyEvent{Key::Unknown, modifiers, down != 0, false}});
    const std::optional<ViewAction> action = actionForKey(k);
    if (!action || down == 0 || ctrl != 0 || alt != 0) return kKeyUnused;
    switch (*action) {
        case ViewAction::ToggleFullscreen: return kKeyFullscreen;
        case ViewAction::SaveGltf: return page.view ? kKeySaveGltf : kKeyUnused;
        case ViewAction::Quit:
            if (page.files.empty()) return kKeyUnused;
            view_close();
            return kKeyClosed;
        case ViewAction::NextFile:
        case ViewAction::PreviousFile:
            if (page.files.empty()) return kKeyUnused;
            show(*action == ViewAction::NextFile ? (page.current + 1) % page.files.size()
                                                 : (page.current + page.files.size() - 1) % page.files.size());
            return kKeyDone;
        default:
            // The rest act on a shown scene.
            if (!page.view || !page.controls) return kKeyUnused;
            page.controls->act(*action);
            return kKeyDone;
    }
}

// The mouse moved by (dx, dy) canvas pixels with the left and middle buttons as `left` and
// `middle` say and Shift as `shift` says.
EMSCRIPTEN_KEEPALIVE void view_drag(int x, int y, int dx, int dy, int left, int middle, int shift) {
    if (!page.view || !page.controls) return;
    page.controls->handle(Event{KeyEvent{Key::Unknown, KeyModifiers{shift != 0, false, false}, false, false}});
    MouseMotionEvent motion{x, y, dx, dy, MouseButtons{left != 0, middle != 0, false}};
    page.controls->handle(Event{motion});
}

// The wheel turned by `notches` (above zero: away from the user, which zooms in).
EMSCRIPTEN_KEEPALIVE void view_wheel(float notches) {
    if (page.view && page.controls) page.controls->handle(Event{WheelEvent{0.0f, notches}});
}

// The help over the scene on or off, as its key does (the page's button).
EMSCRIPTEN_KEEPALIVE void view_toggle_help() {
    if (page.view && page.controls) page.controls->act(ViewAction::ToggleHelp);
}

EMSCRIPTEN_KEEPALIVE const char* view_message() { return page.message.c_str(); }

// The shown file as a .glb, written to /export/NAME.glb for the page to download: its path, or
// an empty text with view_message saying why not.
EMSCRIPTEN_KEEPALIVE const char* view_save_glb() {
    if (!page.view) return handOver("");
    GltfAsset asset;
    std::string error;
    if (!shownAsset(*page.view, asset, error)) {
        page.message = error;
        return handOver("");
    }
    for (const std::string& note : asset.notes) std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
    std::filesystem::create_directories("/export");
    const std::string path = "/export/" + savedGlbName(page.view->file()).string();
    const std::vector<uint8_t> bytes = glbBytes(asset);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        page.message = "cannot write " + path;
        return handOver("");
    }
    return handOver(path);
}

// The names of the map files the scene file at `path` names (their last path component, each
// once, one a line), for a page that fetches a scene and then the maps beside it; empty when
// the file does not read.
EMSCRIPTEN_KEEPALIVE const char* view_scene_maps(const char* path) {
    SceneView probe;
    if (probe.load(path) != 0) return handOver({});
    std::set<std::string> names;
    std::string text;
    for (const TextureEntry* entry : probe.scene().textures) {
        const std::string name(assetBaseName(entry->fileName));
        if (!name.empty() && names.insert(name).second) text += name + "\n";
    }
    return handOver(text);
}

// After the canvas's WebGL context was lost and given back: the maps and the GL state as they
// were (see gl_restore.h); the file, camera and pose were never lost. The count of textures
// uploaded again.
EMSCRIPTEN_KEEPALIVE int view_context_restored() {
    const int textures = restoreGlContext();
    WebCanvas::reportGlErrors("restoring the context");
    return textures;
}

// "3ds-view - FILE - frame F of A..B - camera NAME", as the desktop viewer's title.
EMSCRIPTEN_KEEPALIVE const char* view_title() {
    return handOver(page.view && page.controls ? page.controls->title() : std::string());
}

// The file shown (its path), its place in the list and the list's length.
EMSCRIPTEN_KEEPALIVE const char* view_file() {
    return handOver(page.files.empty() ? std::string() : page.files[page.current]);
}
EMSCRIPTEN_KEEPALIVE int view_file_index() { return static_cast<int>(page.current); }
EMSCRIPTEN_KEEPALIVE int view_file_count() { return static_cast<int>(page.files.size()); }
EMSCRIPTEN_KEEPALIVE int view_loaded() { return page.view ? 1 : 0; }
// 1 while the help or the file's summary is drawn over the scene (the page hides its title line).
EMSCRIPTEN_KEEPALIVE int view_overlay_shown() {
    return page.view && page.controls && (page.controls->helpShown() || page.controls->infoShown()) ? 1 : 0;
}

// The switches the keys change, as JSON for the page's state():
// {"paused","help","info","grid","axes","outlined","textured","light","camera","pose","up","level"}.
EMSCRIPTEN_KEEPALIVE const char* view_switches() {
    if (!page.view || !page.controls) return handOver("{}");
    const SceneView& v = *page.view;
    const ViewControls& c = *page.controls;
    const auto flag = [](bool on) { return on ? "true" : "false"; };
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"paused\":%s,\"help\":%s,\"info\":%s,\"grid\":%s,\"axes\":%s,\"outlined\":%s,\"textured\":%s,"
                  "\"light\":%s,\"camera\":%d,\"pose\":\"%s\",\"up\":\"%s\",\"level\":%d}",
                  flag(page.controls->playback().paused), flag(c.helpShown()), flag(c.infoShown()),
                  flag(v.settings().grid), flag(v.settings().axes), flag(v.outlined()), flag(v.textured()),
                  flag(v.addedLightOn()), v.cameraIndex(), poseName(v.pose()), upAxisName(v.upAxis()), v.lightLevel());
    return handOver(text);
}

// 3ds-view's help table, line by line: the keys (or the mouse) and what they do.
EMSCRIPTEN_KEEPALIVE int view_help_count() { return static_cast<int>(viewHelp().size()); }
EMSCRIPTEN_KEEPALIVE const char* view_help_keys(int line) {
    return line >= 0 && line < view_help_count() ? viewHelp()[static_cast<size_t>(line)].keys : "";
}
EMSCRIPTEN_KEEPALIVE const char* view_help_does(int line) {
    return line >= 0 && line < view_help_count() ? viewHelp()[static_cast<size_t>(line)].does : "";
}

}  // extern "C"
