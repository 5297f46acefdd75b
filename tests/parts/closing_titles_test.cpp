// The closing titles on screen, driven the way every driver drives the show: a virtual clock,
// a music position and RunningShow::advance, with the frame read back from the offscreen
// context.
#include <gtest/gtest.h>

#include <algorithm>

#include "parts/closing_titles.h"
#include "platform/music/music_position.h"
#include "run/running_show.h"
#include "show/clock.h"
#include "show/show_state.h"
#include "support/gl_fixture.h"

namespace player {
namespace {

using test::Rgb;

// Untextured pictures draw as grey quads of their opacity, so each picture's share of a pixel
// is known: background 0.2, first caption +0.3, second caption +0.4.
class ClosingTitlesTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        show.viragPicture.place(0.0f, 0.0f, 1.0f, 1.0f);
        show.viragPicture.opacity = 0.2f;
        show.murvandelPicture.blendMode = 1;
        show.murvandelPicture.opacity = 0.3f;
        show.tessolunePicture.blendMode = 1;
        show.tessolunePicture.opacity = 0.4f;
        show.flashOverlay.blendMode = 1;
        show.flashOverlay.place(0.0f, 0.0f, 1.0f, 1.0f);
    }

    ShowFrame frame(int order, int row) { return running.advance({clock.ticks(), packMusicPosition(order, row), 0}); }

    RunningShow running{std::make_unique<ShowState>()};
    ShowState& show = running.show();
    VirtualClock clock{5000};

    // Probe points, y from the top: the first caption covers the top 15% of the right half,
    // the second the band below it (15% to 25% from the top); the left half is background.
    static constexpr int kLeft = 100, kRight = 500;
    static constexpr int kFirstCaptionY = 30, kSecondCaptionY = 100, kBackgroundY = 300;
    const Rgb background = Rgb::fromFloat(0.2f, 0.2f, 0.2f);
    const Rgb firstCaption = Rgb::fromFloat(0.5f, 0.5f, 0.5f);
    const Rgb secondCaption = Rgb::fromFloat(0.6f, 0.6f, 0.6f);
    const Rgb white{255, 255, 255};
    const Rgb black{0, 0, 0};
};

TEST_F(ClosingTitlesTest, CaptionsJoinTheBackgroundOrderByOrder) {
    EXPECT_EQ(frame(38, 0).part, DemoPartId::ClosingTitles);
    EXPECT_TRUE(frameNear(background));

    frame(39, 0);
    EXPECT_TRUE(pixelNear(kRight, kFirstCaptionY, firstCaption));
    EXPECT_TRUE(pixelNear(kRight, kSecondCaptionY, background));
    EXPECT_TRUE(pixelNear(kLeft, kFirstCaptionY, background));

    frame(40, 0);  // the 200 ms flash starts here
    clock.advance(kTitleFlashMs);
    frame(40, 1);
    EXPECT_TRUE(pixelNear(kRight, kFirstCaptionY, firstCaption));
    EXPECT_TRUE(pixelNear(kRight, kSecondCaptionY, secondCaption));
    EXPECT_TRUE(pixelNear(kLeft, kBackgroundY, background));
    EXPECT_FALSE(show.quitRequested);
}

TEST_F(ClosingTitlesTest, FirstOrder40FrameFlashesWhiteFadingOverTwoHundredMilliseconds) {
    frame(39, 60);
    EXPECT_FALSE(show.parts.closing.flash.started()) << "the flash clock starts with order 40";

    frame(40, 0);
    EXPECT_EQ(show.parts.closing.flash.startTick(), 5000u);
    EXPECT_TRUE(frameNear(white));

    clock.advance(100);  // half way: +0.5 on top of the background
    frame(40, 2);
    EXPECT_TRUE(pixelNear(kLeft, kBackgroundY, Rgb::fromFloat(0.7f, 0.7f, 0.7f)));

    clock.advance(99);  // last flashing millisecond: +1/200
    frame(40, 4);
    EXPECT_TRUE(pixelNear(kLeft, kBackgroundY, Rgb::fromFloat(0.205f, 0.205f, 0.205f)));

    clock.advance(1);
    frame(40, 5);
    EXPECT_TRUE(pixelNear(kLeft, kBackgroundY, background));
    EXPECT_EQ(show.parts.closing.flash.startTick(), 5000u) << "set once, never reset";
}

TEST_F(ClosingTitlesTest, Order41FlashesEveryEightRowsFromRow48) {
    frame(40, 0);
    clock.advance(1000);  // well past the order-40 flash

    struct Case {
        int row;
        float flash;
    };
    const Case cases[] = {{0, 0.0f}, {47, 0.0f}, {48, 1.0f}, {51, 1.0f - 3.0f / 7.0f}, {55, 0.0f}, {56, 1.0f}, {63, 0.0f}};
    for (const Case& c : cases) {
        frame(41, c.row);
        const float grey = std::min(1.0f, 0.2f + c.flash);
        EXPECT_TRUE(pixelNear(kLeft, kBackgroundY, Rgb::fromFloat(grey, grey, grey))) << "row " << c.row;
    }
}

TEST_F(ClosingTitlesTest, Order42FadesFromWhiteToBlackAndQuitsAfterRow48) {
    frame(40, 0);
    clock.advance(1000);

    struct Case {
        int row;
        Rgb colour;
    };
    const Case cases[] = {{0, white}, {8, Rgb::fromFloat(0.5f, 0.5f, 0.5f)}, {16, black}, {30, black}};
    for (const Case& c : cases) {
        frame(42, c.row);
        EXPECT_TRUE(frameNear(c.colour)) << "row " << c.row << ": the pictures are gone, only the fade shows";
    }

    EXPECT_FALSE(frame(42, 48).ended) << "row 48 still plays";
    EXPECT_FALSE(show.quitRequested);

    const ShowFrame last = frame(42, 49);
    EXPECT_TRUE(last.ended);
    EXPECT_TRUE(show.quitRequested);
    EXPECT_TRUE(last.present) << "the last frame is still presented";
    EXPECT_TRUE(frameNear(black));
}

TEST_F(ClosingTitlesTest, NothingPlayingShowsTheTitlesWithoutEnding) {
    const ShowFrame drawn = running.advance({clock.ticks(), kNoMusicPosition, 0});
    EXPECT_EQ(show.musicOrder, 65535);
    EXPECT_EQ(show.musicRow, -1);
    EXPECT_EQ(drawn.part, DemoPartId::ClosingTitles);
    EXPECT_FALSE(drawn.ended);
    EXPECT_FALSE(show.quitRequested);
    EXPECT_TRUE(pixelNear(kRight, kSecondCaptionY, white)) << "first order-40 frame: the flash";
}

}  // namespace
}  // namespace player
