// The default show's picture develops: the two dancing parts are captured small and slow, and
// the mean frame of every section (two orders in the opening, one under the credits) must
// differ clearly from the section before, so a dance that loops one short move in front of one
// camera shows up as a failure.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 64, kHeight = 48;

// The mean picture of a run of frames, per channel in 0..255.
struct MeanFrame {
    std::vector<double> sum = std::vector<double>(static_cast<size_t>(kWidth) * kHeight * 3, 0.0);
    int frames = 0;
};

struct Capture {
    int status = -1;
    std::map<int, MeanFrame> sections;  // by the section's first order
};

// Captures orders [from, to) of the default show and averages the frames of each section of
// `span` orders, counting from `from`.
Capture captureSections(const fs::path& dir, int from, int to, int span) {
    const fs::path player = PLAYER_BINARY_DIR "/bin/3ds-player";
    const std::string command = "'" + player.string() + "' --data '" + (PLAYER_BINARY_DIR "/show") + "' --capture '" +
                                dir.string() + "/' --start-order " + std::to_string(from) + " --to-order " +
                                std::to_string(to) + " --size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                                " --fps 3 > /dev/null 2>&1";
    Capture capture;
    const int status = std::system(command.c_str());
    capture.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (capture.status != 0) return capture;

    std::ifstream table(dir / "frames.tsv");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        long long frame = 0;
        long long ms = 0;
        int order = 0;
        fields >> frame >> ms >> order;
        if (order < from || order >= to) continue;
        char name[32];
        std::snprintf(name, sizeof name, "%06lld.png", frame);
        int w = 0, h = 0, channels = 0;
        unsigned char* pixels = stbi_load((dir / name).c_str(), &w, &h, &channels, 3);
        if (pixels == nullptr || w != kWidth || h != kHeight) {
            stbi_image_free(pixels);
            capture.status = -2;
            return capture;
        }
        MeanFrame& mean = capture.sections[from + (order - from) / span * span];
        for (size_t i = 0; i < mean.sum.size(); ++i) mean.sum[i] += pixels[i];
        ++mean.frames;
        stbi_image_free(pixels);
    }
    return capture;
}

// The mean absolute difference, in grey levels, between two sections' mean frames over the
// columns [x0, kWidth).
double difference(const MeanFrame& a, const MeanFrame& b, int x0) {
    double total = 0.0;
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = x0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3 + c;
                total += std::fabs(a.sum[i] / a.frames - b.sum[i] / b.frames);
                ++count;
            }
    return total / count;
}

class ShowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(PLAYER_BINARY_DIR "/bin/3ds-player") || !fs::exists(PLAYER_BINARY_DIR "/show/test.3ds"))
            GTEST_SKIP() << "the player or the default show is not built";
    }
    test::TempDir dir_;
};

// Clearly more than the frame-to-frame noise of a figure that keeps dancing the same move in
// the same place: a looping routine under one camera measures below 1 here.
constexpr double kNewSection = 4.0;

TEST_F(ShowPictureTest, EveryTwoOrdersOfTheOpeningLookNew) {
    const Capture capture = captureSections(dir_.path() / "opening", 0, 10, 2);
    ASSERT_EQ(capture.status, 0);
    ASSERT_EQ(capture.sections.size(), 5u);
    for (int order = 2; order < 10; order += 2) {
        const double d = difference(capture.sections.at(order - 2), capture.sections.at(order), 0);
        EXPECT_GT(d, kNewSection) << "orders " << order << "-" << order + 1 << " against the two before";
    }
}

TEST_F(ShowPictureTest, EveryOrderOfTheCreditsDancerLooksNew) {
    // Orders 34 to 36, before the closing fade of order 37, and only the right half of the
    // picture: the credits' portraits and captions come and go on the left.
    const Capture capture = captureSections(dir_.path() / "credits", 34, 37, 1);
    ASSERT_EQ(capture.status, 0);
    ASSERT_EQ(capture.sections.size(), 3u);
    for (int order = 35; order < 37; ++order) {
        const double d = difference(capture.sections.at(order - 1), capture.sections.at(order), kWidth / 2);
        EXPECT_GT(d, kNewSection) << "order " << order << " against the one before";
    }
}

}  // namespace
}  // namespace player
