// 3ds-bench: how long reading scene files takes — the plain read of the file into memory, the
// show's reader (Scene::load) and lib3ds on the same file — best of several runs, one line per
// file. A file refused only for want of a camera is timed as a copy with one added (named
// NAME+camera). With --generate, also on a large file made from code.
#include <CLI/CLI.hpp>

#include <lib3ds/file.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "writers/camera_copy.h"
#include "generated_scene.h"
#include "scene/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// The plain read that every load starts with, as fast as it goes: the whole file into one
// buffer that is not zero-filled first (the scene's load reads the same way).
std::unique_ptr<uint8_t[]> plainRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    const std::streamoff size = in.tellg();
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size > 0 ? size : 0));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(size > 0 ? size : 0));
    return bytes;
}

std::vector<uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(out);
}

// Best time of `runs` calls of `work`, in milliseconds; what `work` returns is kept alive until
// after the clock stops, so freeing it is not timed.
template <class Work>
double bestOf(int runs, Work work) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const Clock::time_point start = Clock::now();
        auto result = work();
        const Clock::time_point stop = Clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
        (void)result;
    }
    return best;
}

struct Lib3dsFileOwner {
    Lib3dsFile* file = nullptr;
    explicit Lib3dsFileOwner(Lib3dsFile* f) : file(f) {}
    Lib3dsFileOwner(Lib3dsFileOwner&& o) noexcept : file(o.file) { o.file = nullptr; }
    ~Lib3dsFileOwner() {
        if (file != nullptr) lib3ds_file_free(file);
    }
};

void benchmark(const std::string& path, const std::string& name, int runs, bool withLib3ds) {
    const uint64_t bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    const double readMs = bestOf(runs, [&] { return plainRead(path); });
    int32_t result = 0;
    const double loadMs = bestOf(runs, [&] {
        auto scene = std::make_unique<player::Scene>();
        result = scene->load(path);
        return scene;
    });
    const double lib3dsMs =
        withLib3ds ? bestOf(runs, [&] { return Lib3dsFileOwner(lib3ds_file_load(path.c_str())); }) : 0.0;
    std::printf("%-44s %9llu %9.3f %9.3f %9.3f %8.2f %8.1f %6d\n", name.c_str(),
                static_cast<unsigned long long>(bytes), readMs, loadMs, lib3dsMs,
                readMs > 0 ? loadMs / readMs : 0.0, loadMs > 0 ? lib3dsMs / loadMs : 0.0, result);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process: otherwise each run takes page faults for memory the
    // previous run gave back, and which measurement pays for them depends on the order they run.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);

    CLI::App app{"Times the plain read, the show's reader and lib3ds on scene files."};
    std::vector<std::string> files;
    int32_t generate = 0;
    int runs = 9;
    bool keep = false;
    bool noLib3ds = false;
    app.add_option("FILE", files, "scene files to time");
    app.add_option("--generate", generate,
                   "also time a generated file of at least this many vertices (e.g. 250000)");
    app.add_option("--runs", runs, "runs per measurement; the best counts")->check(CLI::Range(1, 1000));
    app.add_flag("--keep", keep, "keep the generated file and print its path");
    app.add_flag("--no-lib3ds", noLib3ds, "leave lib3ds out (for profiling the reader alone)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (files.empty() && generate <= 0) {
        std::fprintf(stderr, "nothing to time: give scene files or --generate N\n");
        return 2;
    }

    std::printf("%-44s %9s %9s %9s %9s %8s %8s %6s\n", "name", "bytes", "read_ms", "load_ms", "lib3ds_ms",
                "load/rd", "lib/load", "result");
    const std::filesystem::path tempDir = std::filesystem::temp_directory_path();
    for (const std::string& file : files) {
        const std::string name = std::filesystem::path(file).filename().string();
        player::Scene probe;
        if (probe.load(file) != player::ErrorCode::NoCameras) {
            benchmark(file, name, runs, !noLib3ds);
            continue;
        }
        // Refused for want of a camera after the counting pass alone: the whole load is timed
        // on a copy that has one.
        const std::optional<std::vector<uint8_t>> copy = player::withAddedCamera(readWhole(file), "BenchCamera");
        if (!copy) {
            benchmark(file, name, runs, !noLib3ds);
            continue;
        }
        const std::filesystem::path copyPath = tempDir / ("3ds-bench-camera-" + name);
        if (!writeWhole(copyPath, *copy)) return 1;
        benchmark(copyPath.string(), name + "+camera", runs, !noLib3ds);
        std::filesystem::remove(copyPath);
    }

    if (generate > 0) {
        const std::vector<uint8_t> bytes = player::generateLargeScene(generate);
        const std::filesystem::path path = tempDir / ("3ds-bench-" + std::to_string(generate) + ".3ds");
        if (!writeWhole(path, bytes)) return 1;
        benchmark(path.string(), "generated-" + std::to_string(generate) + "-vertices", runs, !noLib3ds);
        if (keep)
            std::fprintf(stderr, "generated file kept: %s\n", path.c_str());
        else
            std::filesystem::remove(path);
    }
    return 0;
}
