// The PNG directory writer, and PNG files in general (stb_image_write).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/frame_writer.h"
#include "runtime/frame_writer_wav.h"

// Private to this file (the render preview has its own copy): no symbol can clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace player {

namespace {

// What stb's write callback needs: the open file and whether any write to it came up short.
struct PngSink {
    std::FILE* file = nullptr;
    bool failed = false;
};

// stb hands the encoded PNG over in pieces; after the first short write the remaining pieces are
// dropped and the failure is reported once encoding is over.
void writeToSink(void* context, void* data, int size) {
    auto* sink = static_cast<PngSink*>(context);
    if (!sink->failed && std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size))
        sink->failed = true;
}

// errno must still hold the failing call's code when this message is built.
std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno);
}

class PngDirectoryWriter final : public FrameWriter {
public:
    PngDirectoryWriter(std::filesystem::path dir, int width, int height) : width_(width), height_(height) {
        path_ = std::move(dir);
    }
    ~PngDirectoryWriter() override {
        if (table_ != nullptr) std::fclose(table_);
    }

    bool open(std::string& error) {
        std::error_code code;
        // create_directories succeeds when the directory already exists, so writing into an
        // existing directory is allowed.
        std::filesystem::create_directories(path_, code);
        if (code) {
            error = "cannot create the directory " + path_.string() + ": " + code.message();
            return false;
        }
        // The audio file opens before the table, so a failure here leaves no table open.
        if (!audio_.open(path_ / kAudioFile, kCaptureSampleRate, error)) return false;
        const std::filesystem::path table = path_ / kFrameTableFile;
        table_ = std::fopen(table.c_str(), "we");
        // The header is written at once, so a table that cannot be written stops the capture
        // before any frame.
        if (table_ == nullptr || std::fprintf(table_, "%s\n", kFrameTableHeader) < 0) {
            error = failure("write", table);
            return false;
        }
        return true;
    }

    bool writeFrame(const CaptureFrame& frame, const uint8_t* rgb, std::span<const int16_t> audio) override {
        // The picture, the audio and the table row are written in that order, and the first
        // failure stops the rest; audio.size() / 2 counts stereo pairs, e.g. 1600 samples make
        // 800.
        if (!writePngFile(path_ / frameFileName(frame.index), rgb, width_, height_, error_)) return false;
        if (!audio_.write(audio.data(), static_cast<int>(audio.size() / 2), error_)) return false;
        if (std::fprintf(table_, "%lld\t%u\t%d\t%d\t%d\n", static_cast<long long>(frame.index), frame.ms,
                         frame.order, frame.row, frame.syncCount) < 0) {
            error_ = failure("write", path_ / kFrameTableFile);
            return false;
        }
        return true;
    }

    bool finish() override {
        // The audio closes first; table_ is cleared before fclose so neither a second finish() nor
        // the destructor closes the table again.
        bool ok = audio_.close(error_);
        std::FILE* table = table_;
        table_ = nullptr;
        // A table error is recorded only when the audio closed well, so error_ keeps the first
        // failure.
        if (table != nullptr && (std::fclose(table) != 0) && ok) {
            error_ = failure("write", path_ / kFrameTableFile);
            ok = false;
        }
        return ok;
    }

    void discard() override {
        // The frames written so far stay: they are complete pictures, and the message says
        // where the capture stopped.
        std::string ignored;
        // The close's error is ignored: the capture has already failed for another reason.
        if (audio_.isOpen()) audio_.close(ignored);
        if (table_ != nullptr) {
            std::fclose(table_);
            table_ = nullptr;
        }
    }

private:
    int width_, height_;
    WavWriter audio_;
    std::FILE* table_ = nullptr;
};

}  // namespace

bool writePngFile(const std::filesystem::path& path, const uint8_t* rgb, int width, int height, std::string& error) {
    PngSink sink;
    sink.file = std::fopen(path.c_str(), "wbe");
    if (sink.file == nullptr) {
        error = failure("create", path);
        return false;
    }
    const int encoded = stbi_write_png_to_func(writeToSink, &sink, width, height, 3, rgb, width * 3);
    // errno is saved before fclose can change it, so a short write reports the fwrite's own error.
    const int savedErrno = errno;
    const bool closed = std::fclose(sink.file) == 0;
    // An encoding failure is reported first, even when a write also failed.
    if (encoded == 0) {
        error = "cannot encode " + path.string() + " as PNG";
        return false;
    }
    if (sink.failed || !closed) {
        // When the writes all went through but the close failed, errno is the one fclose left.
        errno = sink.failed ? savedErrno : errno;
        error = failure("write", path);
        return false;
    }
    return true;
}

std::unique_ptr<FrameWriter> openPngDirectoryWriter(const std::filesystem::path& dir, int width, int height,
                                                    std::string& error) {
    auto writer = std::make_unique<PngDirectoryWriter>(dir, width, height);
    // Returning null destroys the writer, which closes the table if open() got that far.
    if (!writer->open(error)) return nullptr;
    return writer;
}

}  // namespace player
