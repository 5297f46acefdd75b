// Frame writers: where a capture's frames and audio go. A directory receives PNG pictures, the
// audio as a WAV file and a table of what each frame shows (the music position, for the show);
// a video file is encoded by the ffmpeg program, fed raw frames through a pipe, with the audio
// muxed in at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "capture/capture_timing.h"

namespace player {

enum class CaptureKind {
    PngDirectory,  // a path ending in '/' or naming a directory
    Mp4,           // H.264 and AAC
    Matroska,      // .mkv: H.264 and AAC
    WebM,          // VP9 and Opus
};

// What a capture path asks for: a directory when it ends in '/' or names an existing
// directory; otherwise a video by its extension (.mp4, .mkv or .webm, any letter case).
// Nothing, with `error` saying why, for any other path.
std::optional<CaptureKind> captureKindOf(const std::string& path, std::string& error);

// The frame table of a PNG directory: a header line, then one line per frame written, each
// starting with the frame's number and time ("frame", "ms") and going on with the columns of
// what the frame shows, tab-separated. A capture of the show lists the music position.
constexpr const char* kFrameTableFile = "frames.tsv";
constexpr const char* kMusicTableColumns = "order\trow\tsync";
constexpr const char* kAudioFile = "audio.wav";

// The music position of `frame` as the values of kMusicTableColumns ("41\t63\t5").
std::string musicTableRow(const CaptureFrame& frame);

// The PNG name of frame `index`: six digits ("000042.png"), more past 999999.
std::string frameFileName(int64_t index);

class FrameWriter {
public:
    virtual ~FrameWriter() = default;

    // Frame after frame, in order: `rgb` holds width x height x 3 bytes, top row first;
    // `audio` the frame's stereo samples (interleaved); `tableRow` the frame's values of the
    // frame table's columns, tab-separated. False with error() set when writing fails.
    virtual bool writeFrame(const CaptureFrame& frame, const uint8_t* rgb, std::span<const int16_t> audio,
                            std::string_view tableRow) = 0;
    // Completes the output with what was written so far (also after a capture cut short).
    // False with error() set when that fails; the output is then incomplete.
    virtual bool finish() = 0;
    // After a failure: removes what cannot be used (a video's temporary files and the video
    // itself). Frames already written to a directory stay.
    virtual void discard() = 0;

    const std::string& error() const { return error_; }
    // Whether the last writeFrame() failed only because a stop signal came while it waited:
    // the output can still be completed with the frames before.
    bool stopped() const { return stopped_; }
    // Where the output goes, as the user named it.
    const std::filesystem::path& path() const { return path_; }

protected:
    std::string error_;
    bool stopped_ = false;
    std::filesystem::path path_;
};

// What a writer keeps besides the pictures.
struct FrameWriterOptions {
    // The music: a directory's audio.wav, a video's audio track. Without it (a capture of
    // something silent) the audio passed to writeFrame is ignored.
    bool music = true;
    // A directory's frame table: the columns after "frame" and "ms", tab-separated, whose
    // values each frame brings (writeFrame's tableRow). Empty: the music position
    // (kMusicTableColumns) with music, no table without. A video has no table.
    std::string tableColumns;

    // The table's columns as the writer writes them; empty for no table.
    std::string columns() const { return !tableColumns.empty() ? tableColumns : music ? kMusicTableColumns : ""; }
};

// Creates the directory when needed, takes its lock and opens its audio file and frame table;
// PNGs follow per frame. Null with `error` set when the directory cannot be created or written
// or another capture holds it.
std::unique_ptr<FrameWriter> openPngDirectoryWriter(const std::filesystem::path& dir, int width, int height,
                                                    std::string& error, FrameWriterOptions options = {});

// Starts `ffmpeg` (a path to the program) encoding width x height RGB frames at `fps` into a
// temporary file beside `file`, with the audio in a temporary WAV file; finish() muxes both
// into `file`. Null with `error` set when a temporary file or the program cannot be started.
std::unique_ptr<FrameWriter> openVideoWriter(const std::filesystem::path& file, CaptureKind kind,
                                             const std::filesystem::path& ffmpeg, int width, int height, int fps,
                                             std::string& error, FrameWriterOptions options = {});

}  // namespace player
