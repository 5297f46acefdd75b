// How the viewer looks at a file, drawn in the offscreen context and read back: the modelled
// pose against the key frames, the up axis, the first view's framing and angles, panning and its
// reset, the added lights and their level, the grid and the axes, the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/gl_fixture.h"
#include "support/test_files.h"
#include "view/scene_view.h"
#include "view_scenes.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using test::GlTest;
using test::Rgb;

constexpr int W = GlTest::kWidth, H = GlTest::kHeight;
const Rgb kBackground = Rgb::fromFloat(Background{}.red, Background{}.green, Background{}.blue);

// The pixels of the rectangle (0, 0, width, height) at the bottom of the frame (where a smaller
// viewport draws) that differ from the background, and their bounding rectangle, y down.
struct Coverage {
    int pixels = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int width = 0, height = 0;
    double widthShare() const { return pixels ? (right - left + 1) / double(width) : 0.0; }
    double heightShare() const { return pixels ? (bottom - top + 1) / double(height) : 0.0; }
    bool touchesBorder() const {
        return pixels > 0 && (left == 0 || top == 0 || right == width - 1 || bottom == height - 1);
    }
    double middleX() const { return (left + right) / 2.0; }
    double middleY() const { return (top + bottom) / 2.0; }
};

class ViewLook : public GlTest {
protected:
    ::testing::AssertionResult open(SceneView& view, const std::vector<uint8_t>& bytes, const ViewSettings& settings = {},
                                    float aspect = static_cast<float>(W) / H) {
        const fs::path path = dir_ / ("scene" + std::to_string(++files_) + ".3ds");
        test::writeFile(path, bytes);
        if (view.load(path) != 0) return ::testing::AssertionFailure() << view.loadMessage();
        view.setSettings(settings);
        view.prepare(aspect);
        return ::testing::AssertionSuccess();
    }
    void drawAt(SceneView& view, float frame, int width = W, int height = H) {
        view.setFrame(frame);
        view.draw(width, height);
    }
    Coverage coverage(int width = W, int height = H, Rgb background = kBackground) {
        const std::vector<uint8_t>& f = readFrame();
        Coverage c;
        c.width = width;
        c.height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &f[(static_cast<size_t>(H - height + y) * W + x) * 4];
                if (test::nearlyEqual(Rgb{p[0], p[1], p[2]}, background, 6)) continue;
                ++c.pixels;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
        return c;
    }
    // The brightness (0..255, the mean of R, G and B) below which `share` % of the pixels that
    // are not background lie.
    int percentile(int share) {
        const std::vector<uint8_t>& f = readFrame();
        std::vector<int> values;
        for (size_t i = 0; i < f.size(); i += 4) {
            if (test::nearlyEqual(Rgb{f[i], f[i + 1], f[i + 2]}, kBackground, 6)) continue;
            values.push_back((f[i] + f[i + 1] + f[i + 2]) / 3);
        }
        if (values.empty()) return -1;
        const size_t at = std::min(values.size() - 1, values.size() * static_cast<size_t>(share) / 100);
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
        return values[at];
    }

    test::TempDir dir_;
    int files_ = 0;
};

