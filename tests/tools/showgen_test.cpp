// The default show as the generator writes it: showgen is run (twice, into fresh folders) and
// every file is loaded the way the show loads it, then checked against what the show's parts
// rely on. Scenes are also read by lib3ds 1.3 and the music by libxmp, two independent readers.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "io/asset_path.h"
#include "platform/codecs/jpeg_decoder.h"
#include "platform/music/module_timing.h"
#include "scene/scene.h"
#include "scene/track_preparation.h"
#include "show/show_checks.h"
#include "support/test_files.h"
#include "writers/xm_writer.h"

#if PLAYER_HAVE_LIB3DS
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#endif
#if PLAYER_HAVE_LIBXMP
#include <xmp.h>
#endif

namespace player {
namespace {

namespace fs = std::filesystem;

// Every scene test walks this list. The run must write each name, the player's reader must load
// each, and lib3ds must read each too when it is built in.
const char* const kSceneFiles[] = {"fold.3ds", "test.3ds", "csajmasik.3ds", "sceneir.3ds",
                                   "astro0.3ds", "tarcssa.3ds", "csap.3ds"};

// The show's pictures and alpha pictures (empty: none), in the order the show loads them.
const std::pair<const char*, const char*> kPictures[] = {
    {"quistan.jpg", "quistan_alpha.jpg"}, {"cred2.jpg", ""}, {"velmoro.jpg", "velmoro_alpha.jpg"},
    {"cred1.jpg", ""}, {"mutha.jpg", ""}, {"13.jpg", ""}, {"x.jpg", ""}, {"virag.jpg", ""},
    {"murvandel.jpg", ""}, {"tessolune.jpg", ""}, {"gal.jpg", ""}, {"gal2.jpg", ""}, {"default.jpg", ""},
};

// Frames per scene frame: the figures run at 1000/28 frames per second, and the show restarts
// the forearm on every clap (every 8 rows of 120 ms) and the hand on every second one.
constexpr float kFigureFramesPerSecond = 1000.0f / 28.0f;
// That is 0.96 s. At 1000/28 ≈ 35.71 frames per second, a limb restarted on every clap may keep
// its last key no later than about 34.3 frames; one restarted on every second clap may go to about
// 68.6.
constexpr float kClapSeconds = 8 * 0.12f;

// Both paths are single-quoted so that spaces survive the shell, and the generator's stdout is
// thrown away. The result is the exit status, or -1 when the process did not exit normally.
int runShowgen(const fs::path& outDir) {
    const std::string command =
        "'" + (fs::path(PLAYER_BINARY_DIR) / "bin" / "showgen").string() + "' '" + outDir.string() + "' > /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Maps each file name (not its full path) in one folder to its bytes, without descending. A
// std::map keeps names sorted, so two folders can be compared name by name.
std::map<std::string, std::vector<uint8_t>> readFolder(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = test::readFileBytes(e.path());
    return files;
}

// The suite runs the generator twice, once per suite and before any test. Most tests read only the
// first folder; the second exists so that the two runs can be compared byte for byte.
class ShowgenTest : public ::testing::Test {
protected:
    // The exit statuses are only stored here. SetUp checks them, so each test fails on its own
    // with a clear message instead of acting on a folder that was never written.
    static void SetUpTestSuite() {
        first_ = std::make_unique<test::TempDir>();
        second_ = std::make_unique<test::TempDir>();
        firstStatus_ = runShowgen(first_->path() / "show");
        secondStatus_ = runShowgen(second_->path() / "show");
    }
    // Drops both temporary folders after the last test of the suite.
    static void TearDownTestSuite() {
        first_.reset();
        second_.reset();
    }
    // Only the first run gates every test. The second run's status is checked only by the test
    // that compares the runs.
    void SetUp() override { ASSERT_EQ(firstStatus_, 0) << "showgen failed"; }

    // The generator was given ".../show" as its output folder, so every file of the show is looked
    // up under this path.
    static fs::path show() { return first_->path() / "show"; }

    // A loaded scene with its tracks prepared, ready to update.
    static std::unique_ptr<Scene> loadScene(const std::string& name) {
        // Returns nullptr on a failed load after recording the reader's diagnostic, so callers
        // must assert the pointer before they use it.
        auto scene = std::make_unique<Scene>();
        const int32_t result = scene->load((show() / name).string());
        EXPECT_EQ(result, 0) << name << ": " << scene->loadDiagnostic.text();
        if (result != 0) return nullptr;
        // Only a scene that loaded gets its tracks prepared. Tests that call update() go through
        // this helper, while tests that only inspect the loaded data build a Scene directly.
        prepareTracks(*scene);
        return scene;
    }

    // Owned by the suite and shared by every test, so the generator runs only twice however many
    // tests run.
    static std::unique_ptr<test::TempDir> first_, second_;
    static int firstStatus_, secondStatus_;
};

std::unique_ptr<test::TempDir> ShowgenTest::first_, ShowgenTest::second_;
// The same value that runShowgen returns for an abnormal exit, so a status that was never set
// reads as a failure.
int ShowgenTest::firstStatus_ = -1, ShowgenTest::secondStatus_ = -1;

TEST_F(ShowgenTest, WritesEveryFileOfTheShowTheSameOnEveryRun) {
    // Determinism needs both runs, so this test also requires the second run to have succeeded.
    ASSERT_EQ(secondStatus_, 0);
    const auto a = readFolder(show()), b = readFolder(second_->path() / "show");
    for (const char* scene : kSceneFiles) EXPECT_TRUE(a.count(scene)) << scene;
    for (const auto& [picture, alpha] : kPictures) {
        EXPECT_TRUE(a.count(picture)) << picture;
        // An empty alpha name is the empty string, so its first character is the terminator and no
        // mask file is required.
        if (*alpha) {
            EXPECT_TRUE(a.count(alpha)) << alpha;
        }
    }
    EXPECT_TRUE(a.count("m3_2.xm"));
    // Equal sizes, together with every name of the first folder being found in the second, mean
    // the two folders hold exactly the same set of names.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name << " is missing from the second run";
        EXPECT_FALSE(bytes.empty()) << name;
        // Compares the whole contents: any byte that differs between the runs fails, naming the
        // file.
        EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    }
}

#if PLAYER_HAVE_LIB3DS
// Counts every node in a sibling list plus all of its descendants, recursing through the child
// lists. For roots A and B, where A has children C and D, the count is (1 + 2) + (1 + 0) = 4.
int lib3dsNodeCount(const Lib3dsNode* node) {
    int count = 0;
    for (; node; node = node->next) count += 1 + lib3dsNodeCount(node->childs);
    return count;
}
#endif

// Runs the generator in an empty folder with each argument list. Help must exit 0, while an
// unknown option, no argument or two arguments must exit 2. None of them may create anything
// besides the two capture files.
TEST(ShowgenCommandLine, HelpPrintsTheUsageAndOptionsAreNeverTakenForAFolder) {
    test::TempDir dir;
    const std::string showgen = "'" + (fs::path(PLAYER_BINARY_DIR) / "bin" / "showgen").string() + "'";
    struct Case {
        const char* args;
        int status;
    };
    // "a b" is two folder arguments, and "--bogus" looks like an option, so neither may be taken
    // as an output folder.
    for (const Case& c : {Case{"--help", 0}, Case{"-h", 0}, Case{"--bogus", 2}, Case{"", 2}, Case{"a b", 2}}) {
        SCOPED_TRACE(c.args);
        // The shell first changes into the empty folder, so anything the generator writes under a
        // relative name lands there and is counted below. stdout and stderr are captured in "out"
        // and "err".
        const std::string command = "cd '" + dir.path().string() + "' && " + showgen + " " + c.args + " > out 2> err";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        // On success the usage must appear on stdout, and on failure on stderr.
        const std::vector<uint8_t> said = test::readFileBytes(dir / (c.status == 0 ? "out" : "err"));
        EXPECT_NE(std::string(said.begin(), said.end()).find("usage: showgen OUTDIR"), std::string::npos);
        // Every entry other than the two capture files counts. Those two are overwritten by each
        // case, so any other entry left by an earlier case would also fail later cases.
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            entries += entry.path().filename() != "out" && entry.path().filename() != "err";
        EXPECT_EQ(entries, 0u) << "nothing written";
    }
}

TEST_F(ShowgenTest, EverySceneLoadsInTheReaderAndInLib3ds) {
    for (const char* name : kSceneFiles) {
        SCOPED_TRACE(name);
        Scene scene;
        // The player's own reader must load the scene, give it at least one camera, and give it a
        // key-frame range that starts at 0 and ends after it.
        ASSERT_EQ(scene.load((show() / name).string()), 0) << scene.loadDiagnostic.text();
        EXPECT_GE(scene.cameras.size(), 1u);
        EXPECT_EQ(scene.firstFrame, 0);
        EXPECT_GT(scene.lastFrame, 0);
        // Every node must be bound to a record.
        for (const SceneObject* node : scene.nodes) EXPECT_NE(node->record, nullptr) << node->name << " names no record";
#if PLAYER_HAVE_LIB3DS
        // An independent reader must agree with the player's reader on the counts of meshes and
        // nodes and on the last frame.
        Lib3dsFile* file = lib3ds_file_load((show() / name).string().c_str());
        ASSERT_NE(file, nullptr) << "lib3ds refuses the file";
        int meshes = 0;
        for (const Lib3dsMesh* m = file->meshes; m; m = m->next) ++meshes;
        EXPECT_EQ(meshes, static_cast<int>(scene.meshes.size()));
        EXPECT_EQ(lib3dsNodeCount(file->nodes), static_cast<int>(scene.nodes.size()));
        EXPECT_EQ(file->segment_to, scene.lastFrame);
        lib3ds_file_free(file);
#endif
    }
#if !PLAYER_HAVE_LIB3DS
    // The skip is reported only after every scene has passed the player's own reader.
    GTEST_SKIP() << "lib3ds is not installed: the scenes were checked with the player's reader only";
#endif
}

TEST_F(ShowgenTest, EveryMapAMaterialNamesIsAPictureOfTheShow) {
    bool sawCaseDifference = false;
    // One buffer, sized for the largest RGB picture, is reused for every decode.
    std::vector<uint8_t> pixels(jpegBufferSize(JpegPixelFormat::Rgb));
    for (const char* name : kSceneFiles) {
        const auto scene = loadScene(name);
        ASSERT_NE(scene, nullptr);
        for (const TextureEntry* texture : scene->textures) {
            SCOPED_TRACE(std::string(name) + ": " + texture->fileName);
            // The material's map name is resolved against the show folder, so the file found may
            // be spelled in different letter case.
            const fs::path file = resolveAsset(show(), texture->fileName);
            ASSERT_TRUE(fs::is_regular_file(file)) << "no picture for the map";
            // The name found on disk differs from the material's spelling, so the lookup had to
            // match a file that is not named exactly as written.
            if (file.filename().string() != texture->fileName) sawCaseDifference = true;
            JpegSize size;
            EXPECT_EQ(decodeJpegFile(show(), texture->fileName, JpegPixelFormat::Rgb, pixels, size), 0);
        }
    }
    // At least one map in the show must exercise that lookup.
    EXPECT_TRUE(sawCaseDifference) << "no scene names a map in other letter case than its file";
}

TEST_F(ShowgenTest, TheScenesTogetherUseEveryFeatureOfTheReader) {
    std::map<std::string, int> seen;
    // Takes any track type. Key flag bits 0x07 count as tension, continuity or bias, and bits 0x18
    // count as ease. A track's loop mode is the low two bits of its flags, and it counts only for
    // tracks with more than one key.
    const auto keyFlags = [&](const auto& track) {
        for (int k = 0; k < track.keyCount; ++k) {
            if (track.keys[static_cast<size_t>(k)].flags & 0x07) ++seen["tension, continuity or bias"];
            if (track.keys[static_cast<size_t>(k)].flags & 0x18) ++seen["ease"];
        }
        if (track.keyCount > 1) ++seen["loop mode " + std::to_string(track.flags & 3u)];
    };
    for (const char* name : kSceneFiles) {
        Scene scene;
        ASSERT_EQ(scene.load((show() / name).string()), 0) << name;
        for (const SceneObject* node : scene.nodes) {
            if (node->record && node->record->kind == RecordKind::Dummy) {
                ++seen["dummy"];
                // A dummy named anything other than "$$$DUMMY" counts as carrying an instance
                // name.
                if (node->name != "$$$DUMMY") ++seen["dummy with an instance name"];
                if (node->pivot.length() > 0.0f) ++seen["dummy with a pivot"];
            }
            if (node->parentId != kNoNodeId) ++seen["child node"];
            if (node->hideTrack.keyCount > 0) ++seen["hide track"];
            if (node->kind == NodeKind::Ambient) ++seen["ambient node"];
            if (node->kind == NodeKind::Spotlight) ++seen["spotlight node"];
            // For colour, roll and field-of-view tracks, only a track with more than one key
            // counts as animated.
            if (node->kind == NodeKind::Light && node->colorTrack.keyCount > 1) ++seen["light colour track"];
            if (node->kind == NodeKind::Camera && node->rollTrack.keyCount > 1) ++seen["camera roll track"];
            if (node->kind == NodeKind::Camera && node->fovTrack.keyCount > 1) ++seen["camera field-of-view track"];
            keyFlags(node->positionTrack);
            keyFlags(node->rotationTrack);
            keyFlags(node->scaleTrack);
            keyFlags(node->colorTrack);
            keyFlags(node->rollTrack);
            keyFlags(node->fovTrack);
        }
        for (const Material* material : scene.materials) {
            if (material->textureMap) ++seen["texture map"];
            if (material->reflectionMap) ++seen["reflection map"];
            if (material->transparency != 0.0f) ++seen["transparent material"];
        }
        for (const Mesh* mesh : scene.meshes) {
            const Matrix& m = mesh->meshMatrix;
            // The three axes come from the upper-left 3x3 of the mesh matrix. A negative triple
            // product (u × v) · w means the axes are left-handed: the identity gives +1, and
            // negating any one axis gives -1.
            const Vector u(m[0], m[4], m[8]), v(m[1], m[5], m[9]), w(m[2], m[6], m[10]);
            if (dot(cross(u, v), w) < 0.0f) ++seen["mirrored mesh"];
        }
    }
    // Every feature must appear at least once across all seven scenes. Indexing seen inserts 0 for
    // a feature that was never counted, so the failure names it.
    for (const char* feature : {"dummy", "dummy with an instance name", "dummy with a pivot", "child node", "hide track",
                                "ambient node", "spotlight node", "light colour track", "camera roll track",
                                "camera field-of-view track", "tension, continuity or bias", "ease", "loop mode 0",
                                "loop mode 1", "loop mode 2", "loop mode 3", "texture map", "reflection map",
                                "transparent material", "mirrored mesh"}) {
        EXPECT_GT(seen[feature], 0) << "no scene has a " << feature;
    }
}

TEST_F(ShowgenTest, TheFiguresShareOneNodeLayoutAndRestartCleanly) {
    const auto test = loadScene("test.3ds"), csajmasik = loadScene("csajmasik.3ds");
    ASSERT_TRUE(test && csajmasik);
    // An empty result means the shared checks passed. text() is evaluated only when the assertion
    // fails.
    const auto problem = checkFigureScenes(*test, *csajmasik);
    ASSERT_FALSE(problem) << problem->text();
    // Same names in the same order means that an index into one scene's nodes picks the same limb
    // in the other.
    ASSERT_EQ(test->nodes.size(), csajmasik->nodes.size());
    for (size_t i = 0; i < test->nodes.size(); ++i) EXPECT_EQ(test->nodes[i]->name, csajmasik->nodes[i]->name) << i;

    // A limb restarted on a beat must start from the pose it rests in, and finish its gesture
    // before the next restart comes; otherwise it jumps.
    const struct {
        const char* name;
        float restartSeconds;
        bool restartedInCsajmasik;
    } limbs[] = {{"ALKAR", kClapSeconds, true}, {"KEZFEJ", 2 * kClapSeconds, true}, {"LABFEJ", kClapSeconds, false}};
    for (const auto& limb : limbs) {
        for (Scene* scene : {test.get(), csajmasik.get()}) {
            if (scene == csajmasik.get() && !limb.restartedInCsajmasik) continue;
            SCOPED_TRACE(std::string(limb.name) + (scene == test.get() ? " in test.3ds" : " in csajmasik.3ds"));
            SceneObject& node = *scene->nodes[static_cast<size_t>(findNodeByName(*scene, limb.name))];
            RotationTrack& track = node.rotationTrack;
            ASSERT_GE(track.keyCount, 2);
            // Only loop mode 0 is accepted for a restarted limb.
            EXPECT_EQ(track.flags & 3u, 0u) << "a gesture holds its rest pose after its last key";
            // Converts the last key's frame to seconds at the figures' rate. A restart every 0.96
            // s allows a last key up to about 34.3 frames; a restart every 1.92 s allows about
            // 68.6.
            EXPECT_LE(track.lastKeyFrame / kFigureFramesPerSecond, limb.restartSeconds) << "the gesture outlasts the beat";
            // A frame before the first key gives the pose the limb rests in. The pose at the last
            // key must match it closely, element by element.
            const Matrix rest = track.evaluate(-1.0f), end = track.evaluate(static_cast<float>(track.lastKeyFrame));
            EXPECT_TRUE(nearlyEqual(rest, end, 1e-3f)) << "the gesture does not end where it starts";
            // The second key is taken as the gesture's peak. It must stand clearly apart from the
            // rest pose, or the limb never visibly moves.
            const Matrix peak = track.evaluate(static_cast<float>(track.keys[1].frame));
            EXPECT_FALSE(nearlyEqual(rest, peak, 0.05f)) << "the gesture does not move";
        }
    }
}

TEST_F(ShowgenTest, LoopingScenesEndWhereTheyBegin) {
    // The show plays these with fmod(time, lastFrame): every node must be back in place at the
    // end of the range.
    for (const char* name : {"fold.3ds", "sceneir.3ds", "csap.3ds"}) {
        SCOPED_TRACE(name);
        const auto scene = loadScene(name);
        ASSERT_NE(scene, nullptr);
        scene->update(0.0f);
        std::vector<Matrix> start;
        for (const SceneObject* node : scene->nodes) start.push_back(node->matrix);
        const Vector eye = scene->cameras[0]->position, target = scene->cameras[0]->target;
        // The show wraps with fmod, so frame lastFrame itself plays as frame 0. The pose just
        // before it is the last one ever shown and must meet the first.
        scene->update(static_cast<float>(scene->lastFrame) - 0.01f);
        for (size_t i = 0; i < scene->nodes.size(); ++i) {
            const Matrix& end = scene->nodes[i]->matrix;
            // The translation sits in elements 12 to 14 and may drift up to 0.5 units. Each of the
            // first 12 elements may drift only 0.02.
            const Vector a(start[i][12], start[i][13], start[i][14]), b(end[12], end[13], end[14]);
            EXPECT_TRUE(nearlyEqual(a, b, 0.5f)) << scene->nodes[i]->name << " does not come back to its place";
            for (int k = 0; k < 12; ++k) EXPECT_NEAR(start[i][k], end[k], 0.02f) << scene->nodes[i]->name << " element " << k;
        }
        // The camera's eye and target must also return, or the shot jumps at the wrap.
        EXPECT_TRUE(nearlyEqual(eye, scene->cameras[0]->position, 0.5f));
        EXPECT_TRUE(nearlyEqual(target, scene->cameras[0]->target, 0.5f));
    }
}

TEST_F(ShowgenTest, TheFiguresDanceThroughTheirPartsWithoutLooping) {
    // The show wraps a figure's frame at the end of its key-frame range: a range as long as the
    // part keeps the routine from repeating. Every two orders the dance and the shot move on.
    constexpr float kOrderSeconds = 64 * 0.12f;
    const struct {
        const char* name;
        int orders;
    } figures[] = {{"test.3ds", 10}, {"csajmasik.3ds", 4}};
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        const auto scene = loadScene(figure.name);
        ASSERT_NE(scene, nullptr);
        EXPECT_GE(scene->lastFrame / kFigureFramesPerSecond, figure.orders * kOrderSeconds);
        // Converts an order into a scene frame: order 1 is 7.68 s × 35.71 ≈ 274.3 frames. It
        // returns copies of the camera position and the node's matrix, so the next update does not
        // change a pair already taken.
        const auto torsoAt = [&](float order) {
            scene->update(order * kOrderSeconds * kFigureFramesPerSecond);
            return std::make_pair(scene->cameras[0]->position,
                                  scene->nodes[static_cast<size_t>(findNodeByName(*scene, "TORZS"))]->matrix);
        };
        // Compares each odd order with the one two later, while both lie inside the part. For
        // test.3ds the pairs are (1, 3), (3, 5), (5, 7) and (7, 9); for csajmasik.3ds only (1, 3).
        for (int order = 1; order + 2 < figure.orders; order += 2) {
            const auto [eye, torso] = torsoAt(static_cast<float>(order));
            const auto [nextEye, nextTorso] = torsoAt(static_cast<float>(order + 2));
            // The camera must move more than 20 units, and the node's matrix must change by more
            // than 0.05.
            EXPECT_FALSE(nearlyEqual(eye, nextEye, 20.0f)) << "the camera stays put from order " << order;
            EXPECT_FALSE(nearlyEqual(torso, nextTorso, 0.05f)) << "the same pose two orders after " << order;
        }
    }
}

TEST_F(ShowgenTest, TheTrailsSceneCirclesAModestSun) {
    const auto fold = loadScene("fold.3ds");
    ASSERT_NE(fold, nullptr);
    // An empty result means the trails scene passed the show's own checks.
    const auto problem = checkTrailsScene(*fold);
    ASSERT_FALSE(problem) << problem->text();
    const Mesh& sun = *fold->meshes[static_cast<size_t>(findMeshByName(*fold, "Sun"))];
    EXPECT_GE(sun.vertexCount, 30);
    EXPECT_LE(sun.vertexCount, 100);  // 50 sparks stream from every vertex
    // The range must be between 250 and 350 frames.
    EXPECT_NEAR(fold->lastFrame, 300, 50);
    EXPECT_GT(fold->cameraNodes[0]->fovTrack.keyCount, 1) << "the camera's field of view is animated";
    // The sparks sit at the sun's vertices x 3.3 in world space, so the sun stays at the origin;
    // the stars lie 1000 units out, so everything else stays well inside.
    for (float frame : {0.0f, 100.0f, 200.0f, 250.0f}) {
        fold->update(frame);
        const SceneObject& node = *fold->nodes[static_cast<size_t>(findNodeByName(*fold, "Sun"))];
        // The "Sun" node's translation must stay within 1e-3 of the origin.
        EXPECT_TRUE(nearlyEqual(Vector(node.matrix[12], node.matrix[13], node.matrix[14]), Vector(0, 0, 0), 1e-3f));
        for (const SceneObject* object : fold->objectNodes)
            EXPECT_LT(Vector(object->matrix[12], object->matrix[13], object->matrix[14]).length(), 600.0f) << object->name;
        EXPECT_LT(fold->cameras[0]->position.length(), 600.0f);
    }
}

TEST_F(ShowgenTest, TheFogSceneHasTenNodesToShootAway) {
    const auto tarcssa = loadScene("tarcssa.3ds");
    ASSERT_NE(tarcssa, nullptr);
    const auto problem = checkFogScene(*tarcssa);
    ASSERT_FALSE(problem) << problem->text();
    // Frame 0 gives the still picture against which the distances are measured.
    tarcssa->update(0.0f);
    const Vector eye = tarcssa->cameras[0]->position;
    // The first ten nodes, by index, are the ones the show shoots away.
    for (int i = 0; i < 10; ++i) {
        const SceneObject& node = *tarcssa->nodes[static_cast<size_t>(i)];
        SCOPED_TRACE(node.name);
        // The shot sets the key's z to the square of the time since it started: the node starts
        // from where it stands only if that z is 0 (and a single key holds it everywhere).
        EXPECT_EQ(node.positionTrack.keyCount, 1);
        // Compared exactly, not within a tolerance.
        EXPECT_EQ(node.positionTrack.keys[0].value.z, 0.0f);
        // Inside the fog's end (2000 units) in the still picture of frame 0.
        const float distance = (Vector(node.matrix[12], node.matrix[13], node.matrix[14]) - eye).length();
        EXPECT_LT(distance, 1000.0f);
        EXPECT_GT(distance, 100.0f);
    }
    // Played on with growing frames and never wrapped: something must still move beyond the
    // key-frame range.
    tarcssa->update(static_cast<float>(tarcssa->lastFrame) * 1.5f);
    const Vector later = tarcssa->cameras[0]->position;
    tarcssa->update(static_cast<float>(tarcssa->lastFrame) * 1.6f);
    EXPECT_FALSE(nearlyEqual(later, tarcssa->cameras[0]->position, 1.0f)) << "the camera stops after the last key";
}

TEST_F(ShowgenTest, TheChainSceneIsARowOfMeshesInsideTheFog) {
    const auto csap = loadScene("csap.3ds");
    ASSERT_NE(csap, nullptr);
    // An empty result means the chain scene passed the show's own checks.
    const auto problem = checkChainScene(*csap);
    ASSERT_FALSE(problem) << problem->text();
    // The row must hold 6 to 10 meshes.
    const size_t m = csap->meshes.size();
    EXPECT_GE(m, 6u);
    EXPECT_LE(m, 10u);
    for (size_t i = 0; i < m; ++i) {
        SCOPED_TRACE(csap->meshes[i]->name);
        // Lines join vertex j of mesh i to vertex j of mesh i - 1: equal counts join them all.
        EXPECT_EQ(csap->meshes[i]->vertexCount, csap->meshes[0]->vertexCount);
        // At most 64 vertices in each mesh.
        EXPECT_LE(csap->meshes[i]->vertexCount, 64);
    }
    // Wherever the camera drifts over the range, the whole row stays inside the fog.
    for (int frame = 0; frame < csap->lastFrame; frame += 40) {
        csap->update(static_cast<float>(frame));
        const Vector eye = csap->cameras[0]->position;
        for (size_t i = 0; i < m; ++i) {
            // Node i is taken as the position of mesh i in the row.
            const SceneObject& node = *csap->nodes[i];
            const float distance = (Vector(node.matrix[12], node.matrix[13], node.matrix[14]) - eye).length();
            EXPECT_GT(distance, 400.0f) << node.name << " at frame " << frame;  // the fog runs from 500 to 740
            EXPECT_LT(distance, 740.0f) << node.name << " at frame " << frame;
        }
    }
}

// Mean of all samples, 0..1.
double meanLevel(const std::vector<uint8_t>& pixels, const JpegSize& size, int channels) {
    // Treats the pixels as packed, with no row padding. n is width × height × channels, and the
    // sum over n is divided by 255n. A 2x2 grey picture with two samples at 0 and two at 255 gives
    // 0.5.
    double sum = 0.0;
    const size_t n = static_cast<size_t>(size.width) * size.height * channels;
    for (size_t i = 0; i < n; ++i) sum += pixels[i];
    return sum / (255.0 * static_cast<double>(n));
}

TEST_F(ShowgenTest, PicturesDecodeWithinTheSizeLimitAndAlphaMasksFitTheirPictures) {
    std::vector<uint8_t> colour(jpegBufferSize(JpegPixelFormat::Rgb)), grey(jpegBufferSize(JpegPixelFormat::Grey));
    bool sawNonPowerOfTwo = false;
    for (const auto& [picture, alpha] : kPictures) {
        SCOPED_TRACE(picture);
        JpegSize size;
        ASSERT_EQ(decodeJpegFile(show(), picture, JpegPixelFormat::Rgb, colour, size), 0);
        EXPECT_LE(size.width, kMaxJpegSide);
        EXPECT_LE(size.height, kMaxJpegSide);
        // A positive side is a power of two only when x & (x - 1) is 0: 256 & 255 = 0, but 320 &
        // 319 = 256.
        if ((size.width & (size.width - 1)) || (size.height & (size.height - 1))) sawNonPowerOfTwo = true;
        if (*alpha) {
            JpegSize alphaSize;
            ASSERT_EQ(decodeJpegFile(show(), alpha, JpegPixelFormat::Grey, grey, alphaSize), 0);
            EXPECT_EQ(alphaSize.width, size.width);
            EXPECT_EQ(alphaSize.height, size.height);
            // The mask cuts a figure out: partly opaque, partly clear.
            const double covered = meanLevel(grey, alphaSize, 1);
            EXPECT_GT(covered, 0.2);
            EXPECT_LT(covered, 0.8);
        }
    }
    // At least one picture must have a side that is not a power of two.
    EXPECT_TRUE(sawNonPowerOfTwo);

    // Pictures added to the frame are light on black: mostly dark.
    for (const char* additive : {"cred1.jpg", "cred2.jpg", "murvandel.jpg", "tessolune.jpg", "mutha.jpg", "13.jpg", "gal.jpg", "gal2.jpg"}) {
        JpegSize size;
        ASSERT_EQ(decodeJpegFile(show(), additive, JpegPixelFormat::Rgb, colour, size), 0);
        EXPECT_LT(meanLevel(colour, size, 3), 0.3) << additive;
        EXPECT_GT(meanLevel(colour, size, 3), 0.01) << additive << " is black";
    }
    // The chain part draws its sparks and lines with "x.jpg" still bound at texture coordinate
    // (1, 1): the picture's corners tint them, so they must be white.
    JpegSize size;
    ASSERT_EQ(decodeJpegFile(show(), "x.jpg", JpegPixelFormat::Rgb, colour, size), 0);
    // The four corners, each at byte (y × width + x) × 3. Every channel must be at least 240.
    for (const auto& [x, y] : {std::pair{0, 0}, {size.width - 1, 0}, {0, size.height - 1}, {size.width - 1, size.height - 1}}) {
        const size_t at = (static_cast<size_t>(y) * size.width + x) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_GE(colour[at + c], 240) << "corner " << x << "," << y;
    }
}

// ---- The music's score, read back from the written module ---------------------------------

// A module's patterns in play order, with what each instrument is.
struct ReadScore {
    // Read from the header at offset 68.
    int channels = 0;
    // One row lasts tempo × 2.5 / BPM seconds: at tempo 6 and 125 BPM, 6 × 0.02 = 0.12 s.
    double rowSeconds = 0.0;
    // Each order holds a copy of its pattern's cells, row-major, so a pattern played at several
    // orders appears several times.
    std::vector<std::vector<XmCell>> orders;  // per order: rows x channels cells
    std::vector<std::string> instrumentNames;  // [0] is instrument 1
    // Indexed like instrumentNames: [0] is instrument 1.
    std::vector<bool> sustains;                // the instrument has a looped sample
};

// Reads an unsigned little-endian value of `bytes` bytes starting at `at`: {0x34, 0x12} gives
// 0x1234. Bytes past the end read as 0 instead of throwing.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | (at + i < b.size() ? b[at + i] : 0u);
    return v;
}

