// The two dancers as the show plays them: showgen is run once, each figure scene is read and
// updated with the player's own reader, and the figure is measured the way a viewer sees it:
// whether its feet stand on the stage (never sinking into it, staying put while they bear the
// weight), and whether every mesh of it is round, closed and smoothly shaded.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "scene/scene.h"
#include "scene/track_preparation.h"
#include "support/test_files.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// The show's clocks: the figures run at 1000/28 frames a second, a row of the music is 120 ms,
// a beat four rows, an order 64 rows. The opening restarts its foot every 8 rows from order 2.
constexpr double kFramesPerSecond = 1000.0 / 28.0;
constexpr double kRowFrames = 0.12 * kFramesPerSecond;
constexpr double kHalfBeatFrames = 2.0 * kRowFrames;
// The feet are looked at four times a half beat (about every second frame), so that a foot
// lifted and put down again in between is seen in the air.
constexpr int kLooksPerHalfBeat = 4;
constexpr int kFootRestartFirstOrder = 2;

// The limits a standing foot keeps, as fractions of the figure's height.
constexpr float kMostBelow = 0.005f;
constexpr float kMostAbove = 0.01f;
constexpr float kMedianSlide = 0.001f;

bool isFigureMesh(const SceneObject& node) {
    return node.kind == NodeKind::Object && recordAs<Mesh>(node.record) != nullptr &&
           node.name.rfind("SZINPAD", 0) != 0;
}

// Lowest and highest world height of a node's mesh at the scene's current frame.
std::pair<float, float> heightRange(const SceneObject& node) {
    const Mesh& mesh = *recordAs<Mesh>(node.record);
    float low = 1e30f, high = -1e30f;
    for (const Vector& v : mesh.vertices) {
        const float up = node.matrix.transformPoint(v).y;
        low = std::min(low, up);
        high = std::max(high, up);
    }
    return {low, high};
}

// The heel, the middle and the toes of a foot's sole in the foot's own frame (the player's
// frame has y up; a foot reaches along z): a foot that stays on any of them stays put.
std::array<Vector, 3> solePoints(const Mesh& mesh) {
    Vector lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (const Vector& v : mesh.vertices) {
        lo = Vector(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = Vector(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
    const float x = (lo.x + hi.x) * 0.5f;
    return {Vector(x, lo.y, lo.z), Vector(x, lo.y, (lo.z + hi.z) * 0.5f), Vector(x, lo.y, hi.z)};
}

float median(std::vector<float> values) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

float percentile(std::vector<float> values, float p) {
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<float>(values.size())))];
}

// What the feet do over a figure's part, sampled every half beat.
struct FootMeasure {
    float height = 0.0f;          // the figure's standing height above the stage
    float worstBelow = 0.0f;      // the deepest any foot goes under the stage's top (fraction of height)
    float worstBeat = 0.0f;       // where, in beats from the part's start
    float lowerFoot = 0.0f;       // the lower foot's height over the stage's top, the median
    float footedShare = 0.0f;     // samples with some foot on the stage
    float medianSlide = 0.0f;     // a foot on the stage at two samples in a row: how far its heel,
                                  // middle or toes moved, the least of the three
    float slide90 = 0.0f;
    int samples = 0;
};

class FigureScenesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        // FIGURE_SCENES_FROM names another show's folder to measure instead (a show written
        // by an earlier generator, for comparison).
        if (const char* from = std::getenv("FIGURE_SCENES_FROM")) {
            show_ = from;
            status_ = 0;
            return;
        }
        show_ = dir_->path() / "show";
        const std::string command = "'" + (fs::path(PLAYER_BINARY_DIR) / "bin" / "showgen").string() + "' '" +
                                    show_.string() + "' > /dev/null";
        const int status = std::system(command.c_str());
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override { ASSERT_EQ(status_, 0) << "showgen failed"; }

    static std::unique_ptr<Scene> loadScene(const std::string& name) {
        auto scene = std::make_unique<Scene>();
        const int32_t result = scene->load((show_ / name).string());
        EXPECT_EQ(result, 0) << name << ": " << scene->loadDiagnostic.text();
        if (result != 0) return nullptr;
        prepareTracks(*scene);
        return scene;
    }

    // Plays the figure as its part does (the opening's foot restarted every 8 rows from order
    // 2) and measures the feet every half beat.
    static FootMeasure measureFeet(Scene& scene, bool footRestarted) {
        std::vector<SceneObject*> feet, body;
        float stageTop = -1e30f;
        scene.update(0.0f);
        for (SceneObject* node : scene.nodes) {
            if (node->kind != NodeKind::Object || recordAs<Mesh>(node->record) == nullptr) continue;
            if (!isFigureMesh(*node)) {
                stageTop = std::max(stageTop, heightRange(*node).second);
                continue;
            }
            body.push_back(node);
            if (node->name.find("LABFEJ") != std::string::npos) feet.push_back(node);
        }
        EXPECT_EQ(feet.size(), 2u);
        EXPECT_GT(stageTop, -1e29f) << "no stage";
        SceneObject* restarted = scene.nodes[static_cast<size_t>(findNodeByName(scene, "LABFEJ"))];

        FootMeasure m;
        std::vector<float> tops;
        std::vector<std::vector<float>> lowest(feet.size());
        std::vector<std::vector<std::array<Vector, 3>>> soles(feet.size());
        for (double f = 0.0; f < static_cast<double>(scene.lastFrame); f += kHalfBeatFrames / kLooksPerHalfBeat) {
            if (footRestarted) {
                const double restartRows = 8.0 * std::floor(f / kRowFrames / 8.0);
                restarted->frameOffset =
                    restartRows >= kFootRestartFirstOrder * 64 ? static_cast<float>(restartRows * kRowFrames) : 0.0f;
            }
            scene.update(static_cast<float>(f));
            float top = -1e30f;
            for (const SceneObject* node : body) top = std::max(top, heightRange(*node).second);
            tops.push_back(top - stageTop);
            for (size_t i = 0; i < feet.size(); ++i) {
                lowest[i].push_back(heightRange(*feet[i]).first - stageTop);
                std::array<Vector, 3> points = solePoints(*recordAs<Mesh>(feet[i]->record));
                for (Vector& p : points) p = feet[i]->matrix.transformPoint(p);
                soles[i].push_back(points);
            }
        }
        m.samples = static_cast<int>(tops.size());
        m.height = median(tops);
        const auto onStage = [&](size_t foot, size_t at) {
            const float h = lowest[foot][at] / m.height;
            return h >= -kMostBelow && h <= kMostAbove;
        };
        int footed = 0;
        std::vector<float> slides, lower;
        for (size_t at = 0; at < tops.size(); ++at) {
            bool any = false;
            lower.push_back(std::min(lowest[0][at], lowest[1][at]) / m.height);
            for (size_t i = 0; i < feet.size(); ++i) {
                if (-lowest[i][at] / m.height > m.worstBelow) {
                    m.worstBelow = -lowest[i][at] / m.height;
                    m.worstBeat = 0.5f * static_cast<float>(at) / kLooksPerHalfBeat;
                }
                any = any || onStage(i, at);
                // Over the last half beat, if the foot stood all through it.
                const size_t from = at >= kLooksPerHalfBeat ? at - kLooksPerHalfBeat : at;
                bool stood = from < at;
                for (size_t k = from; k <= at && stood; ++k) stood = onStage(i, k);
                if (stood) {
                    float least = 1e30f;
                    for (size_t p = 0; p < 3; ++p) least = std::min(least, (soles[i][at][p] - soles[i][from][p]).length());
                    slides.push_back(least / m.height);
                }
            }
            footed += any ? 1 : 0;
        }
        m.footedShare = static_cast<float>(footed) / static_cast<float>(tops.size());
        m.medianSlide = median(slides);
        m.lowerFoot = median(lower);
        m.slide90 = percentile(slides, 0.9f);
        return m;
    }

    static std::unique_ptr<test::TempDir> dir_;
    static fs::path show_;
    static int status_;
};

std::unique_ptr<test::TempDir> FigureScenesTest::dir_;
fs::path FigureScenesTest::show_;
int FigureScenesTest::status_ = -1;