// The reader moves each mesh into its node's frame; the modelled pose puts every vertex back
// where the file stores it, whatever the mesh matrix: plain, turned with a pivot, mirrored,
// missing.
TEST_F(ViewLook, ModelledPoseShowsTheStoredVertices) {
    struct Case {
        const char* what;
        std::optional<std::array<float, 12>> meshMatrix;
        Vector pivot;
    };
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    for (const Case& k : {Case{"plain", std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 4, 5}, {0, 0, 0}},
                          Case{"turned, pivot", std::array<float, 12>{c, s, 0, -s, c, 0, 0, 0, 1, 3, 4, 5}, {1, -2, 0.5f}},
                          Case{"mirrored", std::array<float, 12>{-1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 4, 5}, {0.5f, 0, 0}},
                          Case{"no mesh matrix", std::nullopt, {1, 2, 3}}}) {
        SCOPED_TRACE(k.what);
        MeshDesc box = test::boxMesh("Box", Vector(2, 3, 4), Vector(2, 3, 4), "");
        box.meshMatrix = k.meshMatrix;
        ChunkWriter w;
        w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) { e.namedMesh(box); });
            m.chunk(ChunkId::KeyFramer, [&](ChunkWriter& kf) {
                kf.keyFrameSegment(0, 10);
                kf.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Box", .pivot = k.pivot}, [](ChunkWriter& n) {
                    const VectorKeyDesc keys[] = {{0, {40, -7, 2}}};
                    n.vectorTrack(ChunkId::PositionTrack, keys);
                });
            });
        });
        SceneView view;
        ViewSettings modelled;
        modelled.pose = Pose::Modelled;
        ASSERT_TRUE(open(view, w.bytes(), modelled));
        view.setFrame(5.0f);
        const SceneObject& node = *view.scene().objectNodes.front();
        const Mesh& mesh = *view.scene().meshes.front();
        ASSERT_EQ(mesh.vertices.size(), box.vertices.size());
        for (size_t i = 0; i < box.vertices.size(); ++i) {
            const Vector stored(box.vertices[i].x, box.vertices[i].z, box.vertices[i].y);  // Z up in the file
            EXPECT_TRUE(nearlyEqual(node.matrix.transformPoint(mesh.vertices[i]), stored, 1e-4f)) << "vertex " << i;
        }
        EXPECT_EQ(node.hidden, 0);
    }
}

// A mesh that two nodes name is shown twice through the key frames and once as modelled, where
// the file stores it.
TEST_F(ViewLook, ModelledPoseShowsASharedMeshOnce) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            MeshDesc wheel = test::boxMesh("Wheel", Vector(-1, -1, -1), 2.0f, "");
            wheel.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            e.namedMesh(wheel);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 10);
            for (uint16_t id : {0, 1})
                k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = id, .name = "Wheel"}, [id](ChunkWriter& n) {
                    const VectorKeyDesc keys[] = {{0, {id == 0 ? -10.0f : 10.0f, 0, 0}}};
                    n.vectorTrack(ChunkId::PositionTrack, keys);
                });
        });
    });
    SceneView view;
    ASSERT_TRUE(open(view, w.bytes()));
    EXPECT_NEAR(view.boundsHigh().x - view.boundsLow().x, 22.0f, 1e-3f);
    view.setPose(Pose::Modelled);
    view.setFrame(0.0f);
    EXPECT_NEAR(view.boundsHigh().x - view.boundsLow().x, 2.0f, 1e-3f);
    int shown = 0;
    for (const SceneObject* node : view.scene().objectNodes) shown += node->hidden == 0;
    EXPECT_EQ(shown, 1);
}

// A cube placed by four nodes, each with an instance name, as modelling programs write copies
// of one mesh: every copy is drawn where its node puts it (the cube is not renamed away from
// the nodes that come after the first).
TEST_F(ViewLook, EveryNamedInstanceOfAMeshIsShown) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) { e.namedMesh(test::boxMesh("cube", Vector(0, 0, 0), 1.0f, "")); });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 10);
            for (uint16_t id = 0; id < 4; ++id) {
                const std::string instance = "0" + std::to_string(id + 1);
                k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = id, .name = "cube", .instanceName = instance},
                       [id](ChunkWriter& n) {
                           const VectorKeyDesc keys[] = {{0, {id % 2 == 0 ? 0.0f : 3.0f, id < 2 ? 0.0f : 3.0f, 0}}};
                           n.vectorTrack(ChunkId::PositionTrack, keys);
                       });
            }
        });
    });
    SceneView view;
    ASSERT_TRUE(open(view, w.bytes()));
    int placed = 0;
    for (const SceneObject* node : view.scene().objectNodes) placed += recordAs<Mesh>(node->record) != nullptr;
    EXPECT_EQ(placed, 4);
    // The four cubes from (0, 0) to (4, 4) on the ground, one unit high.
    EXPECT_NEAR(view.boundsHigh().x - view.boundsLow().x, 4.0f, 1e-3f);
    EXPECT_NEAR(view.boundsHigh().z - view.boundsLow().z, 4.0f, 1e-3f);
    EXPECT_NEAR(view.boundsHigh().y - view.boundsLow().y, 1.0f, 1e-3f);

    // Seen from above, four squares apart from each other.
    ViewSettings above;
    above.angles.elevation = 89.0f;
    view.setSettings(above);
    drawAt(view, 0.0f);
    const Coverage c = coverage();
    ASSERT_GT(c.pixels, 0);
    const uint8_t* middle = &readFrame()[(static_cast<size_t>(c.middleY()) * W + static_cast<size_t>(c.middleX())) * 4];
    EXPECT_TRUE(test::nearlyEqual(Rgb{middle[0], middle[1], middle[2]}, kBackground, 6))
        << "the gap between the cubes is background";
}

