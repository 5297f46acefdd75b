// The viewer's window: the files' key frames played in a loop, with keys to pause, step, change
// camera, pose, up axis, lights and display switches, to go from file to file and to show help
// or what the file holds; the mouse turns, moves and zooms the free camera; a file dropped on
// the window opens; with --watch, a file that changes on disk (or one of its maps) is reloaded.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "io/directory_watch.h"
#include "platform/display.h"
#include "platform/frame_pacer.h"
#include "render/overlay_text.h"
#include "view/gltf_export.h"
#include "view/scene_view.h"
#include "view/shown_glb.h"
#include "view/view_controls.h"
#include "view/view_run.h"
#include "view/view_watch.h"

namespace player {

namespace {

// One file as the window shows it: its view when it loaded, why not when it did not.
struct ShownFile {
    std::filesystem::path path;
    std::unique_ptr<SceneView> view;
    std::string failure;
};

// Loads and prepares `path` in the window's context with `settings` and `lightLevel`; on
// refusal the message goes to stderr and into the result.
ShownFile openFile(const std::filesystem::path& path, const ViewSettings& settings, int lightLevel, float aspect) {
    ShownFile shown;
    shown.path = path;
    auto view = std::make_unique<SceneView>();
    if (view->load(path) != 0) {
        shown.failure = view->loadMessage();
        std::fprintf(stderr, "3ds-view: %s: %s\n", path.string().c_str(), shown.failure.c_str());
        return shown;
    }
    for (const std::string& warning : view->warnings())
        std::fprintf(stderr, "3ds-view: warning: %s: %s\n", path.string().c_str(), warning.c_str());
    view->setSettings(settings);
    view->prepare(aspect);
    view->setLightLevel(lightLevel);
    for (const std::string& note : view->notes()) std::fprintf(stderr, "3ds-view: note: %s\n", note.c_str());
    shown.view = std::move(view);
    return shown;
}

// Watches the folder of a file for changes to the file and to the maps it names.
std::unique_ptr<DirectoryWatch> watchFile(const ShownFile& shown) {
    std::vector<std::string> maps;
    if (shown.view)
        for (const TextureEntry* entry : shown.view->scene().textures) maps.push_back(entry->fileName);
    std::filesystem::path dir = shown.path.parent_path();
    if (dir.empty()) dir = ".";
    return std::make_unique<DirectoryWatch>(dir, ignoreAllBut(shown.path, maps), std::chrono::milliseconds(250),
                                            DirectoryWatch::Depth::TopOnly);
}

}  // namespace

int runWindow(const ViewOptions& options) {
    std::vector<std::filesystem::path> files = options.files;
    size_t current = 0;
    ViewSettings settings = options.settings;
    int lightLevel = 0;

    // A single file the reader refuses ends the program before any window opens.
    if (files.size() == 1) {
        SceneView probe;
        if (probe.load(options.file()) != 0) {
            std::fprintf(stderr, "3ds-view: %s: %s\n", options.file().string().c_str(), probe.loadMessage().c_str());
            return 2;
        }
    }

    DisplaySettings display;
    display.title = "3ds-view - " + options.file().filename().string();
    display.width = options.windowWidth;  // full screen: the picture's size, scaled where the display has no such mode
    display.height = options.windowHeight;
    display.windowWidth = options.windowWidth;
    display.windowHeight = options.windowHeight;
    display.fullscreen = options.fullscreen;
    DisplayWindow window;
    if (!window.open(display)) {
        std::fprintf(stderr, "3ds-view: without a display, export with --still OUT.png or --capture PATH\n");
        return 1;
    }
    // As the player's loop: no frame drawn that the display would not show.
    FramePacer pacer(FramePacer::modeFor(display.vsync, window.swapSync() != SwapSync::Off), window.refreshRate());
    const auto aspect = [&] {
        return static_cast<float>(window.renderWidth()) / static_cast<float>(std::max(1, window.renderHeight()));
    };

    ShownFile shown = openFile(files[current], settings, lightLevel, aspect());
    if (shown.view) {
        if (auto failed = chooseStartCamera(*shown.view, options)) return *failed;
    }
    SceneView empty;  // what the controls hold while a file that did not load is shown
    ViewControls controls(shown.view ? *shown.view : empty, options.frame.value_or(0.0f));
    std::unique_ptr<DirectoryWatch> watch = options.watch ? watchFile(shown) : nullptr;

    // Keeps what the person chose (pose, up axis, guides, light level) for the next file.
    const auto remember = [&] {
        if (!shown.view) return;
        settings = shown.view->settings();
        settings.angles = options.settings.angles;
        lightLevel = shown.view->lightLevel();
    };
    const auto show = [&](size_t index) {
        remember();
        if (shown.view) shown.view->releaseTextures();
        current = index;
        shown = openFile(files[current], settings, lightLevel, aspect());
        std::fprintf(stderr, "3ds-view: file %zu of %zu: %s\n", current + 1, files.size(), files[current].string().c_str());
        controls.attach(shown.view ? *shown.view : empty, shown.view ? shown.view->firstFrame() : 0.0);
        if (options.watch) watch = watchFile(shown);
    };
    // The same file again, from disk: the camera, the orbit pose and the key frame stay.
    const auto reload = [&] {
        remember();
        ShownFile fresh = openFile(shown.path, settings, lightLevel, aspect());
        if (!fresh.view) {
            if (shown.view) std::fprintf(stderr, "3ds-view: %s: the last version that loaded stays\n", shown.path.string().c_str());
            if (!shown.view) shown.failure = fresh.failure;
            return;
        }
        if (shown.view) {
            const int camera = shown.view->cameraIndex() == shown.view->orbitCameraIndex()
                                   ? fresh.view->orbitCameraIndex()
                                   : std::min(shown.view->cameraIndex(), fresh.view->orbitCameraIndex());
            const OrbitPose orbit = shown.view->orbitPose();
            fresh.view->selectCamera(camera);
            if (camera == fresh.view->orbitCameraIndex()) fresh.view->setOrbitPose(orbit);
            shown.view->releaseTextures();
        }
        const double frame = controls.playback().frame;
        shown = std::move(fresh);
        controls.attach(*shown.view, frame);
        // Watched again before it says so: a change made once it has said so is seen.
        watch = watchFile(shown);
        std::fprintf(stderr, "3ds-view: reloaded %s\n", shown.path.string().c_str());
    };

    window.setEventListener([&](const Event& event) {
        const WindowRequest request = controls.handle(event);
        switch (request.kind) {
            case WindowRequest::Kind::None:
                break;
            case WindowRequest::Kind::NextFile:
                show((current + 1) % files.size());
                break;
            case WindowRequest::Kind::PreviousFile:
                show((current + files.size() - 1) % files.size());
                break;
            case WindowRequest::Kind::OpenFile: {
                // A dropped folder stands for its .3ds files, as on the command line.
                std::error_code error;
                std::vector<std::filesystem::path> dropped{request.path};
                if (std::filesystem::is_directory(request.path, error)) dropped = sceneFilesIn(request.path);
                if (dropped.empty()) {
                    std::fprintf(stderr, "3ds-view: %s holds no .3ds file\n", request.path.c_str());
                    break;
                }
                files.insert(files.begin() + static_cast<std::ptrdiff_t>(current) + 1, dropped.begin(), dropped.end());
                show(current + 1);
                break;
            }
            case WindowRequest::Kind::ToggleFullscreen:
                window.setFullscreen(!window.fullscreen());
                break;
            case WindowRequest::Kind::SaveGltf: {
                if (!shown.view) break;
                GltfAsset asset;
                std::string error;
                const std::filesystem::path out = savedGlbName(shown.path);
                if (shownAsset(*shown.view, asset, error)) error = writeGltf(asset, out);
                if (error.empty()) std::fprintf(stderr, "3ds-view: wrote %s\n", out.string().c_str());
                else std::fprintf(stderr, "3ds-view: %s\n", error.c_str());
                break;
            }
            case WindowRequest::Kind::Quit:
                break;  // the window has asked to quit already (Escape)
        }
    });

    std::string title;
    Playback& playback = controls.playback();
    auto last = std::chrono::steady_clock::now();
    while (!window.pump().quit) {
        if (watch && watch->takeChange()) reload();
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - last).count();
        last = now;
        const int width = window.renderWidth(), height = window.renderHeight();
        if (shown.view) {
            controls.drawFrame(seconds, options.fps, width, height);
        } else {
            playback.advance(seconds * options.fps);
            const Background& bg = settings.background;
            glViewport(0, 0, width, height);
            glClearColor(bg.red, bg.green, bg.blue, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            std::vector<std::string> overlay = controls.overlayLines();
            overlay.insert(overlay.begin(), {shown.path.filename().string() + ": " + shown.failure,
                                             "N or PageDown: next file, P or PageUp: previous, Escape: quit"});
            drawOverlayText(overlay, width, height);
        }
        window.swapBuffers();
        const std::string nextTitle = shown.view ? controls.title()
                                                 : "3ds-view - " + shown.path.filename().string() + " - not shown";
        if (nextTitle != title) window.setTitle(title = nextTitle);
        const FramePacer::Clock::duration wait = pacer.afterFrame(FramePacer::Clock::now());
        if (wait > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(wait);
    }
    if (shown.view) shown.view->releaseTextures();
    window.close();
    return 0;
}

}  // namespace player