// Walks the XM layout in order: the header, every pattern, then every instrument with its sample
// headers and data. Each part is found from the sizes stored before it.
ReadScore readScore(const std::vector<uint8_t>& b) {
    ReadScore score;
    // The song length is at 64, the pattern count at 70 and the instrument count at 72. Tempo and
    // BPM follow at 76 and 78.
    const size_t orderCount = le(b, 64, 2), patternCount = le(b, 70, 2), instrumentCount = le(b, 72, 2);
    score.channels = static_cast<int>(le(b, 68, 2));
    score.rowSeconds = le(b, 76, 2) * 2.5 / le(b, 78, 2);
    std::vector<std::vector<XmCell>> patterns;
    // The header size is stored at 60 and counts from that offset, so the first pattern starts at
    // 60 plus that size.
    size_t at = 60 + le(b, 60, 4);
    for (size_t p = 0; p < patternCount; ++p) {
        // The row count is at +5 and the packed data size at +7. The data begins after the pattern
        // header's own length, stored at +0.
        const size_t rows = le(b, at + 5, 2), packed = le(b, at + 7, 2);
        size_t i = at + le(b, at, 4);
        const size_t end = i + packed;
        std::vector<XmCell> cells(rows * score.channels);
        // A pattern with no packed data leaves every cell empty. Decoding stops when the cells are
        // full or the data runs out.
        for (size_t c = 0; packed && c < cells.size() && i < end; ++c) {
            uint8_t fields[5] = {};
            // A byte with the high bit set is a mask of which of the five fields follow: 0x83
            // brings a note and an instrument, and 0x80 alone is an empty cell. A byte without
            // that bit starts an unpacked cell, with all five bytes present and itself as the
            // note.
            const uint8_t flags = b[i] & 0x80 ? b[i++] : 0x1F;
            for (int f = 0; f < 5; ++f)
                if (flags & (1 << f)) fields[f] = b[i++];
            cells[c] = {fields[0], fields[1], fields[2], fields[3], fields[4]};
        }
        patterns.push_back(std::move(cells));
        // The next pattern header follows its packed data directly.
        at = end;
    }
    // The order table starts at 80. at() throws on an order or pattern index out of range.
    for (size_t o = 0; o < orderCount; ++o) score.orders.push_back(patterns.at(b.at(80 + o)));
    for (size_t n = 0; n < instrumentCount; ++n) {
        // The instrument's header size is at +0 and its sample count at +27. The name is 22 bytes
        // at +4, and strnlen stops an unterminated name at 22.
        const size_t size = le(b, at, 4), samples = le(b, at + 27, 2);
        score.instrumentNames.emplace_back(reinterpret_cast<const char*>(&b[at + 4]), strnlen(reinterpret_cast<const char*>(&b[at + 4]), 22));
        bool loops = false;
        // Sample headers of 40 bytes follow the instrument header. The data of all of its samples
        // follows the last of those headers.
        size_t data = 0, header = at + size;
        for (size_t s = 0; s < samples; ++s, header += 40) {
            // A sample's length is its header's first field. The low two bits of byte 14 are its
            // loop type, and any nonzero value counts as looped.
            data += le(b, header, 4);
            loops = loops || (b[header + 14] & 3) != 0;
        }
        score.sustains.push_back(loops);
        // The next instrument starts after this one's sample data.
        at = header + data;
    }
    return score;
}

