// Scene drawing cost against the floor Mesa itself sets for the same triangles, and the cost of
// creating a scene's textures.
//
// BM_DrawScene draws a generated scene of 16 spheres (51,072 vertices, 97,536 faces, two point
// lights, every face culled or lit on the CPU) through drawScene; update is not part of it.
// BM_MesaFloor* draw exactly the triangles and colours of that frame from arrays built once
// beforehand, in the same offscreen context with the same state: what OpenGL alone needs.
// Every iteration clears and ends in glFinish, so the rasteriser's work counts the same way in
// all of them. BM_CreateSceneTextures uploads eight 1024 x 1024 JPEG maps.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "platform/codecs/jpeg_decoder.h"
#include "platform/codecs/jpeg_encoder.h"
#include "platform/offscreen_context.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "render/scene_textures.h"
#include "scene/scene.h"
#include "writers/chunk_writer.h"

// Heap allocations made through operator new while a frame is timed: drawScene must make none.
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<uint64_t> allocationCount{0};
}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size) {
    if (countingAllocations.load(std::memory_order_relaxed)) allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace player;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRings = 56;
constexpr int kSegments = 55;  // (56 + 1) x (55 + 1) = 3,192 vertices a sphere, 16 spheres

OffscreenContext& context() {
    static OffscreenContext shared;
    if (!shared.isOpen() && !shared.open(kWidth, kHeight)) {
        std::fprintf(stderr, "no offscreen OpenGL context: %s\n", shared.error().c_str());
        std::exit(1);
    }
    shared.makeCurrent();
    return shared;
}

// A sphere in the file's frame (z up) whose faces wind counter-clockwise seen from outside.
MeshDesc sphereMesh(const std::string& name, Vector centre, float radius) {
    MeshDesc m;
    m.name = name;
    const float pi = 3.14159265f;
    for (int r = 0; r <= kRings; ++r) {
        const float theta = pi * static_cast<float>(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float phi = 2.0f * pi * static_cast<float>(s) / kSegments;
            m.vertices.push_back(centre + Vector(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                                                 std::cos(theta)) * radius);
        }
    }
    auto index = [](int r, int s) { return static_cast<uint16_t>(r * (kSegments + 1) + s); };
    auto add = [&](uint16_t a, uint16_t b, uint16_t c) {
        const Vector p0 = m.vertices[a];
        const Vector n = cross(m.vertices[b] - p0, m.vertices[c] - p0);
        if (dot(n, p0 + m.vertices[b] + m.vertices[c] - centre * 3.0f) < 0.0f) std::swap(b, c);
        m.faces.push_back({a, b, c, 0});
    };
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            add(index(r, s), index(r, s + 1), index(r + 1, s + 1));
            add(index(r, s), index(r + 1, s + 1), index(r + 1, s));
        }
    m.groups = {{"Paint", {}}};
    for (size_t i = 0; i < m.faces.size(); ++i) m.groups[0].faces.push_back(static_cast<uint16_t>(i));
    m.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    return m;
}

// 4 x 4 spheres in front of a camera on the file's -y axis, a white and a blue light.
std::vector<uint8_t> sphereField() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& main) {
        main.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.ambientLight({0.1f, 0.1f, 0.1f});
            MaterialDesc paint;
            paint.name = "Paint";
            paint.ambient = Fcol(0.6f, 0.6f, 0.6f);
            paint.diffuse = Fcol(0.9f, 0.7f, 0.5f);
            e.material(paint);
            e.namedCamera("Camera01", {0, -70, 0}, {0, 0, 0}, 0.0f, 35.0f);
            e.namedLight("Key", {-40, -60, 40}, {0.9f, 0.9f, 0.8f});
            e.namedLight("Fill", {50, -30, -20}, {0.2f, 0.3f, 0.7f});
            for (int i = 0; i < 16; ++i) {
                const Vector centre(-24.0f + 16.0f * static_cast<float>(i % 4), 0.0f,
                                    -18.0f + 12.0f * static_cast<float>(i / 4));
                e.namedMesh(sphereMesh("Ball" + std::to_string(i), centre, 6.0f));
            }
        });
        main.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 100);
            for (int i = 0; i < 16; ++i) {
                NodeDesc node;
                node.id = static_cast<uint16_t>(i);
                node.name = "Ball" + std::to_string(i);
                k.node(node);
            }
        });
    });
    return w.bytes();
}

