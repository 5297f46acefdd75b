// The video writer: raw RGB frames piped to ffmpeg, which encodes them into a temporary video
// file, while the audio goes to a temporary WAV file; at the end a second ffmpeg run muxes the
// two into a third temporary, which is renamed over the file asked for once ffmpeg has
// succeeded and the file holds something. The file asked for appears only once it is complete,
// and a failed capture leaves an earlier file of that name as it was.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <vector>

#include "capture/capture_lock.h"
#include "capture/frame_writer.h"
#include "capture/frame_writer_wav.h"
#include "capture/stop_grace.h"
#include "platform/process/ffmpeg_pipe.h"
#include "platform/process/signals.h"

namespace player {

namespace {

// ffmpeg takes any argument that starts with '-' for an option and any "name:" prefix for a
// protocol; "file:" in front of every path leaves neither reading open.
std::string fileArgument(const std::filesystem::path& path) { return "file:" + path.string(); }

std::filesystem::path besideWith(const std::filesystem::path& file, const std::string& suffix) {
    return file.parent_path() / ("." + file.filename().string() + suffix);
}

std::string describeStatus(int status) {
    if (status > 128) return "was ended by signal " + std::to_string(status - 128);
    return "exited with status " + std::to_string(status);
}

// Flushes a finished file to the disk before it is renamed into place, so that a crash cannot
// leave the final name on an empty file.
bool syncFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

class VideoWriter final : public FrameWriter {
public:
    VideoWriter(std::filesystem::path file, CaptureKind kind, std::filesystem::path ffmpeg, int width, int height,
                int fps, FrameWriterOptions options)
        : kind_(kind), ffmpeg_(std::move(ffmpeg)), width_(width), height_(height), fps_(fps), options_(options) {
        path_ = std::move(file);
        videoTemp_ = besideWith(path_, ".video-part.mkv");
        audioTemp_ = besideWith(path_, ".audio-part.wav");
        muxTemp_ = besideWith(path_, ".part" + path_.extension().string());
    }
    ~VideoWriter() override { removeTemporaries(); }

    bool open(std::string& error) {
        if (!lock_.acquire(videoLockFile(path_), path_, error)) return false;
        if (options_.music && !audio_.open(audioTemp_, kCaptureSampleRate, error)) return false;
        if (!encoder_.start(ffmpeg_, encodeArguments(), true)) {
            error = encoder_.error();
            return false;
        }
        return true;
    }

    bool writeFrame(const CaptureFrame&, const uint8_t* rgb, std::span<const int16_t> audio, std::string_view) override {
        if (!encoder_.write(rgb, static_cast<size_t>(width_) * height_ * 3, [] { return endSignal() != 0; })) {
            if (encoder_.stopped()) {
                // A stop asked for while ffmpeg was not reading: the frame is left out, and
                // finish() completes the video with the frames before it.
                error_ = "stopped by " + std::string(signalName(endSignal())) + " while ffmpeg was not reading";
                stopped_ = true;
                return false;
            }
            if (encoder_.stalled()) {
                error_ = "ffmpeg has read no frame for " +
                         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(ProgramPipe::kStallLimit).count()) +
                         " s; it is stopped";
                encoder_.kill();
                return false;
            }
            // Its own message, if any, is already on stderr.
            const int status = encoder_.finish(StopGrace{});
            error_ = "ffmpeg stopped before the capture ended (it " + describeStatus(status) + ")";
            return false;
        }
        if (options_.music && !audio_.write(audio.data(), static_cast<int>(audio.size() / 2), error_)) return false;
        ++frames_;
        return true;
    }

    bool finish() override {
        const int status = encoder_.finish(StopGrace{});
        if (status != 0) {
            error_ = "ffmpeg could not encode the video (it " + describeStatus(status) + ")";
            discard();
            return false;
        }
        if (options_.music && !audio_.close(error_)) {
            discard();
            return false;
        }
        if (frames_ == 0) {
            error_ = "no frame was captured, so there is no video to write";
            discard();
            return false;
        }
        std::string startError;
        const int muxed = ProgramPipe::run(ffmpeg_, muxArguments(), startError, StopGrace{});
        if (muxed != 0) {
            error_ = muxed < 0 ? startError : "ffmpeg could not mux the audio into the video (it " + describeStatus(muxed) + ")";
            discard();
            return false;
        }
        // ffmpeg's exit status is not enough: the video must be there and hold something.
        std::error_code code;
        const uintmax_t bytes = std::filesystem::file_size(muxTemp_, code);
        if (code || bytes == 0) {
            error_ = "ffmpeg reported success but wrote " + std::string(code ? "no file" : "an empty file");
            discard();
            return false;
        }
        if (!syncFile(muxTemp_)) {
            error_ = "cannot write " + muxTemp_.string() + " to the disk";
            discard();
            return false;
        }
        std::filesystem::rename(muxTemp_, path_, code);
        if (code) {
            error_ = "cannot rename " + muxTemp_.string() + " to " + path_.string() + ": " + code.message();
            discard();
            return false;
        }
        removeTemporaries();
        return true;
    }

