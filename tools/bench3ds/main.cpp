// 3ds-bench: how long reading scene files takes — the plain read of the file into memory, the
// show's reader (Scene::load) and lib3ds on the same file — best of several runs, one line per
// file. A file refused only for want of a camera is timed as a copy with one added (named
// NAME+camera). With --generate and --keyframes, also on large files made from code. lib3ds
// runs in a child process with a time limit, so a file it crashes or hangs on is reported and
// the run goes on.
#include <CLI/CLI.hpp>

#include <lib3ds/file.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated_scene.h"
#include "scene/scene.h"
#include "writers/camera_copy.h"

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

// How lib3ds fared on a file.
struct Lib3dsOutcome {
    enum class Kind { Timed, Crashed, TimedOut } kind = Kind::Timed;
    double ms = 0.0;
    bool read = false;  // lib3ds returned a file (it gives none for files it refuses)
    int signal = 0;     // what ended a crashed child
};

// lib3ds reads hostile files out of bounds or loops on them, so it is timed in a child process
// with a time limit: a crash or a hang is reported for that file and the run goes on.
Lib3dsOutcome timeLib3ds(const std::string& path, int runs, double limitSeconds) {
    struct Message {
        double ms;
        int read;
    };
    Lib3dsOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) {
        outcome.kind = Lib3dsOutcome::Kind::Crashed;
        return outcome;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Message m{0.0, 0};
        m.ms = bestOf(runs, [&] {
            Lib3dsFileOwner owner(lib3ds_file_load(path.c_str()));
            m.read = owner.file != nullptr;
            return owner;
        });
        const ssize_t written = write(fds[1], &m, sizeof m);
        _exit(written == static_cast<ssize_t>(sizeof m) ? 0 : 1);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        outcome.kind = Lib3dsOutcome::Kind::Crashed;
        return outcome;
    }
    Message m{};
    size_t got = 0;
    bool timedOut = false;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitSeconds));
    while (got < sizeof m) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&m) + got, sizeof m - got);
        if (n <= 0) break;  // the child ended without a full answer
        got += static_cast<size_t>(n);
    }
    close(fds[0]);
    if (timedOut) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        outcome.kind = Lib3dsOutcome::Kind::TimedOut;
    } else if (got < sizeof m) {
        outcome.kind = Lib3dsOutcome::Kind::Crashed;
        outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    } else {
        outcome.ms = m.ms;
        outcome.read = m.read != 0;
    }
    return outcome;
}

struct Options {
    int runs = 9;
    bool withLib3ds = true;
    double lib3dsLimitSeconds = 20.0;
};

void benchmark(const std::string& path, const std::string& name, const Options& o) {
    const uint64_t bytes = std::filesystem::exists(path) ? std::filesystem::file_size(path) : 0;
    const double readMs = bestOf(o.runs, [&] { return plainRead(path); });
    int32_t result = 0;
    const double loadMs = bestOf(o.runs, [&] {
        auto scene = std::make_unique<player::Scene>();
        result = scene->load(path);
        return scene;
    });
    const double mbPerSecond = loadMs > 0 ? static_cast<double>(bytes) / 1e6 / (loadMs / 1e3) : 0.0;
    Lib3dsOutcome lib;
    if (o.withLib3ds) lib = timeLib3ds(path, o.runs, o.lib3dsLimitSeconds);
    const bool libTimed = o.withLib3ds && lib.kind == Lib3dsOutcome::Kind::Timed;
    char libMs[16] = "-", ratio[16] = "-";
    if (libTimed) {
        std::snprintf(libMs, sizeof libMs, "%.3f", lib.ms);
        if (loadMs > 0) std::snprintf(ratio, sizeof ratio, "%.1f", lib.ms / loadMs);
    }
    std::printf("%-44s %9llu %9.3f %9.3f %8.1f %9s %8.2f %8s %6d\n", name.c_str(),
                static_cast<unsigned long long>(bytes), readMs, loadMs, mbPerSecond, libMs,
                readMs > 0 ? loadMs / readMs : 0.0, ratio, result);
    if (o.withLib3ds) {
        switch (lib.kind) {
            case Lib3dsOutcome::Kind::Crashed:
                if (lib.signal != 0)
                    std::printf("  lib3ds: crashed (signal %d) on %s\n", lib.signal, name.c_str());
                else
                    std::printf("  lib3ds: crashed on %s\n", name.c_str());
                break;
            case Lib3dsOutcome::Kind::TimedOut:
                std::printf("  lib3ds: timed out after %.0f s on %s\n", o.lib3dsLimitSeconds, name.c_str());
                break;
            case Lib3dsOutcome::Kind::Timed:
                if (!lib.read) std::printf("  lib3ds: refused %s\n", name.c_str());
                break;
        }
    }
    std::fflush(stdout);
}