struct SceneStats {
    size_t vertices = 0;
    size_t faces = 0;
    size_t drawnFaces = 0;
};

// The scene loaded, prepared and updated, with one frame drawn.
class SphereField {
public:
    SphereField() {
        context();
        const std::vector<uint8_t> bytes = sphereField();
        if (scene.loadFromMemory(bytes, "spheres.3ds") != 0) {
            std::fprintf(stderr, "generated scene does not load: %s\n", scene.loadDiagnostic.text().c_str());
            std::exit(1);
        }
        prepareScene(scene, 0, std::filesystem::temp_directory_path());
        scene.update(0.0f);
        glViewport(0, 0, kWidth, kHeight);
        drawFrame();
    }

    void drawFrame() {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(scene, true);
        glFinish();
    }

    SceneStats stats() const {
        SceneStats s;
        for (const Mesh* mesh : scene.meshes) {
            s.vertices += mesh->vertices.size();
            s.faces += mesh->faces.size();
            for (const Face& f : mesh->faces) s.drawnFaces += (f.drawFlags & kFaceVisible) != 0;
        }
        return s;
    }

    Scene scene;
};

SphereField& field() {
    static SphereField shared;
    return shared;
}

void setCounters(benchmark::State& state, const SceneStats& s) {
    state.counters["vertices"] = static_cast<double>(s.vertices);
    state.counters["faces"] = static_cast<double>(s.faces);
    state.counters["drawn"] = static_cast<double>(s.drawnFaces);
    state.counters["tris/s"] = benchmark::Counter(static_cast<double>(s.drawnFaces), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawScene(benchmark::State& state) {
    SphereField& f = field();
    allocationCount = 0;
    for (auto _ : state) {
        countingAllocations = true;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(f.scene, true);
        countingAllocations = false;
        glFinish();
    }
    setCounters(state, f.stats());
    state.counters["allocs"] = static_cast<double>(allocationCount.load());
}
BENCHMARK(BM_DrawScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same frame vertex by vertex (no index scratch): the immediate-mode baseline.
void BM_DrawSceneVertexByVertex(benchmark::State& state) {
    SphereField& f = field();
    std::vector<std::vector<uint32_t>> saved;
    for (SceneObject* node : f.scene.nodes) saved.push_back(std::move(node->drawIndices)), node->drawIndices.clear();
    for (auto _ : state) f.drawFrame();
    for (size_t i = 0; i < saved.size(); ++i) f.scene.nodes[i]->drawIndices = std::move(saved[i]);
    setCounters(state, f.stats());
}
BENCHMARK(BM_DrawSceneVertexByVertex)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The triangles drawScene drew in its last frame, in the same order, with their lit colours,
// in world coordinates: as arrays expanded per triangle corner, and as shared vertices with an
// index list.
struct FloorArrays {
    std::vector<Vector> expandedPositions;
    std::vector<Fcol> expandedColours;
    std::vector<Vector> positions;
    std::vector<Fcol> colours;
    std::vector<uint32_t> indices;
};

FloorArrays buildFloor(Scene& scene) {
    FloorArrays a;
    for (const SceneObject* node : scene.nodes) {
        const Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh == nullptr) continue;
        const uint32_t base = static_cast<uint32_t>(a.positions.size());
        for (size_t v = 0; v < mesh->vertices.size(); ++v) {
            a.positions.push_back(node->matrix.transformPoint(mesh->vertices[v]));
            a.colours.push_back(node->vertexStates[v].color);
        }
        for (const Face& face : mesh->faces) {
            if (!(face.drawFlags & kFaceVisible)) continue;
            for (const int32_t v : {face.vertexA, face.vertexB, face.vertexC}) {
                a.expandedPositions.push_back(a.positions[base + v]);
                a.expandedColours.push_back(a.colours[base + v]);
                a.indices.push_back(base + static_cast<uint32_t>(v));
            }
        }
    }
    return a;
}

template <class Draw>
void floorLoop(benchmark::State& state, Draw draw) {
    SphereField& f = field();
    f.drawFrame();  // leaves the scene's projection, view and state as a frame sets them
    const FloorArrays a = buildFloor(f.scene);
    const Camera& camera = *f.scene.activeCamera;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(camera.projection.data());
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(camera.viewMatrix.data());
        draw(a);
        glFinish();
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    setCounters(state, f.stats());
}

void BM_MesaFloorArrays(benchmark::State& state) {
    floorLoop(state, [](const FloorArrays& a) {
        glVertexPointer(3, GL_FLOAT, 0, a.expandedPositions.data());
        glColorPointer(3, GL_FLOAT, 0, a.expandedColours.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(a.expandedPositions.size()));
    });
}
BENCHMARK(BM_MesaFloorArrays)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MesaFloorElements(benchmark::State& state) {
    floorLoop(state, [](const FloorArrays& a) {
        glVertexPointer(3, GL_FLOAT, 0, a.positions.data());
        glColorPointer(3, GL_FLOAT, 0, a.colours.data());
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(a.indices.size()), GL_UNSIGNED_INT, a.indices.data());
    });
}
BENCHMARK(BM_MesaFloorElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- Textures ----------------------------------------------------------------------------

// A 1024 x 1024 picture with detail everywhere (the decoder's work depends on it), as JPEG.
std::vector<uint8_t> detailedJpeg(int seed) {
    const int side = 1024;
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3);
    uint32_t noise = 2463534242u + static_cast<uint32_t>(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * side + x) * 3];
            p[0] = static_cast<uint8_t>((x + seed * 31) ^ (y >> 1));
            p[1] = static_cast<uint8_t>(128 + 100 * std::sin(0.02 * (x + y) + seed));
            p[2] = static_cast<uint8_t>(noise & 0x3F) + static_cast<uint8_t>(y / 8);
        }
    return encodeJpeg(pixels, side, side, JpegPixelFormat::Rgb,
                      {.quality = 90, .chroma = JpegChroma::Quarter, .accurateDct = false});
}

