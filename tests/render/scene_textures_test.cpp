// Scene textures on real frames: the default picture in place of a missing map, one texture
// object per distinct file, the size limit, the lookup of map names in the data directory,
// and pictures whose rows are not a multiple of four bytes.
#include <GL/gl.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/error_code.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "render/scene_textures.h"
#include "render_scenes.h"
#include "support/gl_fixture.h"
#include "support/test_files.h"
#include "writers/chunk_writer.h"

namespace player::render_test {
namespace {

using test::Rgb;

constexpr Rgb kDefaultColour{0, 200, 0};

class SceneTexturesTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        std::filesystem::create_directories(data());
        writePicture(data() / "default.jpg", kDefaultColour);
    }

    std::filesystem::path data() const { return dir.path() / "data"; }

    static void writePicture(const std::filesystem::path& path, Rgb c, int width = 16, int height = 16) {
        test::writeFile(path, test::encodeJpeg(test::solidRgb(width, height, static_cast<uint8_t>(c.r),
                                                              static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)),
                                               width, height, 3));
    }

    // An unlit square (vertex colour white) with a material whose texture map is `mapName`,
    // prepared with the maps of the data directory and drawn; returns prepareScene's result.
    int32_t drawMapped(MemoryScene& ms, const std::string& mapName) {
        ms.camera({0, 0, 10}, {0, 0, 0});
        Material& material = ms.material({1, 1, 1}, {1, 1, 1});
        material.textureMap = &ms.texture(mapName);
        ms.object(square(4.0f), &material);
        const int32_t result = prepareScene(ms.scene, PrepareFlags::Unlit, data());
        drawScene(ms.scene, true);
        glFinish();
        return result;
    }

    test::TempDir dir;
};

TEST_F(SceneTexturesTest, MissingMapFileShowsTheDefaultPictureInItsOwnTexture) {
    MemoryScene ms;
    EXPECT_EQ(drawMapped(ms, "missing.jpg"), 0);
    EXPECT_TRUE(pixelNear(320, 240, kDefaultColour, 3));
    const GLuint name = ms.scene.textures[0]->textureName;
    EXPECT_NE(name, 0u);
    EXPECT_EQ(glIsTexture(name), GL_TRUE);
}

// Where a map name leads inside the data directory: only its last path component counts, with
// a case-insensitive fallback; whatever is not found there is the default picture.
TEST_F(SceneTexturesTest, MapNamesResolveInsideTheDataDirectoryOnly) {
    const Rgb brick{200, 30, 30}, outside{30, 30, 200};
    writePicture(data() / "brick.jpg", brick);
    writePicture(dir.path() / "x.jpg", outside);  // beside the data directory, not in it
    struct Case {
        const char* mapName;
        Rgb expected;
    } cases[] = {
        {"brick.jpg", brick},
        {"BRICK.JPG", brick},
        {"C:\\MAPS\\brick.jpg", brick},
        {"maps/Brick.Jpg", brick},
        {"../../x.jpg", kDefaultColour},
        {"..\\x.jpg", kDefaultColour},
        {"..", kDefaultColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapName);
        MemoryScene ms;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(drawMapped(ms, c.mapName), 0);
        EXPECT_TRUE(pixelNear(320, 240, c.expected, 3));
    }
}

TEST_F(SceneTexturesTest, OversizedPictureStopsTheTableAndLeavesLaterEntriesUntextured) {
    const Rgb first{220, 40, 40}, last{40, 40, 220};
    writePicture(data() / "first.jpg", first);
    writePicture(data() / "wide.jpg", Rgb{90, 90, 90}, 1025, 8);
    writePicture(data() / "last.jpg", last);
    writePicture(data() / "full.jpg", Rgb{90, 90, 90}, 1024, 1024);

    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    // Four entries in table order: a 1024 x 1024 picture is accepted, a 1025-wide one is not.
    TextureEntry& full = ms.texture("full.jpg");
    TextureEntry& firstEntry = ms.texture("first.jpg");
    TextureEntry& wide = ms.texture("wide.jpg");
    TextureEntry& lastEntry = ms.texture("last.jpg");
    Material& left = ms.material({1, 1, 1}, {1, 1, 1});
    left.textureMap = &firstEntry;
    Material& right = ms.material({1, 1, 1}, {1, 1, 1});
    right.textureMap = &lastEntry;
    Geometry a = square(2.0f), b = square(2.0f);
    for (Vector& v : a.vertices) v.x += 2.5f;  // screen left
    for (Vector& v : b.vertices) v.x -= 2.5f;  // screen right
    ms.object(a, &left);
    ms.object(b, &right);

    EXPECT_EQ(prepareScene(ms.scene, PrepareFlags::Unlit, data()), ErrorCode::JpegWrongSize);
    EXPECT_TRUE(ms.scene.textures.empty());
    EXPECT_TRUE(ms.scene.textures.empty());
    EXPECT_NE(full.textureName, 0u);
    EXPECT_NE(firstEntry.textureName, 0u);
    EXPECT_NE(wide.textureName, 0u);  // reserved, but holds no picture
    EXPECT_EQ(lastEntry.textureName, 0u);
    EXPECT_EQ(right.textureMap, &lastEntry);  // materials keep their entries

    drawScene(ms.scene, true);
    glFinish();
    const ScreenPoint p = screenOf(*ms.scene.activeCamera, {2.5f, 0, 0});
    const ScreenPoint q = screenOf(*ms.scene.activeCamera, {-2.5f, 0, 0});
    EXPECT_TRUE(pixelNear(p.x, p.y, first, 3));
    // Texture object 0 has no picture: the white vertex colour shows.
    EXPECT_TRUE(pixelNear(q.x, q.y, Rgb{255, 255, 255}));
}

