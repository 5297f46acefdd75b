// The viewer's scene: files without camera are framed, files without lights are lit, maps in
// several formats show their colours, animation and animated cameras play, and every real file
// that lib3ds reads shows something. Drawn in the offscreen context, pixels read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#if PLAYER_HAVE_LIB3DS
#include <lib3ds/file.h>
#endif

#include "support/corpus.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"

#include "view/scene_view.h"
#include "view/view_controls.h"
#include "view_scenes.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using test::GlTest;
using test::Rgb;
using test::TempDir;
using test::boxMesh;

constexpr int W = GlTest::kWidth, H = GlTest::kHeight;

const Rgb kBackground = Rgb::fromFloat(Background{}.red, Background{}.green, Background{}.blue);

struct BoxFileDesc {
    Vector low{-1.0f, -1.0f, -1.0f};
    float size = 2.0f;
    MaterialDesc material{};   // none when the name is empty
    bool light = false;        // a white light of the file's own
    bool camera = false;       // a camera of the file's own
};

// A file without key-frame data: the box, and what the description adds.
std::vector<uint8_t> boxFile(const BoxFileDesc& d) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            if (!d.material.name.empty()) e.material(d.material);
            e.namedMesh(boxMesh("Box", d.low, d.size, d.material.name));
            const Vector centre = d.low + Vector(d.size, d.size, d.size) * 0.5f;
            if (d.light) e.namedLight("Lamp", centre + Vector(0, -4 * d.size, 2 * d.size), Fcol(1, 1, 1));
            if (d.camera) e.namedCamera("Cam", centre + Vector(0, -4 * d.size, 0), centre, 0.0f, 50.0f);
        });
    });
    return w.bytes();
}

// Pixels that differ from the background, and their bounding rectangle.
struct Coverage {
    int pixels = 0;
    int left = W, top = H, right = -1, bottom = -1;
    bool touchesBorder() const { return pixels > 0 && (left == 0 || top == 0 || right == W - 1 || bottom == H - 1); }
    double widthShare() const { return pixels ? (right - left + 1) / double(W) : 0.0; }
    double heightShare() const { return pixels ? (bottom - top + 1) / double(H) : 0.0; }
};

class ViewTest : public GlTest {
protected:
    // Loads and prepares `file`, draws `frame` (default: the first).
    ::testing::AssertionResult show(SceneView& view, const fs::path& file) {
        const int32_t code = view.load(file);
        if (code != 0) return ::testing::AssertionFailure() << file << ": " << view.loadMessage();
        view.prepare(static_cast<float>(W) / H);
        return ::testing::AssertionSuccess();
    }
    void drawAt(SceneView& view, float frame) {
        view.setFrame(frame);
        view.draw(W, H);
    }
    Coverage coverage() {
        const std::vector<uint8_t>& f = readFrame();
        Coverage c;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &f[(static_cast<size_t>(y) * W + x) * 4];
                if (test::nearlyEqual(Rgb{p[0], p[1], p[2]}, kBackground, 6)) continue;
                ++c.pixels;
                c.left = std::min(c.left, x);
                c.right = std::max(c.right, x);
                c.top = std::min(c.top, y);
                c.bottom = std::max(c.bottom, y);
            }
        return c;
    }
    // The mean colour of the pixels that are not background.
    Rgb meanForeground() {
        const std::vector<uint8_t>& f = readFrame();
        long sum[3] = {0, 0, 0}, n = 0;
        for (size_t i = 0; i < f.size(); i += 4) {
            if (test::nearlyEqual(Rgb{f[i], f[i + 1], f[i + 2]}, kBackground, 6)) continue;
            for (int k = 0; k < 3; ++k) sum[k] += f[i + k];
            ++n;
        }
        if (n == 0) return kBackground;
        return Rgb{static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
    }
    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir_ / name;
        test::writeFile(path, bytes);
        return path;
    }
    TempDir dir_;
};

