// The opening part on a small figure scene, driven by a virtual clock and music position: the
// fades, the bands, and the leg and limb triggers restarting the figure's nodes.
#include <gtest/gtest.h>

#include <cmath>

#include "part_scenes.h"
#include "parts/opening_part.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

using test::Rgb;

constexpr uint32_t kStart = 20000;  // the tick of the part's first frame

class OpeningPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show.testScene = part_test::preparedScene(part_test::figureLayout(), PrepareFlags::Outlined | PrepareFlags::Unlit);
        ASSERT_NE(show.testScene, nullptr);
        show.alkarIndex = findNodeByName(*show.testScene, "ALKAR");
        show.kezfejIndex = findNodeByName(*show.testScene, "KEZFEJ");
        show.labfejIndex = findNodeByName(*show.testScene, "LABFEJ");
        part_test::setUpOverlays(show);
        show.parts.opening.clock = PartClock(kStart);  // as if the part's first frame had been at kStart
    }

    // One frame `elapsedMs` after the part's first, at a music position and sync count.
    void frame(uint32_t elapsedMs, int order, int row, int syncs = 0) {
        show.now = kStart + elapsedMs;
        show.musicOrder = order;
        show.musicRow = row;
        show.syncCount = syncs;
        openingPart(show);
    }

    float offsetOf(int32_t index) const { return show.testScene->nodes[static_cast<size_t>(index)]->frameOffset; }
    // The figure's frame at `elapsedMs`: its segment is 0..100.
    static float figureFrame(uint32_t elapsedMs) { return std::fmod(static_cast<float>(elapsedMs) / 28.0f, 100.0f); }

    ShowState show;
    // Probes away from the figure (in the middle) and from the bands (0.2 to 0.5 up the screen).
    static constexpr int kCornerX = 8, kCornerY = 8;
};

TEST_F(OpeningPartTest, FadesInFromBlackOverFiveSeconds) {
    show.parts.opening.clock.reset();  // the first frame stores its tick
    struct Case {
        uint32_t elapsedMs;
        float brightness;  // of the mid-grey background
    };
    const Case cases[] = {{0, 0.0f}, {2500, 0.25f}, {5000, 0.5f}, {9000, 0.5f}};
    for (const Case& c : cases) {
        frame(c.elapsedMs, 0, 0);
        EXPECT_TRUE(pixelNear(kCornerX, kCornerY, Rgb::fromFloat(c.brightness, c.brightness, c.brightness)))
            << "at t = " << c.elapsedMs;
        if (c.elapsedMs == 0) {
            EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0)) << "the first frame is wholly black, figure and bands too";
        }
    }
    EXPECT_EQ(show.parts.opening.clock.startTick(), kStart);
}

