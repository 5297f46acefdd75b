// MusicPlayer: the audio output's feed, the heard-frame estimate and the silent clock.
#include "platform/music/music_player.h"

#include <algorithm>
#include <cstdio>

namespace player {

namespace {

int64_t steadyNanos(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<MusicPlayer> MusicPlayer::open(const std::string& path, int startOrder, std::string* error,
                                               MusicOutput output, int* orderCount) {
    std::unique_ptr<MusicPlayer> player(new MusicPlayer());
    std::optional<FileBytes> bytes = readModuleFile(path, error);
    if (!bytes) return nullptr;
    player->engine_ = MusicEngine::load(bytes->bytes(), path, kRate, error);
    if (!player->engine_) return nullptr;
    player->moduleBytes_ = std::move(*bytes);
    player->modulePath_ = path;
    player->orderCount_ = player->engine_->orderCount();
    if (orderCount) *orderCount = player->orderCount_;
    if (startOrder < 0 || startOrder >= player->orderCount_) {
        if (error)
            *error = "start order " + std::to_string(startOrder) + " is outside 0.." +
                     std::to_string(player->orderCount_ - 1) + " of \"" + path + "\"";
        return nullptr;
    }
    player->startOrder_ = startOrder;
    if (startOrder > 0) player->engine_->seekOrder(startOrder);
    if (output == MusicOutput::Silent) return player;

    player->openOutput();
    return player;
}

void MusicPlayer::openOutput() {
    if (output_.isOpen() || started_) return;
    engine_->setTimeline(&timeline_);
    std::string failure;
    if (!output_.open(kRate, kDeviceBufferFrames, &MusicPlayer::fillAudio, this, &failure)) {
        engine_->setTimeline(nullptr);
        std::fprintf(stderr, "music: no audio device (%s); the music runs silently\n", failure.c_str());
        return;
    }
    deviceFrames_ = output_.bufferFrames();
}

MusicPlayer::~MusicPlayer() { output_.close(); }  // before the engine it reads goes

void MusicPlayer::start() {
    if (started_) return;
    started_ = true;
    startTime_ = std::chrono::steady_clock::now();
    if (paused_) {
        // Started held: the start position stands until the pause ends.
        pausedAt_ = startTime_;
        heard_ = MusicMark{0, packMusicPosition(startOrder_, 0), 0};
        return;
    }
    if (output_.isOpen()) output_.setPaused(false);
}

void MusicPlayer::setPaused(bool paused) {
    if (paused == paused_) return;
    const auto now = std::chrono::steady_clock::now();
    if (paused) {
        // The position heard now is the one that stands while held.
        follow();
        paused_ = true;
        pausedAt_ = now;
        if (output_.isOpen()) output_.setPaused(true);
        return;
    }
    paused_ = false;
    if (!started_) return;
    if (output_.isOpen() && callbackNanos_.load(std::memory_order_relaxed) < 0) {
        // Nothing was played yet (started or restarted while held).
        startTime_ = now;
        output_.setPaused(false);
        return;
    }
    const auto held = now - pausedAt_;
    startTime_ += held;  // the silent clock does not count the pause
    if (output_.isOpen()) {
        output_.lock();
        // The last callback's time moves by the pause too, so the estimate carries on from
        // where it stood instead of jumping a buffer ahead.
        const int64_t nanos = callbackNanos_.load(std::memory_order_relaxed);
        if (nanos >= 0)
            callbackNanos_.store(nanos + std::chrono::duration_cast<std::chrono::nanoseconds>(held).count(),
                                 std::memory_order_relaxed);
        output_.unlock();
        output_.setPaused(false);
    }
}

void MusicPlayer::resetHeard() {
    callbackSequence_.store(0, std::memory_order_relaxed);
    callbackFrames_.store(0, std::memory_order_relaxed);
    callbackNanos_.store(-1, std::memory_order_relaxed);
    lastHeard_ = 0;
    heard_ = MusicMark{};
    startTime_ = std::chrono::steady_clock::now();
    pausedAt_ = startTime_;
}

bool MusicPlayer::restartAt(int order) {
    if (order < 0 || order >= orderCount_) return false;
    std::string error;
    // Loaded before the device is locked: the audio goes on meanwhile.
    std::unique_ptr<MusicEngine> engine = MusicEngine::load(moduleBytes_.bytes(), modulePath_, kRate, &error);
    if (!engine || !engine->seekOrder(order)) return false;
    if (output_.isOpen()) output_.lock();
    timeline_.clear();
    if (output_.isOpen()) engine->setTimeline(&timeline_);
    engine_ = std::move(engine);
    startOrder_ = order;
    resetHeard();
    if (output_.isOpen()) output_.unlock();
    heard_ = MusicMark{0, packMusicPosition(order, 0), 0};
    return true;
}

void MusicPlayer::fillAudio(void* user, int16_t* stereo, int frames) {
    MusicPlayer* self = static_cast<MusicPlayer*>(user);
    const uint32_t sequence = self->callbackSequence_.load(std::memory_order_relaxed);
    self->callbackSequence_.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    self->callbackFrames_.store(self->engine_->renderedFrames(), std::memory_order_relaxed);
    self->callbackNanos_.store(steadyNanos(std::chrono::steady_clock::now()), std::memory_order_relaxed);
    self->callbackSequence_.store(sequence + 2, std::memory_order_release);
    self->engine_->render(stereo, frames);
}

int64_t MusicPlayer::heardFrame(std::chrono::steady_clock::time_point now) {
    int64_t heard = 0;
    if (!output_.isOpen()) {
        heard = std::chrono::duration_cast<std::chrono::nanoseconds>(now - startTime_).count() * kRate / 1000000000;
    } else {
        int64_t handed = 0, nanos = -1;
        for (;;) {
            const uint32_t before = callbackSequence_.load(std::memory_order_acquire);
            handed = callbackFrames_.load(std::memory_order_relaxed);
            nanos = callbackNanos_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1) == 0 && callbackSequence_.load(std::memory_order_relaxed) == before) break;
        }
        if (nanos >= 0) {
            // At the callback the device still holds about one buffer of what was handed before;
            // from there the heard frame moves with the clock, up to what was handed then.
            const int64_t since = std::max<int64_t>(0, steadyNanos(now) - nanos);
            heard = std::min(handed, handed - deviceFrames_ + since * kRate / 1000000000);
        }
    }
    lastHeard_ = std::max({lastHeard_, heard, int64_t{0}});
    return lastHeard_;
}

void MusicPlayer::follow() {
    if (paused_) return;  // the position heard when the pause began stands
    if (!started_) {
        heard_ = MusicMark{};
        return;
    }
    const int64_t frame = heardFrame(std::chrono::steady_clock::now());
    if (!output_.isOpen()) {
        // Render (and drop) the music up to and including the frame heard now.
        while (!engine_->ended() && engine_->renderedFrames() <= frame) {
            const int64_t wanted = frame + 1 - engine_->renderedFrames();
            engine_->render(scratch_, static_cast<int>(std::min<int64_t>(wanted, kDeviceBufferFrames)));
        }
        heard_ = MusicMark{frame, engine_->position(), engine_->syncCount()};
        return;
    }
    MusicMark mark;
    if (timeline_.at(frame, &mark))
        heard_ = mark;
    else
        heard_ = MusicMark{0, packMusicPosition(startOrder_, 0), 0};  // the first audio is on its way
}

uint32_t MusicPlayer::position() {
    follow();
    return heard_.position;
}

int MusicPlayer::syncCount() {
    follow();
    return heard_.syncCount;
}

}  // namespace player
