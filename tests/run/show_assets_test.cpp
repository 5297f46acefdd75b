// The asset start-up on the fixture show: what it creates, how it places it, and that it draws
// the show's random numbers exactly for the sprite field and then the star field.
#include <gtest/gtest.h>

#include "show/particles.h"
#include "show/show_state.h"
#include "support/fixture_show.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

namespace player {
namespace {

class ShowAssetsTest : public test::GlTest {};

TEST_F(ShowAssetsTest, StartUpCreatesEveryAssetInPlace) {
    test::TempDir dir;
    auto show = test::startFixtureShow(dir.path());
    ASSERT_NE(show, nullptr);

    // The fold scene's "Sun" is drawn unlit and carries one emitter per vertex.
    Scene& fold = *show->foldScene;
    EXPECT_EQ(fold.nodes[findNodeByName(fold, "Sun")]->lit, 0);
    EXPECT_EQ(fold.nodes[findNodeByName(fold, "Planet")]->lit, 1);
    EXPECT_EQ(show->parts.sunEmitters.size(), 3u);
    ASSERT_NE(fold.activeCamera, nullptr);
    EXPECT_EQ(fold.activeCamera->nearDistance, 5.0f);
    EXPECT_EQ(fold.activeCamera->farDistance, 2000.0f);

    EXPECT_EQ(show->testScene->activeCamera->farDistance, 500.0f);
    EXPECT_EQ(show->alkarIndex, 1);
    EXPECT_EQ(show->kezfejIndex, 2);
    EXPECT_EQ(show->labfejIndex, 3);
    EXPECT_EQ(show->testScene->nodes[0]->outlined, 1) << "the figures are drawn outlined";
    EXPECT_EQ(show->csajmasikScene->nodes[0]->lit, 0);
    EXPECT_EQ(show->tarcssaScene->nodes[0]->lit, 0);
    EXPECT_EQ(show->tarcssaScene->activeCamera->farDistance, 2000.0f);
    EXPECT_EQ(show->astro0Scene->activeCamera->farDistance, 20000.0f);

    // Three links of three vertices: nine chain emitters of 100 white particles at the origin.
    ASSERT_EQ(show->parts.chainEmitters.size(), 9u);
    for (const ParticleSystem& e : show->parts.chainEmitters) {
        EXPECT_EQ(e.capacity, 100);
        EXPECT_EQ(e.position, Vector(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(e.color, Fcol(1.0f, 1.0f, 1.0f));
    }
    EXPECT_EQ(show->parts.angleHistory, std::vector<float>(9, 0.0f));
    EXPECT_EQ(show->parts.axisHistory, std::vector<float>(9, 0.0f));

    EXPECT_EQ(show->parts.spriteField.size(), 10000u);  // the rules' counts
    EXPECT_EQ(show->parts.starPositions.size(), 50000u);
    EXPECT_EQ(show->parts.starColors.size(), 50000u);
    EXPECT_EQ(show->parts.trailPoints.size(), 5000u);  // 50 trails of 100 points

    // Pictures: placement and blend mode as the parts expect them (no picture files in the
    // fixture, so they stay untextured).
    struct Placed {
        const char* name;
        const Picture& picture;
        float x, y, width, height;
        int blendMode;
    };
    const Placed placed[] = {
        {"quistan", show->quistanPicture, 0.0f, 0.0f, 0.4f, 1.0f, 3},
        {"velmoro", show->velmoroPicture, 0.0f, 0.0f, 0.4f, 1.0f, 3},
        {"cred1", show->cred1Picture, 0.0f, 0.0f, 0.5f, 1.0f, 1},
        {"mutha", show->muthaPicture, 0.0f, 0.0f, 1.0f, 1.0f, 1},
        {"13", show->picture13, 0.0f, 0.0f, 1.0f, 1.0f, 1},
        {"x", show->xPicture, 0.0f, 0.0f, 1.0f, 1.0f, 0},
        {"virag", show->viragPicture, 0.0f, 0.0f, 1.0f, 1.0f, 0},
        {"tessolune", show->tessolunePicture, 0.0f, 0.0f, 0.5f, 1.0f, 1},
        {"gal", show->galPicture, 0.0f, 0.0f, 0.5f, 1.0f, 0},
        {"band", show->bandOverlay, 0.0f, 0.2f, 1.0f, 0.2f, 1},
        {"fade", show->fadeOverlay, 0.0f, 0.0f, 1.0f, 1.0f, 2},
        {"flash", show->flashOverlay, 0.0f, 0.0f, 1.0f, 1.0f, 1},
    };
    for (const Placed& p : placed) {
        EXPECT_EQ(p.picture.x, p.x) << p.name;
        EXPECT_EQ(p.picture.y, p.y) << p.name;
        EXPECT_EQ(p.picture.width, p.width) << p.name;
        EXPECT_EQ(p.picture.height, p.height) << p.name;
        EXPECT_EQ(p.picture.blendMode, p.blendMode) << p.name;
    }
    EXPECT_FLOAT_EQ(show->bandOverlay.opacity, 0.1f);
    EXPECT_FLOAT_EQ(show->fadeOverlay.opacity, 1.0f);
    EXPECT_FLOAT_EQ(show->flashOverlay.opacity, 1.0f);
}

TEST_F(ShowAssetsTest, StartUpDrawsRandomNumbersForSpritesThenStarsOnly) {
    test::TempDir dir;
    auto show = test::startFixtureShow(dir.path());
    ASSERT_NE(show, nullptr);

    ShowRandom replay;
    std::vector<Sprite> sprites;
    fillSpriteField(sprites, replay);
    std::vector<Vector> stars;
    std::vector<Fcol> greys;
    fillStarField(stars, greys, replay);

    EXPECT_EQ(show->parts.spriteField[9999].position, sprites[9999].position);
    EXPECT_EQ(show->parts.starPositions[0], stars[0]);
    EXPECT_EQ(show->parts.starPositions[49999], stars[49999]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(show->parts.random.next(), replay.next()) << "draw " << i << " after start-up";
}

}  // namespace
}  // namespace player
