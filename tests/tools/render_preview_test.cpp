// The render preview end to end: a scene file written with the chunk writer, drawn offscreen
// through its first camera and read back from the PNG it writes.
#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include "inspect/render_preview.h"
#include "support/test_files.h"
#include "writers/chunk_writer.h"

namespace player::render_test {
namespace {

// A square of half-size s in the file's x-z plane at x offset dx, facing the file's -y (the
// front view), with a material of its own.
MeshDesc frontSquare(const char* name, float dx, float s, const char* material) {
    MeshDesc m;
    m.name = name;
    m.vertices = {{dx - s, 0, -s}, {dx + s, 0, -s}, {dx + s, 0, s}, {dx - s, 0, s}};
    m.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
    m.groups = {{material, {0, 1}}};
    m.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return m;
}

// Red on the file's +x side, green on its -x side, seen from the front (camera on -y, z up).
std::vector<uint8_t> twoSquaresFile() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            for (const auto& [name, diffuse] : {std::pair{"Red", Fcol(1, 0, 0)}, std::pair{"Green", Fcol(0, 1, 0)}}) {
                MaterialDesc desc;
                desc.name = name;
                desc.ambient = Fcol(1, 1, 1);
                desc.diffuse = diffuse;
                e.material(desc);
            }
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0.0f, 50.0f);
            e.namedMesh(frontSquare("Right", 15.0f, 8.0f, "Red"));
            e.namedMesh(frontSquare("Left", -15.0f, 8.0f, "Green"));
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 100);
            NodeDesc right;
            right.id = 0;
            right.name = "Right";
            k.node(right);
            NodeDesc left;
            left.id = 1;
            left.name = "Left";
            k.node(left);
        });
    });
    return w.bytes();
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Picture readPng(const std::filesystem::path& path) {
    Picture p;
    int channels = 0;
    uint8_t* data = stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 3);
    if (data != nullptr) {
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

TEST(RenderPreviewTest, DrawsTheSceneThroughItsFirstCamera) {
    test::TempDir dir;
    test::writeFile(dir / "squares.3ds", twoSquaresFile());
    RenderPreviewRequest request;
    request.scenePath = dir / "squares.3ds";
    request.outputPath = dir / "squares.png";
    request.width = 320;
    request.height = 200;
    request.flags = 0x002;  // unlit: clamp(ambient) x diffuse, the material's pure colour

    const RenderPreviewResult result = renderScenePreview(request);
    ASSERT_EQ(result.exitCode, 0) << result.message;
    const Picture picture = readPng(request.outputPath);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    // The file's +x is on the right of the front view, as in the program that made the file.
    const uint8_t* right = picture.at(240, 100);
    const uint8_t* left = picture.at(80, 100);
    const uint8_t* middle = picture.at(160, 100);
    EXPECT_EQ(right[0], 255);
    EXPECT_EQ(right[1], 0);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[1], 255);
    EXPECT_EQ(middle[0] + middle[1] + middle[2], 0);
}

TEST(RenderPreviewTest, FileThatDoesNotLoadGivesItsMessageAndNoPicture) {
    test::TempDir dir;
    test::writeFile(dir / "empty.3ds", std::vector<uint8_t>{0x4D, 0x4D, 6, 0, 0, 0});
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {{"missing.3ds", "QX3DS File Not Found!"}, {"empty.3ds", "QX3DS No Cameras defined!"}};
    for (const Case& c : cases) {
        RenderPreviewRequest request;
        request.scenePath = dir / c.file;
        request.outputPath = dir / "out.png";
        const RenderPreviewResult result = renderScenePreview(request);
        EXPECT_EQ(result.exitCode, 1) << c.file;
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_FALSE(std::filesystem::exists(request.outputPath)) << c.file;
    }
}

}  // namespace
}  // namespace player::render_test
