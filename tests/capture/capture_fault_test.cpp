// The capture under faults, through the built player: nothing lost (an earlier video survives a
// failed re-capture), nothing hung (a stalled encoder, a named pipe or device given as a show
// file), nothing reported done that is not (an encoder that writes nothing, two captures into
// one directory, a full disk), and SIGHUP completing the output like SIGTERM. The encoder is a
// fake `ffmpeg` script put first on the PATH; a full disk is a small tmpfs, skipped where
// mounting is not permitted.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture_show.h"
#include "support/player_process.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kPlayer = PLAYER_BINARY_DIR "/bin/3ds-player";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string realFfmpeg() {
    for (const char* d : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(d) + "/ffmpeg").c_str(), X_OK) == 0) return std::string(d) + "/ffmpeg";
    return {};
}

// Entries of `dir` whose names start with '.': the capture's temporaries and lock files.
std::vector<std::string> hiddenEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().filename().string());
    return names;
}

class CaptureFaultTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kPlayer)) GTEST_SKIP() << "3ds-player is not built (" << kPlayer << ")";
        show_ = test::showForPlayerTests(PLAYER_BINARY_DIR "/show", dir_.path() / "fixture-show");
        ASSERT_FALSE(show_.empty()) << "cannot write the fixture show";
        work_ = dir_.path() / "work";
        fs::create_directories(work_);
    }

    // A short capture: the show's last order, few small frames.
    std::vector<std::string> captureArgs(const fs::path& output, const fs::path& data = {}, const char* fps = "5",
                                         const char* size = "64x48") const {
        return {"--data", (data.empty() ? show_ : data).string(), "--capture", output.string(), "--start-order",
                "42", "--fps", fps, "--size", size};
    }

    // A directory holding `script` as an executable named ffmpeg, for the PATH.
    fs::path fakeFfmpeg(const std::string& name, const std::string& script) const {
        const fs::path bin = dir_.path() / ("bin-" + name);
        fs::create_directories(bin);
        const std::string text = "#!/bin/sh\n" + script + "\n";
        test::writeFile(bin / "ffmpeg", std::vector<uint8_t>(text.begin(), text.end()));
        ::chmod((bin / "ffmpeg").c_str(), 0755);
        return bin;
    }

    // A copy of the show (links to its files) with `name` replaced by what `make` puts there.
    fs::path showWith(const std::string& name, const std::function<void(const fs::path&)>& make) const {
        const fs::path data = dir_.path() / ("show-" + std::to_string(copies_++));
        fs::create_directories(data);
        for (const auto& entry : fs::directory_iterator(show_))
            if (entry.path().filename() != name) fs::create_symlink(entry.path(), data / entry.path().filename());
        make(data / name);
        return data;
    }

    test::TempDir dir_;
    fs::path show_, work_;
    mutable int copies_ = 0;
};

TEST_F(CaptureFaultTest, FailedVideoCaptureLeavesTheEarlierVideoAsItWasAndNoTemporaries) {
    const std::string real = realFfmpeg();
    struct Case {
        const char* name;
        std::string script;
        std::string message;
        bool needsReal;
    };
    const Case cases[] = {
        {"encoder ends at once", "exit 3", "ffmpeg stopped before the capture ended", false},
        {"exits 0 and writes nothing", "cat > /dev/null; exit 0", "ffmpeg reported success but wrote no file", false},
        {"mux fails", "for a; do [ \"$a\" = -map ] && exit 1; done; exec " + real + " \"$@\"",
         "ffmpeg could not mux", true},
        {"mux writes an empty file",
         "for a; do [ \"$a\" = -map ] && { for last; do :; done; : > \"${last#file:}\"; exit 0; }; done; exec " + real +
             " \"$@\"",
         "ffmpeg reported success but wrote an empty file", true},
    };
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    int serial = 0;
    std::string notRun;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsReal && real.empty()) {
            notRun += std::string(notRun.empty() ? "" : ", ") + c.name;
            continue;
        }
        const fs::path video = work_ / "take.mp4";
        test::writeFile(video, earlier);
        const fs::path bin = fakeFfmpeg(std::to_string(serial++), c.script);
        test::PlayerProcess process(kPlayer, captureArgs(video), {"PATH=" + bin.string() + ":/usr/bin:/bin"});
        const test::PlayerRun run = process.wait();
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        EXPECT_FALSE(has(run.err, "capture written")) << run.err;
        EXPECT_EQ(test::readFileBytes(video), earlier) << "the earlier video is untouched";
        EXPECT_EQ(hiddenEntries(work_), std::vector<std::string>{}) << "no temporary or lock file is left";
    }
    if (!notRun.empty()) GTEST_SKIP() << "ffmpeg is not installed: not run: " << notRun;
}

