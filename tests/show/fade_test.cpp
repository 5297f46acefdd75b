// The fades every part draws: linear over their span, held to 0..1 before and after it.
#include <gtest/gtest.h>

#include "show/fade.h"

namespace player {
namespace {

TEST(FadeTest, RampsOverTheSpanAndHoldsOutsideIt) {
    struct Case {
        int32_t at;
        float span;
        float in, out;
    };
    const Case cases[] = {
        {-100, 1000.0f, 0.0f, 1.0f},  // a clock stepping back: the fade's start
        {0, 1000.0f, 0.0f, 1.0f},
        {250, 1000.0f, 0.25f, 0.75f},
        {875, 1000.0f, 0.875f, 0.125f},
        {1000, 1000.0f, 1.0f, 0.0f},
        {5000, 1000.0f, 1.0f, 0.0f},  // long past the end
        {3, 7.0f, 3.0f / 7.0f, 1.0f - 3.0f / 7.0f},  // rows of a beat flash
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(fadeInOpacity(c.at, c.span), c.in) << c.at << " of " << c.span;
        EXPECT_FLOAT_EQ(fadeOutOpacity(c.at, c.span), c.out) << c.at << " of " << c.span;
    }
    // Exactly the plain formula inside the span, so a fade written with it draws the same.
    EXPECT_EQ(fadeOutOpacity(123, 300.0f), 1.0f - 123.0f / 300.0f);
    EXPECT_EQ(fadeInOpacity(123, 300.0f), 123.0f / 300.0f);
}

}  // namespace
}  // namespace player
