// The capture's writers and helpers: the output kind from the path, the WAV file's header and
// its write errors (a full disk), the program lookup on the PATH, and the progress line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture_progress.h"
#include "capture/frame_writer.h"
#include "capture/frame_writer_wav.h"
#include "platform/process/ffmpeg_pipe.h"
#include "support/test_files.h"

namespace player {
namespace {

// Assembles a little-endian 32-bit value, the byte order of every WAV header field; for example,
// the bytes 30 00 00 00 give 48. The top byte is cast before its shift because it would otherwise
// be promoted to int, and a byte of 0x80 or more shifted by 24 overflows int.
uint32_t read32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
// Assembles a little-endian 16-bit value; the cast keeps the low 16 bits of the int that the
// shifted bytes form.
uint16_t read16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The kind comes from a trailing slash, from an existing directory, or from the extension compared
// without regard to case. A path that matches none of these yields no kind and fills the error.
TEST(CaptureWriterTest, OutputKindFollowsThePath) {
    test::TempDir dir;
    struct Case {
        std::string path;
        std::optional<CaptureKind> kind;
    };
    const Case cases[] = {
        {"frames/", CaptureKind::PngDirectory},
        {dir.path().string(), CaptureKind::PngDirectory},  // an existing directory, no slash
        {"out.mp4", CaptureKind::Mp4},
        {"OUT.MP4", CaptureKind::Mp4},
        {"a/b/show.mkv", CaptureKind::Matroska},
        {"show.webm", CaptureKind::WebM},
        {"-odd name: take 1.mp4", CaptureKind::Mp4},
        {"show.avi", std::nullopt},
        {(dir.path() / "take1").string(), std::nullopt},  // no such directory, no extension
        {"show.mp4.txt", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(captureKindOf(c.path, error), c.kind);
        // The error text is filled exactly when no kind is returned, so a caller can test either
        // one.
        EXPECT_EQ(error.empty(), c.kind.has_value()) << error;
    }
    // Frame numbers are padded to six digits and grow past six rather than being cut, so 1234567
    // keeps all seven digits.
    EXPECT_EQ(frameFileName(0), "000000.png");
    EXPECT_EQ(frameFileName(19710), "019710.png");
    EXPECT_EQ(frameFileName(1234567), "1234567.png");
}

TEST(CaptureWriterTest, WavFileHoldsTheSamplesWithTheirSizesInTheHeader) {
    test::TempDir dir;
    const auto path = dir / "audio.wav";
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(path, 48000, error)) << error;
    // Counts passed to write are stereo frames, so `first` holds two frames: (1, -1) and (32767,
    // -32768). A write of zero frames must succeed and add nothing.
    const std::vector<int16_t> first = {1, -1, 32767, -32768};
    const std::vector<int16_t> second = {0x1234, 0x5678};
    ASSERT_TRUE(wav.write(first.data(), 2, error)) << error;
    ASSERT_TRUE(wav.write(second.data(), 1, error)) << error;
    ASSERT_TRUE(wav.write(second.data(), 0, error)) << error;
    // 2 + 1 + 0 frames written.
    EXPECT_EQ(wav.frames(), 3);
    // The header's size fields are read back only after close, so close is where they must be
    // right.
    ASSERT_TRUE(wav.close(error)) << error;

    const std::vector<uint8_t> bytes = test::readFileBytes(path);
    // The 44-byte header plus 3 frames × 2 channels × 2 bytes = 12 data bytes.
    ASSERT_EQ(bytes.size(), 44u + 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 56 − 8 = 48.
    EXPECT_EQ(read32(bytes, 4), 36u + 12u);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(read16(bytes, 20), 1);       // PCM
    EXPECT_EQ(read16(bytes, 22), 2);       // stereo
    EXPECT_EQ(read32(bytes, 24), 48000u);  // rate
    // The byte rate is 48000 frames × 2 channels × 2 bytes.
    EXPECT_EQ(read32(bytes, 28), 48000u * 4);
    EXPECT_EQ(read16(bytes, 32), 4);
    EXPECT_EQ(read16(bytes, 34), 16);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(read32(bytes, 40), 12u);
    // Two's-complement little-endian: 1 → 01 00, −1 → FF FF, 32767 → FF 7F, −32768 → 00 80, 0x1234
    // → 34 12.
    const uint8_t samples[12] = {1, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(std::memcmp(bytes.data() + 44, samples, 12), 0);
}

TEST(CaptureWriterTest, FullDiskAndMissingDirectoriesAreReported) {
    std::string error;
    {
        // /dev/full takes the open and the buffered writes, then fails when the data must go out.
        WavWriter wav;
        // Writes to /dev/full fail with ENOSPC, but buffering can delay the failure until close.
        // Chaining write and close lets whichever fails first leave its message, and that message
        // must name both the path and the system's text for ENOSPC.
        ASSERT_TRUE(wav.open("/dev/full", 48000, error)) << error;
        std::vector<int16_t> second(2 * 48000, 7);
        bool ok = wav.write(second.data(), 48000, error);
        if (ok) ok = wav.close(error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    }
    test::TempDir dir;
    // A directory below a plain file cannot be made, whoever runs the test.
    test::writeFile(dir / "plain", std::vector<uint8_t>{1});
    error.clear();
    // A null writer together with the error text is how a failed directory creation is reported.
    EXPECT_EQ(openPngDirectoryWriter(dir / "plain" / "frames", 4, 3, error), nullptr);
    EXPECT_NE(error.find("cannot create the directory"), std::string::npos) << error;
}

// The show's directory: audio and the music position per frame; a silent capture's: no audio,
// its own columns in the table, or no table at all.
TEST(CaptureWriterTest, PngDirectoryHoldsFramesAudioAndTheFrameTable) {
    // The five values of each frame become the frame, ms, order, row and sync columns of the music
    // table, as the first expected table shows.
    const CaptureFrame frames[] = {{0, 0, 41, 63, 5}, {1, 16, 42, 0, 6}};
    struct Case {
        const char* name;
        FrameWriterOptions options;
        const char* rows[2];  // null: the frame's music position
        bool audio;
        const char* table;    // null: no table
    };
    // The writer itself prefixes each row with the frame number and its ms, and the header with
    // "frame\tms\t". A silent capture supplies its own column names, and empty columns mean no
    // frames.tsv at all.
    const Case cases[] = {
        {"music", {}, {nullptr, nullptr}, true, "frame\tms\torder\trow\tsync\n0\t0\t41\t63\t5\n1\t16\t42\t0\t6\n"},
        {"silent, own columns", {.music = false, .tableColumns = "key_frame\tcamera"}, {"2\torbit", "3\tCam 1"}, false,
         "frame\tms\tkey_frame\tcamera\n0\t0\t2\torbit\n1\t16\t3\tCam 1\n"},
        {"silent, no table", {.music = false, .tableColumns = {}}, {"2\torbit", "3\tCam 1"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::string error;
        // The trailing slash makes "out" a PNG directory that the writer must create itself.
        auto writer = openPngDirectoryWriter(dir / "out/", 2, 2, error, c.options);
        ASSERT_NE(writer, nullptr) << error;
        const std::vector<uint8_t> rgb(2 * 2 * 3, 128);
        // Each frame is given 800 stereo frames of audio (1600 samples), so audio.wav should hold
        // 2 × 800 × 4 data bytes after its 44-byte header.
        const std::vector<int16_t> audio(2 * 800, 3);
        for (int k = 0; k < 2; ++k) {
            const std::string row = c.rows[k] ? c.rows[k] : musicTableRow(frames[k]);
            ASSERT_TRUE(writer->writeFrame(frames[k], rgb.data(), audio, row)) << writer->error();
        }
        ASSERT_TRUE(writer->finish()) << writer->error();

        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out" / "000000.png"));
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out" / "000001.png"));
        if (c.audio)
            EXPECT_EQ(std::filesystem::file_size(dir / "out" / "audio.wav"), 44u + 2 * 800 * 4);
        else
            EXPECT_FALSE(std::filesystem::exists(dir / "out" / "audio.wav"));
        if (c.table) {
            const std::vector<uint8_t> table = test::readFileBytes(dir / "out" / "frames.tsv");
            EXPECT_EQ(std::string(table.begin(), table.end()), c.table);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / "out" / "frames.tsv"));
        }
    }
}

// The directories are searched in list order. A file that is not executable, and a directory, are
// passed over. An empty list finds nothing, and a name that contains '/' is returned as given.
TEST(CaptureWriterTest, ProgramsAreFoundOnThePathLikeExecvpFindsThem) {
    test::TempDir dir;
    const auto a = dir.path() / "a";
    const auto b = dir.path() / "b";
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    test::writeFile(a / "tool", std::vector<uint8_t>{'#', '!'});  // not executable: skipped
    test::writeFile(b / "tool", std::vector<uint8_t>{'#', '!'});
    ::chmod((b / "tool").c_str(), 0755);
    std::filesystem::create_directories(a / "dir.d");  // a directory is no program

    EXPECT_EQ(findProgram("tool", a.string() + ":" + b.string()), b / "tool");
    EXPECT_EQ(findProgram("tool", a.string()), std::filesystem::path());
    EXPECT_EQ(findProgram("tool", ""), std::filesystem::path());
    EXPECT_EQ(findProgram("dir.d", a.string()), std::filesystem::path());
    EXPECT_EQ(findProgram((b / "tool").string(), ""), b / "tool");  // a name with '/' as it stands
    // A directory that does not exist and an empty entry between colons do not stop the search
    // from reaching /bin.
    EXPECT_EQ(findProgram("sh", "/nonexistent::/bin"), std::filesystem::path("/bin/sh"));
}

TEST(CaptureWriterTest, ProgramPipeReportsHowTheProgramEnded) {
    std::string error;
    // run returns the exit status; a program killed by a signal gives 128 plus the signal number
    // (SIGTERM 15 → 143). A program that cannot be started gives −1 and an error naming it.
    EXPECT_EQ(ProgramPipe::run("/bin/sh", {"sh", "-c", "exit 3"}, error), 3);
    EXPECT_EQ(ProgramPipe::run("/bin/sh", {"sh", "-c", "kill -TERM $$"}, error), 128 + 15);
    EXPECT_EQ(ProgramPipe::run("/nonexistent/program", {"program"}, error), -1);
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos) << error;

    // The arguments reach the program unchanged, and so do the bytes written to it.
    test::TempDir dir;
    const auto copy = dir / "-odd name: copy";
    ProgramPipe pipe;
    // With sh -c, the word after the script becomes $0 and the next one $1. This lets a path with
    // spaces, a colon and a leading dash reach cat unchanged.
    ASSERT_TRUE(pipe.start("/bin/sh", {"sh", "-c", "cat > \"$1\"", "sh", copy.string()}, true)) << pipe.error();
    const std::string text = "frame bytes\n";
    ASSERT_TRUE(pipe.write(text.data(), text.size())) << pipe.error();
    // finish returns the program's exit status, as run does.
    EXPECT_EQ(pipe.finish(), 0);
    const std::vector<uint8_t> written = test::readFileBytes(copy);
    EXPECT_EQ(std::string(written.begin(), written.end()), text);

    // A program that does not read: the write fails instead of killing us (SIGPIPE ignored).
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    ProgramPipe quitter;
    ASSERT_TRUE(quitter.start("/bin/sh", {"sh", "-c", "exit 4"}, true)) << quitter.error();
    // Four MiB cannot all fit into the pipe before sh exits. The write must therefore fail, with
    // an error saying the program ended, and finish must still return its status, 4.
    std::vector<uint8_t> frame(4 << 20, 0);
    EXPECT_FALSE(quitter.write(frame.data(), frame.size()));
    EXPECT_NE(quitter.error().find("ended"), std::string::npos) << quitter.error();
    EXPECT_EQ(quitter.finish(), 4);
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(CaptureWriterTest, ProgramPipeGivesUpOnAStalledProgramAndOnAStop) {
    using namespace std::chrono_literals;
    std::vector<uint8_t> frame(4 << 20, 0);  // more than the pipe holds
    struct Case {
        const char* name;
        GiveUp stop;
        std::chrono::milliseconds stall;
        bool stopped, stalled;
    };
    // The first case has no stop callback, so only the 300 ms stall limit ends the write, and it
    // is marked stalled. The second case's stop answers true at once, well before its 30 s limit,
    // so the write is marked stopped and not stalled.
    const Case cases[] = {
        {"a program that reads nothing", nullptr, 300ms, false, true},
        {"a stop asked for while it reads nothing", [] { return true; }, 30000ms, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramPipe sleeper;
        // exec replaces the shell with sleep, which never reads its input, so the pipe fills and
        // the write blocks.
        ASSERT_TRUE(sleeper.start("/bin/sh", {"sh", "-c", "exec sleep 60"}, true)) << sleeper.error();
        const auto started = std::chrono::steady_clock::now();
        // Both ways of giving up must return well within 5 s of the start.
        EXPECT_FALSE(sleeper.write(frame.data(), frame.size(), c.stop, c.stall));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_EQ(sleeper.stopped(), c.stopped) << sleeper.error();
        EXPECT_EQ(sleeper.stalled(), c.stalled) << sleeper.error();
        // Waiting for it to end is given up too, and ends its whole process group.
        EXPECT_EQ(sleeper.finish([] { return true; }), 128 + SIGKILL);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    }
    std::string error;
    int asked = 0;
    // The callback answers true only on its sixth call, so run keeps waiting through five checks
    // and then kills sleep, giving 137.
    EXPECT_EQ(ProgramPipe::run("/bin/sh", {"sh", "-c", "sleep 60"}, error, [&asked] { return ++asked > 5; }),
              128 + SIGKILL);
}

TEST(CaptureWriterTest, ProgressLineAndWhenItIsPrinted) {
    char line[160];
    ProgressFigures f;
    f.order = 12;
    f.row = 33;
    f.frames = 1234;
    f.musicSeconds = 30.0;
    f.expectedSeconds = 120.0;
    f.wallSeconds = 12.0;
    // Share = 30 / 120 = 25 %; speed = 30 s of music / 12 s of wall time = 2.50x; time left = (120
    // − 30) / 2.5 = 36 s, printed as 0:36.
    EXPECT_STREQ(formatProgress(f, line, sizeof line), "order 12 row 33 | 1234 frames | 25.0 % | 2.50x real time | 0:36 left");
    f.expectedSeconds = 0.0;  // length not known: no share, no time left
    EXPECT_STREQ(formatProgress(f, line, sizeof line), "order 12 row 33 | 1234 frames | 2.50x real time");
    char tiny[8];
    // An 8-byte buffer holds the first 7 characters and the terminating null.
    EXPECT_STREQ(formatProgress(f, tiny, sizeof tiny), "order 1");

    // Not a terminal: one line at each tenth, nothing in between and no \r.
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    {
        CaptureProgress progress(out, false);
        ProgressFigures g;
        g.expectedSeconds = 100.0;
        // Music time runs from 0.1 s to 100 s of an expected 100 s, crossing every tenth. Wall
        // time runs at a quarter of music time, giving 4.00x.
        for (int i = 1; i <= 1000; ++i) {
            g.frames = i;
            g.musicSeconds = i / 10.0;
            g.wallSeconds = i / 40.0;
            progress.update(g);
        }
        progress.endLine();
    }
    // open_memstream sets text and size only on flush or close, so the stream is closed before
    // they are read.
    std::fclose(out);
    const std::string printed(text, size);
    std::free(text);
    int lines = 0;
    for (char c : printed) lines += c == '\n';
    // Nine newline-ended lines in all, endLine's output included, with 10.0 % and 90.0 % among
    // them.
    EXPECT_EQ(lines, 9) << printed;
    EXPECT_EQ(printed.find('\r'), std::string::npos);
    EXPECT_NE(printed.find("| 10.0 % |"), std::string::npos) << printed;
    EXPECT_NE(printed.find("| 90.0 % |"), std::string::npos) << printed;
    EXPECT_NE(printed.find("4.00x real time"), std::string::npos) << printed;
}

}  // namespace
}  // namespace player
