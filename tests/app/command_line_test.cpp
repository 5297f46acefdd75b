// The player's command line: good arguments and what they set, bad ones refused with exit code
// 2 and a message naming the option, the show directory chosen without --data, and the orders
// checked against the module before anything else is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "support/fixture_show.h"
#include "support/test_files.h"

namespace player {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

ProgramInfo testProgram() {
    ProgramInfo info;
    info.version = "9.8.7";
    info.workingDir = ".";
    return info;
}

// An empty exitCode means parsing let the program go on with commandLine filled in. A value is the
// code the program should exit with: 0 after --help or --version, ExitCode::BadInput after a
// refusal.
struct Parsed {
    std::optional<int> exitCode;
    CommandLine commandLine;
    std::string out, err;
};

// args is taken by value and never changed after argv is built, so the c_str pointers in argv stay
// valid through the call. The program name goes in front because argv[0] is the program, as in a
// real argv. Both streams are captured, so the parser's messages can be checked and do not clutter
// the test output.
Parsed parse(std::vector<std::string> args, const ProgramInfo& info = testProgram()) {
    args.insert(args.begin(), "3ds-player");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed result;
    CaptureStdout();
    CaptureStderr();
    result.exitCode = parseCommandLine(static_cast<int>(argv.size()), argv.data(), info, result.commandLine);
    result.err = GetCapturedStderr();
    result.out = GetCapturedStdout();
    return result;
}

// Labels each case for SCOPED_TRACE, so a failure names its arguments. For example {"--fps", "7"}
// gives "--fps 7", and no arguments give "".
std::string joined(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    return text;
}

// Each row gives only the arguments after the program name; the other fields are what the parse
// must set for them. A row that leaves out an option expects its default: Play mode, not windowed,
// start order 0, toOrder -1, 60 fps, 640x480 and an empty output.
TEST(CommandLineTest, GoodArgumentsSetTheirFields) {
    test::TempDir dir;
    const std::string data = dir.path().string();
    struct Case {
        std::vector<std::string> args;
        RunMode mode;
        bool windowed;
        int startOrder, toOrder, fps, width, height;
        std::string output;
    };
    // The rows also cover these edge cases. Extensions and the size separator are matched whatever
    // their case ("show.WebM", "sheet.PNG", "1X1"). 1000 fps and a 1x1 size are the limits and are
    // accepted. The existing temporary directory is accepted without a trailing slash. A space
    // inside a file name is accepted.
    const Case cases[] = {
        {{}, RunMode::Play, false, 0, -1, 60, 640, 480, ""},
        {{"--windowed"}, RunMode::Play, true, 0, -1, 60, 640, 480, ""},
        {{"--fullscreen", "--start-order", "12"}, RunMode::Play, false, 12, -1, 60, 640, 480, ""},
        {{"--capture", "frames/"}, RunMode::Capture, false, 0, -1, 60, 640, 480, "frames/"},
        {{"--capture", data}, RunMode::Capture, false, 0, -1, 60, 640, 480, data},
        {{"--capture", "show.mp4", "--fps", "7", "--size", "160x120", "--start-order", "2", "--to-order", "5"},
         RunMode::Capture, false, 2, 5, 7, 160, 120, "show.mp4"},
        {{"--capture", "show.WebM", "--size", "1X1", "--fps", "1000"}, RunMode::Capture, false, 0, -1, 1000, 1, 1,
         "show.WebM"},
        {{"--capture", "a b.mkv", "--to-order", "43"}, RunMode::Capture, false, 0, 43, 60, 640, 480, "a b.mkv"},
        {{"--contact-sheet", "sheet.PNG", "--size", "240x180", "--fps", "30"}, RunMode::ContactSheet, false, 0, -1,
         30, 240, 180, "sheet.PNG"},
    };
    // A good parse must also leave stderr empty. dataDir stays unset because no row passes --data.
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_FALSE(p.exitCode.has_value()) << p.err;
        const CommandLine& cl = p.commandLine;
        EXPECT_EQ(cl.mode, c.mode);
        EXPECT_EQ(cl.play.windowed, c.windowed);
        EXPECT_EQ(cl.play.startOrder, c.startOrder);
        EXPECT_EQ(cl.toOrder, c.toOrder);
        EXPECT_EQ(cl.fps, c.fps);
        EXPECT_EQ(cl.width, c.width);
        EXPECT_EQ(cl.height, c.height);
        EXPECT_EQ(cl.output.string(), c.output);
        EXPECT_FALSE(cl.dataDir.has_value());
        EXPECT_EQ(p.err, "");
    }

