// The PNG directory writer.
//
// Encoding a frame as PNG takes about as long as drawing it, so the directory writer hands
// frames to a few encoder threads and goes on drawing; the audio and the frame table stay on the
// capture's thread, in frame order. Each PNG depends only on its frame, so the files are the
// same whichever thread writes them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "capture/capture_lock.h"
#include "capture/frame_writer.h"
#include "capture/frame_writer_wav.h"
#include "platform/codecs/png_writer.h"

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

    // Queues frame `index`, waiting for a free buffer; false once an encoder has failed.
    bool push(int64_t index, const std::filesystem::path& file, const uint8_t* rgb, std::string& error) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !free_.empty() || !error_.empty(); });
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        const size_t slotIndex = free_.back();
        free_.pop_back();
        lock.unlock();
        Slot& slot = slots_[slotIndex];
        slot.frame = index;
        slot.file = file;
        std::copy_n(rgb, slot.rgb.size(), slot.rgb.begin());
        lock.lock();
        queued_.push_back(slotIndex);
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

    // Records a failure of the capture's own thread unless an encoder failed before it; returns
    // the first failure, so that the message names the file that failed first.
    std::string firstError(const std::string& error) {
        std::lock_guard lock(mutex_);
        if (error_.empty()) error_ = error;
        return error_;
    }

    // Frames 0 .. writtenPrefix() - 1 are all written; frames past it that are written too.
    int64_t writtenPrefix() {
        std::lock_guard lock(mutex_);
        return prefix_;
    }
    std::set<int64_t> writtenAhead() {
        std::lock_guard lock(mutex_);
        return ahead_;
    }

private:
    struct Slot {
        int64_t frame = 0;
        std::filesystem::path file;
        std::vector<uint8_t> rgb;
    };

    void markWritten(int64_t frame) {
        if (frame != prefix_) {
            ahead_.insert(frame);
            return;
        }
        ++prefix_;
        while (!ahead_.empty() && *ahead_.begin() == prefix_) {
            ahead_.erase(ahead_.begin());
            ++prefix_;
        }
    }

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
            if (error.empty() && !failed) markWritten(slots_[index].frame);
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
    int64_t prefix_ = 0;
    std::set<int64_t> ahead_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

int encoderThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

// The frame table lists exactly the frames whose PNG is written: a line goes out once its
// frame and every frame before it are on disk, each line in one write, so that a full disk
// leaves a table that ends at a whole line. After a failure, PNGs the table does not list are
// removed, leaving the directory consistent.
class PngDirectoryWriter final : public FrameWriter {
public:
    PngDirectoryWriter(std::filesystem::path dir, int width, int height, FrameWriterOptions options)
        : encoders_(width, height, encoderThreads()), options_(options) {
        path_ = std::move(dir);
    }
    ~PngDirectoryWriter() override {
        encoders_.stop();
        if (table_ >= 0) ::close(table_);
    }

