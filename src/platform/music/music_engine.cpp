// MusicEngine: libopenmpt rendering in steps that end where a row or a delayed note may start.
//
// libopenmpt tells the order, row, speed and tempo of the tick it last processed, but not when
// within a read() a tick began. So each read stops at the next frame where something may start:
// the frame where the next row is due is rendered alone and the position examined; a delayed note
// of the current row sounds at row start + delay x frames per tick. A tick lasts
// floor(rate * 5 / (2 * tempo)) frames, as libopenmpt counts it.
#include "platform/music/music_engine.h"

#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <map>

#include "platform/music/music_timeline.h"

namespace player {

namespace {

// libopenmpt gives pattern cells in its own internal encoding, not the file's: notes 1..120
// (an XM note n is n + 12), then special notes; effects and volume-column commands as its
// command numbers. The ones the sync rules need:
constexpr uint8_t kLastPlayableNote = 120;
constexpr uint8_t kEffectTonePortamento = 4;        // XM 3xx
constexpr uint8_t kEffectTonePortamentoVolume = 6;  // XM 5xy
constexpr uint8_t kEffectExtended = 19;             // XM Exy
constexpr uint8_t kVolumeTonePortamento = 11;       // XM volume column Fx
constexpr uint8_t kExtendedNoteDelay = 0xD;
constexpr uint8_t kExtendedPatternDelay = 0xE;

}  // namespace

std::optional<FileBytes> readModuleFile(const std::string& path, std::string* error) {
    std::string why;
    std::optional<FileBytes> bytes = readWholeFile(path, kMaxModuleBytes, "a music module", why);
    if (!bytes && error) *error = "music module \"" + path + "\" " + why;
    return bytes;
}

std::unique_ptr<MusicEngine> MusicEngine::open(const std::string& path, int sampleRate, std::string* error) {
    const std::optional<FileBytes> bytes = readModuleFile(path, error);
    if (!bytes) return nullptr;
    return load(bytes->bytes(), path, sampleRate, error);
}

std::unique_ptr<MusicEngine> MusicEngine::load(std::span<const uint8_t> bytes, const std::string& name,
                                               int sampleRate, std::string* error) {
    const std::string what = "cannot load music module \"" + name + "\": ";
    if (sampleRate < 8000 || sampleRate > 192000) {
        if (error) *error = what + "sample rate " + std::to_string(sampleRate) + " outside 8000..192000";
        return nullptr;
    }
    if (bytes.empty()) {
        if (error) *error = "cannot read music module \"" + name + "\": the file is empty";
        return nullptr;
    }
    std::unique_ptr<MusicEngine> engine(new MusicEngine(sampleRate));
    // Stop at the song's end instead of fading out: the fade would replay the start position, and
    // the end frame is then exact. No dither, so two renders give the same samples.
    const std::map<std::string, std::string> ctls = {{"play.at_end", "stop"}, {"dither", "0"}};
    try {
        engine->module_ = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), engine->log_, ctls);
    } catch (const std::exception& e) {
        if (error) *error = what + e.what();
        return nullptr;
    } catch (...) {
        if (error) *error = what + "not a module libopenmpt can read";
        return nullptr;
    }
    engine->module_->set_repeat_count(0);
    engine->channels_ = std::max(0, engine->module_->get_num_channels());
    engine->lastInstrument_.assign(static_cast<size_t>(engine->channels_), 0);
    engine->delayed_.assign(static_cast<size_t>(engine->channels_), DelayedNote{});
    return engine;
}

MusicEngine::MusicEngine(int sampleRate) : rate_(sampleRate) {}

MusicEngine::~MusicEngine() = default;

int MusicEngine::orderCount() const { return module_->get_num_orders(); }

bool MusicEngine::seekOrder(int order) {
    if (order < 0 || order >= orderCount()) return false;
    module_->set_position_order_row(order, 0);
    order_ = row_ = -1;
    rowCheck_ = frame_;
    ended_ = false;
    std::fill(lastInstrument_.begin(), lastInstrument_.end(), 0);
    std::fill(delayed_.begin(), delayed_.end(), DelayedNote{});
    nextDelayed_ = -1;
    return true;
}

