/*
 * Runs a show for a driver together with its music, clock and a snapshot of its starting state.
 * start builds the show through startShow and opens the music; frame advances it with the clock's
 * ticks and the music position. togglePause, seek and reload act on the clock, the music and the
 * show state together, and seek and reload rely on the snapshot, which exists only for a seekable
 * setup. start must succeed before the other calls, which use the running show and the music
 * without checking for them.
 */
#include "run/show_session.h"

#include <algorithm>

#include "show/show_state.h"

namespace player {

ShowSession::ShowSession() = default;
ShowSession::~ShowSession() = default;

// The module opener writes the opened music into `music`, held by reference, so that pointer must
// outlive startShow's call; reload passes false so the new music gets no output while the old one
// still plays.
ShowStartup ShowSession::startupAt(int order, std::unique_ptr<SessionMusic>& music, bool withOutput) const {
    ShowStartup startup;
    startup.dataDir = setup_.dataDir;
    startup.startOrder = order;
    startup.openModule = [this, &music, withOutput](const std::filesystem::path& path, int startOrder) {
        ModuleOpening opening;
        music = setup_.openMusic(path, startOrder, opening, withOutput);
        return opening;
    };
    startup.present = setup_.present;
    return startup;
}

std::optional<int> ShowSession::start(const SessionSetup& setup) {
    setup_ = setup;
    ShowStartup startup = startupAt(setup_.startOrder, music_, true);
    startup.openDisplay = setup_.openDisplay;
    StartedShow started = startShow(startup);
    if (!started.show) return started.exitCode;
    running_ = std::make_unique<RunningShow>(std::move(started.show));
    if (setup_.seekable) startSnapshot_ = std::make_unique<ShowSnapshot>(ShowSnapshot::take(show()));
    seekOrder_ = setup_.startOrder;
    music_->start();
    return std::nullopt;
}

ShowFrame ShowSession::frame(uint32_t now) {
    // While paused, one frame is still drawn after a seek or reload, so the new position shows;
    // stillWanted_ is then cleared.
    if (ended_ || (clock_.paused() && !stillWanted_)) return {part_, false, ended_};
    stillWanted_ = false;
    const ShowFrame frame = running_->advance({clock_.showTicks(now), music_->position(), music_->syncCount()});
    part_ = frame.part;
    drawnSinceSeek_ = true;
    if (frame.ended) {
        // The show has ended: its last frame stands until a seek, or Space plays it again.
        ended_ = true;
        clock_.pause(now);
        music_->setPaused(true);
    }
    return frame;
}

void ShowSession::togglePause(uint32_t now) {
    // After the end, toggling plays again from order 0; the seek also restarts the clock and the
    // music.
    if (ended_) {
        seek(0, now);
        return;
    }
    if (clock_.paused()) {
        clock_.resume(now);
        music_->setPaused(false);
    } else {
        clock_.pause(now);
        music_->setPaused(true);
    }
}

void ShowSession::seek(int order, uint32_t now) {
    if (!startSnapshot_) return;
    // With 20 orders, 25 becomes 19 and -3 becomes 0; without music the count is 0 and every order
    // becomes 0.
    order = std::clamp(order, 0, std::max(0, orderCount() - 1));
    startSnapshot_->restore(show());
    if (setup_.resetViewport) setup_.resetViewport();
    music_->restartAt(order);
    if (ended_) {
        // A seek after the end plays from there.
        ended_ = false;
        clock_.resume(now);
        music_->setPaused(false);
    }
    seekOrder_ = order;
    drawnSinceSeek_ = false;
    // A paused seek asks for one still frame of the new position.
    stillWanted_ = clock_.paused();
}

bool ShowSession::reload(uint32_t now) {
    if (!startSnapshot_) return false;
    const int at = order();
    // Recorded so the running show's GL state can be put back if the new show fails to start.
    const GlStateRecord running = GlStateRecord::read();
    // The new show starts from the GL state the running one started from.
    startSnapshot_->glState().apply();
    if (setup_.resetViewport) setup_.resetViewport();

    std::unique_ptr<SessionMusic> music;
    ShowStartup startup = startupAt(at, music, false);
    // The display is open already.
    startup.openDisplay = [](ShowState&) -> std::optional<int> { return std::nullopt; };
    StartedShow started = startShow(startup);
    if (!started.show) {
        lastError_ = started.error.empty() ? "the show could not be started again" : started.error;
        running.apply();
        return false;
    }
    lastError_.clear();
    // The old show's textures go while its context is current; then its music.
    running_ = std::make_unique<RunningShow>(std::move(started.show));
    music_.reset();
    music_ = std::move(music);
    // The new music opened without output, so it gets its output only after the old music has been
    // released.
    music_->openOutput();
    // A fresh snapshot, so later seeks return to the reloaded show's start.
    startSnapshot_ = std::make_unique<ShowSnapshot>(ShowSnapshot::take(show()));
    if (ended_) {
        ended_ = false;
        clock_.resume(now);
    }
    if (clock_.paused()) music_->setPaused(true);
    music_->start();
    seekOrder_ = at;
    drawnSinceSeek_ = false;
    stillWanted_ = clock_.paused();
    return true;
}

void ShowSession::close() {
    startSnapshot_.reset();
    running_.reset();
    music_.reset();
}

int ShowSession::order() const {
    // Until a frame is drawn after a seek, show.musicOrder still holds the old order, so the seek
    // target is reported; an order outside the module's range also falls back to it.
    if (!drawnSinceSeek_ || !running_) return seekOrder_;
    const int count = orderCount();
    const int32_t drawn = show().musicOrder;
    return drawn >= 0 && drawn < count ? drawn : seekOrder_;
}

int ShowSession::orderCount() const { return music_ ? music_->orderCount() : 0; }

}  // namespace player