// Tiny, ordinary and huge models far from the origin: each framed whole, at a readable size.
TEST_F(ViewTest, CameralessModelsAreFramed) {
    struct Case {
        const char* what;
        Vector low;
        float size;
    };
    for (const Case& c : {Case{"tiny", {-0.005f, -0.005f, -0.005f}, 0.01f}, Case{"unit", {4, 4, 4}, 2.0f},
                          Case{"huge", {1.0e5f, -3.0e4f, 2.0e4f}, 4.0e4f}}) {
        SCOPED_TRACE(c.what);
        BoxFileDesc desc;
        desc.low = c.low;
        desc.size = c.size;
        SceneView view;
        ASSERT_TRUE(show(view, write(std::string(c.what) + ".3ds", boxFile(desc))));
        EXPECT_TRUE(view.addedCamera());
        EXPECT_EQ(view.cameraIndex(), view.orbitCameraIndex());
        drawAt(view, 0.0f);
        const Coverage cover = coverage();
        const double share = std::max(cover.widthShare(), cover.heightShare());
        EXPECT_GE(share, 1.0 / 3.0);
        EXPECT_LE(share, 0.9);
        EXPECT_FALSE(cover.touchesBorder());
    }
}

// Without lights of its own the model is lit by the light at the camera and a soft ambient;
// with that light switched off it falls back to the file's darkness. A file's own light stays
// the only one.
TEST_F(ViewTest, LightlessSceneIsLit) {
    BoxFileDesc desc;
    desc.material = MaterialDesc{.name = "Red", .ambient = Fcol(1, 0, 0), .diffuse = Fcol(1, 0, 0)};
    SceneView view;
    ASSERT_TRUE(show(view, write("red.3ds", boxFile(desc))));
    ASSERT_TRUE(view.hasAddedLight());
    drawAt(view, 0.0f);
    const Rgb lit = pixel(W / 2, H / 2);
    EXPECT_GT(lit.r, 150) << lit;
    EXPECT_LT(lit.g, 40) << lit;

    view.setAddedLightOn(false);
    drawAt(view, 0.0f);
    EXPECT_TRUE(pixelNear(W / 2, H / 2, Rgb{0, 0, 0}, 4));

    desc.light = true;
    SceneView ownLight;
    ASSERT_TRUE(show(ownLight, write("lamp.3ds", boxFile(desc))));
    EXPECT_FALSE(ownLight.hasAddedLight());
    EXPECT_EQ(ownLight.scene().lights.size(), 1u);
}

