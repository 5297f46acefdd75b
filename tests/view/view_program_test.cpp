// 3ds-view run as a program: refusals with the reader's message and exit code 2, a still of a
// camera-less file, captures that are identical run after run, a turntable, a video, and the
// capture loop's refusals and failures as the viewer meets them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "capture/capture_lock.h"
#include "support/player_process.h"
#include "support/test_files.h"
#include "view_scenes.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ProgramRun {
    int status = -1;
    std::string err;
};

class ViewProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(program())) GTEST_SKIP() << "3ds-view is not built";
    }
    static fs::path program() { return fs::path(PLAYER_BINARY_DIR) / "bin" / "3ds-view"; }

    ProgramRun run(const std::vector<std::string>& args) {
        std::string command = "SDL_VIDEODRIVER= " + shellQuote(program().string());
        for (const std::string& a : args) command += " " + shellQuote(a);
        const fs::path err = dir_ / "stderr.txt";
        command += " </dev/null >/dev/null 2>" + shellQuote(err.string());
        ProgramRun result;
        const int status = std::system(command.c_str());
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        result.err = text.str();
        return result;
    }

    // A camera-less, light-less file: a box that moves along x over key frames 0 to 10.
    fs::path movingBox() {
        ChunkWriter w;
        w.chunk(ChunkId::Main, [](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
                MeshDesc mesh;
                mesh.name = "Box";
                for (int i = 0; i < 8; ++i)
                    mesh.vertices.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
                const uint16_t faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                               {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
                for (const auto& f : faces) mesh.faces.push_back({f[0], f[1], f[2], 0});
                mesh.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
                e.namedMesh(mesh);
            });
            m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
                k.keyFrameSegment(0, 10);
                k.node(NodeDesc{.tag = ChunkId::ObjectNode, .id = 0, .name = "Box"}, [](ChunkWriter& n) {
                    const VectorKeyDesc keys[] = {{0, {-1, 0, 0}}, {10, {1, 0, 0}}};
                    n.vectorTrack(ChunkId::PositionTrack, keys);
                });
            });
        });
        const fs::path path = dir_ / "moving.3ds";
        test::writeFile(path, w.bytes());
        return path;
    }

    TempDir dir_;
};

TEST_F(ViewProgram, RefusalsGiveMessageAndExitCode) {
    ChunkWriter cameraOnly;
    cameraOnly.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) { e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50); });
    });
    test::writeFile(dir_ / "camera_only.3ds", cameraOnly.bytes());
    const std::string still = (dir_ / "out.png").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    for (const Case& c : {Case{{(dir_ / "absent.3ds").string(), "--still", still}, 2,
                               "absent.3ds cannot be opened: No such file or directory (QX3DS File Not Found!, code 0x0201)"},
                          Case{{(dir_ / "camera_only.3ds").string(), "--still", still}, 2,
                               "camera_only.3ds: the file has no triangle mesh (QX3DS No Object defined!, code 0x0203)"},
                          Case{{movingBox().string(), "--still", still, "--camera", "Nobody"}, 2, "no camera \"Nobody\""},
                          Case{{movingBox().string(), "--still", still, "--capture", "x/"}, 2, "choose one"},
                          Case{{movingBox().string(), "--capture", "x.avi"}, 2, "neither a directory"},
                          Case{{movingBox().string(), "--capture", "x/", "--fps", "0"}, 2, "--fps"},
                          Case{{movingBox().string(), "--capture", "x/", "--from", "5", "--to", "2"}, 2, "comes before"},
                          Case{{movingBox().string(), "--still", still, "--turntable"}, 2, "--turntable goes with --capture"}}) {
        SCOPED_TRACE(c.args.front() + " " + c.args[1]);
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(still));
}

// A file cut short: the still shows what precedes the cut, exit 0, with a warning naming the
// byte where the file ends.
TEST_F(ViewProgram, StillOfAFileCutShortWarns) {
    std::vector<uint8_t> bytes = test::readFileBytes(movingBox());
    bytes.resize(bytes.size() - 10);  // inside the key-frame data
    const fs::path cut = dir_ / "cut.3ds", out = dir_ / "cut.png";
    test::writeFile(cut, bytes);
    const ProgramRun r = run({cut.string(), "--still", out.string(), "--size", "160x120"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("3ds-view: warning: " + cut.string() + ": the file is cut short at byte " +
                         std::to_string(bytes.size())),
              std::string::npos)
        << r.err;
    // What was read is drawn: the box, whose mesh lies before the cut, in the middle of the
    // picture, the corners showing the background.
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << "no picture at " << out;
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
    const auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * w + x) * 3; };
    EXPECT_TRUE(std::equal(at(1, 1), at(1, 1) + 3, at(w - 2, h - 2))) << "the corners show the same background";
    EXPECT_FALSE(std::equal(at(w / 2, h / 2), at(w / 2, h / 2) + 3, at(1, 1))) << "the box is drawn in the middle";
    stbi_image_free(pixels);
}