// A file's own camera sees a model farther away than the show's far plane (10000 units).
TEST_F(ViewLook, FileCamerasReachTheWholeModel) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.namedMesh(test::boxMesh("Far", Vector(-2000, 48000, -2000), 4000.0f, ""));
            e.namedCamera("Cam", Vector(0, 0, 0), Vector(0, 50000, 0), 0.0f, 35.0f);
        });
    });
    SceneView view;
    ASSERT_TRUE(open(view, w.bytes()));
    ASSERT_EQ(view.cameraIndex(), 0);
    drawAt(view, 0.0f);
    EXPECT_GT(coverage().pixels, 500);
}

// A file cut short shows what precedes the cut and says where the file ends; cut before its
// first whole mesh it is refused, the message naming the cut. The same file whole shows both
// boxes without a warning.
TEST_F(ViewLook, FileCutShortShowsWhatPrecedesTheCut) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.namedMesh(test::boxMesh("First", Vector(-3, -1, -1), 2.0f, ""));
            e.namedMesh(test::boxMesh("Second", Vector(1, -1, -1), 2.0f, ""));
        });
    });
    const std::vector<uint8_t> whole = w.bytes();
    SceneView full;
    ASSERT_TRUE(open(full, whole));
    EXPECT_TRUE(full.warnings().empty());
    EXPECT_FALSE(full.cutShort());
    EXPECT_EQ(full.summary().objects, 2);

    // Cut inside the second mesh's vertex list, 40 bytes after its name.
    const std::string second = "Second";
    const auto name = std::search(whole.begin(), whole.end(), second.begin(), second.end());
    ASSERT_NE(name, whole.end());
    std::vector<uint8_t> cut(whole.begin(), name + 40);
    SceneView part;
    ASSERT_TRUE(open(part, cut));
    ASSERT_EQ(part.warnings().size(), 1u);
    EXPECT_NE(part.warnings()[0].find("cut short at byte " + std::to_string(cut.size())), std::string::npos)
        << part.warnings()[0];
    EXPECT_TRUE(part.cutShort());
    EXPECT_EQ(part.summary().objects, 1);
    drawAt(part, 0.0f);
    const Coverage one = coverage();
    EXPECT_GT(one.pixels, 1000);
    EXPECT_FALSE(one.touchesBorder());

    cut.resize(60);  // inside the first mesh's vertices
    const fs::path path = dir_ / "early.3ds";
    test::writeFile(path, cut);
    SceneView none;
    EXPECT_EQ(none.load(path), 0x0203);
    EXPECT_NE(none.loadMessage().find("cut short at byte 60"), std::string::npos) << none.loadMessage();
    EXPECT_NE(none.loadMessage().find("(QX3DS No Object defined!, code 0x0203)"), std::string::npos) << none.loadMessage();
}

// A model whose key frames fly one part away: through the key frames the two boxes are far
// apart and small; as modelled they sit side by side, framed large. Switching back and forth
// gives the same pictures.
TEST_F(ViewLook, ModelledPoseAgainstKeyFrames) {
    SceneView view;
    ASSERT_TRUE(open(view, test::scatteredPairFile(60.0f)));
    drawAt(view, 0.0f);
    const Coverage flown = coverage();
    const std::vector<uint8_t> keyFramesPicture = readFrame();
    EXPECT_NEAR(view.boundsHigh().x - view.boundsLow().x, 66.0f, 1e-3f);

    view.setPose(Pose::Modelled);
    drawAt(view, 0.0f);
    const Coverage together = coverage();
    EXPECT_NEAR(view.boundsHigh().x - view.boundsLow().x, 6.0f, 1e-3f);
    EXPECT_GT(together.pixels, 5 * flown.pixels);
    EXPECT_FALSE(together.touchesBorder());
    // Side by side with a gap between them: the middle column is background.
    const int middle = static_cast<int>(together.middleX());
    EXPECT_TRUE(pixelNear(middle, static_cast<int>(together.middleY()), kBackground, 6));

    view.setPose(Pose::Keyframes);
    drawAt(view, 0.0f);
    EXPECT_EQ(readFrame(), keyFramesPicture);
}