// A map in each format, named in upper case, found in lower case beside the file: the model
// shows the map's green; without textures, the material's blue; a map that is missing or
// cannot be read is noted and leaves the material's colour.
TEST_F(ViewTest, MapsInEveryFormatShowTheirColours) {
    const int side = 8;
    const std::vector<uint8_t> green = test::solidRgb(side, side, 40, 200, 60);
    struct Format {
        const char* ext;
        bool (*writeMap)(const fs::path&, const std::vector<uint8_t>&);
    };
    const Format formats[] = {
        {"bmp", [](const fs::path& p, const std::vector<uint8_t>& px) { return stbi_write_bmp(p.c_str(), side, side, 3, px.data()) != 0; }},
        {"png", [](const fs::path& p, const std::vector<uint8_t>& px) { return stbi_write_png(p.c_str(), side, side, 3, px.data(), side * 3) != 0; }},
        {"tga", [](const fs::path& p, const std::vector<uint8_t>& px) { return stbi_write_tga(p.c_str(), side, side, 3, px.data()) != 0; }},
        // stb writes no GIF: one pixel of the colour, by hand (colour table of two, LZW codes
        // clear, 0, end).
        {"gif", [](const fs::path& p, const std::vector<uint8_t>& px) {
             test::writeFile(p, std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, px[0], px[1],
                                                     px[2], 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44,
                                                     0x01, 0, 0x3B});
             return true;
         }},
        {"jpg", [](const fs::path& p, const std::vector<uint8_t>& px) {
             test::writeFile(p, test::encodeJpeg(px, side, side, 3));
             return true;
         }},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.ext);
        std::string upper = std::string("GREEN.") + format.ext;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        ASSERT_TRUE(format.writeMap(dir_ / (std::string("green.") + format.ext), green));
        BoxFileDesc desc;
        desc.material = MaterialDesc{.name = "Mapped", .ambient = Fcol(0, 0, 1), .diffuse = Fcol(0, 0, 1), .textureMap = upper};
        SceneView view;
        ASSERT_TRUE(show(view, write(std::string("mapped_") + format.ext + ".3ds", boxFile(desc))));
        EXPECT_TRUE(view.notes().empty()) << view.notes().front();
        drawAt(view, 0.0f);
        const Rgb mapped = meanForeground();
        EXPECT_GT(mapped.g, 2 * mapped.r) << mapped;
        EXPECT_GT(mapped.g, 2 * mapped.b) << mapped;

        view.setTextured(false);
        drawAt(view, 0.0f);
        const Rgb plain = meanForeground();
        EXPECT_GT(plain.b, 2 * plain.g) << plain;
    }

    // A JPEG above the show's 1024-pixel limit is decoded all the same, scaled down.
    {
        const std::vector<uint8_t> wide = test::solidRgb(1500, 16, 40, 200, 60);
        test::writeFile(dir_ / "wide.jpg", test::encodeJpeg(wide, 1500, 16, 3));
        BoxFileDesc desc;
        desc.material = MaterialDesc{.name = "Wide", .ambient = Fcol(0, 0, 1), .diffuse = Fcol(0, 0, 1), .textureMap = "WIDE.JPG"};
        SceneView view;
        ASSERT_TRUE(show(view, write("wide.3ds", boxFile(desc))));
        EXPECT_TRUE(view.notes().empty()) << view.notes().front();
        drawAt(view, 0.0f);
        const Rgb mapped = meanForeground();
        EXPECT_GT(mapped.g, 2 * mapped.b) << mapped;
    }

    // A map without a name: the material's own colour, and nothing to note.
    {
        BoxFileDesc unnamed;
        unnamed.material = MaterialDesc{.name = "Unnamed", .ambient = Fcol(0, 0, 1), .diffuse = Fcol(0, 0, 1), .textureMap = ""};
        SceneView view;
        ASSERT_TRUE(show(view, write("unnamed.3ds", boxFile(unnamed))));
        EXPECT_TRUE(view.notes().empty()) << view.notes().front();
        drawAt(view, 0.0f);
        const Rgb plain = meanForeground();
        EXPECT_GT(plain.b, 2 * plain.g) << plain;
    }

    // A map that is missing, or is no file to read (a named pipe is refused, not waited on), is
    // noted and leaves the material's colour.
    struct Unread {
        const char* name;
        std::function<void(const fs::path&)> make;  // what stands at the map's path
        const char* note;
    };
    const Unread unread[] = {
        {"NOWHERE.BMP", [](const fs::path&) {}, "NOWHERE.BMP: not found beside the file"},
        {"pipe.png", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "pipe.png is a named pipe (FIFO)"},
        {"folder.png", [](const fs::path& p) { fs::create_directory(p); }, "folder.png is a directory"},
    };
    for (const Unread& u : unread) {
        SCOPED_TRACE(u.name);
        u.make(dir_ / u.name);
        BoxFileDesc missing;
        missing.material = MaterialDesc{.name = "Lost", .ambient = Fcol(0, 0, 1), .diffuse = Fcol(0, 0, 1), .textureMap = u.name};
        SceneView view;
        ASSERT_TRUE(show(view, write(std::string("unread_") + u.name + ".3ds", boxFile(missing))));
        ASSERT_EQ(view.notes().size(), 1u);
        EXPECT_NE(view.notes().front().find(u.note), std::string::npos) << view.notes().front();
        drawAt(view, 0.0f);
        const Rgb plain = meanForeground();
        EXPECT_GT(plain.b, 2 * plain.g) << plain;
    }
}

