// Show data the start-up relies on: refused with the file and what is missing, before anything
// is drawn; the fixture show passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "run/show_assets.h"
#include "scene/scene.h"
#include "show/show_checks.h"
#include "show/show_state.h"
#include "support/fixture_show.h"
#include "support/test_files.h"

namespace player {
namespace {

using test::FixtureScene;
using test::fixtureSceneBytes;
using test::fixtureSceneFor;

// Builds the fixture scene's bytes from its description and loads them from memory under `name`. A
// nonzero result fails the test with the reader's diagnostic, but the scene is still returned so
// the check under test runs on it.
std::unique_ptr<Scene> loaded(const FixtureScene& desc, const std::string& name) {
    auto scene = std::make_unique<Scene>();
    const std::vector<uint8_t> bytes = fixtureSceneBytes(desc);
    EXPECT_EQ(scene->loadFromMemory(bytes, name), 0) << name << ": " << scene->loadDiagnostic.text();
    return scene;
}

// The fixture scene for a show file exactly as the fixture show ships it, with nothing broken.
std::unique_ptr<Scene> loadedShowFile(const std::string& name) { return loaded(fixtureSceneFor(name), name); }

// Each check returns an empty optional when the scene passes, so EXPECT_FALSE here means no
// problem was reported.
TEST(ShowChecksTest, TheFixtureShowPassesEveryCheck) {
    EXPECT_FALSE(checkTrailsScene(*loadedShowFile("fold.3ds")));
    EXPECT_FALSE(checkFigureScenes(*loadedShowFile("test.3ds"), *loadedShowFile("csajmasik.3ds")));
    EXPECT_FALSE(checkFogScene(*loadedShowFile("tarcssa.3ds")));
    EXPECT_FALSE(checkChainScene(*loadedShowFile("csap.3ds")));
}

TEST(ShowChecksTest, BrokenScenesAreRefusedNamingFileAndWhatIsMissing) {
    struct Case {
        const char* what;
        const char* file;
        std::function<void(FixtureScene&)> breakIt;
        const char* expected;  // part of the message
    };
    // Each case starts from the passing fixture for its file and breaks one thing the show relies
    // on. The expected text is a substring of the problem, not the whole message.
    const Case cases[] = {
        {"no sun", "fold.3ds", [](FixtureScene& s) { s.objects[1].name = "Star"; }, "no node named \"Sun\""},
        {"51 objects", "fold.3ds",
         [](FixtureScene& s) {
             // Adding 48 rocks to the fixture's objects gives the 51 object nodes the message
             // reports, one past the limit of 50.
             for (int i = 0; i < 48; ++i) s.objects.push_back({"Rock" + std::to_string(i)});
         },
         "51 object nodes, more than the 50"},
        {"no forearm", "test.3ds", [](FixtureScene& s) { s.objects[1].name = "KAR"; }, "no node named \"ALKAR\""},
        {"no hand", "test.3ds", [](FixtureScene& s) { s.objects[2].name = "KEZ"; }, "no node named \"KEZFEJ\""},
        {"no foot", "test.3ds", [](FixtureScene& s) { s.objects.pop_back(); }, "no node named \"LABFEJ\""},
        {"nine nodes", "tarcssa.3ds", [](FixtureScene& s) { s.objects.resize(7); },  // and the camera's two
         "9 nodes, fewer than the 10"},
        {"shot without position key", "tarcssa.3ds", [](FixtureScene& s) { s.objects[3].positionKey = false; },
         "node 3 (\"Shot3\") has no position key"},
        {"nodes out of mesh order", "csap.3ds", [](FixtureScene& s) { s.nodeOrder = {1, 0, 2}; },
         "node 0 (\"Link1\") is not the node of mesh 0 (\"Link0\")"},
        {"link without rotation key", "csap.3ds", [](FixtureScene& s) { s.objects[2].rotationKey = false; },
         "node 2 (\"Link2\") has no rotation key"},
    };
    // The check is chosen by the file name. The figure check also needs the second figure, which
    // is loaded unbroken, so only test.3ds carries the fault.
    for (const Case& c : cases) {
        FixtureScene desc = fixtureSceneFor(c.file);
        c.breakIt(desc);
        auto scene = loaded(desc, c.file);
        std::optional<ShowDataProblem> problem;
        const std::string file = c.file;
        if (file == "fold.3ds") problem = checkTrailsScene(*scene);
        if (file == "test.3ds") problem = checkFigureScenes(*scene, *loadedShowFile("csajmasik.3ds"));
        if (file == "tarcssa.3ds") problem = checkFogScene(*scene);
        if (file == "csap.3ds") problem = checkChainScene(*scene);
        // ASSERT ends the whole test at the first case that passes unexpectedly, so the cases
        // after it are not run.
        ASSERT_TRUE(problem.has_value()) << c.what;
        EXPECT_EQ(problem->file, c.file) << c.what;
        EXPECT_NE(problem->problem.find(c.expected), std::string::npos) << c.what << ": " << problem->text();
    }
}

// LABFEJ is node 3 of test.3ds, so the second figure needs at least 4 nodes. Cutting it to one
// object plus the camera's two nodes leaves 3, and the problem is reported against csajmasik.3ds,
// not test.3ds.
TEST(ShowChecksTest, SecondFigureMustReachTheFirstFiguresLimbIndices) {
    FixtureScene shortFigure = fixtureSceneFor("csajmasik.3ds");
    shortFigure.objects.resize(1);  // one object and the camera's two nodes; LABFEJ is node 3 of test.3ds
    const auto problem = checkFigureScenes(*loadedShowFile("test.3ds"), *loaded(shortFigure, "csajmasik.3ds"));
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->file, "csajmasik.3ds");
    // text() puts the file name and a colon before the problem, which is why the search includes
    // "csajmasik.3ds: ".
    EXPECT_NE(problem->text().find("csajmasik.3ds: 3 nodes, fewer than the 4"), std::string::npos) << problem->text();
}

// A file that does not exist and bytes cut short fail in different ways. Both become a problem
// that names the file and carries the error table's message for the load code.
TEST(ShowChecksTest, LoadFailuresCarryTheTableMessageAndTheReadersDiagnostic) {
    Scene missing;
    const int32_t code = missing.load("/nonexistent/fold.3ds");
    const auto notFound = checkSceneLoaded("fold.3ds", code, missing);
    ASSERT_TRUE(notFound.has_value());
    EXPECT_NE(notFound->text().find("fold.3ds: QX3DS File Not Found!"), std::string::npos) << notFound->text();

    std::vector<uint8_t> bytes = fixtureSceneBytes(fixtureSceneFor("csap.3ds"));
    // Cutting the scene in half only produces a load failure. The code is not fixed, so the test
    // compares against errorMessage(cutCode) instead of a literal.
    bytes.resize(bytes.size() / 2);  // cut short: the chunk lengths run past the end
    Scene cut;
    const int32_t cutCode = cut.loadFromMemory(bytes, "csap.3ds");
    ASSERT_NE(cutCode, 0);
    const auto malformed = checkSceneLoaded("csap.3ds", cutCode, cut);
    ASSERT_TRUE(malformed.has_value());
    EXPECT_EQ(malformed->file, "csap.3ds");
    EXPECT_NE(malformed->problem.find(errorMessage(cutCode)), std::string::npos);
    // The reader may leave no diagnostic for a cut file, so the diagnostic is only looked for when
    // there is one.
    if (!cut.loadDiagnostic.empty()) {
        EXPECT_NE(malformed->problem.find(cut.loadDiagnostic.text()), std::string::npos) << malformed->text();
    }
}

// loadShowScenes reads every scene from dataDir and applies the camera distances the parts expect.
TEST(ShowChecksTest, StartUpLoadsTheFixtureShowAndNamesTheFirstMissingFile) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFixtureShow(dir.path()));
    {
        ShowState show;
        show.dataDir = dir.path();
        const auto problem = loadShowScenes(show);
        EXPECT_FALSE(problem.has_value()) << problem->text();
        EXPECT_EQ(show.foldScene->nearDistance, 5.0f);
        EXPECT_EQ(show.foldScene->farDistance, 2000.0f);
        EXPECT_EQ(show.testScene->farDistance, 500.0f);
        EXPECT_EQ(show.sceneirScene->farDistance, 10000.0f) << "kept at its default";
        EXPECT_EQ(show.astro0Scene->farDistance, 20000.0f);
        EXPECT_EQ(show.tarcssaScene->nearDistance, 1.0f);
        ASSERT_NE(show.csapScene, nullptr);
    }
    // Removing one scene makes the next load stop with a problem naming that file. The fresh
    // ShowState below keeps the first load's scenes out of it.
    std::filesystem::remove(dir / "tarcssa.3ds");
    ShowState show;
    show.dataDir = dir.path();
    const auto problem = loadShowScenes(show);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->file, "tarcssa.3ds");
    EXPECT_NE(problem->problem.find("QX3DS File Not Found!"), std::string::npos);
}

}  // namespace
}  // namespace player