// A tall box along one of the file's axes stands upright when that axis is up, and lies when
// another is.
TEST_F(ViewLook, UpAxisStandsTheModelUp) {
    struct Case {
        Vector size;
        UpAxis up;
        bool standing;
    };
    for (const Case& c : {Case{{1, 1, 6}, UpAxis::Z, true}, Case{{1, 6, 1}, UpAxis::Z, false}, Case{{1, 6, 1}, UpAxis::Y, true},
                          Case{{6, 1, 1}, UpAxis::X, true}, Case{{6, 1, 1}, UpAxis::Y, false}}) {
        SCOPED_TRACE(std::string("size ") + std::to_string(c.size.x) + "," + std::to_string(c.size.y) + "," +
                     std::to_string(c.size.z) + ", up " + upAxisName(c.up));
        SceneView view;
        ViewSettings settings;
        settings.up = c.up;
        settings.angles.elevation = 0.0f;
        ASSERT_TRUE(open(view, test::sidedBoxFile(c.size), settings));
        drawAt(view, 0.0f);
        const Coverage cover = coverage();
        const double tall = (cover.bottom - cover.top + 1) / double(cover.right - cover.left + 1);
        if (c.standing) {
            EXPECT_GT(tall, 2.0);
        } else {
            EXPECT_LT(tall, 0.5);
        }
        EXPECT_FALSE(cover.touchesBorder());
    }
}

// The up axis turns only what the orbit camera sees: the cycle goes z, y, x, z, and the turned
// model's picture comes back when z is up again.
TEST_F(ViewLook, UpAxisCycles) {
    SceneView view;
    ASSERT_TRUE(open(view, test::sidedBoxFile(Vector(1, 6, 1))));
    drawAt(view, 0.0f);
    const std::vector<uint8_t> zUp = readFrame();
    view.cycleUpAxis();
    EXPECT_EQ(view.upAxis(), UpAxis::Y);
    drawAt(view, 0.0f);
    EXPECT_NE(readFrame(), zUp);
    view.cycleUpAxis();
    EXPECT_EQ(view.upAxis(), UpAxis::X);
    view.cycleUpAxis();
    EXPECT_EQ(view.upAxis(), UpAxis::Z);
    drawAt(view, 0.0f);
    EXPECT_EQ(readFrame(), zUp);
}

// The first view shows the whole model, centred, whatever its shape and the window's: a house
// on a wide lawn, a tower, seen level, from above and from the side, in wide, square and tall
// viewports.
TEST_F(ViewLook, FirstViewFramesTheWholeModelCentred) {
    const auto lawnWithHouse = [] {
        ChunkWriter w;
        w.chunk(ChunkId::Main, [](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
                e.namedMesh(test::boxMesh("Lawn", Vector(-500, -300, -1), Vector(1000, 600, 1), ""));
                e.namedMesh(test::boxMesh("House", Vector(300, 100, 0), Vector(40, 30, 35), ""));
            });
        });
        return w.bytes();
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        float elevation;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"lawn, 4:3", lawnWithHouse(), 25.0f, 640, 480},   {"lawn, wide", lawnWithHouse(), 25.0f, 640, 240},
        {"lawn, tall", lawnWithHouse(), 25.0f, 240, 480},  {"lawn, level", lawnWithHouse(), 0.0f, 640, 480},
        {"lawn, above", lawnWithHouse(), 90.0f, 640, 480}, {"tower", test::sidedBoxFile(Vector(2, 2, 40)), 25.0f, 640, 480},
        {"tower, wide", test::sidedBoxFile(Vector(2, 2, 40)), 10.0f, 640, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneView view;
        ViewSettings settings;
        settings.angles.elevation = c.elevation;
        ASSERT_TRUE(open(view, c.file, settings, static_cast<float>(c.width) / c.height));
        clearTo(kBackground);
        drawAt(view, 0.0f, c.width, c.height);
        const Coverage cover = coverage(c.width, c.height);
        EXPECT_FALSE(cover.touchesBorder()) << cover.left << ".." << cover.right << " x " << cover.top << ".." << cover.bottom;
        EXPECT_GE(std::max(cover.widthShare(), cover.heightShare()), 0.7);
        EXPECT_NEAR(cover.middleX(), (c.width - 1) / 2.0, c.width * 0.02);
        EXPECT_NEAR(cover.middleY(), (c.height - 1) / 2.0, c.height * 0.02);
    }
}

