// 3ds-bench on hostile files: lib3ds runs in a child process, so a file it crashes or hangs on
// is reported as such and the benchmark goes on to the next file and exits normally.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/player_process.h"
#include "support/test_files.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// PLAYER_BINARY_DIR is a string literal joined to the path at compile time.
const char* const kBench = PLAYER_BINARY_DIR "/bin/3ds-bench";

struct BenchRun {
    int status = -1;
    std::string out;
};

BenchRun runBench(const std::vector<std::string>& args) {
    std::string command = kBench;
    // Each argument is wrapped in single quotes so that the shell passes temporary paths whole; an
    // argument must not itself contain a single quote.
    for (const std::string& a : args) command += " '" + a + "'";
    // stderr is merged into stdout, so the report lines and lib3ds's complaints are searched as
    // one text.
    command += " 2>&1";
    const test::CommandOutput output = test::runCommand(command);
    return BenchRun{output.status, output.out};
}

MeshDesc triangle(const char* name) {
    MeshDesc m;
    m.name = name;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.faces = {{0, 1, 2, 0}};
    return m;
}

// main { editor { camera, triangle, extra } then `after` }.
std::vector<uint8_t> scene(const ChunkWriter::Body& extra, const ChunkWriter::Body& after = {}) {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50);
            e.namedMesh(triangle("Tri"));
            // extra and after may be empty, and are then skipped, which gives the plain valid
            // scene.
            if (extra) extra(e);
        });
        if (after) after(m);
    });
    return w.bytes();
}

std::vector<uint8_t> keyFramerOfLength(uint32_t length) {
    return scene({}, [&](ChunkWriter& m) {
        // beginWithLength declares `length` in the chunk header whatever is written after it, so
        // the KeyFramer chunk holds only four bytes while claiming 7, 0x7FFFFFFF or 0xFFFFFFFF.
        m.beginWithLength(static_cast<uint16_t>(ChunkId::KeyFramer), length);
        m.u32(0);
        m.end();
    });
}

std::vector<uint8_t> vertexListOfLength(uint32_t length) {
    return scene([&](ChunkWriter& e) {
        e.chunk(ChunkId::NamedObject, [&](ChunkWriter& o) {
            o.name("Bad");
            o.chunk(ChunkId::TriangleMesh, [&](ChunkWriter& t) {
                t.beginWithLength(static_cast<uint16_t>(ChunkId::VertexList), length);
                // A vertex count of 3 with no coordinates after it, inside a chunk that declares
                // 0, 5 or 6 bytes.
                t.u16(3);
                t.end();
            });
        });
    });
}

std::vector<uint8_t> namedObjectsThreeDeep() {
    // NamedObject chunks nested three deep, with the only mesh in the innermost one.
    return scene([](ChunkWriter& e) {
        e.chunk(ChunkId::NamedObject, [](ChunkWriter& a) {
            a.name("Outer");
            a.chunk(ChunkId::NamedObject, [](ChunkWriter& b) {
                b.name("Middle");
                b.chunk(ChunkId::NamedObject, [](ChunkWriter& c) {
                    c.name("Inner");
                    c.chunk(ChunkId::TriangleMesh, [](ChunkWriter& t) {
                        const Vector v[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                        t.vertexList(v);
                    });
                });
            });
        });
    });
}

TEST(Bench3ds, HostileFilesAreReportedAndTheRunGoesOn) {
    // The benchmark is built only where lib3ds is present, so its absence skips the test rather
    // than failing it.
    if (!fs::exists(kBench)) GTEST_SKIP() << "3ds-bench is not built (it needs lib3ds)";
    test::TempDir dir;
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"keyframer-7.3ds", keyFramerOfLength(7)},
        {"keyframer-7fffffff.3ds", keyFramerOfLength(0x7FFFFFFF)},
        {"keyframer-ffffffff.3ds", keyFramerOfLength(0xFFFFFFFF)},
        {"vertices-0.3ds", vertexListOfLength(0)},
        {"vertices-5.3ds", vertexListOfLength(5)},
        {"vertices-6.3ds", vertexListOfLength(6)},
        {"nested-objects.3ds", namedObjectsThreeDeep()},
        {"valid.3ds", scene({})},
    };
    // One run per file, with lib3ds given a limit of 2 through --lib3ds-timeout, so that a hanging
    // file cannot stall the whole run.
    std::vector<std::string> args = {"--runs", "1", "--lib3ds-timeout", "2"};
    for (const auto& f : files) {
        // All files are written first and passed together, so one process meets every hostile file
        // in a single run.
        test::writeFile(dir / f.name, f.bytes);
        args.push_back((dir / f.name).string());
    }
    const BenchRun run = runBench(args);
    // A nonzero status means the benchmark itself stopped or failed on some file instead of
    // reporting it and going on.
    EXPECT_EQ(run.status, 0) << run.out;
    // One row per file, and whatever went wrong with lib3ds said on a line of its own.
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // Searching for a newline followed by the name finds a row that starts with the file's
        // name, not a mention of it elsewhere in a line.
        const size_t row = run.out.find(std::string("\n") + f.name);
        ASSERT_NE(row, std::string::npos) << run.out;
    }
    const size_t valid = run.out.find("\nvalid.3ds");
    // The row runs from after its newline to the next one; if it is the last line with no newline,
    // find gives npos and substr takes the rest of the output.
    const std::string validRow = run.out.substr(valid + 1, run.out.find('\n', valid + 1) - valid - 1);
    // A " - " in the valid file's row is taken to mean that lib3ds gave no time for it.
    EXPECT_EQ(validRow.find(" - "), std::string::npos) << "lib3ds timed the valid file: " << validRow;
    size_t reported = 0;
    for (const char* what : {"lib3ds: crashed", "lib3ds: timed out", "lib3ds: refused"})
        for (size_t at = run.out.find(what); at != std::string::npos; at = run.out.find(what, at + 1)) ++reported;
    EXPECT_GE(reported, 1u) << run.out;
    // The full report is printed so that the figures can be seen in the test log.
    std::printf("%s", run.out.c_str());
}

}  // namespace
}  // namespace player