    // A display mode with a capture is no error (a wrapper may add it), but it is said.
    const Parsed windowedCapture = parse({"--windowed", "--capture", "o/"});
    // The parse still goes on in Capture mode; --windowed only adds a warning on stderr.
    ASSERT_FALSE(windowedCapture.exitCode.has_value()) << windowedCapture.err;
    EXPECT_EQ(windowedCapture.commandLine.mode, RunMode::Capture);
    EXPECT_NE(windowedCapture.err.find("--windowed has no effect with --capture"), std::string::npos)
        << windowedCapture.err;

    // The display's options.
    struct DisplayCase {
        // interactive and watch default to false, so the first four rows can leave them out.
        std::vector<std::string> args;
        bool windowed;
        int windowWidth, windowHeight;
        bool sharp, vsync, printFps;
        bool interactive = false, watch = false;
    };
    // The second row shows that --window-size alone turns windowed on. vsync is on unless
    // --no-vsync is given, and the window is 640x480 unless --window-size is given.
    const DisplayCase displayCases[] = {
        {{}, false, 640, 480, false, true, false},
        {{"--window-size", "1280x960"}, true, 1280, 960, false, true, false},
        {{"--windowed", "--window-size", "300X200", "--no-vsync"}, true, 300, 200, false, false, false},
        {{"--sharp", "--print-fps"}, false, 640, 480, true, true, true},
        {{"--interactive"}, false, 640, 480, false, true, false, true, false},
        {{"--interactive", "--watch", "--windowed"}, true, 640, 480, false, true, false, true, true},
    };
    for (const DisplayCase& c : displayCases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_FALSE(p.exitCode.has_value()) << p.err;
        EXPECT_EQ(p.commandLine.play.windowed, c.windowed);
        EXPECT_EQ(p.commandLine.play.windowWidth, c.windowWidth);
        EXPECT_EQ(p.commandLine.play.windowHeight, c.windowHeight);
        EXPECT_EQ(p.commandLine.play.sharp, c.sharp);
        EXPECT_EQ(p.commandLine.play.vsync, c.vsync);
        EXPECT_EQ(p.commandLine.play.printFps, c.printFps);
        EXPECT_EQ(p.commandLine.play.interactive, c.interactive);
        EXPECT_EQ(p.commandLine.play.watch, c.watch);
    }
    // --sharp, like --windowed, is warned about under --capture but not refused.
    const Parsed sharpCapture = parse({"--capture", "o/", "--sharp"});
    ASSERT_FALSE(sharpCapture.exitCode.has_value()) << sharpCapture.err;
    EXPECT_NE(sharpCapture.err.find("--sharp has no effect with --capture"), std::string::npos) << sharpCapture.err;

    // --data is kept in dataDir as the given path. This parse accepts it because the directory
    // exists; the refusal cases show that a missing path is rejected.
    const Parsed withData = parse({"--data", data, "--windowed"});
    ASSERT_FALSE(withData.exitCode.has_value()) << withData.err;
    ASSERT_TRUE(withData.commandLine.dataDir.has_value());
    EXPECT_EQ(*withData.commandLine.dataDir, dir.path());
    // captureSettings() carries the parsed fps and size over; this parse's exit code is not
    // checked here.
    const CaptureSettings settings = parse({"--capture", "x/", "--fps", "24", "--size", "320x200"}).commandLine.captureSettings();
    EXPECT_EQ(settings.fps, 24);
    EXPECT_EQ(settings.width, 320);
    EXPECT_EQ(settings.height, 200);
}

