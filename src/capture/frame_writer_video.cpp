// The video writer: raw RGB frames piped to ffmpeg, which encodes them into a temporary video
// file, while the audio goes to a temporary WAV file; at the end a second ffmpeg run muxes the
// two into the file asked for. The file asked for appears only once it is complete.
#include <cstdio>
#include <system_error>
#include <vector>

#include "capture/frame_writer.h"
#include "capture/frame_writer_wav.h"
#include "platform/ffmpeg_pipe.h"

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

class VideoWriter final : public FrameWriter {
public:
    VideoWriter(std::filesystem::path file, CaptureKind kind, std::filesystem::path ffmpeg, int width, int height,
                int fps, FrameWriterOptions options)
        : kind_(kind), ffmpeg_(std::move(ffmpeg)), width_(width), height_(height), fps_(fps), options_(options) {
        path_ = std::move(file);
        videoTemp_ = besideWith(path_, ".video-part.mkv");
        audioTemp_ = besideWith(path_, ".audio-part.wav");
    }
    ~VideoWriter() override { removeTemporaries(); }

    bool open(std::string& error) {
        if (options_.music && !audio_.open(audioTemp_, kCaptureSampleRate, error)) return false;
        if (!encoder_.start(ffmpeg_, encodeArguments(), true)) {
            error = encoder_.error();
            return false;
        }
        return true;
    }

    bool writeFrame(const CaptureFrame&, const uint8_t* rgb, std::span<const int16_t> audio) override {
        if (!encoder_.write(rgb, static_cast<size_t>(width_) * height_ * 3)) {
            // Its own message, if any, is already on stderr.
            const int status = encoder_.finish();
            error_ = "ffmpeg stopped before the capture ended (it " + describeStatus(status) + ")";
            return false;
        }
        if (options_.music && !audio_.write(audio.data(), static_cast<int>(audio.size() / 2), error_)) return false;
        ++frames_;
        return true;
    }

    bool finish() override {
        const int status = encoder_.finish();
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
        muxStarted_ = true;
        const int muxed = ProgramPipe::run(ffmpeg_, muxArguments(), startError);
        if (muxed != 0) {
            error_ = muxed < 0 ? startError : "ffmpeg could not mux the audio into the video (it " + describeStatus(muxed) + ")";
            discard();
            return false;
        }
        removeTemporaries();
        return true;
    }

    void discard() override {
        encoder_.finish();
        std::string ignored;
        if (audio_.isOpen()) audio_.close(ignored);
        removeTemporaries();
        // A file of that name from before the capture is left alone unless the mux began
        // overwriting it.
        std::error_code code;
        if (muxStarted_) std::filesystem::remove(path_, code);
    }

private:
    std::vector<std::string> commonArguments() const {
        return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    }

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
        args.insert(args.end(), {"-pix_fmt", "yuv420p", "-f", "matroska", fileArgument(videoTemp_)});
        return args;
    }

    std::vector<std::string> muxArguments() const {
        std::vector<std::string> args = commonArguments();
        if (!options_.music) {
            // The video alone, moved into the container asked for.
            const char* format = kind_ == CaptureKind::WebM ? "webm" : kind_ == CaptureKind::Mp4 ? "mp4" : "matroska";
            args.insert(args.end(), {"-i", fileArgument(videoTemp_), "-map", "0:v:0", "-c:v", "copy"});
            if (kind_ == CaptureKind::Mp4) args.insert(args.end(), {"-movflags", "+faststart"});
            args.insert(args.end(), {"-f", format, fileArgument(path_)});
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
        args.push_back(fileArgument(path_));
        return args;
    }

    void removeTemporaries() {
        std::error_code code;
        std::filesystem::remove(videoTemp_, code);
        std::filesystem::remove(audioTemp_, code);
    }

    CaptureKind kind_;
    std::filesystem::path ffmpeg_;
    int width_, height_, fps_;
    FrameWriterOptions options_;
    std::filesystem::path videoTemp_, audioTemp_;
    ProgramPipe encoder_;
    WavWriter audio_;
    int64_t frames_ = 0;
    bool muxStarted_ = false;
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