// Writes a generated file into the temporary directory, times it, and removes it unless kept.
bool benchmarkGenerated(const std::vector<uint8_t>& bytes, const std::string& name, const Options& o, bool keep) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("3ds-bench-" + name + ".3ds");
    if (!writeWhole(path, bytes)) return false;
    benchmark(path.string(), name, o);
    if (keep)
        std::fprintf(stderr, "generated file kept: %s\n", path.c_str());
    else
        std::filesystem::remove(path);
    return true;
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
    std::vector<int32_t> keyFrameObjects;
    int32_t keys = 200;
    bool keep = false;
    bool noLib3ds = false;
    Options options;
    app.add_option("FILE", files, "scene files to time");
    app.add_option("--generate", generate,
                   "also time a generated mesh-heavy file of at least this many vertices (e.g. 250000)");
    app.add_option("--keyframes", keyFrameObjects,
                   "also time generated key-frame-heavy files with these numbers of named objects, each "
                   "with its node (e.g. 500 or 1000,10000,50000)")
        ->delimiter(',')
        ->check(CLI::Range(1, 65000));
    app.add_option("--keys", keys, "keys per track of the key-frame-heavy files")->check(CLI::Range(1, 100000));
    app.add_option("--runs", options.runs, "runs per measurement; the best counts")->check(CLI::Range(1, 1000));
    app.add_option("--lib3ds-timeout", options.lib3dsLimitSeconds,
                   "seconds lib3ds may take on one file (all runs) before it is stopped")
        ->check(CLI::Range(0.1, 3600.0));
    app.add_flag("--keep", keep, "keep the generated files and print their paths");
    app.add_flag("--no-lib3ds", noLib3ds, "leave lib3ds out (for profiling the reader alone)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    options.withLib3ds = !noLib3ds;
    if (files.empty() && generate <= 0 && keyFrameObjects.empty()) {
        std::fprintf(stderr, "nothing to time: give scene files, --generate N or --keyframes N\n");
        return 2;
    }

    std::printf("%-44s %9s %9s %9s %8s %9s %8s %8s %6s\n", "name", "bytes", "read_ms", "load_ms", "MB/s",
                "lib3ds_ms", "load/rd", "lib/load", "result");
    const std::filesystem::path tempDir = std::filesystem::temp_directory_path();
    for (const std::string& file : files) {
        const std::string name = std::filesystem::path(file).filename().string();
        player::Scene probe;
        if (probe.load(file) != player::ErrorCode::NoCameras) {
            benchmark(file, name, options);
            continue;
        }
        // Refused for want of a camera after the counting pass alone: the whole load is timed
        // on a copy that has one.
        const std::optional<std::vector<uint8_t>> copy = player::withAddedCamera(readWhole(file), "BenchCamera");
        if (!copy) {
            benchmark(file, name, options);
            continue;
        }
        const std::filesystem::path copyPath = tempDir / ("3ds-bench-camera-" + name);
        if (!writeWhole(copyPath, *copy)) return 1;
        benchmark(copyPath.string(), name + "+camera", options);
        std::filesystem::remove(copyPath);
    }

    if (generate > 0 &&
        !benchmarkGenerated(player::generateLargeScene(generate), "generated-" + std::to_string(generate) + "-vertices",
                            options, keep))
        return 1;
    for (const int32_t objects : keyFrameObjects) {
        const std::string name = "keyframes-" + std::to_string(objects) + "-nodes-" + std::to_string(keys) + "-keys";
        if (!benchmarkGenerated(player::generateKeyFrameScene(objects, keys), name, options, keep)) return 1;
    }
    return 0;
}