// Whether the pipe that the process whose id is in `pidFile` has as its standard input is full,
// so that its writer waits for room. The pipe is looked at through /proc, without reading from
// it. Full is within a page of its capacity: the kernel can keep a slot of its ring back.
bool stdinPipeFull(const fs::path& pidFile) {
    std::ifstream in(pidFile);
    int pid = 0;
    if (!(in >> pid) || pid <= 0) return false;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int pending = 0;
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    const bool full = capacity > 0 && ::ioctl(fd, FIONREAD, &pending) == 0 &&
                      pending + ::sysconf(_SC_PAGESIZE) >= capacity;
    ::close(fd);
    return full;
}

TEST_F(CaptureFaultTest, StopSignalsEndACaptureWhoseEncoderStalls) {
    // An encoder that never reads: the frames fill the pipe and the writes block. It leaves its
    // process id for the test to look at the pipe.
    const fs::path pidFile = dir_.path() / "stalled-encoder.pid";
    const fs::path bin = fakeFfmpeg("stall", "echo $$ > '" + pidFile.string() + "'; exec sleep 600");
    struct Case {
        int signal;
        bool twice;  // a second signal cuts the grace short
        std::chrono::seconds within;
    };
    const Case cases[] = {{SIGTERM, false, 25s}, {SIGINT, true, 5s}, {SIGHUP, true, 5s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path video = work_ / "stalled.mkv";
        const std::vector<uint8_t> earlier = {'o', 'l', 'd'};
        test::writeFile(video, earlier);
        // Frames of 320 x 240 fill the pipe within a few frames.
        fs::remove(pidFile);
        test::PlayerProcess process(kPlayer, captureArgs(video, {}, "60", "320x240"),
                                    {"PATH=" + bin.string() + ":/usr/bin:/bin"});
        ASSERT_TRUE(process.waitUntil([&] { return has(process.err(), "capturing"); }, 60s)) << process.err();
        // The signal comes once the player is stuck in a write: the encoder's pipe is full.
        ASSERT_TRUE(process.waitUntil([&] { return stdinPipeFull(pidFile); }, 60s)) << process.err();
        const auto signalled = std::chrono::steady_clock::now();
        process.signal(c.signal);
        if (c.twice) {
            std::this_thread::sleep_for(500ms);
            process.signal(c.signal);
        }
        const test::PlayerRun run = process.wait();
        // The encoder does not end when its input closes: after the grace it is stopped and the
        // unfinished video discarded.
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, c.within);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(has(run.err, "incomplete")) << run.err;
        EXPECT_EQ(test::readFileBytes(video), earlier);
        EXPECT_EQ(hiddenEntries(work_), std::vector<std::string>{});
    }
}

