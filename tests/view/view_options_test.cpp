// The viewer's command line: what each option sets, which combinations it refuses and how it
// says so, and folders given as files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "view/view_options.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// What one parse gave: `exit` stays empty when the line is accepted and holds the exit code (2 in
// the refusals below) when it is refused; `err` is everything written to standard error meanwhile.
struct Parsed {
    std::optional<int> exit;
    ViewOptions options;
    std::string err;
};

// Runs one command line through the parser as a program would receive it and collects its result
// and its standard error.
Parsed parse(std::vector<std::string> args) {
    // The program name goes first as argv[0], so the given arguments start at index 1 as on a real
    // command line.
    args.insert(args.begin(), "3ds-view");
    // The pointers point into the strings of `args`, which is not changed again before the call,
    // so they stay valid through it.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed p;
    ::testing::internal::CaptureStderr();
    p.exit = parseViewCommandLine(static_cast<int>(argv.size()), argv.data(), p.options);
    p.err = ::testing::internal::GetCapturedStderr();
    return p;
}

// Each case parses its line, which must be accepted, then checks only the fields that case is
// about.
TEST(ViewOptions, EachOptionSetsItsValue) {
    struct Case {
        std::vector<std::string> args;
        std::function<void(const ViewOptions&)> check;
    };
    const std::vector<Case> cases = {
        {{"a.3ds"},
         [](const ViewOptions& o) {
             // The first case holds the defaults: window mode, key frames, Z up, azimuth 35,
             // elevation 25, distance 1, no grid, axes or watching.
             EXPECT_EQ(o.mode, ViewMode::Window);
             EXPECT_EQ(o.files, std::vector<fs::path>{"a.3ds"});
             EXPECT_EQ(o.settings.pose, Pose::Keyframes);
             EXPECT_EQ(o.settings.up, UpAxis::Z);
             EXPECT_FLOAT_EQ(o.settings.angles.azimuth, 35.0f);
             EXPECT_FLOAT_EQ(o.settings.angles.elevation, 25.0f);
             EXPECT_FLOAT_EQ(o.settings.angles.distance, 1.0f);
             EXPECT_FALSE(o.settings.background.transparent);
             EXPECT_FALSE(o.settings.grid || o.settings.axes || o.watch || o.anglesGiven);
         }},
        {{"a.3ds", "b.3ds", "--watch"},
         [](const ViewOptions& o) {
             EXPECT_EQ(o.files, (std::vector<fs::path>{"a.3ds", "b.3ds"}));
             EXPECT_TRUE(o.watch);
         }},
        {{"a.3ds", "--pose", "modelled"}, [](const ViewOptions& o) { EXPECT_EQ(o.settings.pose, Pose::Modelled); }},
        {{"a.3ds", "--pose", "KeyFrames"}, [](const ViewOptions& o) { EXPECT_EQ(o.settings.pose, Pose::Keyframes); }},
        {{"a.3ds", "--up", "y"}, [](const ViewOptions& o) { EXPECT_EQ(o.settings.up, UpAxis::Y); }},
        {{"a.3ds", "--up", "X"}, [](const ViewOptions& o) { EXPECT_EQ(o.settings.up, UpAxis::X); }},
        {{"a.3ds", "--still", "o.png", "--azimuth", "-120.5", "--elevation", "90", "--distance", "2.5"},
         [](const ViewOptions& o) {
             EXPECT_EQ(o.mode, ViewMode::Still);
             EXPECT_FLOAT_EQ(o.settings.angles.azimuth, -120.5f);
             EXPECT_FLOAT_EQ(o.settings.angles.elevation, 90.0f);
             EXPECT_FLOAT_EQ(o.settings.angles.distance, 2.5f);
             // Any of the angle options marks the angles as given; the default case leaves this
             // false.
             EXPECT_TRUE(o.anglesGiven);
         }},
        {{"a.3ds", "--capture", "d/", "--elevation", "-10", "--camera", "orbit"},
         [](const ViewOptions& o) {
             EXPECT_FLOAT_EQ(o.settings.angles.elevation, -10.0f);
             EXPECT_EQ(o.camera, "orbit");
         }},
        {{"a.3ds", "--background", "#FF8000"},
         [](const ViewOptions& o) {
             // #FF8000 gives red 0xFF = 255 / 255 = 1.0, green 0x80 = 128, so 128 / 255 ≈ 0.502,
             // and blue 0.
             EXPECT_FLOAT_EQ(o.settings.background.red, 1.0f);
             EXPECT_NEAR(o.settings.background.green, 128 / 255.0f, 1e-6f);
             EXPECT_FLOAT_EQ(o.settings.background.blue, 0.0f);
         }},
        {{"a.3ds", "--background", "fff"}, [](const ViewOptions& o) { EXPECT_FLOAT_EQ(o.settings.background.green, 1.0f); }},
        {{"a.3ds", "--background", "White"}, [](const ViewOptions& o) { EXPECT_FLOAT_EQ(o.settings.background.red, 1.0f); }},
        {{"a.3ds", "--still", "o.png", "--background", "transparent"},
         [](const ViewOptions& o) { EXPECT_TRUE(o.settings.background.transparent); }},
        {{"a.3ds", "--grid", "--axes"}, [](const ViewOptions& o) { EXPECT_TRUE(o.settings.grid && o.settings.axes); }},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Parsed p = parse(c.args);
        // Asserting first keeps a refused line from running its checks on options the parser left
        // half set.
        ASSERT_FALSE(p.exit.has_value()) << p.err;
        c.check(p.options);
    }
}