// A file with a camera of its own shows through it; the orbit camera comes after it, turns and
// zooms, and outline mode draws and goes back to the picture it left.
TEST_F(ViewTest, FileCameraFirstThenOrbitCamera) {
    BoxFileDesc desc;
    desc.camera = true;
    SceneView view;
    ASSERT_TRUE(show(view, write("cam.3ds", boxFile(desc))));
    EXPECT_FALSE(view.addedCamera());
    ASSERT_EQ(view.cameraCount(), 2);
    EXPECT_EQ(view.cameraName(0), "Cam");
    EXPECT_EQ(view.findCamera("CAM"), 0);
    EXPECT_EQ(view.findCamera("nothing"), -1);
    EXPECT_EQ(view.scene().activeCamera, view.scene().cameras[0]);
    drawAt(view, 0.0f);
    EXPECT_GT(coverage().pixels, 1000);

    view.nextCamera();
    EXPECT_EQ(view.cameraName(view.cameraIndex()), "orbit");
    drawAt(view, 0.0f);
    const std::vector<uint8_t> framed = readFrame();
    const int framedPixels = coverage().pixels;
    // The framed box spans most of the picture: a quarter closer covers about 1.56 times the pixels.
    view.zoomBy(1.25f);
    drawAt(view, 0.0f);
    EXPECT_GT(coverage().pixels, framedPixels * 1.4);
    view.setOrbitPose(view.framingPose());

    view.setOutlined(true);
    drawAt(view, 0.0f);
    EXPECT_NE(readFrame(), framed);
    view.setOutlined(false);
    drawAt(view, 0.0f);
    EXPECT_EQ(readFrame(), framed);
}

Event keyDown(Key key) { return KeyEvent{key}; }

// The window's keys and mouse, fed as events: playback, cameras and switches; the title
// follows.
TEST_F(ViewTest, KeysAndMouseDriveTheView) {
    BoxFileDesc desc;
    desc.camera = true;
    std::vector<uint8_t> bytes = boxFile(desc);
    SceneView view;
    ASSERT_TRUE(show(view, write("keys.3ds", bytes)));
    ViewControls controls(view, 0.0);
    Playback& playback = controls.playback();
    playback.last = 10.0;  // a range to step through (the box file has no key frames)
    EXPECT_EQ(controls.title(), "3ds-view - keys.3ds - frame 0 of 0..10 - camera Cam");

    playback.advance(4.0);
    EXPECT_DOUBLE_EQ(playback.frame, 4.0);
    playback.advance(8.0);
    EXPECT_DOUBLE_EQ(playback.frame, 2.0);  // looped past the last key frame
    controls.handle(KeyEvent{.key = Key::Space, .down = false});  // a release does nothing
    EXPECT_FALSE(playback.paused);
    controls.handle(keyDown(Key::Space));
    EXPECT_TRUE(playback.paused);
    playback.advance(3.0);
    EXPECT_DOUBLE_EQ(playback.frame, 2.0);
    controls.handle(keyDown(Key::Right));
    controls.handle(keyDown(Key::Right));
    EXPECT_DOUBLE_EQ(playback.frame, 4.0);
    controls.handle(keyDown(Key::Home));
    controls.handle(keyDown(Key::Left));
    EXPECT_DOUBLE_EQ(playback.frame, 10.0);  // back from the first wraps to the last
    EXPECT_EQ(controls.title(), "3ds-view - keys.3ds - frame 10 of 0..10 - camera Cam - paused");

    controls.handle(keyDown(Key::C));
    EXPECT_EQ(view.cameraIndex(), view.orbitCameraIndex());
    controls.handle(keyDown(Key::C));
    EXPECT_EQ(view.cameraIndex(), 0);

    controls.handle(MouseMotionEvent{.dx = 30});  // no button held: no turn
    controls.handle(MouseMotionEvent{.dx = 50, .held = {.left = true}});
    EXPECT_EQ(view.cameraIndex(), view.orbitCameraIndex());
    EXPECT_FLOAT_EQ(view.orbitPose().yaw, view.framingPose().yaw + 20.0f);  // 0.4 degrees a pixel
    controls.handle(WheelEvent{.dy = 2.0f});
    EXPECT_NEAR(view.orbitPose().distance, view.framingPose().distance / (1.1f * 1.1f), 1e-3f);

    for (Key key : {Key::O, Key::T, Key::L}) controls.handle(keyDown(key));
    EXPECT_TRUE(view.outlined());
    EXPECT_FALSE(view.textured());
    EXPECT_FALSE(view.addedLightOn());
}

