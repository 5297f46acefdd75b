// The PNG directory writer.
//
// Encoding a frame as PNG takes about as long as drawing it, so the directory writer hands
// frames to a few encoder threads and goes on drawing; the audio and the frame table stay on the
// capture's thread, in frame order. Each PNG depends only on its frame, so the files are the
// same whichever thread writes them.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "capture/frame_writer.h"
#include "capture/frame_writer_wav.h"
#include "platform/png_writer.h"

namespace player {

namespace {

std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno);
}

// Frames waiting for an encoder, in buffers allocated once: a bounded queue between the
// capture's thread and the encoder threads.
class PngEncoderPool {
public:
    PngEncoderPool(int width, int height, int threads) : width_(width), height_(height) {
        const size_t frameBytes = static_cast<size_t>(width) * height * 3;
        slots_.resize(static_cast<size_t>(2 * threads));
        for (Slot& slot : slots_) slot.rgb.resize(frameBytes);
        for (size_t i = 0; i < slots_.size(); ++i) free_.push_back(i);
        for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~PngEncoderPool() { stop(); }

    // Queues one frame, waiting for a free buffer; false once an encoder has failed.
    bool push(const std::filesystem::path& file, const uint8_t* rgb, std::string& error) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || !error_.empty(); });
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        const size_t index = free_.back();
        free_.pop_back();
        lock.unlock();
        Slot& slot = slots_[index];
        slot.file = file;
        std::copy_n(rgb, slot.rgb.size(), slot.rgb.begin());
        lock.lock();
        queued_.push_back(index);
        changed_.notify_all();
        return true;
    }

    // Waits until every queued frame is written and the threads have ended. False (with the
    // first encoder error) when a frame could not be written.
    bool stop(std::string* error = nullptr) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        workers_.clear();
        std::lock_guard lock(mutex_);
        if (error && !error_.empty()) *error = error_;
        return error_.empty();
    }

private:
    struct Slot {
        std::filesystem::path file;
        std::vector<uint8_t> rgb;
    };

    void work() {
        PngEncoder encoder;
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queued_.empty() || stopping_; });
            if (queued_.empty()) return;  // stopping, and nothing left
            const size_t index = queued_.front();
            queued_.pop_front();
            const bool failed = !error_.empty();
            lock.unlock();
            // After a failure the rest is dropped: the capture stops anyway.
            std::string error;
            if (!failed) error = encoder.writeFile(slots_[index].file, slots_[index].rgb.data(), width_, height_, PngInput::Rgb);
            lock.lock();
            if (!error.empty() && error_.empty()) error_ = error;
            free_.push_back(index);
            changed_.notify_all();
        }
    }

    int width_, height_;
    std::vector<Slot> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<size_t> free_;
    std::deque<size_t> queued_;
    std::string error_;  // the first failure
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

int encoderThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

class PngDirectoryWriter final : public FrameWriter {
public:
    PngDirectoryWriter(std::filesystem::path dir, int width, int height, FrameWriterOptions options)
        : encoders_(width, height, encoderThreads()), options_(options) {
        path_ = std::move(dir);
    }
    ~PngDirectoryWriter() override {
        encoders_.stop();
        if (table_ != nullptr) std::fclose(table_);
    }

    bool open(std::string& error) {
        std::error_code code;
        std::filesystem::create_directories(path_, code);
        if (code) {
            error = "cannot create the directory " + path_.string() + ": " + code.message();
            return false;
        }
        if (!options_.music) return true;
        if (!audio_.open(path_ / kAudioFile, kCaptureSampleRate, error)) return false;
        const std::filesystem::path table = path_ / kFrameTableFile;
        table_ = std::fopen(table.c_str(), "we");
        if (table_ == nullptr || std::fprintf(table_, "%s\n", kFrameTableHeader) < 0) {
            error = failure("write", table);
            return false;
        }
        return true;
    }

    bool writeFrame(const CaptureFrame& frame, const uint8_t* rgb, std::span<const int16_t> audio) override {
        if (!encoders_.push(path_ / frameFileName(frame.index), rgb, error_)) return false;
        if (!options_.music) return true;
        if (!audio_.write(audio.data(), static_cast<int>(audio.size() / 2), error_)) return false;
        if (std::fprintf(table_, "%lld\t%u\t%d\t%d\t%d\n", static_cast<long long>(frame.index), frame.ms,
                         frame.order, frame.row, frame.syncCount) < 0) {
            error_ = failure("write", path_ / kFrameTableFile);
            return false;
        }
        return true;
    }

    bool finish() override {
        bool ok = encoders_.stop(&error_);
        std::string audioError;
        if (audio_.isOpen() && !audio_.close(audioError) && ok) {
            error_ = audioError;
            ok = false;
        }
        std::FILE* table = table_;
        table_ = nullptr;
        if (table != nullptr && (std::fclose(table) != 0) && ok) {
            error_ = failure("write", path_ / kFrameTableFile);
            ok = false;
        }
        return ok;
    }

    void discard() override {
        // The frames written so far stay: they are complete pictures, and the message says
        // where the capture stopped.
        encoders_.stop();
        std::string ignored;
        if (audio_.isOpen()) audio_.close(ignored);
        if (table_ != nullptr) {
            std::fclose(table_);
            table_ = nullptr;
        }
    }

private:
    PngEncoderPool encoders_;
    FrameWriterOptions options_;
    WavWriter audio_;
    std::FILE* table_ = nullptr;
};

}  // namespace

std::unique_ptr<FrameWriter> openPngDirectoryWriter(const std::filesystem::path& dir, int width, int height,
                                                    std::string& error, FrameWriterOptions options) {
    auto writer = std::make_unique<PngDirectoryWriter>(dir, width, height, options);
    if (!writer->open(error)) return nullptr;
    return writer;
}

}  // namespace player