// A sustained note: from its row to the row that ends it, in song rows.
struct HeldNote {
    // end is the row that stops the note and is not part of it. A note never stopped ends at the
    // song's last row plus one.
    int channel, note, start, end;
    bool drone;
};

// Goes channel by channel through every row of the song. A note on a looped instrument starts a
// held note, and the channel's next note or cut ends it at that row.
std::vector<HeldNote> heldNotes(const ReadScore& score) {
    std::vector<HeldNote> notes;
    // A note left sounding is given an end of orders × 64, while the row counter itself advances
    // by each pattern's own row count.
    const int rows = static_cast<int>(score.orders.size()) * 64;
    for (int ch = 0; ch < score.channels; ++ch) {
        int instrument = 0;
        std::optional<HeldNote> sounding;
        int row = 0;
        for (const std::vector<XmCell>& cells : score.orders) {
            const int patternRows = static_cast<int>(cells.size()) / score.channels;
            for (int r = 0; r < patternRows; ++r, ++row) {
                const XmCell& c = cells[static_cast<size_t>(r * score.channels + ch)];
                // A cell without an instrument keeps the channel's last instrument.
                if (c.instrument) instrument = c.instrument;
                // Four things count as a cut: a key-off, volume column 0x10 (volume 0), effect C
                // with parameter 0, or effect EC (note cut).
                const bool cut = c.note == kXmKeyOff || c.volume == 0x10 || (c.effect == 0xC && c.param == 0) ||
                                 (c.effect == 0xE && (c.param >> 4) == 0xC);
                // Any note, key-off included, or any cut closes the sounding note at this row.
                if (sounding && (c.note || cut)) {
                    sounding->end = row;
                    notes.push_back(*sounding);
                    sounding.reset();
                }
                // Instrument 0 would wrap to the largest size_t; the instrument > 0 test below
                // keeps it out.
                const size_t i = static_cast<size_t>(instrument - 1);
                // Only a real note below key-off, not cut on the same row, on an instrument with a
                // looped sample, starts a held note. Its end defaults to the song end, and an
                // instrument whose name contains "drone" marks it as a drone.
                if (c.note && c.note < kXmKeyOff && !cut && instrument > 0 && i < score.sustains.size() && score.sustains[i])
                    sounding = HeldNote{ch, c.note, row, rows, score.instrumentNames[i].find("drone") != std::string::npos};
            }
        }
        // A note still sounding after a channel's last row is kept with the song-end row as its
        // end.
        if (sounding) notes.push_back(*sounding);
    }
    return notes;
}

