// The interactive session on the default show in an offscreen context: a seek is a fresh start
// at that order (pixel for pixel, after a wander through the other parts), a pause hides its
// length from the show's clock across the 32-bit wrap, and a reload that fails keeps the show.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/music/music_position.h"
#include "render/gl_state_record.h"
#include "run/show_session.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 80, kHeight = 60;
constexpr uint32_t kRowMs = 120;  // speed 6 at tempo 125

// Music that moves with the test's virtual clock: 64 rows of kRowMs per order from the order
// it was started or restarted at, a sync note every 8 rows.
class ScriptedMusic final : public SessionMusic {
public:
    ScriptedMusic(const uint32_t* clock, int order) : clock_(clock), order_(order), since_(*clock) {}
    int orderCount() const override { return 44; }
    void start() override {}
    void setPaused(bool paused) override {
        if (paused == paused_) return;
        if (paused)
            heldMs_ = elapsed();
        else
            since_ = *clock_ - heldMs_;
        paused_ = paused;
    }
    bool restartAt(int order) override {
        order_ = order;
        since_ = *clock_;
        heldMs_ = 0;
        return true;
    }
    uint32_t position() override {
        const uint32_t rows = elapsed() / kRowMs;
        return packMusicPosition(order_ + static_cast<int>(rows / 64), static_cast<int>(rows % 64));
    }
    int syncCount() override { return static_cast<int>(elapsed() / (8 * kRowMs)); }

private:
    uint32_t elapsed() const { return paused_ ? heldMs_ : *clock_ - since_; }
    const uint32_t* clock_;
    int order_;
    uint32_t since_;
    uint32_t heldMs_ = 0;
    bool paused_ = false;
};

class ShowSessionTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        clean_ = GlStateRecord::read();
    }

    // A session on `dir` at `order`, started from the GL state every test begins with.
    std::unique_ptr<ShowSession> start(const fs::path& dir, int order, bool seekable = true) {
        clean_.apply();
        glViewport(0, 0, kWidth, kHeight);
        auto session = std::make_unique<ShowSession>();
        SessionSetup setup;
        setup.dataDir = dir;
        setup.startOrder = order;
        setup.openMusic = [this](const fs::path& path, int startOrder, ModuleOpening& opening, bool) {
            opening.orderCount = 44;
            opening.ready = fs::exists(path);
            if (!opening.ready) opening.error = "no module";
            return opening.ready ? std::make_unique<ScriptedMusic>(&now_, startOrder) : nullptr;
        };
        setup.openDisplay = [](ShowState&) -> std::optional<int> { return std::nullopt; };
        setup.present = [this] { ++startUpsPresented_; };
        setup.resetViewport = [] { glViewport(0, 0, kWidth, kHeight); };
        setup.seekable = seekable;
        if (session->start(setup)) return nullptr;
        return session;
    }

    // Draws `count` frames 40 ms apart and returns their pixels.
    std::vector<std::vector<uint8_t>> frames(ShowSession& session, int count) {
        std::vector<std::vector<uint8_t>> pictures;
        for (int k = 0; k < count; ++k) {
            now_ += 40;
            session.frame(now_);
            std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            pictures.push_back(std::move(pixels));
        }
        return pictures;
    }

    static fs::path defaultShow() { return PLAYER_BINARY_DIR "/show"; }

    GlStateRecord clean_;
    int startUpsPresented_ = 0;  // cleared frames of start-ups the session had presented
    uint32_t now_ = 0xFFFFF000u;  // the platform tick wraps during the tests
};

TEST_F(ShowSessionTest, ASeekShowsWhatAStartAtThatOrderShows) {
    // The slide part moves the viewport, the chain part pre-rolls, the sprites draw random
    // numbers, the trails keep a history: each target follows a wander through them.
    const int targets[] = {14, 19, 26, 35};
    std::vector<std::vector<std::vector<uint8_t>>> fresh;
    for (int order : targets) {
        auto session = start(defaultShow(), order);
        ASSERT_NE(session, nullptr);
        fresh.push_back(frames(*session, 5));
    }

    auto session = start(defaultShow(), 0);
    ASSERT_NE(session, nullptr);
    frames(*session, 3);
    for (size_t t = 0; t < std::size(targets); ++t) {
        for (int wander : {12, 15, 18, 22, 24, 27, 31, 36, 40}) {
            session->seek(wander, now_);
            frames(*session, 3);
        }
        session->seek(targets[t], now_);
        EXPECT_EQ(session->order(), targets[t]);
        const auto seeked = frames(*session, 5);
        for (size_t k = 0; k < seeked.size(); ++k)
            EXPECT_TRUE(seeked[k] == fresh[t][k]) << "order " << targets[t] << ", frame " << k << " after the seek";
    }
}