TEST_F(SceneTexturesTest, SceneWithoutMapsStillGetsItsDefaultTexture) {
    MemoryScene ms;
    ms.camera({0, 0, 10}, {0, 0, 0});
    ms.object(square(4.0f));
    // Outline mode hands the default texture to the material it creates.
    ASSERT_EQ(prepareScene(ms.scene, PrepareFlags::Outlined | PrepareFlags::Unlit, data()), 0);
    const TextureEntry* entry = recordAs<Mesh>(ms.scene.nodes[0]->record)->material->textureMap;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(glIsTexture(entry->textureName), GL_TRUE);
    drawScene(ms.scene, true);
    glFinish();
    EXPECT_TRUE(pixelNear(320, 240, kDefaultColour, 3));
}

// 33 pixels of 3 bytes make rows of 99 bytes: uploaded with OpenGL's default row alignment of 4
// the lower rows would be read skewed and change colour.
TEST_F(SceneTexturesTest, PictureWithUnalignedRowsIsUploadedStraight) {
    const int width = 33, height = 16;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = y < height / 2 ? 220 : 0;
            p[1] = 0;
            p[2] = y < height / 2 ? 0 : 220;
        }
    test::writeFile(data() / "halves.jpg", test::encodeJpeg(pixels, width, height, 3));

    MemoryScene ms;
    ASSERT_EQ(drawMapped(ms, "halves.jpg"), 0);
    const Camera& camera = *ms.scene.activeCamera;
    // The picture's top row is at the top of the square (v runs up, stored negated).
    for (const float x : {-3.0f, -1.0f, 1.0f, 3.0f}) {
        const ScreenPoint top = screenOf(camera, {x, 2.5f, 0});
        const ScreenPoint bottom = screenOf(camera, {x, -2.5f, 0});
        EXPECT_TRUE(pixelNear(top.x, top.y, Rgb{220, 0, 0}, 6)) << x;
        EXPECT_TRUE(pixelNear(bottom.x, bottom.y, Rgb{0, 0, 220}, 6)) << x;
    }
}

// A side that is not a power of two is rounded for the mipmaps; the whole picture must survive
// the rescaling, its last row and column included.
TEST_F(SceneTexturesTest, PictureOfAnySizeKeepsItsEdgesWhenRescaled) {
    const Rgb blue{30, 60, 220};
    for (const auto& [width, height] : {std::pair{33, 32}, std::pair{32, 33}, std::pair{48, 20}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        writePicture(data() / "odd.jpg", blue, width, height);
        MemoryScene ms;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_EQ(drawMapped(ms, "odd.jpg"), 0);
        const Camera& camera = *ms.scene.activeCamera;
        for (const Vector corner : {Vector(3.95f, 3.95f, 0), Vector(-3.95f, -3.95f, 0), Vector(3.95f, -3.95f, 0)}) {
            const ScreenPoint p = screenOf(camera, corner);
            EXPECT_TRUE(pixelNear(p.x, p.y, blue, 4)) << corner.x << ", " << corner.y;
        }
    }
}

// Through the reader: materials naming one file share its entry and texture object; a name
// that differs in letter case is an entry of its own (the same picture on disk).
TEST_F(SceneTexturesTest, MaterialsNamingOneFileShareOneTextureObject) {
    writePicture(data() / "brick.jpg", Rgb{200, 30, 30});
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            for (const auto& [name, map] : {std::pair{"A", "brick.jpg"}, std::pair{"B", "brick.jpg"}, std::pair{"C", "BRICK.jpg"}}) {
                MaterialDesc desc;
                desc.name = name;
                desc.diffuse = Fcol(1, 1, 1);
                desc.textureMap = map;
                e.material(desc);
            }
            e.namedCamera("Camera01", {0, -100, 0}, {0, 0, 0}, 0.0f, 50.0f);
            MeshDesc mesh;
            mesh.name = "Tri";
            mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
            mesh.faces = {{0, 1, 2, 0}};
            e.namedMesh(mesh);
        });
    });
    Scene scene;
    ASSERT_EQ(scene.loadFromMemory(w.bytes(), "shared.3ds"), 0) << scene.loadDiagnostic.text();
    ASSERT_EQ(scene.materials.size(), 3u);
    ASSERT_EQ(prepareScene(scene, 0, data()), 0);

    const TextureEntry* a = scene.materials[0]->textureMap;
    const TextureEntry* b = scene.materials[1]->textureMap;
    const TextureEntry* c = scene.materials[2]->textureMap;
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(scene.textures.size(), 2u);
    EXPECT_NE(a->textureName, 0u);
    EXPECT_NE(c->textureName, 0u);
    EXPECT_NE(a->textureName, c->textureName);
}

}  // namespace
}  // namespace player::render_test
