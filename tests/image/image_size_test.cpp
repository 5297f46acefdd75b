// "WxH" picture sizes: accepted forms, and everything refused.
#include <gtest/gtest.h>

#include "image/image_size.h"

namespace player {
namespace {

// The refused cases cover a zero side, a missing side, an inner space, a side above 8192 and a
// negative one; "1X1" shows that an upper-case X is accepted.
TEST(ImageSizeTest, AcceptedAndRefused) {
    struct Case {
        const char* text;
        bool ok;
        int width, height;
    } cases[] = {{"640x480", true, 640, 480}, {"1X1", true, 1, 1},  {"8192x8192", true, 8192, 8192},
                 {"0x480", false, 0, 0},      {"640", false, 0, 0}, {"640x", false, 0, 0},
                 {"x480", false, 0, 0},       {"64 0x480", false, 0, 0}, {"8193x10", false, 0, 0},
                 {"-5x10", false, 0, 0}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(parseImageSize(c.text, w, h), c.ok) << c.text;
        // Sizes are checked only for accepted text; nothing is checked of what a refused parse
        // leaves in w and h.
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.text;
            EXPECT_EQ(h, c.height) << c.text;
        }
    }
}

}  // namespace
}  // namespace player