// The first view's angles: azimuth 0 looks at the front (red), 180 at the back (blue), 90 at
// the right side (grey); elevation 90 looks down on the top (green). A distance of 2 shows the
// model half as wide.
TEST_F(ViewLook, AnglesChooseTheSideSeen) {
    struct Case {
        float azimuth, elevation;
        int channel;  // the strongest channel in the middle of the picture, -1 for grey
    };
    // The box as four meshes, then as one mesh whose faces name the four materials: each face
    // shows in its own material, though the renderer gives a mesh one.
    for (const bool oneMesh : {false, true}) {
        for (const Case& c : {Case{0, 0, 0}, Case{180, 0, 2}, Case{90, 0, -1}, Case{-90, 0, -1}, Case{30, 90, 1}}) {
            SCOPED_TRACE(std::string(oneMesh ? "one mesh" : "four meshes") + ", azimuth " + std::to_string(c.azimuth) +
                         ", elevation " + std::to_string(c.elevation));
            SceneView view;
            ViewSettings settings;
            settings.angles = ViewAngles{.azimuth = c.azimuth, .elevation = c.elevation};
            ASSERT_TRUE(open(view, test::sidedBoxFile(Vector(2.0f, 2.0f, 2.0f), oneMesh), settings));
            drawAt(view, 0.0f);
            const Rgb middle = pixel(W / 2, H / 2);
            const int v[3] = {middle.r, middle.g, middle.b};
            if (c.channel < 0) {
                EXPECT_LT(std::abs(middle.r - middle.b), 20) << middle;
                EXPECT_GT(middle.r, 60) << middle;
            } else {
                for (int k = 0; k < 3; ++k) {
                    if (k == c.channel) continue;
                    EXPECT_GT(v[c.channel], 2 * v[k]) << middle;
                }
            }
        }
    }
    SceneView near, far;
    ViewSettings twice;
    twice.angles.distance = 2.0f;
    ASSERT_TRUE(open(near, test::sidedBoxFile()));
    ASSERT_TRUE(open(far, test::sidedBoxFile(), twice));
    drawAt(near, 0.0f);
    const double nearWidth = coverage().widthShare();
    drawAt(far, 0.0f);
    EXPECT_NEAR(coverage().widthShare(), nearWidth / 2.0, 0.03);
}

// A drag pans: a plate seen from above (all of it as deep as the middle of the view) follows
// the pointer; the reset goes back to the first view.
TEST_F(ViewLook, PanFollowsThePointerAndResetReturns) {
    SceneView view;
    ViewSettings above;
    above.angles.elevation = 90.0f;
    ASSERT_TRUE(open(view, test::sidedBoxFile(Vector(4, 3, 0.001f)), above));
    drawAt(view, 0.0f);
    const std::vector<uint8_t> first = readFrame();
    const Coverage before = coverage();
    view.panBy(100.0f, -40.0f);
    drawAt(view, 0.0f);
    const Coverage after = coverage();
    EXPECT_NEAR(after.middleX() - before.middleX(), 100.0, 3.0);
    EXPECT_NEAR(after.middleY() - before.middleY(), -40.0, 3.0);
    view.orbitBy(30.0f, 10.0f);
    view.zoomBy(2.0f);
    view.resetView();
    drawAt(view, 0.0f);
    EXPECT_EQ(readFrame(), first);
}