TEST_F(ShowSessionTest, APauseIsLeftOutOfTheShowsTimeAcrossTheTickWrap) {
    now_ = 0xFFFFFF00u;
    auto session = start(defaultShow(), 2);
    ASSERT_NE(session, nullptr);
    frames(*session, 2);
    const uint32_t before = session->show().now;

    session->togglePause(now_);
    EXPECT_TRUE(session->paused());
    now_ += 5000;  // past the wrap of the platform's tick
    EXPECT_FALSE(session->frame(now_).present);
    EXPECT_EQ(session->show().now, before);
    session->togglePause(now_);
    EXPECT_FALSE(session->paused());

    frames(*session, 1);
    EXPECT_EQ(static_cast<uint32_t>(session->show().now - before), 40u) << "the 5 s pause reached the show's clock";
    // 120 ms of music, not 5 s: order 2, row 1.
    EXPECT_EQ(session->show().musicOrder, 2);
    EXPECT_EQ(session->show().musicRow, 1) << "the music moved on during the pause";
}

TEST_F(ShowSessionTest, ASeekWhilePausedDrawsOneFrameAndStaysPaused) {
    auto session = start(defaultShow(), 0);
    ASSERT_NE(session, nullptr);
    frames(*session, 2);
    session->togglePause(now_);
    session->seek(20, now_);
    EXPECT_TRUE(session->frame(now_ + 10).present);
    EXPECT_EQ(session->show().musicOrder, 20);
    EXPECT_FALSE(session->frame(now_ + 20).present);
    EXPECT_TRUE(session->paused());
}

TEST_F(ShowSessionTest, AReloadThatFailsKeepsTheRunningShow) {
    test::TempDir dir;
    for (const auto& entry : fs::directory_iterator(defaultShow())) fs::copy(entry.path(), dir.path() / entry.path().filename());
    auto session = start(dir.path(), 18);
    ASSERT_NE(session, nullptr);
    frames(*session, 3);
    const ShowState* running = &session->show();

    const std::vector<uint8_t> scene = test::readFileBytes(dir.path() / "csap.3ds");
    test::writeFile(dir.path() / "csap.3ds", std::vector<uint8_t>{'n', 'o', 't', ' ', '3', 'd', 's'});
    EXPECT_FALSE(session->reload(now_));
    EXPECT_NE(session->lastError().find("csap.3ds"), std::string::npos) << session->lastError();
    EXPECT_EQ(&session->show(), running);
    EXPECT_EQ(session->order(), 18);
    EXPECT_TRUE(session->frame(now_ + 40).present);
    EXPECT_EQ(startUpsPresented_, 1) << "a reload that fails presents nothing";

    test::writeFile(dir.path() / "csap.3ds", scene);
    EXPECT_TRUE(session->reload(now_ + 40));
    EXPECT_EQ(startUpsPresented_, 2) << "a reload presents its cleared frame";
    EXPECT_TRUE(session->lastError().empty());
    EXPECT_EQ(session->order(), 18);
    const auto reloaded = frames(*session, 2);
    auto fresh = start(dir.path(), 18);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(frames(*fresh, 2) == reloaded) << "a reload is a fresh start at the current order";
}

// The plain player's session: no snapshot of the start, so no seek and no reload; the show runs
// to its end, whose frame is presented, and then holds.
TEST_F(ShowSessionTest, WithoutTheStartsSnapshotTheShowOnlyGoesForwardToItsEnd) {
    auto session = start(defaultShow(), 42, false);
    ASSERT_NE(session, nullptr);
    ShowFrame frame;
    int frames = 0;
    do {
        now_ += 40;
        frame = session->frame(now_);
        ASSERT_TRUE(frame.present) << "frame " << frames;
    } while (!frame.ended && ++frames < 1000);
    EXPECT_TRUE(frame.ended);
    EXPECT_EQ(frame.part, DemoPartId::ClosingTitles);
    EXPECT_EQ(session->show().musicOrder, 42);
    EXPECT_EQ(session->show().musicRow, 49) << "the first frame of row 49 ends the show";

    session->seek(10, now_);
    EXPECT_FALSE(session->reload(now_));
    EXPECT_TRUE(session->ended());
    const ShowFrame after = session->frame(now_ + 40);
    EXPECT_FALSE(after.present);
    EXPECT_TRUE(after.ended);
}

}  // namespace
}  // namespace player
