// The scene frame every part turns its time into.
#include <gtest/gtest.h>

#include "show/show_state.h"

namespace player {
namespace {

TEST(SceneFrameTest, WrapsTimeIntoTheKeyFrameSegment) {
    Scene scene;
    scene.lastFrame = 300;
    EXPECT_FLOAT_EQ(sceneFrame(250.0, scene), 250.0f);
    EXPECT_FLOAT_EQ(sceneFrame(350.0, scene), 50.0f);
    // The trails part at t = 6500: 200 + 6500 / 65 is exactly one segment.
    EXPECT_FLOAT_EQ(sceneFrame(200.0f + 6500.0f / 65.0f, scene), 0.0f);
    EXPECT_FLOAT_EQ(sceneFrame(200.0f + 6499.0f / 65.0f, scene), 200.0f + 6499.0f / 65.0f);

    scene.lastFrame = 0;  // a scene without a key-frame segment stays on frame 0
    EXPECT_EQ(sceneFrame(123.0, scene), 0.0f);
}

}  // namespace
}  // namespace player