TEST_F(ViewProgram, StillOfACameralessFile) {
    const fs::path out = dir_ / "still.png";
    const ProgramRun r = run({movingBox().string(), "--still", out.string(), "--frame", "5", "--size", "320x200"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(out.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The box sits in the middle at frame 5; the corners show the background.
    const auto at = [&](int x, int y) { return pixels + (static_cast<size_t>(y) * w + x) * 3; };
    EXPECT_NE(at(160, 100)[0], at(2, 2)[0]);
    stbi_image_free(pixels);
}

// The same capture twice gives the same frames; the table names each key frame and the camera;
// a turntable lasts at least four seconds and every frame differs from the one before.
TEST_F(ViewProgram, CapturesAreDeterministic) {
    const fs::path file = movingBox();
    const fs::path a = dir_ / "a", b = dir_ / "b", turn = dir_ / "turn";
    const ProgramRun first = run({file.string(), "--capture", a.string() + "/", "--size", "160x120", "--from", "2", "--to", "6"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("capturing moving.3ds: key frames 2 to 6, 5 frames at 160x120"), std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("3ds-view: the last key frame is drawn: 5 frames (0.2 s of key frames at 30 per second, "
                             "last key frame 6) in "),
              std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("3ds-view: capture written to " + a.string() + "/"), std::string::npos) << first.err;
    ASSERT_EQ(run({file.string(), "--capture", b.string() + "/", "--size", "160x120", "--from", "2", "--to", "6"}).status, 0);
    for (int k = 0; k < 5; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", k);
        ASSERT_TRUE(fs::exists(a / name)) << name;
        EXPECT_EQ(test::readFileBytes(a / name), test::readFileBytes(b / name)) << name;
    }
    EXPECT_FALSE(fs::exists(a / "000005.png"));
    EXPECT_FALSE(fs::exists(a / "audio.wav"));
    const std::vector<uint8_t> table = test::readFileBytes(a / "frames.tsv");
    EXPECT_EQ(std::string(table.begin(), table.end()),
              "frame\tms\tkey_frame\tcamera\n0\t0\t2\torbit\n1\t33\t3\torbit\n2\t66\t4\torbit\n3\t100\t5\torbit\n"
              "4\t133\t6\torbit\n");
    EXPECT_NE(test::readFileBytes(a / "000000.png"), test::readFileBytes(a / "000004.png"));

    const ProgramRun turntable = run({file.string(), "--capture", turn.string() + "/", "--size", "64x48", "--fps", "10", "--turntable"});
    ASSERT_EQ(turntable.status, 0) << turntable.err;
    EXPECT_TRUE(fs::exists(turn / "000039.png"));
    EXPECT_FALSE(fs::exists(turn / "000040.png"));
}

// A still's picture, RGBA, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    // Pixels unlike the top-left corner's.
    int foreground() const {
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += std::abs(rgba[i] - rgba[0]) + std::abs(rgba[i + 1] - rgba[1]) + std::abs(rgba[i + 2] - rgba[2]) > 12;
        return n;
    }
    // Height over width of the foreground's bounding rectangle.
    double tallness() const {
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = at(x, y);
                if (std::abs(p[0] - rgba[0]) + std::abs(p[1] - rgba[1]) + std::abs(p[2] - rgba[2]) <= 12) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        return right < left ? 0.0 : (bottom - top + 1) / double(right - left + 1);
    }
};

Picture readPicture(const fs::path& path) {
    Picture p;
    int channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (pixels == nullptr) return p;
    p.rgba.assign(pixels, pixels + static_cast<size_t>(p.width) * p.height * 4);
    stbi_image_free(pixels);
    return p;
}

// Each view option of a still shows in its picture, drawn offscreen and read back from the PNG.
TEST_F(ViewProgram, StillOptionsShowInThePicture) {
    const fs::path sided = dir_ / "sided.3ds", standing = dir_ / "standing.3ds", pair = dir_ / "pair.3ds";
    test::writeFile(sided, test::sidedBoxFile());
    test::writeFile(standing, test::sidedBoxFile(Vector(1, 6, 1)));  // tall along the file's Y
    test::writeFile(pair, test::scatteredPairFile(60.0f));
    const auto still = [&](const fs::path& file, std::vector<std::string> args) {
        const fs::path out = dir_ / "still.png";
        fs::remove(out);
        args.insert(args.begin(), {file.string(), "--still", out.string(), "--size", "160x120"});
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return readPicture(out);
    };
    const auto middle = [](const Picture& p) {
        const uint8_t* c = p.at(p.width / 2, p.height / 2);
        return std::array<int, 3>{c[0], c[1], c[2]};
    };

    // A transparent background: alpha 0 in the corners, the model opaque.
    const Picture clear = still(sided, {"--background", "transparent"});
    ASSERT_EQ(clear.width, 160);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{159, 0}, std::pair{0, 119}, std::pair{159, 119}})
        EXPECT_EQ(clear.at(x, y)[3], 0) << x << "," << y;
    EXPECT_EQ(clear.at(80, 60)[3], 255);
    const Picture opaque = still(sided, {});
    EXPECT_EQ(opaque.at(0, 0)[3], 255);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(clear.at(80, 60)[c], opaque.at(80, 60)[c], 1);

    const Picture red = still(sided, {"--background", "#ff0000"});
    EXPECT_EQ(red.at(0, 0)[0], 255);
    EXPECT_EQ(red.at(0, 0)[1], 0);

    // The front is red, the back blue.
    const auto front = middle(still(sided, {"--azimuth", "0", "--elevation", "0"}));
    const auto back = middle(still(sided, {"--azimuth", "180", "--elevation", "0"}));
    EXPECT_GT(front[0], 2 * front[2]);
    EXPECT_GT(back[2], 2 * back[0]);

    // Farther away, a smaller model.
    EXPECT_LT(still(sided, {"--distance", "3"}).foreground() * 4, opaque.foreground());

    // The pair flown apart by its key frames, together as modelled; without --pose the viewer
    // guesses the modelled pose for it (it does not animate, and its keys scatter it).
    const Picture together = still(pair, {"--pose", "modelled"});
    EXPECT_GT(together.foreground(), 5 * still(pair, {"--pose", "keyframes"}).foreground());
    EXPECT_EQ(still(pair, {}).rgba, together.rgba);

    // A model tall along Y lies with Z up and stands with Y up.
    EXPECT_LT(still(standing, {"--elevation", "0"}).tallness(), 0.5);
    EXPECT_GT(still(standing, {"--elevation", "0", "--up", "y"}).tallness(), 2.0);

    // The grid adds lines below the model.
    EXPECT_GT(still(sided, {"--grid"}).foreground(), opaque.foreground() + 200);
}

// The capture loop's refusals and failures: a directory another capture holds, one that cannot
// be made, and a frame that cannot be written (the table then lists exactly the frames before).
TEST_F(ViewProgram, CaptureRefusalsAndFailures) {
    const fs::path file = movingBox();
    test::writeFile(dir_ / "plain", std::vector<uint8_t>{1});
    CaptureLock held;
    struct Case {
        const char* name;
        fs::path output;
        std::function<void(const fs::path&)> prepare;
        const char* message;
        bool rendered;    // whether the capture began ("capturing ...")
        int pngs;         // PNG frames left in the directory
        int tableLines;   // lines of frames.tsv, header included; -1: no table
    };
    const Case cases[] = {
        {"another capture holds the directory", dir_ / "held",
         [&](const fs::path& out) {
             std::string error;
             fs::create_directories(out);
             ASSERT_TRUE(held.acquire(pngDirectoryLockFile(out), out, error)) << error;
         },
         "another capture is writing to", false, 0, -1},
        {"the directory cannot be made", dir_ / "plain" / "frames", [](const fs::path&) {},
         "cannot create the directory", false, 0, -1},
        {"a frame cannot be written", dir_ / "blocked",
         [](const fs::path& out) { fs::create_directories(out / "000002.png"); },  // a directory in its place
         "000002.png: Is a directory", true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(c.output);
        const ProgramRun r =
            run({file.string(), "--capture", c.output.string() + "/", "--size", "64x48", "--from", "0", "--to", "4"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("capturing") != std::string::npos, c.rendered) << r.err;
        EXPECT_EQ(r.err.find("capture written"), std::string::npos) << r.err;
        if (c.rendered) {
            EXPECT_NE(r.err.find("the capture to " + c.output.string() + "/ is incomplete"), std::string::npos) << r.err;
        }
        std::error_code ignored;
        int pngs = 0;
        for (const auto& entry : fs::directory_iterator(c.output, ignored))
            pngs += entry.is_regular_file() && entry.path().extension() == ".png";
        EXPECT_EQ(pngs, c.pngs);
        EXPECT_EQ(fs::exists(c.output / "frames.tsv"), c.tableLines >= 0);
        if (c.tableLines >= 0) {
            EXPECT_EQ(test::countLines(c.output / "frames.tsv"), c.tableLines);
        }
    }
}

TEST_F(ViewProgram, VideoWithoutSound) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg";
    const fs::path video = dir_ / "box.mp4";
    const ProgramRun r = run({movingBox().string(), "--capture", video.string(), "--size", "160x120"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::exists(video));
    const std::string probe = "ffprobe -v error -show_entries stream=codec_type -of csv=p=0 " + shellQuote(video.string()) +
                              " > " + shellQuote((dir_ / "probe.txt").string());
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::vector<uint8_t> streams = test::readFileBytes(dir_ / "probe.txt");
    EXPECT_EQ(std::string(streams.begin(), streams.end()), "video\n");
}

}  // namespace
}  // namespace player