// Every refusal exits with 2; the message is matched as a part of the error output, so both
// distance limits share the prefix "--distance must be a factor above 0".
TEST(ViewOptions, RefusalsNameTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"a.3ds", "--pose", "bent"}, "--pose must be keyframes or modelled, not \"bent\""},
        {{"a.3ds", "--up", "w"}, "--up must be x, y or z, not \"w\""},
        {{"a.3ds", "--azimuth", "north"}, "--azimuth must be a number of degrees"},
        {{"a.3ds", "--azimuth", "inf"}, "--azimuth must be a number of degrees"},
        {{"a.3ds", "--elevation", "91"}, "--elevation must be a number of degrees from -90 to 90"},
        {{"a.3ds", "--distance", "0"}, "--distance must be a factor above 0"},
        {{"a.3ds", "--distance", "51"}, "--distance must be a factor above 0 and at most 50"},
        {{"a.3ds", "--background", "#12345"}, "--background must be #RRGGBB"},
        {{"a.3ds", "--background", "#12345g"}, "--background must be #RRGGBB"},
        {{"a.3ds", "--background", "transparent"}, "--background transparent goes with --still"},
        {{"a.3ds", "--capture", "d/", "--background", "transparent"}, "--background transparent goes with --still"},
        {{"a.3ds", "--still", "o.png", "--azimuth", "10", "--camera", "Cam"}, "leave out --camera Cam"},
        {{"a.3ds", "b.3ds", "--still", "o.png"}, "--still takes one file, not 2"},
        {{"a.3ds", "--capture", "d/", "--watch"}, "--watch goes with the window, not with --capture"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Parsed p = parse(c.args);
        ASSERT_TRUE(p.exit.has_value());
        EXPECT_EQ(*p.exit, 2);
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    }
}

// A folder stands for its .3ds files (any case), sorted, in its place among the files; an empty
// one is refused.
TEST(ViewOptions, FoldersGiveTheirSceneFiles) {
    test::TempDir dir;
    fs::create_directory(dir / "models");
    // A folder whose name ends in .3ds is not taken as a scene file.
    fs::create_directory(dir / "models" / "inner.3ds");  // a folder, not a file
    fs::create_directory(dir / "empty");
    // Empty files are enough; the upper-case .3DS counts, while notes.txt and c.3ds.bak are left
    // out.
    for (const char* name : {"b.3DS", "a.3ds", "notes.txt", "c.3ds.bak"}) test::writeFile(dir / "models" / name, {});
    // first.3ds and last.3ds do not exist, and they still come back unchanged as given.
    const Parsed p = parse({(dir / "first.3ds").string(), (dir / "models").string(), (dir / "last.3ds").string()});
    ASSERT_FALSE(p.exit.has_value()) << p.err;
    // The folder's files take its place between the other two, sorted so that a.3ds comes before
    // b.3DS.
    EXPECT_EQ(p.options.files, (std::vector<fs::path>{dir / "first.3ds", dir / "models" / "a.3ds", dir / "models" / "b.3DS",
                                                      dir / "last.3ds"}));
    // A folder that holds no scene file refuses the whole line.
    const Parsed empty = parse({(dir / "empty").string()});
    ASSERT_TRUE(empty.exit.has_value());
    EXPECT_NE(empty.err.find("holds no .3ds file"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace player
