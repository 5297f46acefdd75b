// The capture loop with a source of its own (no GL, no show): frames until the source ends, the
// summary in the source's words, and each way the caller's side can fail (its own output at
// the start, after a frame, at the end) stopping the capture with exit code 1 and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_loop.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 8, kHeight = 6, kFps = 10;

// `count` grey frames, each a shade lighter; the caller's own output fails where told.
class GreySource final : public CaptureSource {
public:
    explicit GreySource(int64_t count) : count_(count), rgb_(static_cast<size_t>(kWidth) * kHeight * 3) {}

    bool drawNextFrame() override {
        if (next_ >= count_) return false;
        frame_ = CaptureFrame{};
        frame_.index = next_;
        frame_.ms = static_cast<uint32_t>(next_ * 1000 / kFps);
        std::fill(rgb_.begin(), rgb_.end(), static_cast<uint8_t>(20 * next_));
        ++next_;
        return true;
    }
    const CaptureFrame& frame() const override { return frame_; }
    const std::vector<uint8_t>& readRgb() override { return rgb_; }
    double capturedSeconds(int64_t frames) const override { return static_cast<double>(frames) / kFps; }
    double expectedSeconds() const override { return static_cast<double>(count_) / kFps; }
    const char* position() const override { return "grey"; }

    bool outputOpened(std::string& error) override { return fail(failOpen, "no table", error); }
    bool frameWritten(std::string& error) override {
        ++written;
        return fail(failAfterFrame >= 0 && frame_.index == failAfterFrame, "table full", error);
    }
    bool complete(std::string& error) override { return fail(failComplete, "table lost", error); }

    bool reachedEnd() const override { return next_ >= count_; }
    std::string endReason() const override { return "the greys ran out"; }
    std::string contentSummary(int64_t frames) const override { return std::to_string(frames) + " greys"; }

    bool failOpen = false;
    int64_t failAfterFrame = -1;
    bool failComplete = false;
    int written = 0;

private:
    static bool fail(bool when, const char* why, std::string& error) {
        if (when) error = why;
        return !when;
    }

    int64_t count_;
    int64_t next_ = 0;
    CaptureFrame frame_;
    std::vector<uint8_t> rgb_;
};

struct LoopRun {
    int status = -1;
    std::string err;
};

LoopRun capture(const fs::path& dir, GreySource& source) {
    CaptureOutput output;
    output.program = "grey-test";
    output.path = dir;
    output.width = kWidth;
    output.height = kHeight;
    output.fps = kFps;
    output.writer.music = false;
    output.announcement = "capturing greys";
    testing::internal::CaptureStderr();
    LoopRun run;
    run.status = runCaptureLoop(output, source);
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

int countPngs(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) count += entry.path().extension() == ".png";
    return count;
}

TEST(CaptureLoopTest, CapturesEveryFrameTheSourceDrawsAndSummarisesInItsWords) {
    test::TempDir dir;
    GreySource source(5);
    const LoopRun run = capture(dir / "greys", source);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countPngs(dir / "greys"), 5);
    EXPECT_EQ(source.written, 5);
    EXPECT_FALSE(fs::exists(dir / "greys" / kFrameTableFile)) << "no music: no frame table of the loop's own";
    EXPECT_FALSE(fs::exists(dir / "greys" / kAudioFile));
    EXPECT_NE(run.err.find("grey-test: capturing greys\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("grey-test: the greys ran out: 5 frames (5 greys) in "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("grey-test: capture written to "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("muxing"), std::string::npos) << "nothing to mux without music";
}

TEST(CaptureLoopTest, TheCallersOwnOutputFailingStopsTheCapture) {
    struct Case {
        const char* name;
        bool failOpen;
        int64_t failAfterFrame;
        bool failComplete;
        std::string message;
        int pngs;  // left in the directory
    };
    const Case cases[] = {
        {"at the start", true, -1, false, "grey-test: no table\n", 0},
        {"after a frame", false, 2, false, "grey-test: capture failed at frame 2: table full\n", 2},
        {"at the end", false, -1, true, "grey-test: cannot complete ", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        GreySource source(4);
        source.failOpen = c.failOpen;
        source.failAfterFrame = c.failAfterFrame;
        source.failComplete = c.failComplete;
        const LoopRun run = capture(dir / "greys", source);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("capture written"), std::string::npos) << run.err;
        if (!c.failOpen) {
            EXPECT_NE(run.err.find("is incomplete"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find("capturing"), std::string::npos) << "stopped before the first frame";
        }
        EXPECT_LE(countPngs(dir / "greys"), c.pngs + 1);
        EXPECT_GE(countPngs(dir / "greys"), c.pngs);
    }
}

}  // namespace
}  // namespace player
