// The credits part on a small figure scene: portraits and captions sliding, holding and
// fading on the part's own clock, the limb trigger without the leg, and the closing fade over
// the last rows of order 37.
#include <gtest/gtest.h>

#include <cmath>

#include "part_scenes.h"
#include "parts/credits_part.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

using test::Rgb;

// Every frame() call sets show.now to this tick plus its elapsed argument, so the elapsed argument
// is also the time since the part's clock started.
constexpr uint32_t kStart = 150000;

// Each test builds a fresh ShowState in SetUp: figure scene, limb node indices, overlays, two
// portraits and two captions. creditsPart reads all of them on every call.
class CreditsPartTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show.csajmasikScene = part_test::preparedScene(part_test::figureLayout(), PrepareFlags::Outlined | PrepareFlags::Unlit);
        ASSERT_NE(show.csajmasikScene, nullptr);
        // The sync tests index the scene's nodes with these three indices, so the figure layout
        // has to contain nodes of exactly these names.
        show.alkarIndex = findNodeByName(*show.csajmasikScene, "ALKAR");
        show.kezfejIndex = findNodeByName(*show.csajmasikScene, "KEZFEJ");
        show.labfejIndex = findNodeByName(*show.csajmasikScene, "LABFEJ");
        part_test::setUpOverlays(show);
        // As the start-up leaves them; without their files all four draw as plain quads.
        for (Picture* portrait : {&show.quistanPicture, &show.velmoroPicture}) {
            portrait->place(0.0f, 0.0f, 0.4f, 1.0f);
            portrait->blendMode = 3;
        }
        for (Picture* caption : {&show.cred1Picture, &show.cred2Picture}) {
            caption->place(0.0f, 0.0f, 0.5f, 1.0f);  // the placement loading gives
            caption->blendMode = 1;
        }
        // Building the clock at kStart stands in for a first frame at that tick, so frame(0) is
        // the part's start and no warm-up frame is needed.
        show.parts.credits.clock = PartClock(kStart);
    }

    // The defaults give a plain frame at order 34 with no syncs. Only the fade test moves to order
    // 37, and only the trigger tests pass syncs.
    void frame(uint32_t elapsedMs, int order = 34, int row = 0, int syncs = 0) {
        show.now = kStart + elapsedMs;
        show.musicOrder = order;
        show.musicRow = row;
        show.syncCount = syncs;
        creditsPart(show);
    }

    ShowState show;
    // The caption strip lies 0.1 to 0.2 up the screen; the portraits fill the left 40%.
    static constexpr int kCaptionRow = 408;
    static constexpr int kPortraitRow = 150;
    const Rgb grey = Rgb::fromFloat(0.5f, 0.5f, 0.5f);
    const Rgb white{255, 255, 255};
};

// creditLook maps one credit's own elapsed time onto its seven-second life. Opacity rises linearly
// over the first second while captionX eases from 1 to 0 as 1 - sin(pi/2 * t/1000), so at 500 it
// is 1 - sin(pi/4) = 0.29. It then holds until 6000 and falls linearly to 0 at 7000, so 6999 gives
// 0.001.
TEST(CreditLookTest, SlidesInHoldsAndFades) {
    struct Case {
        int32_t ms;
        float opacity, captionX;
    };
    const Case cases[] = {
        {0, 0.0f, 1.0f},
        {500, 0.5f, 1.0f - std::sin(3.14159265f / 4.0f)},  // 0.29
        {1000, 1.0f, 0.0f},
        {5999, 1.0f, 0.0f},
        {6000, 1.0f, 0.0f},
        {6500, 0.5f, 0.0f},
        {6999, 0.001f, 0.0f},
    };
    for (const Case& c : cases) {
        const CreditLook look = creditLook(c.ms);
        EXPECT_NEAR(look.opacity, c.opacity, 1e-5f) << c.ms;
        EXPECT_NEAR(look.captionX, c.captionX, 1e-5f) << c.ms;
    }
}

