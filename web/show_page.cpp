// The show page's program. The page's script drives it: it opens the show once, then calls one
// frame per animation frame with the time and the audio frame being heard, and pulls the music
// from the audio callback of Web Audio. In the deterministic mode (for tests) it steps frames on
// the capture's virtual clock instead, with the music rendered offline as the capture renders
// it, and keeps that audio for the page to read.
//
// The player's controls go as the desktop's interactive mode goes: a pause holds the show's
// clock (the page holds the music by suspending its audio), and a seek is a fresh start at the
// order asked for: the snapshot taken right after the start-up put back, the module opened anew
// at the order's row 0, and the picture held there until the new music is heard.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/music_engine.h"
#include "platform/music/music_position.h"
#include "platform/music/music_timeline.h"
#include "platform/web/gl_restore.h"
#include "platform/web/held_still.h"
#include "platform/web/web_canvas.h"
#include "run/running_show.h"
#include "run/show_snapshot.h"
#include "run/show_startup.h"
#include "run/virtual_clock.h"
#include "show/pausable_clock.h"
#include "show/show_files.h"
#include "show/show_state.h"
#include "show/timeline.h"

namespace player {
namespace {

constexpr const char* kShowDir = "/show";  // where the page's data package mounts the show
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct PageShow {
    WebCanvas canvas;
    std::unique_ptr<MusicEngine> music;
    MusicTimeline marks;
    std::unique_ptr<RunningShow> show;
    bool ended = false;
    int startOrder = 0;
    int order = -1, row = -1, sync = 0;
    std::vector<int16_t> scratch;  // real time: one audio callback's samples
    int framesSinceErrorCheck = 0;

    // Real time: the pause, the seeks and the music heard.
    std::string modulePath;
    std::unique_ptr<ShowSnapshot> startSnapshot;  // the show right after its start-up
    PausableClock clock;
    HeldStill still;  // the picture of a pause
    int64_t renderedFrames = 0;  // audio frames handed to the page, over every opening of the module
    int64_t engineBase = 0;      // of those, the frames before the current music's first

    // Deterministic mode.
    FrameTiming timing;
    std::unique_ptr<VirtualClock> virtualClock;
    std::vector<int16_t> recorded;  // every frame's audio, interleaved stereo
};

PageShow* page = nullptr;

void setPosition(uint32_t position, int syncCount) {
    page->order = musicOrderOf(position);
    page->row = musicRowOf(position);
    page->sync = syncCount;
}

}  // namespace
}  // namespace player

using namespace player;