// The keys of the pose, up axis, view reset, light level, guides and overlays act on the view;
// the keys for other files, full screen and quitting, and a dropped file, come back as requests
// to the window. A middle drag, or a left drag with Shift held, pans instead of turning.
TEST_F(ViewTest, ViewKeysAndWindowRequests) {
    SceneView view;
    ASSERT_TRUE(show(view, write("keys.3ds", boxFile({}))));
    ViewControls controls(view, 0.0);
    using Kind = WindowRequest::Kind;

    controls.handle(keyDown(Key::M));
    EXPECT_EQ(view.pose(), Pose::Modelled);
    EXPECT_EQ(controls.title(), "3ds-view - keys.3ds - frame 0 of 0..0 - camera orbit - modelled");
    controls.handle(keyDown(Key::U));
    EXPECT_EQ(view.upAxis(), UpAxis::Y);
    EXPECT_EQ(controls.title(), "3ds-view - keys.3ds - frame 0 of 0..0 - camera orbit - modelled - up y");
    for (Key key : {Key::Plus, Key::Plus, Key::Equals, Key::Minus}) controls.handle(keyDown(key));
    EXPECT_EQ(view.lightLevel(), 2);
    for (Key key : {Key::G, Key::A}) controls.handle(keyDown(key));
    EXPECT_TRUE(view.settings().grid);
    EXPECT_TRUE(view.settings().axes);

    const OrbitPose start = view.orbitPose();
    controls.handle(MouseMotionEvent{.dx = 40, .dy = 10, .held = {.middle = true}});
    EXPECT_FLOAT_EQ(view.orbitPose().yaw, start.yaw);
    EXPECT_FALSE(nearlyEqual(view.orbitPose().center, start.center, 1e-4f));
    const Vector panned = view.orbitPose().center;
    controls.handle(KeyEvent{.key = Key::Unknown, .modifiers = {.shift = true}});  // Shift pressed
    controls.handle(MouseMotionEvent{.dx = 40, .held = {.left = true}});
    EXPECT_FLOAT_EQ(view.orbitPose().yaw, start.yaw);
    EXPECT_FALSE(nearlyEqual(view.orbitPose().center, panned, 1e-4f));
    controls.handle(KeyEvent{.key = Key::Unknown, .modifiers = {}, .down = false});  // Shift released
    controls.handle(MouseMotionEvent{.dx = 40, .held = {.left = true}});
    EXPECT_NE(view.orbitPose().yaw, start.yaw);
    controls.handle(keyDown(Key::R));
    EXPECT_TRUE(nearlyEqual(view.orbitPose().center, view.framingPose().center, 1e-5f));
    EXPECT_FLOAT_EQ(view.orbitPose().yaw, view.framingPose().yaw);

    EXPECT_TRUE(controls.overlayLines().empty());
    controls.handle(keyDown(Key::H));
    ASSERT_FALSE(controls.overlayLines().empty());
    // Every key of the table is in the help.
    std::string help;
    for (const std::string& line : controls.overlayLines()) help += line + "\n";
    for (const char* key : {"Space", "Left Right", "Home", "C ", "M ", "U ", "R ", "+ -", "L ", "O ", "T ", "G ", "A ",
                            "N PageDown", "P PageUp", "F ", "I ", "H F1", "Escape"})
        EXPECT_NE(help.find(key), std::string::npos) << key;
    controls.handle(keyDown(Key::F1));
    EXPECT_TRUE(controls.overlayLines().empty());
    controls.handle(keyDown(Key::I));
    const std::vector<std::string> info = controls.overlayLines();
    ASSERT_GE(info.size(), 5u);
    EXPECT_EQ(info[0], "file: keys.3ds");
    EXPECT_EQ(info[1], "objects: 1, vertices: 8, faces: 12");
    EXPECT_EQ(info[2], "key frames: 0 to 0");
    EXPECT_EQ(info[3], "cameras: 0");

    struct Case {
        Event event;
        Kind kind;
    };
    for (const Case& c : {Case{keyDown(Key::N), Kind::NextFile}, Case{keyDown(Key::PageDown), Kind::NextFile},
                          Case{keyDown(Key::P), Kind::PreviousFile}, Case{keyDown(Key::PageUp), Kind::PreviousFile},
                          Case{keyDown(Key::F), Kind::ToggleFullscreen}, Case{keyDown(Key::Escape), Kind::Quit},
                          Case{keyDown(Key::Space), Kind::None}, Case{FileDroppedEvent{"/x/y.3ds"}, Kind::OpenFile}}) {
        const WindowRequest request = controls.handle(c.event);
        EXPECT_EQ(request.kind, c.kind);
        if (c.kind == Kind::OpenFile) {
            EXPECT_EQ(request.path, "/x/y.3ds");
        }
    }
}