const struct {
    const char* file;
    bool footRestarted;
} kFigures[] = {{"test.3ds", true}, {"csajmasik.3ds", false}};

TEST_F(FigureScenesTest, FeetStandOnTheStageAndStayWhereTheyArePut) {
    for (const auto& figure : kFigures) {
        SCOPED_TRACE(figure.file);
        const auto scene = loadScene(figure.file);
        ASSERT_NE(scene, nullptr);
        const FootMeasure m = measureFeet(*scene, figure.footRestarted);
        std::printf("%s: height %.1f, %d samples; the lower foot a median %.2f %% of the height over the stage, the "
                    "deepest foot %.2f %% below it; some foot on it in %.0f %%; a standing foot slides a median %.3f %% "
                    "(90th percentile %.3f %%) per half beat\n",
                    figure.file, m.height, m.samples, 100.0f * m.lowerFoot, 100.0f * m.worstBelow,
                    100.0f * m.footedShare, 100.0f * m.medianSlide, 100.0f * m.slide90);
        EXPECT_GT(m.height, 100.0f) << "the figure is smaller than the shots that frame it";
        EXPECT_LE(m.worstBelow, kMostBelow) << "a foot sinks into the stage at beat " << m.worstBeat;
        EXPECT_GE(m.footedShare, 0.5f) << "the figure is off the stage too often";
        EXPECT_LT(m.medianSlide, kMedianSlide) << "the feet skate";
    }
}

TEST_F(FigureScenesTest, EveryMeshIsRoundClosedAndSmoothlyShaded) {
    for (const auto& figure : kFigures) {
        SCOPED_TRACE(figure.file);
        const auto scene = loadScene(figure.file);
        ASSERT_NE(scene, nullptr);
        size_t total = 0, meshes = 0;
        for (const SceneObject* node : scene->nodes) {
            if (!isFigureMesh(*node)) continue;
            SCOPED_TRACE(node->name);
            const Mesh& mesh = *recordAs<Mesh>(node->record);
            ++meshes;
            total += mesh.vertices.size();
            EXPECT_GE(mesh.vertices.size(), 150u) << "too few vertices to be round";

            // Closed: each edge is walked once each way, so no open end or crack shows a
            // hole or an outline across the body.
            std::map<std::pair<int32_t, int32_t>, int> edges;
            for (const Face& f : mesh.faces)
                for (const auto& [a, b] : {std::pair{f.vertexA, f.vertexB}, {f.vertexB, f.vertexC}, {f.vertexC, f.vertexA}})
                    ++edges[{a, b}];
            int open = 0;
            for (const auto& [edge, count] : edges) {
                const auto back = edges.find({edge.second, edge.first});
                if (count != 1 || back == edges.end() || back->second != 1) ++open;
            }
            EXPECT_EQ(open, 0) << "edges not shared by exactly two faces";

            // Outward: the faces run counter-clockwise seen from outside. The player's frame
            // exchanges the file's y and z, a mirror, so there the volume they enclose counts
            // negative (as the stage's does).
            double volume = 0.0;
            for (const Face& f : mesh.faces) {
                const Vector& a = mesh.vertices[static_cast<size_t>(f.vertexA)];
                const Vector& b = mesh.vertices[static_cast<size_t>(f.vertexB)];
                const Vector& c = mesh.vertices[static_cast<size_t>(f.vertexC)];
                volume += dot(a, cross(b, c)) / 6.0;
            }
            EXPECT_LT(volume, 0.0) << "the faces face inwards";

            // Shared: no two vertices at one place, so the averaged normals run smoothly over
            // every seam.
            std::vector<std::tuple<float, float, float>> places;
            for (const Vector& v : mesh.vertices) places.emplace_back(v.x, v.y, v.z);
            std::sort(places.begin(), places.end());
            EXPECT_TRUE(std::adjacent_find(places.begin(), places.end()) == places.end()) << "a vertex repeated";
        }
        std::printf("%s: %zu figure meshes, %zu vertices\n", figure.file, meshes, total);
        EXPECT_GE(total, 4000u);
    }
}

}  // namespace
}  // namespace player