void BM_CreateSceneTextures(benchmark::State& state) {
    context();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_render_maps";
    std::filesystem::create_directories(dir);
    for (int i = 0; i <= 8; ++i) {
        const std::vector<uint8_t> jpeg = detailedJpeg(i);
        std::ofstream(dir / (i == 8 ? std::string("default.jpg") : "map" + std::to_string(i) + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    std::vector<TextureEntry> entries(8);
    for (int i = 0; i < 8; ++i) {
        entries[i].index = i;
        entries[i].fileName = "MAP" + std::to_string(i) + ".JPG";  // found through the case-insensitive fallback
    }
    for (auto _ : state) {
        Scene scene;
        for (TextureEntry& e : entries) scene.textures.push_back(&e);
        GLuint defaultName = 0;
        glGenTextures(1, &defaultName);
        const int32_t result = createSceneTextures(scene, defaultName, dir);
        glFinish();
        state.PauseTiming();
        if (result != 0) state.SkipWithError("texture creation failed");
        glDeleteTextures(1, &defaultName);
        for (TextureEntry& e : entries) glDeleteTextures(1, &e.textureName);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
    state.counters["maps"] = 8;
}
BENCHMARK(BM_CreateSceneTextures)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The decoding part of it: the eight maps decoded into one buffer, nothing uploaded.
void BM_DecodeEightMaps(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_render_decode";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 8; ++i) {
        const std::vector<uint8_t> jpeg = detailedJpeg(i);
        std::ofstream(dir / ("map" + std::to_string(i) + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    std::vector<uint8_t> buffer(jpegBufferSize(JpegPixelFormat::Rgb));
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            JpegSize size;
            if (decodeJpegFile(dir, "map" + std::to_string(i) + ".jpg", JpegPixelFormat::Rgb, buffer, size) != 0)
                state.SkipWithError("decoding failed");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DecodeEightMaps)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Mesa's software rasteriser mallocs its binning memory (about 10 MB for this scene) and
// vertex buffers per draw and frees them after; with glibc's default trim threshold the freed
// top of the heap goes back to the kernel and the next draw faults it in again, page by page,
// which costs more than everything else together once a frame has several draw calls (and
// whether it happens depends on the heap's layout). The program should keep its heap; the
// benchmark does so by default so that the figures compare drawing work. BENCH_DEFAULT_HEAP=1
// shows glibc's default behaviour.
int main(int argc, char** argv) {
    if (std::getenv("BENCH_DEFAULT_HEAP") == nullptr) mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