// Load refusals carry the reader's message and code.
TEST_F(ViewTest, RefusedFilesGiveTheReadersMessageAndCode) {
    ChunkWriter cameraOnly;
    cameraOnly.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) { e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50); });
    });
    std::vector<uint8_t> cut = boxFile({});
    cut.resize(cut.size() - 20);
    ChunkWriter bad;
    bad.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            MeshDesc mesh = boxMesh("Bad", {0, 0, 0}, 1, "");
            mesh.faces.push_back({0, 1, 99, 0});
            e.namedMesh(mesh);
        });
    });
    struct Case {
        fs::path file;
        int32_t code;
        std::string message;
    };
    for (const Case& c :
         {Case{dir_ / "absent.3ds", 0x0201, (dir_ / "absent.3ds").string() + " cannot be opened: No such file or directory (QX3DS File Not Found!, code 0x0201)"},
          Case{write("camera_only.3ds", cameraOnly.bytes()), 0x0203, "the file has no triangle mesh (QX3DS No Object defined!, code 0x0203)"},
          Case{write("not3ds.3ds", {'h', 'e', 'l', 'l', 'o', '!', '!'}), 0x0203,
               "the file does not start with a main chunk (0x4D4D): not a 3DS file (QX3DS No Object defined!, code 0x0203)"},
          Case{write("bad_face.3ds", bad.bytes()), -1,
               "triangle mesh (0x4100) at offset 22: face list (0x4120): face 12 names vertex 99 of a mesh with 8 vertices "
               "(code -1)"}}) {
        SCOPED_TRACE(c.file.filename().string());
        SceneView view;
        EXPECT_EQ(view.load(c.file), c.code);
        EXPECT_EQ(view.loadMessage(), c.message);
    }
}

// ---- The shared corpus of other people's files.

class CorpusView : public ViewTest {
protected:
    void SetUp() override {
        if (!fs::is_directory(test::corpusDir("3ds"))) GTEST_SKIP() << "no scene corpus at " << test::corpusDir("3ds");
        ViewTest::SetUp();
    }
};