TEST(CommandLineTest, BadArgumentsAreRefusedWithExitCodeTwoAndAMessage) {
    test::TempDir dir;
    // A regular file, so that --data given a file can be shown to be refused just like a missing
    // path.
    const std::string file = (dir.path() / "plain.txt").string();
    test::writeFile(file, std::vector<uint8_t>{'x'});
    struct Case {
        std::vector<std::string> args;
        std::string message;  // part of what stderr must say
    };
    // The ranges are: --start-order a whole number from 0 to 65535; --fps a whole number from 1 to
    // 1000; each side of --size or --window-size from 1 to 8192, with exactly two parts.
    // --to-order must be later than the start order, so "--to-order 0" fails against the default
    // start of 0, and 5 after 5 fails too. A capture output needs an existing directory, a
    // trailing slash or a known video extension, and "" is refused. A contact sheet must be a .png
    // and takes neither order option.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--start-order"}, "--start-order"},
        {{"--start-order", "twelve"}, "--start-order must be a pattern order from 0 to 65535, not \"twelve\""},
        {{"--start-order", "-1"}, "--start-order"},
        {{"--start-order", "65536"}, "--start-order"},
        {{"--capture", "o/", "--fps", "0"}, "--fps must be a whole number of frames per second from 1 to 1000, not \"0\""},
        {{"--capture", "o/", "--fps", "2.5"}, "--fps"},
        {{"--capture", "o/", "--fps", "1001"}, "--fps"},
        {{"--capture", "o/", "--size", "0x5"}, "--size must be WIDTHxHEIGHT with each side from 1 to 8192 pixels, not \"0x5\""},
        {{"--capture", "o/", "--size", "640"}, "--size"},
        {{"--capture", "o/", "--size", "640x480x3"}, "--size"},
        {{"--capture", "o/", "--size", "9000x10"}, "--size"},
        {{"--capture", "o/", "--to-order", "0"}, "--to-order"},
        {{"--capture", "o/", "--start-order", "5", "--to-order", "5"}, "--to-order 5 must come after --start-order 5"},
        {{"--data", (dir.path() / "nowhere").string()}, "no such directory"},
        {{"--data", file}, "no such directory"},
        {{"--capture", "show.avi"}, "--capture: \"show.avi\" is neither a directory"},
        {{"--capture", (dir.path() / "noextension").string()}, "--capture"},
        {{"--capture", ""}, "--capture"},
        {{"--fps", "30"}, "--fps goes with --capture or --contact-sheet"},
        {{"--size", "320x240"}, "--size goes with --capture or --contact-sheet"},
        {{"--to-order", "3"}, "--to-order goes with --capture or --contact-sheet"},
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen: choose one"},
        {{"--window-size", "640x480", "--fullscreen"}, "--window-size and --fullscreen: choose one"},
        {{"--window-size", "640"}, "--window-size must be WIDTHxHEIGHT with each side from 1 to 8192 pixels"},
        {{"--window-size", "0x480"}, "--window-size"},
        {{"--capture", "o/", "--contact-sheet", "s.png"}, "choose one"},
        {{"--contact-sheet", "sheet.jpg"}, "the sheet is a .png file"},
        {{"--contact-sheet", "s.png", "--start-order", "3"}, "--start-order"},
        {{"--contact-sheet", "s.png", "--to-order", "3"}, "--to-order"},
        {{"--watch"}, "--watch goes with --interactive"},
        {{"--interactive", "--capture", "o/"}, "--interactive and --capture: choose one"},
        {{"--interactive", "--contact-sheet", "s.png"}, "--interactive and --contact-sheet: choose one"},
    };
    // Besides the option-specific message, every refusal must mention --help on stderr.
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        const Parsed p = parse(c.args);
        ASSERT_TRUE(p.exitCode.has_value());
        EXPECT_EQ(*p.exitCode, ExitCode::BadInput);
        EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
        EXPECT_NE(p.err.find("--help"), std::string::npos) << "the refusal points to --help";
    }
}