    void discard() override {
        encoder_.kill();
        std::string ignored;
        if (audio_.isOpen()) audio_.close(ignored);
        // The file asked for is never touched: it is written only by the rename above.
        removeTemporaries();
    }

private:
    std::vector<std::string> commonArguments() const {
        return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    }

    // Matroska and WebM files carry a random segment and track identity unless ffmpeg is asked
    // for bit-exact output; MP4 files are the same from run to run without it.
    bool bitExact() const { return kind_ != CaptureKind::Mp4; }

    std::vector<std::string> encodeArguments() const {
        std::vector<std::string> args = commonArguments();
        const std::string size = std::to_string(width_) + "x" + std::to_string(height_);
        args.insert(args.end(), {"-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", size, "-framerate",
                                 std::to_string(fps_), "-i", "pipe:0"});
        // 4:2:0 chroma needs even sides: an odd one gets a black column or row.
        if (width_ % 2 != 0 || height_ % 2 != 0) args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
        if (kind_ == CaptureKind::WebM) {
            args.insert(args.end(), {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-row-mt", "1",
                                     "-b:v", "0", "-crf", "30"});
        } else {
            args.insert(args.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "20"});
        }
        args.insert(args.end(), {"-pix_fmt", "yuv420p"});
        if (bitExact()) args.insert(args.end(), {"-flags:v", "+bitexact"});
        args.insert(args.end(), {"-f", "matroska", fileArgument(videoTemp_)});
        return args;
    }

    std::vector<std::string> muxArguments() const {
        std::vector<std::string> args = commonArguments();
        if (!options_.music) {
            // The video alone, moved into the container asked for.
            const char* format = kind_ == CaptureKind::WebM ? "webm" : kind_ == CaptureKind::Mp4 ? "mp4" : "matroska";
            args.insert(args.end(), {"-i", fileArgument(videoTemp_), "-map", "0:v:0", "-c:v", "copy"});
            if (kind_ == CaptureKind::Mp4) args.insert(args.end(), {"-movflags", "+faststart"});
            if (bitExact()) args.insert(args.end(), {"-fflags", "+bitexact"});
            args.insert(args.end(), {"-f", format, fileArgument(muxTemp_)});
            return args;
        }
        args.insert(args.end(), {"-i", fileArgument(videoTemp_), "-i", fileArgument(audioTemp_), "-map", "0:v:0",
                                 "-map", "1:a:0", "-c:v", "copy"});
        switch (kind_) {
            case CaptureKind::WebM:
                args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k", "-f", "webm"});
                break;
            case CaptureKind::Mp4:
                args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "-f", "mp4"});
                break;
            default:
                args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k", "-f", "matroska"});
                break;
        }
        if (bitExact()) args.insert(args.end(), {"-flags:a", "+bitexact", "-fflags", "+bitexact"});
        args.push_back(fileArgument(muxTemp_));
        return args;
    }

    void removeTemporaries() {
        std::error_code code;
        std::filesystem::remove(videoTemp_, code);
        std::filesystem::remove(audioTemp_, code);
        std::filesystem::remove(muxTemp_, code);
    }

    CaptureLock lock_;  // first: released after everything else
    CaptureKind kind_;
    std::filesystem::path ffmpeg_;
    int width_, height_, fps_;
    FrameWriterOptions options_;
    std::filesystem::path videoTemp_, audioTemp_, muxTemp_;
    ProgramPipe encoder_;
    WavWriter audio_;
    int64_t frames_ = 0;
};

}  // namespace

std::unique_ptr<FrameWriter> openVideoWriter(const std::filesystem::path& file, CaptureKind kind,
                                             const std::filesystem::path& ffmpeg, int width, int height, int fps,
                                             std::string& error, FrameWriterOptions options) {
    auto writer = std::make_unique<VideoWriter>(file, kind, ffmpeg, width, height, fps, options);
    if (!writer->open(error)) {
        writer->discard();
        return nullptr;
    }
    return writer;
}

}  // namespace player