// What the score does wrong, one line a fault. `sectionStarts` lists the first order of every
// section and, last, the end of the song.
std::vector<std::string> scoreFaults(const ReadScore& score, const std::vector<int>& sectionStarts) {
    // The limits are 8 s for a held note (drones are exempt) and 1.5 s for two held notes a
    // semitone apart.
    constexpr double kLongestNote = 8.0, kLongestClash = 1.5;
    std::vector<std::string> faults;
    const std::vector<HeldNote> notes = heldNotes(score);
    const auto at = [&](int row) {
        return "order " + std::to_string(row / 64) + " row " + std::to_string(row % 64);
    };
    // Length is rows × row seconds. A pad note at order 0 row 0 in a two-order song never ends:
    // 128 rows × 0.12 s gives 15.36 s, which is reported.
    for (const HeldNote& n : notes)
        if (!n.drone && (n.end - n.start) * score.rowSeconds > kLongestNote)
            faults.push_back("channel " + std::to_string(n.channel) + " holds a note for " +
                             std::to_string((n.end - n.start) * score.rowSeconds) + " s from " + at(n.start));
    for (size_t a = 0; a < notes.size(); ++a)
        for (size_t b = a + 1; b < notes.size(); ++b) {
            // The interval is folded to one octave, so 1 and 11 catch a semitone or major seventh
            // in any octave. For notes that do not overlap, the overlap is negative and never
            // counts.
            const int interval = std::abs(notes[a].note - notes[b].note) % 12;
            const int overlap = std::min(notes[a].end, notes[b].end) - std::max(notes[a].start, notes[b].start);
            // Drones are included here, and each pair must be on different channels. For example,
            // 13 rows × 0.12 s gives 1.56 s and is reported, while 12 rows gives 1.44 s and
            // passes.
            if ((interval == 1 || interval == 11) && notes[a].channel != notes[b].channel && overlap * score.rowSeconds > kLongestClash)
                faults.push_back("channels " + std::to_string(notes[a].channel) + " and " + std::to_string(notes[b].channel) +
                                 " sound a semitone apart for " + std::to_string(overlap * score.rowSeconds) + " s from " +
                                 at(std::max(notes[a].start, notes[b].start)));
        }
    int effects = 0;
    for (const auto& cells : score.orders)
        for (const XmCell& c : cells) effects += c.effect || c.param || c.volume >= 0x60;
    if (effects == 0) faults.push_back("no effect commands");
    // Compares each order with the one before it, but only inside a section. Order pairs across a
    // section boundary are never compared: with {0, 2}, only order 1 is compared with order 0.
    for (size_t s = 0; s + 1 < sectionStarts.size(); ++s)
        for (int o = sectionStarts[s] + 1; o < sectionStarts[s + 1]; ++o) {
            const auto same = [](const XmCell& x, const XmCell& y) {
                return x.note == y.note && x.instrument == y.instrument && x.volume == y.volume && x.effect == y.effect && x.param == y.param;
            };
            const auto& x = score.orders[static_cast<size_t>(o - 1)];
            const auto& y = score.orders[static_cast<size_t>(o)];
            // Equal only if every cell matches in all five fields.
            if (x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), same))
                faults.push_back("orders " + std::to_string(o - 1) + " and " + std::to_string(o) + " are the same");
        }
    return faults;
}