// --help exits with 0 and prints to stdout, not stderr. Each option in this list must appear in
// that text.
TEST(CommandLineTest, HelpAndVersionPrintAndExitWithZero) {
    const Parsed help = parse({"--help"});
    ASSERT_TRUE(help.exitCode.has_value());
    EXPECT_EQ(*help.exitCode, 0);
    for (const char* option : {"--data", "--windowed", "--fullscreen", "--start-order", "--capture", "--fps", "--size",
                               "--to-order", "--contact-sheet", "--version", "--window-size", "--sharp", "--no-vsync",
                               "--print-fps"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from --help";

    // The version line is the program name followed by the version from testProgram.
    const Parsed version = parse({"--version"});
    ASSERT_TRUE(version.exitCode.has_value());
    EXPECT_EQ(*version.exitCode, 0);
    EXPECT_NE(version.out.find("3ds-player 9.8.7"), std::string::npos) << version.out;
}

// findDefaultShow takes the working directory if it holds the module. Otherwise it takes the first
// built directory in the list that holds the module. If none does, it gives nullopt.
TEST(CommandLineTest, DefaultShowIsTheWorkingDirectoryWithTheModuleThenTheBuiltShow) {
    test::TempDir root;
    const auto withModule = root.path() / "here";
    const auto empty = root.path() / "empty";
    const auto built = root.path() / "built";
    const auto builtUpper = root.path() / "upper";
    // "missing" is deliberately never created.
    for (const auto& d : {withModule, empty, built, builtUpper}) std::filesystem::create_directories(d);
    const std::vector<uint8_t> module = test::fixtureModuleBytes(2);
    test::writeFile(withModule / "m3_2.xm", module);
    test::writeFile(built / "m3_2.xm", module);
    test::writeFile(builtUpper / "M3_2.XM", module);  // found whatever the letter case, as every asset is

    const auto missing = root.path() / "missing";
    // The working directory wins even though the built directory also holds the module.
    EXPECT_EQ(findDefaultShow(withModule, {built}), withModule);
    // A listed directory that does not exist is skipped, and the next one is tried.
    EXPECT_EQ(findDefaultShow(empty, {missing, built}), built);
    // Both built directories hold the module, so their order in the list decides; the upper-case
    // file name still matches.
    EXPECT_EQ(findDefaultShow(empty, {builtUpper, built}), builtUpper);
    // Being listed is not enough: a directory without the module never qualifies, and nor does an
    // empty list.
    EXPECT_EQ(findDefaultShow(empty, {missing, empty}), std::nullopt);
    EXPECT_EQ(findDefaultShow(empty, {}), std::nullopt);
}

// settleCommandLine with the fixture show built beside the program.
class SettleTest : public testing::Test {
protected:
    // The working directory is the temporary root, which holds no module itself, only the show
    // subdirectory. So settling falls through to builtShowDirs. The first of those does not exist,
    // which leaves show_ as the choice.
    void SetUp() override {
        show_ = dir_.path() / "show";
        ASSERT_TRUE(test::writeFixtureShow(show_, 43));
        info_ = testProgram();
        info_.workingDir = dir_.path();
        info_.builtShowDirs = {dir_.path() / "nothing-here", show_};
    }

    struct Settled {
        std::optional<int> exitCode;
        CommandLine commandLine;
        std::string err;
    };
    // The parse must succeed first; EXPECT rather than ASSERT lets settle still return.
    // settleCommandLine then works on the parsed CommandLine, and only its stderr is captured.
    Settled settle(std::vector<std::string> args) {
        Parsed p = parse(std::move(args), info_);
        EXPECT_FALSE(p.exitCode.has_value()) << p.err;
        Settled s;
        s.commandLine = p.commandLine;
        CaptureStderr();
        s.exitCode = settleCommandLine(s.commandLine, info_);
        s.err = GetCapturedStderr();
        return s;
    }

    test::TempDir dir_;
    std::filesystem::path show_;
    ProgramInfo info_;
};

// With no --data, settling fills play.dataDir with the built show and names it on stderr.
TEST_F(SettleTest, TheChosenShowDirectoryIsSaid) {
    // Not in the working directory: the built show, and stderr names it.
    const Settled built = settle({});
    ASSERT_FALSE(built.exitCode.has_value()) << built.err;
    EXPECT_EQ(built.commandLine.play.dataDir, show_);
    EXPECT_NE(built.err.find("show data from " + show_.string()), std::string::npos) << built.err;

    // --data wins over everything.
    const auto other = dir_.path() / "other";
    ASSERT_TRUE(test::writeFixtureShow(other, 3));
    // info_ still lists show_ as a built directory, yet play.dataDir takes the --data path.
    const Settled given = settle({"--data", other.string(), "--start-order", "2"});
    ASSERT_FALSE(given.exitCode.has_value()) << given.err;
    EXPECT_EQ(given.commandLine.play.dataDir, other);
    // The orders are the start-up's to check (it opens the module first): settling opens nothing.
    const Settled beyond = settle({"--data", other.string(), "--start-order", "3"});
    EXPECT_FALSE(beyond.exitCode.has_value()) << beyond.err;
}

TEST_F(SettleTest, NoModuleMeansNothingToPlay) {
    // Neither the working directory nor the only listed directory holds a module. Settling
    // therefore ends with ExitCode::Failure, and the message points the user to --data.
    info_.builtShowDirs = {dir_.path() / "nothing-here"};
    const Settled none = settle({});
    EXPECT_EQ(none.exitCode, ExitCode::Failure);
    EXPECT_NE(none.err.find("no show to play"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("--data"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace player