#if PLAYER_HAVE_LIB3DS
// Every file lib3ds reads opens and its first frame shows something, a camera-less one framed;
// the files that the show's reader refuses are the ones lib3ds refuses too.
TEST_F(CorpusView, EveryFileLib3dsReadsShowsSomething) {
    int shown = 0;
    for (const fs::path& path : test::corpusSceneFiles()) {
        SCOPED_TRACE(path.filename().string());
        Lib3dsFile* reference = lib3ds_file_load(path.c_str());
        SceneView view;
        const int32_t code = view.load(path);
        if (reference == nullptr) {
            std::printf("%-58s refused: %s\n", path.filename().c_str(), code == 0 ? "-" : view.loadMessage().c_str());
            continue;
        }
        lib3ds_file_free(reference);
        ASSERT_EQ(code, 0) << view.loadMessage();
        view.prepare(static_cast<float>(W) / H);
        drawAt(view, static_cast<float>(view.firstFrame()));
        const Coverage cover = coverage();
        EXPECT_GT(cover.pixels, W * H / 500) << "first frame blank";
        if (view.addedCamera()) {
            const double share = std::max(cover.widthShare(), cover.heightShare());
            EXPECT_GE(share, 1.0 / 3.0);
            EXPECT_LE(share, 0.9);
        }
        ++shown;
        std::printf("%-58s frames %d..%d, cameras %d%s, lights %d%s, maps %d (%zu notes), %.0f %% of the frame, "
                    "%.0f %% of its width\n",
                    path.filename().c_str(), view.firstFrame(), view.lastFrame(), view.cameraCount() - 1,
                    view.addedCamera() ? " (framed)" : "", static_cast<int>(view.scene().lights.size()) - (view.hasAddedLight() ? 1 : 0),
                    view.hasAddedLight() ? " (light added)" : "", static_cast<int>(view.scene().textures.size()), view.notes().size(),
                    100.0 * cover.pixels / (W * H), 100.0 * cover.widthShare());
    }
    EXPECT_GT(shown, 10);
}
#else
// Without lib3ds the comparison is reported as skipped, not left out unseen.
TEST_F(CorpusView, EveryFileLib3dsReadsShowsSomething) {
    GTEST_SKIP() << "lib3ds 1.3 (lib3ds-dev) is not installed: the viewer is not checked against it";
}
#endif

// An animated file changes over its range.
TEST_F(CorpusView, AnimatedFileMoves) {
    const fs::path file = test::corpusDir("3ds") / "as_RotatingCube.3DS";
    if (!fs::exists(file)) GTEST_SKIP() << file << " is absent";
    SceneView view;
    ASSERT_TRUE(show(view, file));
    ASSERT_GT(view.lastFrame(), view.firstFrame());
    drawAt(view, static_cast<float>(view.firstFrame()));
    const std::vector<uint8_t> first = readFrame();
    drawAt(view, (view.firstFrame() + view.lastFrame()) / 2.0f);
    EXPECT_NE(readFrame(), first);
}

// Files whose camera is animated are shown through it, and the picture follows it.
TEST_F(CorpusView, AnimatedCamerasAreFollowed) {
    const char* const names[] = {"as_TargetCameraAnim.3ds", "as_CameraRollAnim.3ds"};
    for (const char* name : names)
        if (!fs::exists(test::corpusDir("3ds") / name)) GTEST_SKIP() << name << " is absent";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const fs::path file = test::corpusDir("3ds") / name;
        SceneView view;
        ASSERT_TRUE(show(view, file));
        ASSERT_FALSE(view.addedCamera());
        const Camera* camera = view.scene().cameras[0];
        ASSERT_EQ(view.scene().activeCamera, camera);
        drawAt(view, static_cast<float>(view.firstFrame()));
        const std::vector<uint8_t> first = readFrame();
        const Vector position = camera->position, target = camera->target;
        const float roll = camera->roll;
        drawAt(view, (view.firstFrame() + view.lastFrame()) / 2.0f);
        EXPECT_TRUE(!nearlyEqual(camera->position, position, 1e-3f) || !nearlyEqual(camera->target, target, 1e-3f) ||
                    camera->roll != roll);
        EXPECT_EQ(view.scene().activeCamera, camera);
        EXPECT_NE(readFrame(), first);
    }
}

// The rifle names its map in BMP: decoded, nothing noted.
TEST_F(CorpusView, BmpMappedModelShowsItsMap) {
    const fs::path file = test::corpusDir("3ds") / "as_mar_rifle.3ds";
    if (!fs::exists(file)) GTEST_SKIP() << file << " is absent";
    SceneView view;
    ASSERT_TRUE(show(view, file));
    for (const std::string& note : view.notes()) ADD_FAILURE() << note;
    ASSERT_FALSE(view.scene().textures.empty());
    drawAt(view, static_cast<float>(view.firstFrame()));
    const Rgb textured = meanForeground();
    view.setTextured(false);
    drawAt(view, static_cast<float>(view.firstFrame()));
    EXPECT_NE(meanForeground(), textured);
}

}  // namespace
}  // namespace player