extern "C" {

// Opens the canvas "#show", loads the show from the data package and draws its first frame;
// the music is ready to play from `startOrder`. `fps` > 0 selects the deterministic mode at that
// frame rate. 0 when started, otherwise the exit code the desktop player would give (2 for a
// start order beyond the module), with the reason on the console.
EMSCRIPTEN_KEEPALIVE int show_open(int startOrder, int fps) {
    delete page;
    page = new PageShow;
    page->startOrder = startOrder;
    if (fps > 0) page->timing = FrameTiming{fps, kCaptureSampleRate};
    ShowStartup startup;
    startup.dataDir = kShowDir;
    startup.startOrder = startOrder;
    startup.openModule = [](const std::filesystem::path& path, int order) {
        ModuleOpening opening;
        page->modulePath = path.string();
        page->music = MusicEngine::open(path.string(), kCaptureSampleRate, &opening.error);
        if (!page->music) return opening;
        opening.orderCount = page->music->orderCount();
        opening.ready = page->music->seekOrder(order);
        if (opening.ready) page->music->setTimeline(&page->marks);
        return opening;
    };
    // The browser shows what was drawn when the script returns to it: nothing to present.
    startup.openDisplay = [](ShowState&) -> std::optional<int> {
        if (!page->canvas.open("#show", kWidth, kHeight)) {
            std::fprintf(stderr, "3ds-player: %s\n", page->canvas.error().c_str());
            return ExitCode::Failure;
        }
        return std::nullopt;
    };
    StartedShow started = startShow(startup);
    if (!started.show) return started.exitCode;
    page->show = std::make_unique<RunningShow>(std::move(started.show));
    if (fps > 0) page->virtualClock = std::make_unique<VirtualClock>(*page->music, page->marks, page->timing);
    if (fps == 0) page->startSnapshot = std::make_unique<ShowSnapshot>(ShowSnapshot::take(page->show->show()));
    WebCanvas::reportGlErrors("at the start");
    return 0;
}

// Real time: renders `frames` stereo frames of music (interleaved 16-bit) for the audio callback;
// the pointer stays valid until the next call. After the module's end, silence.
EMSCRIPTEN_KEEPALIVE int16_t* show_render_audio(int frames) {
    page->scratch.assign(2 * static_cast<size_t>(std::max(frames, 0)), 0);
    if (page->music) page->music->render(page->scratch.data(), frames);
    page->renderedFrames += std::max(frames, 0);
    return page->scratch.data();
}

// Real time: one frame at millisecond tick `now`, showing the music as it is at audio frame
// `heardFrame` (frames rendered since the start, less what is still on its way to the
// speakers). 1 once the show has ended (its last frame stays on the canvas), else 0.
EMSCRIPTEN_KEEPALIVE int show_frame(double now, double heardFrame) {
    if (!page || !page->show || page->ended) return 1;
    // Until the first audio of the current music is heard (at the start, or after a seek while
    // the earlier music still plays out) the music stands at its first order's row 0, as the
    // desktop player's does once started.
    MusicMark mark;
    uint32_t position = packMusicPosition(page->startOrder, 0);
    int sync = 0;
    const int64_t heard = heardFrame >= 0 ? static_cast<int64_t>(heardFrame) - page->engineBase : -1;
    if (heard >= 0 && page->marks.at(heard, &mark)) {
        position = mark.position;
        sync = mark.syncCount;
    }
    setPosition(position, sync);
    const uint32_t ticks = page->clock.showTicks(static_cast<uint32_t>(static_cast<int64_t>(now)));
    const ShowFrame drawn = page->show->advance(FrameTime{ticks, position, sync});
    // Asking WebGL for its errors waits for the browser's GPU process to catch up with every
    // call so far; its error flags stay set until asked, so twice a second loses none.
    constexpr int kFramesPerErrorCheck = 30;
    if (++page->framesSinceErrorCheck >= kFramesPerErrorCheck || drawn.ended) {
        page->framesSinceErrorCheck = 0;
        WebCanvas::reportGlErrors("in a frame");
    }
    page->ended = drawn.ended;
    return page->ended ? 1 : 0;
}

// Deterministic: the next frame of the virtual clock, as the desktop's --capture draws it:
// frame k at k x 1000 / fps ms, its audio interval rendered first, the music state taken at
// the interval's first sample. 1 when the show or its music has ended (nothing drawn), else 0.
EMSCRIPTEN_KEEPALIVE int show_step() {
    if (!page || !page->show || !page->virtualClock || page->ended) return 1;
    const size_t at = page->recorded.size();
    page->recorded.resize(at + 2 * static_cast<size_t>(page->timing.maxSamplesPerFrame()));
    const VirtualFrame next = page->virtualClock->nextMusic(page->recorded.data() + at);
    if (next.musicEnded) {
        page->recorded.resize(at);
        page->ended = true;
        return 1;
    }
    page->recorded.resize(at + 2 * static_cast<size_t>(next.samples));
    setPosition(next.position, next.syncCount);
    const ShowFrame drawn = page->virtualClock->draw(*page->show, next);
    WebCanvas::reportGlErrors("in a frame");
    if (drawn.ended) page->ended = true;
    return drawn.present ? 0 : 1;
}

// Real time: holds the show's clock at millisecond tick `now` (`paused` 1) or lets it go on
// from there (0); the page holds the music itself.
EMSCRIPTEN_KEEPALIVE void show_pause(int paused, double now) {
    if (!page) return;
    const auto tick = static_cast<uint32_t>(static_cast<int64_t>(now));
    if (paused != 0) {
        page->clock.pause(tick);
        page->still.keep(kWidth, kHeight);
    } else {
        page->clock.resume(tick);
        page->still.forget();
    }
}

// Real time, paused: keeps the picture now on the canvas as the still of the pause (after a
// paused seek drew the order's first frame).
EMSCRIPTEN_KEEPALIVE void show_keep_still() {
    if (page && page->clock.paused()) page->still.keep(kWidth, kHeight);
}

// Real time, paused: the still of the pause drawn again (after the context came back), as the
// show stood. 0 when there is none (not paused, or a seek drew a new frame since).
EMSCRIPTEN_KEEPALIVE int show_draw_still() {
    if (!page || !page->still.kept()) return 0;
    const bool drawn = page->still.draw();
    WebCanvas::reportGlErrors("drawing the still");
    return drawn ? 1 : 0;
}

// Real time: a fresh start at `order` (clamped to the module's orders), as the desktop's seek:
// the start's snapshot put back and the module opened again at the order's row 0, its sync
// count from 0. The music rendered before the call still plays out; the frames show the order's
// row 0 until the new music is heard. The order gone to, or -1 when the module cannot be opened
// again (the show goes on as it was).
EMSCRIPTEN_KEEPALIVE int show_seek(int order) {
    if (!page || !page->show || !page->startSnapshot || !page->music) return -1;
    order = std::clamp(order, 0, std::max(0, page->music->orderCount() - 1));
    std::string error;
    std::unique_ptr<MusicEngine> music = MusicEngine::open(page->modulePath, kCaptureSampleRate, &error);
    if (!music || !music->seekOrder(order)) {
        std::fprintf(stderr, "3ds-player: cannot go to order %d: %s\n", order, error.c_str());
        return -1;
    }
    page->startSnapshot->restore(page->show->show());
    glViewport(0, 0, kWidth, kHeight);
    page->marks.clear();
    music->setTimeline(&page->marks);
    page->music = std::move(music);
    page->engineBase = page->renderedFrames;
    page->startOrder = order;
    page->ended = false;
    page->still.forget();  // a paused seek draws the order's first frame, which is kept then
    setPosition(packMusicPosition(order, 0), 0);
    return order;
}

// After the canvas's WebGL context was lost and given back: the textures and the GL state as
// the show had them (see gl_restore.h); the next frame draws where the music is. The count of
// textures uploaded again.
EMSCRIPTEN_KEEPALIVE int show_context_restored() {
    if (!page) return 0;
    const int textures = restoreGlContext();
    WebCanvas::reportGlErrors("restoring the context");
    return textures;
}
EMSCRIPTEN_KEEPALIVE double show_kept_texture_bytes() { return static_cast<double>(keptTextureBytes()); }

// The part order `order` belongs to (the timeline's) and a part's name, for the page's timeline.
EMSCRIPTEN_KEEPALIVE int show_part_of_order(int order) { return static_cast<int>(timelinePart(order)); }
EMSCRIPTEN_KEEPALIVE const char* show_part_name(int part) {
    return part >= 0 && part <= static_cast<int>(DemoPartId::ClosingTitles) ? demoPartName(static_cast<DemoPartId>(part)) : "";
}

EMSCRIPTEN_KEEPALIVE int show_order() { return page ? page->order : -1; }
EMSCRIPTEN_KEEPALIVE int show_row() { return page ? page->row : -1; }
EMSCRIPTEN_KEEPALIVE int show_sync() { return page ? page->sync : 0; }
EMSCRIPTEN_KEEPALIVE int show_part() { return page && page->show ? static_cast<int>(timelinePart(page->order)) : -1; }
EMSCRIPTEN_KEEPALIVE int show_order_count() { return page && page->music ? page->music->orderCount() : 0; }
// Deterministic: the audio of the frames stepped so far (interleaved stereo, 48 kHz).
EMSCRIPTEN_KEEPALIVE const int16_t* show_recorded_audio() { return page ? page->recorded.data() : nullptr; }
EMSCRIPTEN_KEEPALIVE int show_recorded_frames() {
    return page ? static_cast<int>(page->recorded.size() / 2) : 0;
}
// Forgets the audio recorded so far (a test that reads it in pieces keeps the memory small).
EMSCRIPTEN_KEEPALIVE void show_forget_audio() {
    if (page) page->recorded.clear();
}
// For the tests: the GL layer's leaving out of points and wide lines that reach no pixel and its
// star picture (on by default), and how much it did (`which`: 0 points outside the view,
// 1 points behind a nearer point, 2 line segments outside the view, 3 points in a picture).
EMSCRIPTEN_KEEPALIVE void show_leave_out_unseen(int on) { playerGlLeaveOutUnseen(on != 0); }
EMSCRIPTEN_KEEPALIVE double show_left_out(int which) { return playerGlLeftOut(which); }

}  // extern "C"