TEST_F(OpeningPartTest, BandsBrightenTheGreyWhereTheyLie) {
    frame(5000, 0, 0);
    const OpeningBands bands = openingBands(5000);
    // a = 10 radians: the wide band's bottom at 0.2 + 0.05 (cos 10 + 1), its height 0.1 + 0.05 (sin 10 + 1).
    EXPECT_NEAR(bands.wideY, 0.2f + 0.05f * (std::cos(10.0f) + 1.0f), 1e-6f);
    EXPECT_NEAR(bands.wideHeight, 0.1f + 0.05f * (std::sin(10.0f) + 1.0f), 1e-6f);
    EXPECT_NEAR(bands.thinY, 0.4f + 0.05f * (std::cos(10.0f) + 1.0f), 1e-6f);
    const auto rowAt = [](float fromBottom) { return static_cast<int>((1.0f - fromBottom) * kHeight); };
    const float wideMiddle = bands.wideY + bands.wideHeight / 2.0f;
    EXPECT_TRUE(pixelNear(kCornerX, rowAt(wideMiddle), Rgb::fromFloat(0.6f, 0.6f, 0.6f)));
    EXPECT_TRUE(pixelNear(kCornerX, rowAt(bands.wideY - 0.02f), Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(pixelNear(kCornerX, rowAt(bands.wideY + bands.wideHeight + 0.02f), Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
    // The thin band is 0.005 of the height: two or three rows.
    int brightRows = 0;
    for (int y = rowAt(bands.thinY + 0.02f); y <= rowAt(bands.thinY - 0.02f); ++y) {
        if (nearlyEqual(pixel(kCornerX, y), Rgb::fromFloat(0.6f, 0.6f, 0.6f), 2)) ++brightRows;
    }
    EXPECT_GE(brightRows, 2);
    EXPECT_LE(brightRows, 3);
}

TEST_F(OpeningPartTest, LegRestartsFromOrderTwoOnEveryNewEighthOfTheRows) {
    const int32_t leg = show.labfejIndex;
    struct Step {
        uint32_t elapsedMs;
        int order, row;
        bool restarts;
        int beat;  // the eighth of the rows last seen (the row divided by 8); -1 before order 2
    };
    const Step steps[] = {
        {100, 0, 0, false, -1},  {200, 0, 40, false, -1}, {300, 1, 8, false, -1},  // orders 0 and 1: never
        {400, 2, 0, true, 0},                                                    // the first frame of order 2
        {500, 2, 5, false, 0},   {600, 2, 7, false, 0},                          // the same eighth
        {700, 2, 8, true, 1},    {800, 2, 9, false, 1},   {900, 2, 16, true, 2}, // rows 8 and 16
        {1000, 2, 63, true, 7},  {1100, 3, 0, true, 0},                          // back to row 0 at a new order
        {1200, 3, 2, false, 0},
    };
    float expected = 0.0f;
    for (const Step& s : steps) {
        frame(s.elapsedMs, s.order, s.row);
        if (s.restarts) expected = figureFrame(s.elapsedMs);
        EXPECT_FLOAT_EQ(offsetOf(leg), expected) << "order " << s.order << " row " << s.row;
        EXPECT_EQ(show.parts.opening.lastBeat, s.beat) << "order " << s.order << " row " << s.row;
    }
    EXPECT_FLOAT_EQ(offsetOf(show.alkarIndex), 0.0f) << "no sync: the forearm keeps its start";
}

TEST_F(OpeningPartTest, SyncRestartsForearmAlwaysAndHandOnOddCounts) {
    struct Case {
        const char* what;
        int fromSyncs, toSyncs;
        bool hand;
    };
    const Case cases[] = {{"0 -> 1", 0, 1, true}, {"1 -> 2", 1, 2, false}, {"0 -> 2", 0, 2, false}, {"2 -> 5", 2, 5, true}};
    for (const Case& c : cases) {
        ShowState fresh;
        fresh.testScene = part_test::preparedScene(part_test::figureLayout(), 0);
        ASSERT_NE(fresh.testScene, nullptr);
        fresh.alkarIndex = show.alkarIndex;
        fresh.kezfejIndex = show.kezfejIndex;
        fresh.labfejIndex = show.labfejIndex;
        part_test::setUpOverlays(fresh);
        fresh.parts.opening.clock = PartClock(kStart);
        fresh.parts.lastSyncCount = c.fromSyncs;
        fresh.syncCount = c.fromSyncs;
        fresh.musicOrder = 0;
        fresh.now = kStart;
        openingPart(fresh);  // no change yet: nothing restarts
        Scene& figure = *fresh.testScene;
        EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(fresh.alkarIndex)]->frameOffset, 0.0f) << c.what;

        fresh.now = kStart + 700;
        fresh.syncCount = c.toSyncs;
        openingPart(fresh);
        const float at = figureFrame(700);
        EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(fresh.alkarIndex)]->frameOffset, at) << c.what;
        EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(fresh.kezfejIndex)]->frameOffset, c.hand ? at : 0.0f) << c.what;
        EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(fresh.labfejIndex)]->frameOffset, 0.0f) << c.what;
        EXPECT_EQ(fresh.parts.lastSyncCount, c.toSyncs);

        // The same count again restarts nothing.
        fresh.now = kStart + 900;
        openingPart(fresh);
        EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(fresh.alkarIndex)]->frameOffset, at) << c.what;
    }
}

TEST_F(OpeningPartTest, RestartedNodeReplaysItsAnimationFromItsFirstKey) {
    // The forearm restarted at frame 25 is placed, 10 frames later, as at its own frame 10.
    frame(0, 0, 0, 0);
    frame(700, 0, 0, 1);
    const float restartFrame = figureFrame(700);
    frame(980, 0, 0, 1);  // 280 ms = 10 frames later
    const SceneObject& forearm = *show.testScene->nodes[static_cast<size_t>(show.alkarIndex)];
    EXPECT_FLOAT_EQ(forearm.frameOffset, restartFrame);
    EXPECT_NEAR(show.testScene->currentFrame - forearm.frameOffset, 10.0f, 1e-3f);
}

TEST_F(OpeningPartTest, FadesOutOverOneAndAHalfSecondsFromOrderNineRow33) {
    frame(10000, 9, 32);
    EXPECT_FALSE(show.parts.opening.fade.started()) << "rows up to 32 draw no fade";
    EXPECT_TRUE(pixelNear(kCornerX, kCornerY, Rgb::fromFloat(0.5f, 0.5f, 0.5f)));

    frame(10100, 9, 33);
    EXPECT_EQ(show.parts.opening.fade.startTick(), kStart + 10100);
    EXPECT_TRUE(pixelNear(kCornerX, kCornerY, Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
    EXPECT_FLOAT_EQ(show.fadeOverlay.opacity, 1.0f);

    frame(10850, 9, 40);  // 750 ms in: half way, whatever the row
    EXPECT_FLOAT_EQ(show.fadeOverlay.opacity, 0.5f);
    EXPECT_TRUE(pixelNear(kCornerX, kCornerY, Rgb::fromFloat(0.25f, 0.25f, 0.25f)));

    frame(11600, 9, 50);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0)) << "black 1.5 s after the fade started";
    frame(15000, 9, 63);
    EXPECT_TRUE(frameNear(Rgb{0, 0, 0}, 0));
    EXPECT_EQ(show.parts.opening.fade.startTick(), kStart + 10100) << "the fade tick is never reset";
}

TEST_F(OpeningPartTest, ClockSteppingBackBeforeTheFadeTickKeepsTheFrameUnfaded) {
    frame(10100, 9, 33);
    frame(10090, 9, 33);  // ten milliseconds earlier than the fade's first frame
    EXPECT_FLOAT_EQ(show.fadeOverlay.opacity, 1.0f) << "a negative span counts as the fade's start, not as its end";
    EXPECT_TRUE(pixelNear(kCornerX, kCornerY, Rgb::fromFloat(0.5f, 0.5f, 0.5f)));
}

}  // namespace
}  // namespace player