// Small modules with one fault each (or none): the check finds exactly the faults that are there.
TEST(ShowMusicScore, TheCheckFindsHeldNotesClashesMissingEffectsAndRepeatedOrders) {
    struct Note {
        int order, row, channel;
        uint8_t note;  // or kXmKeyOff
        // Instrument 1 is the looped "pad", 2 the looped "pad drone" and 3 the unlooped "pluck".
        uint8_t instrument = 1;
        uint8_t effect = 0, param = 0;
    };
    // Most cases give their first note effect 8 with parameter 0x40. The module then holds an
    // effect command, so only the fault under test is reported.
    const struct {
        const char* what;
        std::vector<Note> notes;
        std::vector<std::string> faults;  // the start of each expected line
    } cases[] = {
        {"notes that end", {{0, 0, 0, xmNote(4, 0), 1, 8, 0x40}, {0, 40, 0, kXmKeyOff}, {1, 0, 0, xmNote(4, 2)}, {1, 60, 0, kXmKeyOff}}, {}},
        {"a note left ringing over two orders", {{0, 0, 0, xmNote(4, 0), 1, 8, 0x40}}, {"channel 0 holds a note for 15.36"}},
        {"a declared drone", {{0, 0, 0, xmNote(4, 0), 2, 8, 0x40}}, {}},
        {"a one-shot sample is no held note", {{0, 0, 0, xmNote(4, 0), 3, 8, 0x40}}, {}},
        {"a note cut ends a note", {{0, 0, 0, xmNote(4, 0), 1, 8, 0x40}, {0, 60, 0, 0, 0, 0xE, 0xC0}}, {}},
        {"a semitone held 1.56 s",
         {{0, 0, 0, xmNote(4, 4), 1, 8, 0x40}, {0, 0, 1, xmNote(5, 5)}, {0, 13, 0, kXmKeyOff}, {0, 13, 1, kXmKeyOff},
          {1, 0, 0, xmNote(4, 0)}, {1, 1, 0, kXmKeyOff}},
         {"channels 0 and 1 sound a semitone apart for 1.56"}},
        {"a passing semitone",
         {{0, 0, 0, xmNote(4, 4), 1, 8, 0x40}, {0, 0, 1, xmNote(5, 5)}, {0, 12, 0, kXmKeyOff}, {0, 12, 1, kXmKeyOff},
          {1, 0, 0, xmNote(4, 0)}, {1, 1, 0, kXmKeyOff}},
         {}},
        {"no effects", {{0, 0, 0, xmNote(4, 0)}, {0, 8, 0, kXmKeyOff}, {1, 0, 0, xmNote(4, 2)}, {1, 8, 0, kXmKeyOff}}, {"no effect commands"}},
        {"an order played twice", {{0, 0, 0, xmNote(4, 0), 1, 8, 0x40}, {0, 8, 0, kXmKeyOff}, {1, 0, 0, xmNote(4, 0), 1, 8, 0x40}, {1, 8, 0, kXmKeyOff}},
         {"orders 0 and 1 are the same"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmModule m;
        m.channels = 2;
        for (const char* name : {"pad", "pad drone", "pluck"}) {
            XmInstrument ins;
            ins.name = name;
            XmSample sample;
            sample.pcm8.assign(64, 0);
            // A 64-byte square wave: 32 bytes at 60, then 32 at -60.
            for (size_t i = 0; i < 64; ++i) sample.pcm8[i] = static_cast<int8_t>(i < 32 ? 60 : -60);
            // The pluck gets no loop, so its notes never count as held.
            if (ins.name != "pluck") {
                sample.loop = XmLoop::Forward;
                sample.loopLength = 64;
            }
            ins.samples.push_back(sample);
            m.instruments.push_back(ins);
        }
        for (int p = 0; p < 2; ++p) m.orders.push_back(static_cast<uint8_t>(m.addPattern(64)));
        // Key-off cells get instrument 0, so they leave the channel's remembered instrument alone.
        for (const Note& n : c.notes) m.patterns[static_cast<size_t>(n.order)].at(n.row, n.channel) =
            XmCell{n.note, n.note == kXmKeyOff ? uint8_t{0} : n.instrument, 0, n.effect, n.param};
        // The whole two-order song is one section, so orders 0 and 1 are compared.
        const std::vector<std::string> faults = scoreFaults(readScore(writeXm(m)), {0, 2});
        ASSERT_EQ(faults.size(), c.faults.size()) << (faults.empty() ? "" : faults[0]);
        // Each fault must start with the expected text (rfind at position 0), and the lists must
        // come in the same order.
        for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(faults[i].rfind(c.faults[i], 0), 0u) << faults[i];
    }
}

TEST_F(ShowgenTest, TheMusicsNotesEndAndAgreeWithEachOther) {
    const ReadScore score = readScore(test::readFileBytes(show() / "m3_2.xm"));
    ASSERT_GE(score.orders.size(), 44u);
    // The show's parts: opening, fog, slide, chain, trails, sprites, credits, closing, ending.
    const std::vector<std::string> faults = scoreFaults(score, {0, 10, 14, 18, 22, 26, 34, 38, 42, static_cast<int>(score.orders.size())});
    // Each fault fails the test on its own, so every fault is reported.
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

TEST_F(ShowgenTest, TheMusicReachesTheEndOfTheShowInFourToSixMinutes) {
    const std::string path = (show() / "m3_2.xm").string();
    std::string error;
    const auto timing = ModuleTiming::open(path, &error);
    ASSERT_NE(timing, nullptr) << error;
    EXPECT_GE(timing->orderCount(), 43);
    // Empty when playback never reaches order 42 row 49. At a steady 0.12 s a row, (42 × 64 + 49)
    // × 0.12 = 328.44 s.
    const auto end = timing->secondsAt(42, 49);
    ASSERT_TRUE(end.has_value()) << "order 42 row 49 is never played";
    EXPECT_GE(*end, 240.0);
    EXPECT_LE(*end, 360.0);
    // The song must keep playing for more than half a second past the point where the show ends.
    EXPECT_GT(timing->durationSeconds(), *end + 0.5) << "the song ends before the show can end itself";
    // The sections change where the timeline changes parts: each starts at a row-0 boundary.
    for (int order : {10, 14, 18, 22, 26, 34, 38}) EXPECT_TRUE(timing->secondsAt(order, 0).has_value()) << order;

    // libopenmpt loads it without a word of warning.
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ostringstream log;
    openmpt::module module(bytes, log);
    // Both the load log and the "warnings" metadata must be empty.
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(module.get_metadata("warnings"), "");
    // At least 47 instruments, since instrument 47 is looked for below.
    EXPECT_GE(module.get_num_instruments(), 47);

#if PLAYER_HAVE_LIBXMP
    xmp_context context = xmp_create_context();
    ASSERT_EQ(xmp_load_module(context, path.c_str()), 0);
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    // libxmp must see as many orders as the player's timing does, and a duration within 1 % of it.
    EXPECT_EQ(info.mod->len, timing->orderCount());
    EXPECT_NEAR(info.seq_data[0].duration / 1000.0, timing->durationSeconds(), timing->durationSeconds() * 0.01);

    // Instrument 47 (the clap the dancers' forearms follow) plays in every order of the two
    // figure parts.
    const auto clapsIn = [&](int order) {
        int claps = 0;
        // The order table gives the pattern, and the pattern's index per channel gives its track.
        const xmp_pattern* pattern = info.mod->xxp[info.mod->xxo[order]];
        for (int channel = 0; channel < info.mod->chn; ++channel) {
            const xmp_track* track = info.mod->xxt[pattern->index[channel]];
            for (int row = 0; row < track->rows; ++row)
                if (track->event[row].ins == 47 && track->event[row].note > 0 && track->event[row].note < 0x80) ++claps;
        }
        return claps;
    };
    // The jump from 10 to 34 checks orders 0 to 9 and 34 to 37. That is 14 orders, each needing at
    // least 4 claps.
    for (int order = 0; order <= 37; ++order) {
        if (order == 10) order = 34;
        EXPECT_GE(clapsIn(order), 4) << "order " << order;
    }
    // Frees the loaded module and then the context, in that order.
    xmp_release_module(context);
    xmp_free_context(context);
#else
    GTEST_SKIP() << "libxmp is not installed: the music was checked with libopenmpt only";
#endif
}

}  // namespace
}  // namespace player