    bool open(std::string& error) {
        std::error_code code;
        std::filesystem::create_directories(path_, code);
        if (code) {
            error = "cannot create the directory " + path_.string() + ": " + code.message();
            return false;
        }
        if (!lock_.acquire(pngDirectoryLockFile(path_), path_, error)) return false;
        if (options_.music && !audio_.open(path_ / kAudioFile, kCaptureSampleRate, error)) return false;
        if (options_.columns().empty()) return true;
        const std::filesystem::path table = path_ / kFrameTableFile;
        table_ = ::open(table.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (table_ < 0 || !appendToTable("frame\tms\t" + options_.columns() + "\n")) {
            error = failure("write", table);
            // Not a table without its header; whatever stood there before and could not be
            // opened (a directory) stays.
            if (table_ >= 0) std::filesystem::remove(table, code);
            return false;
        }
        return true;
    }

    bool writeFrame(const CaptureFrame& frame, const uint8_t* rgb, std::span<const int16_t> audio,
                    std::string_view tableRow) override {
        if (!encoders_.push(frame.index, path_ / frameFileName(frame.index), rgb, error_)) return false;
        std::string audioError;
        if (options_.music && !audio_.write(audio.data(), static_cast<int>(audio.size() / 2), audioError)) {
            error_ = encoders_.firstError(audioError);
            return false;
        }
        if (table_ < 0) return true;
        char start[48];
        std::snprintf(start, sizeof start, "%lld\t%u\t", static_cast<long long>(frame.index), frame.ms);
        pending_.push_back({frame.index, std::string(start).append(tableRow).append("\n")});
        if (!writeTableLines(encoders_.writtenPrefix())) {
            error_ = encoders_.firstError(failure("write", path_ / kFrameTableFile));
            return false;
        }
        return true;
    }

    bool finish() override {
        bool ok = encoders_.stop(&error_);
        if (!writeTableLines(encoders_.writtenPrefix()) && ok) {
            error_ = failure("write", path_ / kFrameTableFile);
            ok = false;
        }
        std::string audioError;
        if (audio_.isOpen() && !audio_.close(audioError) && ok) {
            error_ = audioError;
            ok = false;
        }
        if (!closeTable() && ok) {
            error_ = failure("write", path_ / kFrameTableFile);
            ok = false;
        }
        if (!ok) removeUnlistedFrames();
        return ok;
    }

    void discard() override {
        // The frames the table lists stay: they are complete pictures, and the message says
        // where the capture stopped.
        encoders_.stop();
        writeTableLines(encoders_.writtenPrefix());
        std::string ignored;
        if (audio_.isOpen()) audio_.close(ignored);
        closeTable();
        removeUnlistedFrames();
    }

private:
    bool appendToTable(const std::string& text) {
        const off_t before = tableBytes_;
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(table_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int saved = errno;
                // Nothing of a line that did not fit stays.
                if (::ftruncate(table_, before) == 0) ::lseek(table_, before, SEEK_SET);
                errno = n == 0 ? ENOSPC : saved;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        tableBytes_ += static_cast<off_t>(text.size());
        return true;
    }

    // Lines for the pending frames before `written` (all of whose PNGs are written).
    bool writeTableLines(int64_t written) {
        while (!pending_.empty() && pending_.front().index < written) {
            if (tableFailed_ || table_ < 0) return false;
            const TableLine& line = pending_.front();
            if (!appendToTable(line.text)) {
                tableFailed_ = true;
                return false;
            }
            listed_ = line.index + 1;
            pending_.pop_front();
        }
        return true;
    }

    bool closeTable() {
        if (table_ < 0) return true;
        const bool ok = ::close(table_) == 0;
        table_ = -1;
        return ok && !tableFailed_;
    }

    // After a failure: PNGs of this capture that the table does not list (written past a frame
    // that failed, or when the table itself could not be written) are removed.
    void removeUnlistedFrames() {
        // Without a table, the frames up to the first gap stay.
        if (options_.columns().empty()) listed_ = encoders_.writtenPrefix();
        std::error_code ignored;
        for (int64_t k = listed_; k < encoders_.writtenPrefix(); ++k)
            std::filesystem::remove(path_ / frameFileName(k), ignored);
        for (int64_t k : encoders_.writtenAhead())
            if (k >= listed_) std::filesystem::remove(path_ / frameFileName(k), ignored);
    }

    CaptureLock lock_;  // first: released after everything else
    PngEncoderPool encoders_;
    FrameWriterOptions options_;
    WavWriter audio_;
    int table_ = -1;
    off_t tableBytes_ = 0;
    bool tableFailed_ = false;
    struct TableLine {
        int64_t index;
        std::string text;
    };
    std::deque<TableLine> pending_;  // frames whose table line waits for their PNG
    int64_t listed_ = 0;                // frames 0 .. listed_ - 1 are in the table
};

}  // namespace

std::unique_ptr<FrameWriter> openPngDirectoryWriter(const std::filesystem::path& dir, int width, int height,
                                                    std::string& error, FrameWriterOptions options) {
    auto writer = std::make_unique<PngDirectoryWriter>(dir, width, height, options);
    if (!writer->open(error)) return nullptr;
    return writer;
}

}  // namespace player
