// The thumbnailer: the crop and scale of a drawn frame, a model framed whatever its file's camera
// looks at on a clear background, refusals that leave no file, and the fixed order of its arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "support/scene_layout.h"
#include "support/test_files.h"
#include "view/view_thumbnail.h"

namespace player {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A width x height clear frame with an opaque red block from (x0, y0) to (x1, y1), exclusive.
RgbaPicture frameWithBlock(int width, int height, int x0, int y0, int x1, int y1) {
    RgbaPicture frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = frame.pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            const bool block = x >= x0 && x < x1 && y >= y0 && y < y1;
            p[0] = block ? 220 : 0;
            p[1] = block ? 30 : 0;
            p[2] = block ? 20 : 0;
            p[3] = block ? 255 : 0;
        }
    }
    return frame;
}

TEST(Thumbnail, CropsToTheDrawnPartAndScalesDownOnly) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;  // the block in a 100 x 100 frame
        int size;
        int width, height;   // the thumbnail
    };
    for (const Case& c : {
             // Nothing drawn: the whole frame, scaled down.
             Case{"empty frame", 0, 0, 0, 0, 50, 50, 50},
             // A 20-pixel block gets a 1-pixel margin and is not scaled up to the size.
             Case{"small block", 40, 10, 60, 30, 64, 22, 22},
             // A wide band: the margin stops at the frame's sides, the aspect is kept.
             Case{"wide band", 0, 45, 100, 55, 50, 50, 9},
             // A tall block off centre, scaled to fit.
             Case{"tall block", 70, 5, 90, 85, 40, 12, 40},
             Case{"one pixel", 10, 10, 90, 90, 1, 1, 1},
         }) {
        SCOPED_TRACE(c.what);
        const RgbaPicture frame = frameWithBlock(100, 100, c.x0, c.y0, c.x1, c.y1);
        const RgbaPicture thumbnail = fitThumbnail(frame, c.size);
        EXPECT_EQ(thumbnail.width, c.width);
        EXPECT_EQ(thumbnail.height, c.height);
        ASSERT_EQ(thumbnail.pixels.size(), size_t(thumbnail.width) * size_t(thumbnail.height) * 4);
        if (c.x1 > c.x0 && thumbnail.width > 2) {
            // The middle shows the block.
            const uint8_t* middle =
                thumbnail.pixels.data() + (size_t(thumbnail.height / 2) * size_t(thumbnail.width) + thumbnail.width / 2) * 4;
            EXPECT_GT(middle[0], 150);
            EXPECT_EQ(middle[3], 255);
        }
    }
    // Unscaled, the crop is the frame's own pixels: the margin is clear, the block starts one
    // pixel in.
    const RgbaPicture thumbnail = fitThumbnail(frameWithBlock(100, 100, 40, 10, 60, 30), 64);
    EXPECT_EQ(thumbnail.pixels[3], 0);
    EXPECT_EQ(thumbnail.pixels[(22 + 1) * 4], 220);
    EXPECT_EQ(thumbnail.pixels[(22 + 1) * 4 + 3], 255);
    // Scaled down, a clear pixel's colour does not bleed into the block's edge: the edge is
    // red, partly covered.
    const RgbaPicture half = fitThumbnail(frameWithBlock(100, 100, 41, 11, 60, 30), 11);
    bool partial = false;
    for (size_t i = 0; i < half.pixels.size(); i += 4) {
        const uint8_t* p = &half.pixels[i];
        if (p[3] == 0 || p[3] == 255) continue;
        partial = true;
        EXPECT_GT(p[0], 200) << "a partly covered pixel darkened by the clear black around it";
    }
    EXPECT_TRUE(partial);
}

class ThumbnailFile : public ::testing::Test {
protected:
    // A pyramid far to the side of the file's camera, which looks at the origin, and no light.
    fs::path pyramidOutOfView() {
        test::SceneMesh pyramid;
        pyramid.name = "Pyramid";
        pyramid.vertices = {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}};
        pyramid.faces = {{0, 2, 1, 0}, {0, 1, 3, 0}, {1, 2, 3, 0}, {2, 0, 3, 0}};
        pyramid.position = {1000, 0, 0};
        pyramid.white = true;
        const fs::path path = dir_ / "pyramid.3ds";
        test::SceneLayout layout;
        layout.meshes = {pyramid};
        test::writeFile(path, test::sceneBytes(layout));
        return path;
    }

    struct Png {
        int width = 0, height = 0;
        int channels = 0;  // as stored in the file
        std::vector<uint8_t> rgba;
        const uint8_t* at(int x, int y) const { return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4; }
    };
    static Png readPng(const fs::path& path) {
        Png png;
        stbi_uc* pixels = stbi_load(path.c_str(), &png.width, &png.height, &png.channels, 4);
        if (pixels == nullptr) return {};
        png.rgba.assign(pixels, pixels + size_t(png.width) * size_t(png.height) * 4);
        stbi_image_free(pixels);
        return png;
    }

    TempDir dir_;
};