int MusicEngine::render(int16_t* stereoOut, int frames) {
    int done = 0;
    while (done < frames && !ended_) {
        // Invariant: rowCheck_ >= frame_, and no delayed note lies between frame_ and the step's end.
        int64_t end = frame_ + (frames - done);
        if (rowCheck_ == frame_)
            end = frame_ + 1;
        else
            end = std::min(end, rowCheck_);
        if (nextDelayed_ > frame_) end = std::min(end, nextDelayed_);
        const size_t step = static_cast<size_t>(end - frame_);

        const size_t got = module_->read_interleaved_stereo(rate_, step, stereoOut + 2 * done);
        const int64_t first = frame_;
        frame_ += static_cast<int64_t>(got);
        done += static_cast<int>(got);
        if (got < step) {
            // The song ended within this step; what libopenmpt reports now is its restart
            // position, not what was heard, so the position stays where it was.
            ended_ = true;
            break;
        }
        const int order = module_->get_current_order();
        const int row = module_->get_current_row();
        if (first == rowCheck_) {
            if (order != order_ || row != row_)
                startRow(first, order, row);
            else
                rowCheck_ += tickFrames_;  // the row lasts longer than its speed (a pattern delay)
        } else if (order != order_ || row != row_) {
            // A row came sooner than expected; it began somewhere in this step.
            startRow(first, order, row);
        }
        fireDelayedNotes(frame_);
    }
    // Only after the end: silence, still counted so the frame count keeps time.
    std::fill(stereoOut + 2 * done, stereoOut + 2 * frames, int16_t{0});
    frame_ += frames - done;
    return done;
}

void MusicEngine::startRow(int64_t frame, int order, int row) {
    order_ = order;
    row_ = row;
    const int speed = std::max(1, module_->get_current_speed());
    const int tempo = std::max(1, module_->get_current_tempo());
    tickFrames_ = std::max<int64_t>(1, int64_t(rate_) * 5 / (2 * int64_t(tempo)));

    const int pattern = module_->get_order_pattern(order);
    int patternDelay = 0;
    int syncs = 0;
    nextDelayed_ = -1;
    for (int ch = 0; ch < channels_; ++ch) {
        const auto cell = [&](int command) {
            return module_->get_pattern_row_channel_command(pattern, row, ch, command);
        };
        const uint8_t note = cell(openmpt::module::command_note);
        const uint8_t instrument = cell(openmpt::module::command_instrument);
        const uint8_t volumeEffect = cell(openmpt::module::command_volumeffect);
        const uint8_t effect = cell(openmpt::module::command_effect);
        const uint8_t param = cell(openmpt::module::command_parameter);
        delayed_[static_cast<size_t>(ch)] = DelayedNote{};

        const bool extended = effect == kEffectExtended;
        if (extended && (param >> 4) == kExtendedPatternDelay) patternDelay = param & 0xF;
        // An instrument number, with or without a note, becomes the channel's instrument; a note
        // without one plays the channel's last instrument again.
        if (instrument != 0) lastInstrument_[static_cast<size_t>(ch)] = instrument;
        const bool sync = lastInstrument_[static_cast<size_t>(ch)] == kSyncInstrument;

        // Key off, note cut and fade are not notes; a note under tone portamento only slides the
        // pitch of what already plays.
        if (note == 0 || note > kLastPlayableNote) continue;
        if (effect == kEffectTonePortamento || effect == kEffectTonePortamentoVolume ||
            volumeEffect == kVolumeTonePortamento)
            continue;
        const int delay = extended && (param >> 4) == kExtendedNoteDelay ? param & 0xF : 0;
        if (delay >= speed) continue;  // delayed past its row: never sounds
        if (!sync) continue;
        if (delay == 0) {
            ++syncs;
        } else {
            const int64_t at = frame + delay * tickFrames_;
            delayed_[static_cast<size_t>(ch)] = DelayedNote{at, true};
            if (nextDelayed_ < 0 || at < nextDelayed_) nextDelayed_ = at;
        }
    }
    rowCheck_ = frame + int64_t(speed) * (1 + patternDelay) * tickFrames_;
    position_.store(packMusicPosition(order, row), std::memory_order_release);
    if (syncs) syncCount_.fetch_add(syncs, std::memory_order_acq_rel);
    publish(frame);
}

void MusicEngine::fireDelayedNotes(int64_t upTo) {
    // Marks go out in frame order: take the delayed notes one frame at a time.
    while (nextDelayed_ >= 0 && nextDelayed_ < upTo) {
        const int64_t at = nextDelayed_;
        int64_t following = -1;
        int syncs = 0;
        for (DelayedNote& d : delayed_) {
            if (d.frame == at) {
                syncs += d.sync ? 1 : 0;
                d = DelayedNote{};
            } else if (d.frame >= 0 && (following < 0 || d.frame < following)) {
                following = d.frame;
            }
        }
        nextDelayed_ = following;
        if (syncs) {
            syncCount_.fetch_add(syncs, std::memory_order_acq_rel);
            publish(at);
        }
    }
}

void MusicEngine::publish(int64_t frame) {
    if (timeline_)
        timeline_->append(MusicMark{frame, position_.load(std::memory_order_relaxed),
                                    syncCount_.load(std::memory_order_relaxed)});
}

}  // namespace player
