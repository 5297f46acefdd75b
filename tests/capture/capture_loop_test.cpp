// The capture loop with a source of its own (no GL, no show): frames until the source ends, the
// summary in the source's words, the source's own columns in a directory's frame table, and
// each way the output can fail (at the start, after a frame, at the end) stopping the capture
// with exit code 1 and the reason, the table listing exactly the frames that are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_loop.h"
#include "support/player_process.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 8, kHeight = 6, kFps = 10;

// `count` grey frames, each a shade lighter; the table's "shade" column says which.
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
    std::string tableRow() const override { return std::to_string(20 * frame_.index); }

    bool reachedEnd() const override { return next_ >= count_; }
    std::string endReason() const override { return "the greys ran out"; }
    std::string contentSummary(int64_t frames) const override { return std::to_string(frames) + " greys"; }

private:
    int64_t count_;
    int64_t next_ = 0;
    CaptureFrame frame_;
    std::vector<uint8_t> rgb_;
};

struct LoopRun {
    int status = -1;
    std::string err;
};

LoopRun capture(const fs::path& dir, GreySource& source, const std::string& tableColumns = {}) {
    CaptureOutput output;
    output.program = "grey-test";
    output.path = dir;
    output.width = kWidth;
    output.height = kHeight;
    output.fps = kFps;
    output.writer.music = false;
    output.writer.tableColumns = tableColumns;
    output.announcement = "capturing greys";
    testing::internal::CaptureStderr();
    LoopRun run;
    run.status = runCaptureLoop(output, source);
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

int countPngs(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) count += entry.is_regular_file() && entry.path().extension() == ".png";
    return count;
}

TEST(CaptureLoopTest, CapturesEveryFrameTheSourceDrawsAndSummarisesInItsWords) {
    test::TempDir dir;
    GreySource source(5);
    const LoopRun run = capture(dir / "greys", source);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(countPngs(dir / "greys"), 5);
    EXPECT_FALSE(fs::exists(dir / "greys" / kFrameTableFile)) << "no music: no frame table of the loop's own";
    EXPECT_FALSE(fs::exists(dir / "greys" / kAudioFile));
    EXPECT_NE(run.err.find("grey-test: capturing greys\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("grey-test: the greys ran out: 5 frames (5 greys) in "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("grey-test: capture written to "), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("muxing"), std::string::npos) << "nothing to mux without music";
}

TEST(CaptureLoopTest, TheSourcesColumnsAreTabledForEveryFrameThatIsWritten) {
    test::TempDir dir;
    GreySource source(4);
    const LoopRun run = capture(dir / "greys", source, "shade");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> table = test::readFileBytes(dir / "greys" / kFrameTableFile);
    EXPECT_EQ(std::string(table.begin(), table.end()), "frame\tms\tshade\n0\t0\t0\n1\t100\t20\n2\t200\t40\n3\t300\t60\n");
    EXPECT_FALSE(fs::exists(dir / "greys" / kAudioFile));
}

TEST(CaptureLoopTest, AnOutputThatCannotBeWrittenStopsTheCapture) {
    struct Case {
        const char* name;
        const char* blocked;  // made a directory before the capture, so that it cannot be written
        std::string message;
        bool began;           // whether frames were drawn ("capturing greys")
        int pngs;             // left in the directory, each listed in the table
    };
    const Case cases[] = {
        {"at the start", kFrameTableFile, "grey-test: cannot capture to ", false, 0},
        {"after a frame", "000001.png", "000001.png: Is a directory", true, 1},
        {"at the end", "000003.png", "grey-test: cannot complete ", true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        fs::create_directories(dir / "greys" / c.blocked);
        GreySource source(4);
        const LoopRun run = capture(dir / "greys", source, "shade");
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("capture written"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("capturing greys") != std::string::npos, c.began) << run.err;
        if (c.began) {
            EXPECT_NE(run.err.find("is incomplete"), std::string::npos) << run.err;
            EXPECT_EQ(test::countLines(dir / "greys" / kFrameTableFile), c.pngs + 1) << "the header and a line per PNG";
        }
        EXPECT_EQ(countPngs(dir / "greys"), c.pngs);
    }
}

}  // namespace
}  // namespace player