// The first credit (quistan portrait, cred2 caption) runs on elapsed time from 0. The second
// (velmoro, cred1) runs on elapsed time minus 7000.
TEST_F(CreditsPartTest, FirstCreditSlidesInHoldsAndFadesThenTheSecondStarts) {
    frame(500);
    EXPECT_FLOAT_EQ(show.quistanPicture.opacity, 0.5f);
    EXPECT_FLOAT_EQ(show.cred2Picture.opacity, 0.5f);
    // The caption is moved into the strip at y 0.1, 0.4 wide and 0.1 high, whatever placement it
    // was loaded with. Its x is creditLook's 1 - sin(pi/4).
    EXPECT_NEAR(show.cred2Picture.x, 0.2929f, 1e-4f);
    EXPECT_FLOAT_EQ(show.cred2Picture.y, 0.1f);
    EXPECT_FLOAT_EQ(show.cred2Picture.width, 0.4f);
    EXPECT_FLOAT_EQ(show.cred2Picture.height, 0.1f);
    EXPECT_TRUE(pixelNear(384, kCaptionRow, white)) << "caption (0.5 over the 0.5 grey) from 0.29 to 0.69";
    EXPECT_TRUE(pixelNear(160, kCaptionRow, grey)) << "left of the caption: the half-faded portrait";
    EXPECT_TRUE(pixelNear(512, kCaptionRow, grey)) << "right of the caption";

    frame(1000);
    EXPECT_FLOAT_EQ(show.quistanPicture.opacity, 1.0f);
    EXPECT_FLOAT_EQ(show.cred2Picture.x, 0.0f);
    EXPECT_TRUE(pixelNear(100, kPortraitRow, white)) << "the portrait at full opacity";
    EXPECT_TRUE(pixelNear(300, kCaptionRow, grey)) << "the caption now ends at 0.4";
    EXPECT_TRUE(pixelNear(540, kPortraitRow, grey));

    frame(6500);
    EXPECT_FLOAT_EQ(show.quistanPicture.opacity, 0.5f);
    EXPECT_FLOAT_EQ(show.cred2Picture.opacity, 0.5f);
    EXPECT_FLOAT_EQ(show.cred2Picture.x, 0.0f) << "fades out in place";

    frame(7000);
    EXPECT_FLOAT_EQ(show.velmoroPicture.opacity, 0.0f);
    EXPECT_FLOAT_EQ(show.cred1Picture.opacity, 0.0f);
    // At 7000 the second credit's own time is 0, so creditLook gives opacity 0 and captionX 1.
    EXPECT_FLOAT_EQ(show.cred1Picture.x, 1.0f) << "the second caption starts at the right edge";
    EXPECT_FLOAT_EQ(show.quistanPicture.opacity, 0.5f) << "the first credit is no longer touched";
    EXPECT_TRUE(pixelNear(100, kPortraitRow, Rgb{0, 0, 0}, 0)) << "the second portrait, at opacity 0, is black";

    frame(8000);
    EXPECT_FLOAT_EQ(show.velmoroPicture.opacity, 1.0f);
    frame(13500);
    EXPECT_FLOAT_EQ(show.cred1Picture.opacity, 0.5f);

    frame(14000);
    EXPECT_TRUE(pixelNear(100, kPortraitRow, grey)) << "from 14 s on no credit is drawn";
    EXPECT_TRUE(pixelNear(100, kCaptionRow, grey));
}

// The strip geometry is set on every drawn frame, not only during the slide. A first frame 1500 ms
// into the second credit still gets x 0 and the 0.4 by 0.1 strip.
TEST_F(CreditsPartTest, CaptionSkippedPastItsSlideStillShowsAsAStrip) {
    frame(0);
    frame(8500);  // a stalled frame: the second credit's slide-in was never drawn
    EXPECT_FLOAT_EQ(show.cred1Picture.x, 0.0f);
    EXPECT_FLOAT_EQ(show.cred1Picture.y, 0.1f);
    EXPECT_FLOAT_EQ(show.cred1Picture.width, 0.4f);
    EXPECT_FLOAT_EQ(show.cred1Picture.height, 0.1f);
    EXPECT_TRUE(pixelNear(540, kPortraitRow, grey)) << "not the full-height quad the picture was loaded with";
}

// The figure frame is elapsed / 28: 560 ms gives 20 and 840 ms gives 30. Going to sync count 1
// restarts forearm and hand. Going to count 2 restarts only the forearm, because the hand follows
// odd counts. Crossing rows 8 and 16 never moves the leg.
TEST_F(CreditsPartTest, SyncRestartsForearmAndHandButRowsNeverTheLeg) {
    const Scene& figure = *show.csajmasikScene;
    frame(0, 34, 0, 0);
    frame(560, 34, 8, 1);  // frame 20
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.alkarIndex)]->frameOffset, 20.0f);
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.kezfejIndex)]->frameOffset, 20.0f);
    frame(840, 35, 16, 2);  // frame 30
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.alkarIndex)]->frameOffset, 30.0f);
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.kezfejIndex)]->frameOffset, 20.0f);
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.labfejIndex)]->frameOffset, 0.0f) << "no leg trigger here";
    EXPECT_EQ(show.parts.lastSyncCount, 2);
}

TEST_F(CreditsPartTest, SyncsHeardSinceTheOpeningRestartTheLimbsOnTheFirstFrame) {
    // The count jumps from 40 to 43 before the part's first frame. That is one change, and the
    // hand restarts because the new count, 43, is odd.
    show.parts.lastSyncCount = 40;  // the opening part's last trigger
    frame(560, 34, 0, 43);    // frame 20
    const Scene& figure = *show.csajmasikScene;
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.alkarIndex)]->frameOffset, 20.0f);
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.kezfejIndex)]->frameOffset, 20.0f) << "43 is odd";
    EXPECT_EQ(show.parts.lastSyncCount, 43);
    frame(840, 34, 1, 43);
    EXPECT_FLOAT_EQ(figure.nodes[static_cast<size_t>(show.alkarIndex)]->frameOffset, 20.0f) << "no new sync";
}

// The factor is (64 - row) / 16 from row 49 of order 37: 49 gives 0.9375, 56 gives 0.5 and 63
// gives 0.0625. Earlier rows and orders keep 1. At 20000 ms no credit is drawn, so the portrait
// probe sees only the 0.5 grey scaled by the factor.
TEST_F(CreditsPartTest, LastRowsOfOrder37FadeTowardsBlack) {
    struct Case {
        int order, row;
        float factor;
    };
    const Case cases[] = {{36, 60, 1.0f}, {37, 48, 1.0f}, {37, 49, 0.9375f}, {37, 56, 0.5f}, {37, 63, 0.0625f}};
    for (const Case& c : cases) {
        frame(20000, c.order, c.row);
        EXPECT_TRUE(pixelNear(100, kPortraitRow, Rgb::fromFloat(0.5f * c.factor, 0.5f * c.factor, 0.5f * c.factor)))
            << "order " << c.order << " row " << c.row;
    }
    EXPECT_FLOAT_EQ(creditsFadeOpacity(49), 0.9375f);
    EXPECT_FLOAT_EQ(creditsFadeOpacity(63), 0.0625f);
}

}  // namespace
}  // namespace player
