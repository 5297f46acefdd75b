// The show as the real-time player runs it: the started show, its music and the pausable clock,
// advanced one frame per call. The person making a show can hold it, send it to another order
// and reload it (the interactive mode): the snapshot of its start is kept for that, so that
// every way of changing where the show is goes through one place.
//
// A seek is a fresh start at that order: the snapshot taken right after the start-up is put
// back and the music plays from the order's row 0, so the frames are those of a start there.
// A reload runs the start-up again on the data directory and, only when every step worked,
// replaces the running show; otherwise the running show goes on and the reason is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "run/running_show.h"
#include "run/show_snapshot.h"
#include "run/show_startup.h"
#include "show/pausable_clock.h"
#include "show/timeline.h"

namespace player {

struct ShowState;

// The music as a session drives it (a real-time player, or a test's scripted music).
class SessionMusic {
public:
    virtual ~SessionMusic() = default;
    virtual int orderCount() const = 0;
    virtual void start() = 0;
    virtual void setPaused(bool paused) = 0;
    // Plays from `order`, row 0, with the sync count from 0, as if opened there.
    virtual bool restartAt(int order) = 0;
    // Takes the output (an audio device) for music opened without one; see SessionSetup.
    virtual void openOutput() {}
    virtual uint32_t position() = 0;
    virtual int syncCount() = 0;
};

struct SessionSetup {
    std::filesystem::path dataDir = ".";
    int startOrder = 0;
    // Opens the module at `path` ready to play from `startOrder`; null, with opening's fields
    // saying why, when it cannot. A reload opens it `withOutput` false while the running music
    // still holds the audio device, and calls openOutput() once that music has gone.
    std::function<std::unique_ptr<SessionMusic>(const std::filesystem::path& path, int startOrder,
                                                ModuleOpening& opening, bool withOutput)>
        openMusic;
    // Opens the display for the first start (see ShowStartup::openDisplay).
    std::function<std::optional<int>(ShowState& show)> openDisplay;
    // Shows the cleared frame of a start-up, the first start's and a reload's.
    std::function<void()> present;
    // Sets the viewport the show draws in, after the start's GL state is put back.
    std::function<void()> resetViewport;
    // Keeps the start's snapshot, which seek() and reload() need. Without it (the plain player)
    // the show can only go forward.
    bool seekable = true;
};

class ShowSession {
public:
    ShowSession();
    ~ShowSession();

    // The start-up, then the music starts; an exit code (with the reason on stderr) when the
    // start-up failed.
    std::optional<int> start(const SessionSetup& setup);

    // One frame at platform tick `now`, for the driver to present when `present` is set. While
    // paused or after the show's end nothing is drawn (the last frame stands), except the one
    // frame a seek or reload asks for while paused. The frame that ends the show holds the show
    // and the music there.
    ShowFrame frame(uint32_t now);

    // Space: holds the show and the music, or lets them go on. After the end, plays again from
    // order 0.
    void togglePause(uint32_t now);
    // A fresh start at `order` (clamped to the module's orders); keeps a pause. Seekable only.
    void seek(int order, uint32_t now);
    // The start-up again on the data directory, at the current order. False, with the reason
    // in lastError() (and on stderr), when it failed: the running show goes on untouched.
    // Seekable only.
    bool reload(uint32_t now);

    // Lets go of the show (its textures, while the context is still current) and the music.
    void close();

    // A show is running (start() succeeded and close() has not been called).
    bool running() const { return running_ != nullptr; }
    bool paused() const { return clock_.paused(); }
    bool ended() const { return ended_; }
    // The order of the frame last drawn, or the order a seek or start went to.
    int order() const;
    int orderCount() const;
    DemoPartId part() const { return part_; }
    const std::string& lastError() const { return lastError_; }
    ShowState& show() { return running_->show(); }
    const ShowState& show() const { return running_->show(); }
    // The show's own tick at platform tick `now`.
    uint32_t showTicks(uint32_t now) const { return clock_.showTicks(now); }

private:
    // The start-up of the data directory at `order`, its music opened into `music`.
    ShowStartup startupAt(int order, std::unique_ptr<SessionMusic>& music, bool withOutput) const;

    SessionSetup setup_;
    std::unique_ptr<RunningShow> running_;
    std::unique_ptr<SessionMusic> music_;
    std::unique_ptr<ShowSnapshot> startSnapshot_;
    PausableClock clock_;
    bool ended_ = false;
    bool stillWanted_ = false;  // draw one frame although paused (after a seek or reload)
    int seekOrder_ = 0;         // the order a start, seek or reload went to, until a frame is drawn
    bool drawnSinceSeek_ = false;
    DemoPartId part_ = DemoPartId::Opening;
    std::string lastError_;
};

}  // namespace player