TEST_F(CaptureFaultTest, SighupCompletesTheCaptureAndExitsWith129) {
    // PNG frames: the WAV header is filled in and the table lists every PNG.
    const fs::path frames = work_ / "frames";
    {
        test::PlayerProcess process(kPlayer, {"--data", show_.string(), "--capture", frames.string() + "/", "--fps",
                                              "30", "--size", "32x24"});
        ASSERT_TRUE(process.waitUntil([&] { return test::countLines(frames / "frames.tsv") > 20; }));
        process.signal(SIGHUP);
        const test::PlayerRun run = process.wait();
        ASSERT_EQ(run.status, 129) << run.err;
        EXPECT_TRUE(has(run.err, "cut short by SIGHUP")) << run.err;
        int pngs = 0;
        for (const auto& entry : fs::directory_iterator(frames)) pngs += entry.path().extension() == ".png";
        EXPECT_EQ(test::countLines(frames / "frames.tsv"), pngs + 1);
        const std::vector<uint8_t> wav = test::readFileBytes(frames / "audio.wav");
        ASSERT_GT(wav.size(), 44u);
        const uint32_t dataBytes = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
        EXPECT_EQ(dataBytes, wav.size() - 44) << "the WAV header was completed";
        EXPECT_EQ(hiddenEntries(frames), std::vector<std::string>{}) << "the lock file is gone";
    }
    if (realFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed: the video capture is not run";
    // A video: completed with the frames so far, no temporaries left.
    const fs::path video = work_ / "cut.webm";
    test::PlayerProcess process(kPlayer, {"--data", show_.string(), "--capture", video.string(), "--fps", "30",
                                          "--size", "32x24"});
    ASSERT_TRUE(process.waitUntil([&] { return has(process.err(), "capturing"); }));
    // The first progress line comes after a tenth of the show: frames have gone to the encoder.
    ASSERT_TRUE(process.waitUntil([&] { return has(process.err(), " frames | "); })) << process.err();
    process.signal(SIGHUP);
    const test::PlayerRun run = process.wait();
    EXPECT_EQ(run.status, 129) << run.err;
    EXPECT_GT(fs::file_size(video), 1000u);
    EXPECT_EQ(hiddenEntries(work_), std::vector<std::string>{});
}

TEST_F(CaptureFaultTest, SecondCaptureIntoTheSameOutputIsRefused) {
    struct Case {
        const char* name;
        fs::path output;
    };
    const Case cases[] = {{"PNG directory", work_ / "shared"}, {"video", work_ / "shared.mkv"}};
    const fs::path slow = fakeFfmpeg("slow", "exec cat > /dev/null");  // reads on, writes nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = c.output.extension().empty() ? c.output.string() + "/" : c.output.string();
        const std::vector<std::string> env = {"PATH=" + slow.string() + ":/usr/bin:/bin"};
        test::PlayerProcess first(kPlayer, {"--data", show_.string(), "--capture", output, "--fps", "30", "--size",
                                            "32x24"},
                                  env);
        ASSERT_TRUE(first.waitUntil([&] { return has(first.err(), "capturing"); })) << first.err();
        test::PlayerProcess second(kPlayer, captureArgs(output), env);
        const test::PlayerRun refused = second.wait();
        EXPECT_EQ(refused.status, 1) << refused.err;
        EXPECT_TRUE(has(refused.err, "another capture is writing to")) << refused.err;
        EXPECT_FALSE(has(refused.err, "capturing")) << "refused before rendering";
        first.signal(SIGTERM);
        const int status = first.wait().status;
        EXPECT_TRUE(status == 143 || status == 1) << status;
    }
}