// The file's camera sees nothing; the thumbnail shows the whole pyramid, lit, filling the
// picture's longer side up to the margin, on a clear background.
TEST_F(ThumbnailFile, FramesTheModelWhateverTheFileCameraSees) {
    const fs::path out = dir_ / "thumb.png";
    ASSERT_EQ(writeThumbnail(pyramidOutOfView(), out, 96), 0);
    const Png png = readPng(out);
    ASSERT_GT(png.width, 0) << "no PNG";
    EXPECT_LE(png.width, 96);
    EXPECT_LE(png.height, 96);
    EXPECT_GE(std::max(png.width, png.height), 90);
    EXPECT_EQ(png.channels, 4) << "no alpha channel";
    for (const auto& [x, y] : {std::pair{0, 0}, {png.width - 1, 0}, {0, png.height - 1}, {png.width - 1, png.height - 1}})
        EXPECT_EQ(png.at(x, y)[3], 0) << "corner " << x << ", " << y << " is not clear";
    const uint8_t* middle = png.at(png.width / 2, png.height / 2);
    EXPECT_EQ(middle[3], 255) << "the middle is not the opaque model";
    // Lit: the faces are not black.
    EXPECT_GT(int(middle[0]) + int(middle[1]) + int(middle[2]), 120);
}

TEST_F(ThumbnailFile, RefusedOrUnwritableLeavesNoFile) {
    ChunkWriter cameraOnly;
    cameraOnly.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) { e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50); });
    });
    test::writeFile(dir_ / "camera_only.3ds", cameraOnly.bytes());
    std::vector<uint8_t> cut = test::readFileBytes(pyramidOutOfView());
    cut.resize(cut.size() / 2);
    test::writeFile(dir_ / "cut.3ds", cut);
    const fs::path out = dir_ / "thumb.png";
    struct Case {
        fs::path input, output;
        int status;
    };
    for (const Case& c : {Case{dir_ / "absent.3ds", out, 2}, Case{dir_ / "camera_only.3ds", out, 2},
                          Case{dir_ / "cut.3ds", out, 2}, Case{dir_.path(), out, 2},
                          Case{pyramidOutOfView(), dir_ / "no such dir" / "thumb.png", 1}}) {
        SCOPED_TRACE(c.input.string() + " -> " + c.output.string());
        EXPECT_EQ(writeThumbnail(c.input, c.output, 64), c.status);
        EXPECT_FALSE(fs::exists(c.output));
    }
}

// The arguments come in a fixed order; anything else is a usage error and writes nothing.
TEST_F(ThumbnailFile, ArgumentsInTheirOrderOnly) {
    const std::string scene = pyramidOutOfView().string(), out = (dir_ / "t.png").string();
    const auto run = [](std::vector<std::string> args) {
        std::vector<const char*> argv{"3ds-view"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        return runThumbnailCommand(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_FALSE(run({scene, "--still", out}).has_value());
    EXPECT_FALSE(run({}).has_value());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--thumbnail", "64", scene}, {"--thumbnail", "64", scene, out, "extra"},
          {"--thumbnail", "0", scene, out}, {"--thumbnail", "-64", scene, out}, {"--thumbnail", "64px", scene, out},
          {"--thumbnail", "4097", scene, out}, {"--thumbnail", "", scene, out}, {"--thumbnail", "64", "", out},
          {"--thumbnail", "64", scene, ""}, {"--thumbnail", "--", scene, out}}) {
        SCOPED_TRACE(args.size() > 1 ? args[1] : "");
        EXPECT_EQ(run(args), std::optional<int>(2));
        EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(run({"--thumbnail", "64", scene, out}), std::optional<int>(0));
    EXPECT_TRUE(fs::exists(out));
}

}  // namespace
}  // namespace player
