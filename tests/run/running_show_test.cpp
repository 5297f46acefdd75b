// The frame step as every driver calls it, on the fixture show: each call draws the part the
// music position selects and asks for exactly one present, the slide part's pre-roll of the
// chain included; the closing titles' last frame ends the show, and after it nothing is drawn.
#include <gtest/gtest.h>

#include "show/timeline.h"
#include "support/show_frames.h"

namespace player {
namespace {

using test::Rgb;

class RunningShowTest : public test::ShowFramesTest {};

TEST_F(RunningShowTest, EveryCallDrawsTheSelectedPartAndAsksForOnePresent) {
    struct Case {
        int order, row;
        DemoPartId part;
    };
    const Case cases[] = {
        {0, 0, DemoPartId::Opening},       {9, 40, DemoPartId::Opening},  {10, 0, DemoPartId::Fog},
        {13, 20, DemoPartId::Fog},         {14, 0, DemoPartId::Slide},    {17, 40, DemoPartId::Slide},
        {17, 50, DemoPartId::Slide},       {18, 0, DemoPartId::Chain},    {21, 63, DemoPartId::Chain},
        {22, 0, DemoPartId::Trails},       {25, 0, DemoPartId::Trails},   {26, 0, DemoPartId::Sprites},
        {33, 20, DemoPartId::Sprites},     {34, 0, DemoPartId::Credits},  {37, 50, DemoPartId::Credits},
        {38, 0, DemoPartId::ClosingTitles}, {41, 48, DemoPartId::ClosingTitles},
        {kLastOrder, kLastRow, DemoPartId::ClosingTitles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
        // Whatever the frame before left in the buffer, a part paints the whole frame.
        clearTo(Rgb{1, 2, 3});
        const ShowFrame frame = playFrame(c.order, c.row, 40, 16);
        EXPECT_EQ(frame.part, c.part);
        EXPECT_TRUE(frame.present);
        EXPECT_FALSE(frame.ended);
        EXPECT_FALSE(running->ended());
        EXPECT_EQ(show->musicOrder, c.order);
        EXPECT_EQ(show->musicRow, c.row);
        EXPECT_FALSE(pixelNear(kWidth / 2, kHeight / 2, Rgb{1, 2, 3}, 0)) << "nothing was drawn";
    }
}

TEST_F(RunningShowTest, TheLastFrameEndsTheShowAndNothingIsDrawnAfterIt) {
    playFrame(kLastOrder, 0, 40, 16);
    const ShowFrame last = playFrame(kLastOrder, kLastRow + 1, 40, 16);
    EXPECT_TRUE(last.present) << "the show's last frame is presented";
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.part, DemoPartId::ClosingTitles);
    EXPECT_TRUE(running->ended());

    clearTo(Rgb{10, 20, 30});
    const uint32_t now = show->now;
    for (int order : {0, 20, kLastOrder}) {
        const ShowFrame after = playFrame(order, 0, 40, 16);
        EXPECT_FALSE(after.present);
        EXPECT_TRUE(after.ended);
    }
    EXPECT_TRUE(frameNear(Rgb{10, 20, 30}, 0)) << "a call after the end drew";
    EXPECT_EQ(show->now, now) << "a call after the end changed the show";

    // Put back to a state before the end (as a seek does), the show draws again.
    show->quitRequested = false;
    const ShowFrame again = playFrame(20, 0, 40, 16);
    EXPECT_TRUE(again.present);
    EXPECT_EQ(again.part, DemoPartId::Chain);
}

}  // namespace
}  // namespace player
