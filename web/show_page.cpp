// The show page's program. The page's script drives it: it opens the show once, then calls one
// frame per animation frame with the time and the audio frame being heard, and pulls the music
// from the audio callback of Web Audio. In the deterministic mode (for tests) it steps frames on
// the capture's virtual clock instead, with the music rendered offline as the capture renders
// it, and keeps that audio for the page to read.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/music/music_engine.h"
#include "platform/music/music_position.h"
#include "platform/music/music_timeline.h"
#include "platform/web/web_canvas.h"
#include "run/running_show.h"
#include "run/show_startup.h"
#include "run/virtual_clock.h"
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

    // Deterministic mode.
    FrameTiming timing;
    std::unique_ptr<VirtualClock> clock;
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
    if (fps > 0) page->clock = std::make_unique<VirtualClock>(*page->music, page->marks, page->timing);
    WebCanvas::reportGlErrors("at the start");
    return 0;
}

// Real time: renders `frames` stereo frames of music (interleaved 16-bit) for the audio callback;
// the pointer stays valid until the next call. After the module's end, silence.
EMSCRIPTEN_KEEPALIVE int16_t* show_render_audio(int frames) {
    page->scratch.assign(2 * static_cast<size_t>(std::max(frames, 0)), 0);
    if (page->music) page->music->render(page->scratch.data(), frames);
    return page->scratch.data();
}

// Real time: one frame at millisecond tick `now`, showing the music as it is at audio frame
// `heardFrame` (frames rendered since the start, less what is still on its way to the
// speakers). 1 once the show has ended (its last frame stays on the canvas), else 0.
EMSCRIPTEN_KEEPALIVE int show_frame(double now, double heardFrame) {
    if (!page || !page->show || page->ended) return 1;
    // Until the first audio is heard the music stands at the start order's row 0, as the
    // desktop player's does once started.
    MusicMark mark;
    uint32_t position = packMusicPosition(page->startOrder, 0);
    int sync = 0;
    if (heardFrame >= 0 && page->marks.at(static_cast<int64_t>(heardFrame), &mark)) {
        position = mark.position;
        sync = mark.syncCount;
    }
    setPosition(position, sync);
    const ShowFrame drawn = page->show->advance(FrameTime{static_cast<uint32_t>(static_cast<int64_t>(now)), position, sync});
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
    if (!page || !page->show || !page->clock || page->ended) return 1;
    const size_t at = page->recorded.size();
    page->recorded.resize(at + 2 * static_cast<size_t>(page->timing.maxSamplesPerFrame()));
    const VirtualFrame next = page->clock->nextMusic(page->recorded.data() + at);
    if (next.musicEnded) {
        page->recorded.resize(at);
        page->ended = true;
        return 1;
    }
    page->recorded.resize(at + 2 * static_cast<size_t>(next.samples));
    setPosition(next.position, next.syncCount);
    const ShowFrame drawn = page->clock->draw(*page->show, next);
    WebCanvas::reportGlErrors("in a frame");
    if (drawn.ended) page->ended = true;
    return drawn.present ? 0 : 1;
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