TEST_F(CaptureFaultTest, ShowFilesThatAreNotRegularFilesAreRefusedAtOnce) {
    auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); };
    auto directory = [](const fs::path& p) { fs::create_directory(p); };
    auto zero = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
    auto huge = [](const fs::path& p) {
        test::writeFile(p, std::vector<uint8_t>{});
        fs::resize_file(p, uint64_t{100} << 20);  // sparse: takes no room
    };
    struct Case {
        const char* name;
        const char* file;
        std::function<void(const fs::path&)> make;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"module is a named pipe", "m3_2.xm", fifo, 1, "is a named pipe (FIFO)"},
        {"module is a directory", "m3_2.xm", directory, 1, "is a directory"},
        {"module is /dev/zero", "m3_2.xm", zero, 1, "is a character device"},
        {"module is 100 MB", "m3_2.xm", huge, 1, "more than the 67108864 bytes a music module may have"},
        {"scene is a named pipe", "fold.3ds", fifo, 2, "fold.3ds is a named pipe (FIFO)"},
        {"scene is a directory", "fold.3ds", directory, 2, "fold.3ds is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = showWith(c.file, c.make);
        const auto started = std::chrono::steady_clock::now();
        test::PlayerProcess process(kPlayer, captureArgs(work_ / "frames/", data));
        const test::PlayerRun run = process.wait();
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << "refused without waiting";
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_TRUE(has(run.err, c.message)) << run.err;
        EXPECT_FALSE(has(run.err, "9223372036854775807")) << run.err;
    }
}

TEST_F(CaptureFaultTest, FullDiskLeavesOnlyWholeFramesThatTheTableLists) {
    const fs::path disk = dir_.path() / "disk";
    fs::create_directories(disk);
    // Room for the table, the first seconds of audio and a few frames.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=160k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};

    const fs::path frames = disk / "frames";
    test::PlayerProcess process(kPlayer, {"--data", show_.string(), "--capture", frames.string() + "/", "--fps", "10",
                                          "--size", "64x48"});
    const test::PlayerRun run = process.wait();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(has(run.err, std::strerror(ENOSPC))) << run.err;
    EXPECT_TRUE(has(run.err, "incomplete")) << run.err;

    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(frames)) {
        if (entry.path().extension() != ".png") continue;
        ++pngs;
        EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
    }
    std::string header;
    {
        std::ifstream table(frames / "frames.tsv");
        std::getline(table, header);
    }
    EXPECT_EQ(header, "frame\tms\torder\trow\tsync");
    EXPECT_EQ(test::countLines(frames / "frames.tsv"), pngs + 1) << "the table lists exactly the PNGs there are";
    for (int k = 0; k < pngs; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "%06d.png", k);
        EXPECT_TRUE(fs::exists(frames / name)) << name;
    }
    EXPECT_EQ(hiddenEntries(frames), std::vector<std::string>{});
}

TEST_F(CaptureFaultTest, ContactSheetThatCannotBeWrittenIsRefusedBeforeTheRun) {
    const fs::path readOnly = dir_.path() / "read-only";
    fs::create_directories(readOnly);
    if (::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{readOnly};
    test::PlayerProcess process(kPlayer, {"--data", show_.string(), "--contact-sheet", (readOnly / "s.png").string(),
                                          "--size", "32x24", "--fps", "4"});
    const test::PlayerRun run = process.wait();
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(has(run.err, "cannot create a file in")) << run.err;
    EXPECT_FALSE(has(run.err, "contact sheet of")) << "nothing was rendered";
}

TEST_F(CaptureFaultTest, VideosAreByteIdenticalFromRunToRunInEveryContainer) {
    if (realFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
    for (const char* extension : {".mp4", ".mkv", ".webm"}) {
        SCOPED_TRACE(extension);
        std::vector<std::vector<uint8_t>> runs;
        for (int i = 0; i < 2; ++i) {
            const fs::path video = work_ / ("run" + std::to_string(i) + extension);
            test::PlayerProcess process(kPlayer, captureArgs(video, {}, "5", "32x24"));
            const test::PlayerRun run = process.wait();
            ASSERT_EQ(run.status, 0) << run.err;
            runs.push_back(test::readFileBytes(video));
        }
        ASSERT_GT(runs[0].size(), 1000u);
        EXPECT_TRUE(runs[0] == runs[1]) << "two runs give different bytes";
    }
}

}  // namespace
}  // namespace player