// A file without lights: a dark material (black ambient, dark grey diffuse, at most 76 of
// 255) reads at half its brightness or more, shaded (not flat); the level brightens and darkens,
// and 0 is where it started.
TEST_F(ViewLook, AddedLightsLightADarkMaterialAndTheLevelScales) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Dark", .ambient = Fcol(0, 0, 0), .diffuse = Fcol(0.3f, 0.3f, 0.3f)});
            e.namedMesh(test::boxMesh("Box", Vector(-1, -1, -1), 2.0f, "Dark"));
        });
    });
    SceneView view;
    ASSERT_TRUE(open(view, w.bytes()));
    EXPECT_EQ(view.scene().lights.size(), 3u);
    drawAt(view, 0.0f);
    const int normal = percentile(50);
    EXPECT_GE(normal, 50);
    EXPECT_GE(percentile(90) - percentile(10), 10);

    view.setLightLevel(3);
    drawAt(view, 0.0f);
    EXPECT_GT(percentile(50), normal + 15);
    view.setLightLevel(-3);
    drawAt(view, 0.0f);
    EXPECT_LT(percentile(50), normal - 10);
    view.setLightLevel(0);
    drawAt(view, 0.0f);
    EXPECT_EQ(percentile(50), normal);
    view.setLightLevel(100);
    EXPECT_EQ(view.lightLevel(), SceneView::kMaxLightLevel);

    // Off, the file's own darkness: black ambient, no light.
    view.setLightLevel(0);
    view.setAddedLightOn(false);
    drawAt(view, 0.0f);
    EXPECT_LE(percentile(90), 2);
}

// A large plane seen face-on through a file's own camera, close up: the lights stand far enough
// away to light all of it (a light beside the camera would leave its far parts dim).
TEST_F(ViewLook, AddedLightsReachAPlaneSeenCloseUp) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.material(MaterialDesc{.name = "Grey", .ambient = Fcol(0.6f, 0.6f, 0.6f), .diffuse = Fcol(0.6f, 0.6f, 0.6f)});
            e.namedMesh(test::boxMesh("Wall", Vector(-50, 0, -50), Vector(100, 0.1f, 100), "Grey"));
            e.namedCamera("Cam", Vector(0, -20, 0), Vector(0, 0, 0), 0.0f, 20.0f);
        });
    });
    SceneView view;
    ASSERT_TRUE(open(view, w.bytes()));
    drawAt(view, 0.0f);
    // The wall fills the picture; at most 0.6 x 255 = 153.
    EXPECT_GE(percentile(10), 80);
}

// The grid lies under the model, the axes start at the origin: red along the file's X, blue up
// along Z.
TEST_F(ViewLook, GridAndAxes) {
    SceneView view;
    ASSERT_TRUE(open(view, test::sidedBoxFile()));
    drawAt(view, 0.0f);
    const Coverage plain = coverage();
    view.setGrid(true);
    drawAt(view, 0.0f);
    const Coverage gridded = coverage();
    EXPECT_GT(gridded.pixels, plain.pixels + 2000);
    EXPECT_GT(gridded.bottom, plain.bottom);
    view.setGrid(false);
    view.setAxes(true);
    drawAt(view, 0.0f);
    int red = 0, blue = 0;
    const std::vector<uint8_t>& f = readFrame();
    for (size_t i = 0; i < f.size(); i += 4) {
        red += f[i] > 200 && f[i + 1] < 60 && f[i + 2] < 60;
        blue += f[i + 2] > 200 && f[i] < 80 && f[i + 1] < 120;
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
}

TEST_F(ViewLook, SummaryCountsWhatTheFileHolds) {
    SceneView view;
    ASSERT_TRUE(open(view, test::scatteredPairFile(1.0f)));
    const SceneSummary s = view.summary();
    EXPECT_EQ(s.objects, 2);
    EXPECT_EQ(s.vertices, 16);
    EXPECT_EQ(s.faces, 24);
    EXPECT_EQ(s.cameras, 0);
    EXPECT_EQ(s.lights, 0);
    EXPECT_EQ(s.firstFrame, 0);
    EXPECT_EQ(s.lastFrame, 10);
}

}  // namespace
}  // namespace player
