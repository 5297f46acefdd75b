// The interactive layer: keys, overlay, screenshots, the watch and the held still.
#include "app/interactive_layer.h"

#include <GL/gl.h>

#include <cstdio>
#include <optional>
#include <variant>

#include "app/play_common.h"
#include "app/screenshot.h"
#include "io/directory_watch.h"
#include "platform/display.h"
#include "platform/platform_ticks.h"
#include "render/overlay_text.h"
#include "run/show_session.h"
#include "show/show_state.h"
#include "show/timeline.h"

namespace player {

namespace {

// Pads to at least two digits, so 7 reads 07, while 123 stays 123.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

InteractiveLayer::InteractiveLayer(const PlayerOptions& options, const DisplaySettings& settings,
                                   DisplayWindow& display, ShowSession& session, const FpsReport& fpsReport)
    : options_(options), settings_(settings), display_(display), session_(session), fpsReport_(fpsReport) {}

InteractiveLayer::~InteractiveLayer() = default;

void InteractiveLayer::begin() {
    // The listener only queues commands; takeInput acts on them later, in the order they were
    // pressed.
    display_.setEventListener([this](const Event& event) {
        const KeyEvent* key = std::get_if<KeyEvent>(&event);
        // Releases and other events are ignored; a repeat still passes here and commandForKey
        // sorts it out.
        if (key == nullptr || !key->down) return;
        if (auto command = commandForKey(key->key, key->modifiers, key->repeat)) commands_.push_back(*command);
    });
    if (options_.watch) {
        // Screenshots land in the working directory, which may be the data directory itself.
        watch_ = std::make_unique<DirectoryWatch>(options_.dataDir, [](const std::string& name) {
            return isScreenshotName(std::filesystem::path(name).filename().string());
        });
    }
    std::fprintf(stderr, "3ds-player: interactive: Space pause, Left/Right order, Page Up/Down part, Home start, "
                         "f full screen, s screenshot, Tab overlay, r reload%s, Escape quit\n",
                 options_.watch ? ", watching the data" : "");
}

void InteractiveLayer::takeInput() {
    // Commands run oldest first, so a burst of presses between two passes keeps its order.
    while (!commands_.empty()) {
        const InteractiveCommand command = commands_.front();
        commands_.pop_front();
        handle(command);
    }
    std::string changed;
    // One watched change is taken per pass, and its name goes to reload as the reason it logs.
    if (watch_ && watch_->takeChange(&changed)) reload(changed.c_str());
}

// The steady clock never goes back, so frameCpuMs_ is not upset by changes to the wall clock.
void InteractiveLayer::frameStarts() { frameStart_ = std::chrono::steady_clock::now(); }

void InteractiveLayer::beforePresent() {
    // Kept before the overlay covers it: the still of a pause and the screenshots.
    lastWidth_ = display_.renderWidth();
    lastHeight_ = display_.renderHeight();
    // Resized each frame, since the render size can change with the window; four bytes a pixel for
    // RGBA.
    lastFrame_.resize(static_cast<size_t>(lastWidth_) * lastHeight_ * 4);
    // Pack alignment 1 keeps rows tight, so width x height x 4 bytes fits any width; the pixel
    // store is pushed and popped so the show's own setting survives.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, lastWidth_, lastHeight_, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.data());
    glPopClientAttrib();
    // Measured before the overlay is drawn, so the overlay's own cost is not counted.
    frameCpuMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart_).count();
    drawOverlay();
}

void InteractiveLayer::end() { watch_.reset(); }

void InteractiveLayer::drawHeld() {
    // Before any frame has been kept there is nothing to show, and nothing is presented.
    if (lastFrame_.empty()) return;
    // Every attribute, both matrices and the pixel store are saved and restored around the draw,
    // so the show finds its GL state as it left it.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, display_.renderWidth(), display_.renderHeight());
    for (GLenum off : {GL_DEPTH_TEST, GL_TEXTURE_2D, GL_FOG, GL_BLEND, GL_LIGHTING, GL_ALPHA_TEST, GL_SCISSOR_TEST})
        glDisable(off);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Matches the pack alignment the frame was read with.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A window resized or switched while held shows the still stretched over its new area.
    glPixelZoom(static_cast<float>(display_.renderWidth()) / static_cast<float>(lastWidth_),
                static_cast<float>(display_.renderHeight()) / static_cast<float>(lastHeight_));
    // With identity matrices, -1,-1 is the viewport's lower-left corner, where the kept frame's
    // bottom-first rows begin.
    glRasterPos2f(-1.0f, -1.0f);
    glDrawPixels(lastWidth_, lastHeight_, GL_RGBA, GL_UNSIGNED_BYTE, lastFrame_.data());
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    drawOverlay();
    display_.swapBuffers();
}

void InteractiveLayer::drawOverlay() {
    // No overlay while it is switched off or while the session has no running show.
    if (!overlay_ || !session_.running()) return;
    const ShowState& show = session_.show();
    std::vector<std::string> lines;
    // A negative musicRow is shown as -- in place of the row.
    const bool drawn = show.musicRow >= 0;
    lines.push_back("ORDER " + twoDigits(session_.order()) + " ROW " + (drawn ? twoDigits(show.musicRow) : "--") +
                    "  SYNC " + std::to_string(show.syncCount));
    lines.push_back("PART " + std::string(demoPartName(session_.part())));
    char figures[64];
    std::snprintf(figures, sizeof figures, "%.1f FPS  CPU %.1f MS", fpsReport_.rate(), frameCpuMs_);
    lines.emplace_back(figures);
    // Ended wins over paused.
    lines.emplace_back(session_.ended() ? "ENDED" : session_.paused() ? "PAUSED" : "PLAYING");
    if (watch_) lines.emplace_back("WATCHING THE DATA");
    // A failed reload's error outranks the latest action's note for as long as the session reports
    // it.
    if (!session_.lastError().empty()) {
        lines.push_back("RELOAD FAILED: " + session_.lastError());
    } else if (!note_.empty()) {
        lines.push_back(note_);
    }
    drawOverlayText(lines, display_.renderWidth(), display_.renderHeight());
}

void InteractiveLayer::reload(const char* why) {
    const uint32_t now = platformTicks();
    // On failure the session keeps the running show; the overlay picks up the error from
    // lastError.
    if (session_.reload(now)) {
        std::fprintf(stderr, "3ds-player: reloaded %s (%s) at order %d\n", options_.dataDir.string().c_str(), why,
                     session_.order());
        note_ = "RELOADED AT ORDER " + twoDigits(session_.order());
    } else {
        std::fprintf(stderr, "3ds-player: reload failed, the running show goes on: %s\n", session_.lastError().c_str());
    }
}

void InteractiveLayer::takeScreenshot() {
    std::string error;
    const ShowState& show = session_.show();
    // A negative row becomes 0 in the screenshot's name.
    const int row = show.musicRow >= 0 ? show.musicRow : 0;
    // Screenshots go to the current directory; reserving the name and writing the file are two
    // steps, and either can give an error.
    std::optional<std::filesystem::path> path = reserveScreenshot(".", session_.order(), row, error);
    if (path) error = writeScreenshot(*path, lastFrame_, lastWidth_, lastHeight_);
    if (!error.empty()) {
        std::fprintf(stderr, "3ds-player: screenshot failed: %s\n", error.c_str());
        note_ = "SCREENSHOT FAILED";
        return;
    }
    const std::string name = path->filename().string();
    std::fprintf(stderr, "3ds-player: screenshot %s\n", name.c_str());
    note_ = "SCREENSHOT " + name;
}

void InteractiveLayer::handle(InteractiveCommand command) {
    const uint32_t now = platformTicks();
    switch (command) {
        case InteractiveCommand::TogglePause:
            session_.togglePause(now);
            std::fprintf(stderr, "3ds-player: %s at order %d\n", session_.paused() ? "paused" : "playing",
                         session_.order());
            return;
        case InteractiveCommand::ToggleFullscreen:
            // The display is described again only when the switch took; the copy carries the new
            // full-screen state and leaves settings_ as given.
            if (display_.setFullscreen(!display_.fullscreen())) {
                DisplaySettings now = settings_;
                now.fullscreen = display_.fullscreen();
                describeDisplay(display_, now);
            }
            return;
        case InteractiveCommand::Screenshot: takeScreenshot(); return;
        case InteractiveCommand::ToggleOverlay: overlay_ = !overlay_; return;
        case InteractiveCommand::Reload: reload("r"); return;
        default: break;
    }
    // Every command not handled above is a seek; one with nowhere to go leaves the show and the
    // note as they are.
    if (auto target = seekTarget(command, session_.order(), session_.orderCount())) {
        session_.seek(*target, now);
        std::fprintf(stderr, "3ds-player: order %d (%s)\n", *target, demoPartName(timelinePart(*target)));
        // A seek clears the note, so an old screenshot or reload message does not linger.
        note_.clear();
    }
}

}  // namespace player
