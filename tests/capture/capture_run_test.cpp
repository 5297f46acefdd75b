// The capture mode end to end, through the built player: the frame table follows the music at
// each frame's own time, two runs give the same bytes, the show's end, videos through ffmpeg,
// every way a capture can fail, SIGINT, and the contact sheet. Runs on the default show when it
// is built, otherwise on the fixture show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_timing.h"
#include "platform/music/music_engine.h"
#include "support/fixture_show.h"
#include "support/player_process.h"
#include "support/test_files.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace player {
namespace {

namespace fs = std::filesystem;

// The path is joined at compile time from the build directory macro; SetUp skips every test in the
// fixture when nothing exists there.
const fs::path kPlayer = PLAYER_BINARY_DIR "/bin/3ds-player";

using test::PlayerRun;

// Runs the player with `args` and extra environment entries ("NAME=value", replacing any
// inherited one). With `sigintWatch`, sends SIGINT once that file has `sigintAfterLines` lines.
PlayerRun runPlayer(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                    const fs::path& sigintWatch = {}, int sigintAfterLines = 0) {
    // The extra environment entries go to the child only, so a test can change PATH without
    // touching its own process.
    test::PlayerProcess process(kPlayer, args, env);
    // SIGINT is sent only when a watch file was given and waitUntil reports that the file reached
    // the wanted line count; otherwise the player runs to its own end.
    if (!sigintWatch.empty() &&
        process.waitUntil([&] { return test::countLines(sigintWatch) >= sigintAfterLines; }))
        process.signal(SIGINT);
    // The result carries the exit status and the captured standard error that every test checks.
    return process.wait();
}

// One parsed data line of frames.tsv, in column order: frame, ms, order, row, sync. Fields start
// at zero, so a short line leaves its missing columns at zero.
struct TableLine {
    int64_t frame = 0;
    uint32_t ms = 0;
    int order = 0, row = 0, sync = 0;
};

// The first line is taken as the header and handed back when asked for. Each further line is read
// by whitespace extraction, so tabs separate the fields and extra columns are ignored. A missing
// file gives an empty header and no lines.
std::vector<TableLine> readTable(const fs::path& file, std::string* header = nullptr) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    if (header) *header = line;
    std::vector<TableLine> lines;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TableLine t;
        // Extraction stops at the first field that does not parse and leaves the rest at their
        // defaults.
        fields >> t.frame >> t.ms >> t.order >> t.row >> t.sync;
        lines.push_back(t);
    }
    return lines;
}

// Only the extension is checked, so any entry whose name ends in .png counts, whatever kind of
// entry it is.
int countPngs(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) count += entry.path().extension() == ".png";
    return count;
}

// The grey level of a pixel of a PNG frame (the mean of its channels); -1 when unreadable.
int greyAt(const fs::path& png, int x, int y) {
    // Asking for 3 channels makes stb return RGB whatever the file holds; `channels` still gets
    // the file's own count.
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(png.c_str(), &w, &h, &channels, 3);
    // A coordinate outside the decoded picture is treated like a file that cannot be read, and the
    // buffer is released before returning.
    if (pixels == nullptr || x >= w || y >= h) {
        stbi_image_free(pixels);
        return -1;
    }
    // Pixels are row-major at 3 bytes each: in a 64-wide picture, (32,24) starts at (24*64+32)*3 =
    // 4704.
    const unsigned char* p = pixels + (static_cast<size_t>(y) * w + x) * 3;
    // Integer division truncates the mean, so (255,255,254) gives 254.
    const int grey = (p[0] + p[1] + p[2]) / 3;
    stbi_image_free(pixels);
    return grey;
}

// Frame 42 gives "000042.png"; frames past 999999 just get more digits.
std::string pngName(int64_t frame) {
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(frame));
    return name;
}

// Searches raw file bytes for ASCII text, used below to find MP4 box type codes.
bool contains(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Each test gets a fresh temporary directory that holds its outputs and, when the default show is
// not built, the fixture show.
class CaptureRunTest : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kPlayer)) GTEST_SKIP() << "3ds-player is not built (" << kPlayer << ")";
        // An empty path means the fixture show could not be written, which fails the test before
        // it runs.
        show_ = test::showForPlayerTests(PLAYER_BINARY_DIR "/show", dir_.path() / "fixture-show");
        ASSERT_FALSE(show_.empty()) << "cannot write the fixture show";
    }

    // "--data <show>" goes first, so the test's own arguments follow it unchanged.
    std::vector<std::string> withShow(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data", show_.string()});
        return args;
    }

    test::TempDir dir_;
    fs::path show_;
};

// The player's table is checked against an engine that the test drives itself, frame by frame.
TEST_F(CaptureRunTest, FrameTableFollowsTheMusicAtEachFramesOwnTime) {
    const fs::path out = dir_.path() / "frames";
    constexpr int kFps = 7;
    // The trailing slash asks for a directory of frames, a table and audio, as in every directory
    // capture here.
    const PlayerRun run = runPlayer(withShow({"--capture", out.string() + "/", "--start-order", "2", "--to-order", "4",
                                        "--fps", std::to_string(kFps), "--size", "48x36"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the music reached --to-order 4"), std::string::npos) << run.err;

    std::string header;
    const std::vector<TableLine> table = readTable(out / "frames.tsv", &header);
    EXPECT_EQ(header, "frame\tms\torder\trow\tsync");
    ASSERT_GT(table.size(), 10u);
    EXPECT_EQ(countPngs(out), static_cast<int>(table.size()));
    const FrameTiming timing{kFps};
    // The WAV holds a 44-byte header and 4 bytes per sample frame, up to the first sample of the
    // frame after the last one. With 20 frames, that is frameSample(20) sample frames.
    EXPECT_EQ(fs::file_size(out / "audio.wav"), 44u + static_cast<uint64_t>(timing.frameSample(table.size())) * 4);

    // The same module rendered on its own, stopped one sample past each frame's first sample:
    // what it has played by then is what the frame must show; not a note more.
    std::string error;
    // The engine is opened at the capture's own sample rate, so sample positions line up with
    // FrameTiming.
    auto engine = MusicEngine::open((show_ / "m3_2.xm").string(), kCaptureSampleRate, &error);
    ASSERT_NE(engine, nullptr) << error;
    ASSERT_TRUE(engine->seekOrder(2));
    // This holds one second of stereo 16-bit audio. At 7 fps each render covers about a seventh of
    // a second, well inside it.
    std::vector<int16_t> scratch(2 * kCaptureSampleRate);
    int syncChanges = 0;
    for (size_t k = 0; k < table.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "frame " << k);
        const TableLine& t = table[k];
        EXPECT_EQ(t.frame, static_cast<int64_t>(k));
        EXPECT_EQ(t.ms, timing.frameMs(k));
        // Rendering through one sample past the frame's first sample gives the position the player
        // must have seen at that frame.
        const int64_t through = timing.frameSample(k) + 1;
        // Only the gap since the last render is played, so the engine keeps its state across
        // frames and is never reset or seeked again.
        engine->render(scratch.data(), static_cast<int>(through - engine->renderedFrames()));
        EXPECT_EQ(t.order, musicOrderOf(engine->position()));
        EXPECT_EQ(t.row, musicRowOf(engine->position()));
        EXPECT_EQ(t.sync, engine->syncCount());
        // Counts frames whose sync count differs from the one before; the check after the loop
        // needs at least one.
        if (k > 0) syncChanges += t.sync != table[k - 1].sync;
    }
    EXPECT_GT(syncChanges, 0) << "the span holds sync notes, so the sync count is really checked";
    // The first frame sits exactly at the start of --start-order 2.
    EXPECT_EQ(table.front().order, 2);
    EXPECT_EQ(table.front().row, 0);
    // --to-order 4 ends before order 4 is shown, so the last frame is still in order 3.
    EXPECT_EQ(table.back().order, 3) << "the frames end before order 4";
}

// Two separate player processes with the same arguments must write the same bytes.
TEST_F(CaptureRunTest, SameArgumentsGiveIdenticalFiles) {
    // The chain part: random sparks, a delay line and fog, all of it on the virtual clock.
    const std::vector<std::string> args = {"--start-order", "19", "--to-order", "20", "--fps", "15", "--size", "80x60"};
    const fs::path a = dir_.path() / "a", b = dir_.path() / "b";
    std::vector<std::string> argsA = withShow(args), argsB = withShow(args);
    argsA.insert(argsA.end(), {"--capture", a.string() + "/"});
    argsB.insert(argsB.end(), {"--capture", b.string() + "/"});
    const PlayerRun first = runPlayer(argsA);
    ASSERT_EQ(first.status, 0) << first.err;
    const PlayerRun second = runPlayer(argsB);
    ASSERT_EQ(second.status, 0) << second.err;

    int files = 0, distinctNeighbours = 0;
    std::vector<uint8_t> previous;
    // Only a's entries are walked. Each must exist in b with equal bytes, and the counts below
    // catch extra PNGs in b.
    for (const auto& entry : fs::directory_iterator(a)) {
        const fs::path name = entry.path().filename();
        ASSERT_TRUE(fs::exists(b / name)) << name;
        const std::vector<uint8_t> bytes = test::readFileBytes(a / name);
        EXPECT_EQ(bytes, test::readFileBytes(b / name)) << name << " differs between two runs";
        ++files;
    }
    // Besides the PNGs there are exactly two files, the frame table and the audio.
    EXPECT_EQ(files, countPngs(a) + 2);
    EXPECT_EQ(countPngs(a), countPngs(b));
    // Reading pngName(k) for every k also requires the PNG names to run on without gaps from
    // 000000.
    for (int k = 0; k < countPngs(a); ++k) {
        const std::vector<uint8_t> frame = test::readFileBytes(a / pngName(k));
        // A frame counts when its bytes differ from the frame before; more than half must differ.
        distinctNeighbours += k > 0 && frame != previous;
        previous = frame;
    }
    EXPECT_GT(distinctNeighbours, countPngs(a) / 2) << "the frames move";
}

TEST_F(CaptureRunTest, CaptureEndsWithTheShowOnItsLastRow) {
    const fs::path out = dir_.path() / "end";
    // No --to-order is given, so the capture runs until the show itself ends.
    const PlayerRun run = runPlayer(withShow({"--capture", out.string() + "/", "--start-order", "42", "--fps", "10",
                                        "--size", "64x48"}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the show ended"), std::string::npos) << run.err;
    const std::vector<TableLine> table = readTable(out / "frames.tsv");
    ASSERT_FALSE(table.empty());
    // The last frame is the first past row 48 of order 42 (row 49 unless the frames skip rows).
    EXPECT_EQ(table.back().order, 42);
    // The last frame is past row 48 and the frame before is not, so exactly one frame past row 48
    // is written.
    EXPECT_GT(table.back().row, 48);
    ASSERT_GE(table.size(), 2u);
    EXPECT_LE(table[table.size() - 2].row, 48);

    // Order 42 fades from white at row 0 to black at row 16 and stays black.
    int checked = 0;
    for (const TableLine& t : table) {
        if (t.order != 42) continue;
        SCOPED_TRACE(testing::Message() << "frame " << t.frame << ", row " << t.row);
        // The expected level falls linearly and is rounded: row 0 gives 255, row 8 gives
        // 255*0.5+0.5, so 128, and row 16 or later gives 0.
        const int expected = static_cast<int>(255.0 * std::max(0.0, 1.0 - t.row / 16.0) + 0.5);
        // Top-left corner, centre and bottom-right corner of the 64x48 frame.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{32, 24}, std::pair{63, 47}}) {
            const int grey = greyAt(out / pngName(t.frame), x, y);
            EXPECT_NEAR(grey, expected, 4) << "at " << x << "," << y;
        }
        ++checked;
    }
    // Rules out a pass in which order 42 barely appears.
    EXPECT_GE(checked, 5);
}

TEST_F(CaptureRunTest, VideoHasItsFramesAndAudioUnderAnyFileName) {
    const char* ffmpegDir = nullptr;
    // Every directory is tried and the last hit wins; any hit is enough to run the test.
    for (const char* d : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (access((std::string(d) + "/ffmpeg").c_str(), X_OK) == 0) ffmpegDir = d;
    if (ffmpegDir == nullptr) GTEST_SKIP() << "ffmpeg is not installed";
    // A name ffmpeg would take for an option and a protocol if it were passed as it stands.
    const fs::path video = dir_.path() / "-odd name: take 1.mp4";
    const PlayerRun run = runPlayer(withShow({"--capture", video.string(), "--start-order", "42", "--fps", "10", "--size",
                                        "65x49"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = test::readFileBytes(video);
    ASSERT_GT(bytes.size(), 1000u);
    // An MP4 file starts with a box whose type is in bytes 4 to 7, here "ftyp".
    EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 8), "ftyp");
    EXPECT_TRUE(contains(bytes, "avc1")) << "H.264 video";
    EXPECT_TRUE(contains(bytes, "mp4a")) << "AAC audio";
    int entries = 0;
    // Everything in the temporary directory except the video and the show counts; the count must
    // come to zero.
    for (const auto& entry : fs::directory_iterator(dir_.path())) entries += entry.path() != video && entry.path() != show_;
    EXPECT_EQ(entries, 0) << "the temporary files are gone";
}

TEST_F(CaptureRunTest, FailuresStopWithANonzeroExitAndSayWhy) {
    const fs::path emptyPath = dir_.path() / "empty-path";
    const fs::path fakePath = dir_.path() / "fake-path";
    fs::create_directories(emptyPath);
    fs::create_directories(fakePath);
    // An encoder that ends at once, as ffmpeg does when it cannot open its output.
    test::writeFile(fakePath / "ffmpeg", std::vector<uint8_t>{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n',
                                                               'e', 'x', 'i', 't', ' ', '3', '\n'});
    ::chmod((fakePath / "ffmpeg").c_str(), 0755);
    // A regular file, so no directory can be created below it.
    test::writeFile(dir_.path() / "plain", std::vector<uint8_t>{1});

    struct Case {
        const char* name;
        std::string output;
        std::string path;  // PATH for the player; empty: inherited
        int status;
        std::string message;
        // Cases that may have begun rendering must say the capture is incomplete; the others must
        // not have printed "capturing".
        bool rendered;  // whether rendering may have started
    };
    const Case cases[] = {
        {"no ffmpeg", (dir_.path() / "a.mp4").string(), emptyPath.string(), 1, "the ffmpeg program is not on the PATH",
         false},
        {"ffmpeg ends early", (dir_.path() / "b.mp4").string(), fakePath.string(), 1,
         "ffmpeg stopped before the capture ended", true},
        {"directory below a file", (dir_.path() / "plain" / "frames").string() + "/", "", 1,
         "cannot create the directory", false},
        {"video in a missing directory", (dir_.path() / "missing" / "c.webm").string(), "", 1, "cannot capture to",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env;
        // PATH is replaced only in the two ffmpeg cases; the other cases keep the inherited one.
        if (!c.path.empty()) env.push_back("PATH=" + c.path);
        const PlayerRun run = runPlayer(withShow({"--capture", c.output, "--start-order", "42", "--fps", "5", "--size",
                                            "32x24"}),
                                  env);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("capture written"), std::string::npos) << run.err;
        if (c.rendered) {
            EXPECT_NE(run.err.find("incomplete"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find("capturing"), std::string::npos) << "refused before rendering";
        }
        // Whatever happened, the requested output path must not exist afterwards.
        EXPECT_FALSE(fs::exists(c.output)) << "no output is left that looks complete";
    }
    int leftovers = 0;
    // Entries whose names begin with a dot are counted as left-behind temporary files.
    for (const auto& entry : fs::directory_iterator(dir_.path())) leftovers += entry.path().filename().string()[0] == '.';
    // A video's missing parent directory must be refused, not created.
    EXPECT_FALSE(fs::exists(dir_.path() / "missing")) << "a video's directory is not created";
    EXPECT_EQ(leftovers, 0) << "no temporary file is left behind";
}

// The module is opened first, by the start-up, and the orders are checked against it before
// anything else: before the search for ffmpeg, the contact sheet's output check and any scene.
TEST_F(CaptureRunTest, OrdersAreCheckedAgainstTheModuleBeforeAnythingElse) {
    const fs::path three = dir_.path() / "three-orders";
    // Written with three orders, which the messages below give as orders 0 to 2.
    ASSERT_TRUE(test::writeFixtureShow(three, 3));
    // A scene that would be refused: a refusal of the orders must come first.
    test::writeFile(three / "csap.3ds", std::vector<uint8_t>{'n', 'o'});
    const fs::path noModule = dir_.path() / "no-module";
    fs::create_directories(noModule);
    const fs::path emptyPath = dir_.path() / "empty-path";
    fs::create_directories(emptyPath);
    const std::string video = (dir_.path() / "v.mp4").string();

    struct Case {
        const char* name;
        fs::path data;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 2 marks a refused argument and status 1 a failure at run time. --to-order 3 passes as
    // "to the end" for a three-order module.
    const Case cases[] = {
        {"start order beyond", three, {"--capture", video, "--start-order", "3"}, 2,
         "3ds-player: --start-order 3: m3_2.xm has orders 0 to 2\n"},
        {"start order beyond, to order too", three, {"--capture", video, "--start-order", "50", "--to-order", "60"}, 2,
         "--start-order 50: m3_2.xm has orders 0 to 2\n"},
        {"to order beyond", three, {"--capture", video, "--to-order", "4"}, 2,
         "3ds-player: --to-order 4: m3_2.xm has orders 0 to 2 (--to-order 3 captures to its end)\n"},
        {"orders good, then no ffmpeg", three, {"--capture", video, "--to-order", "3"}, 1,
         "the ffmpeg program is not on the PATH"},
        {"orders good, then the scenes", three, {"--capture", (dir_.path() / "frames").string() + "/", "--to-order", "3"},
         2, "csap.3ds"},
        {"no module", noModule, {"--capture", video}, 1, "cannot play the music"},
        {"no module for the sheet", noModule, {"--contact-sheet", (dir_.path() / "none" / "s.png").string()}, 1,
         "cannot play the music"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"--data", c.data.string()});
        // Every case runs with an empty PATH, so any case that reached the ffmpeg search would
        // fail there with status 1.
        const PlayerRun run = runPlayer(args, {"PATH=" + emptyPath.string()});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("capturing"), std::string::npos) << "refused before rendering";
        // For order refusals, nothing about ffmpeg may be printed, which shows the orders were
        // checked first.
        if (c.status == 2 && c.message.find("order") != std::string::npos) {
            EXPECT_EQ(run.err.find("ffmpeg"), std::string::npos) << "the orders are checked first";
        }
    }
    EXPECT_FALSE(fs::exists(video));
    // The directory capture is refused for its scene, and its directory must not have been
    // created.
    EXPECT_FALSE(fs::exists(dir_.path() / "frames")) << "nothing is written before the scenes are checked";
}

TEST_F(CaptureRunTest, SigintCompletesWhatWasCapturedAndExitsWith130) {
    const fs::path out = dir_.path() / "cut";
    // The signal goes once frames.tsv has 40 lines: the header and 39 frames.
    const PlayerRun run = runPlayer(withShow({"--capture", out.string() + "/", "--fps", "30", "--size", "32x24"}), {},
                              out / "frames.tsv", 40);
    ASSERT_EQ(run.status, 130) << run.err;
    EXPECT_NE(run.err.find("cut short by SIGINT"), std::string::npos) << run.err;

    const std::vector<TableLine> table = readTable(out / "frames.tsv");
    // At least the 39 frames already tabled when SIGINT was sent must still be there.
    ASSERT_GE(table.size(), 39u);
    EXPECT_EQ(countPngs(out), static_cast<int>(table.size()));
    const std::vector<uint8_t> wav = test::readFileBytes(out / "audio.wav");
    // As in the first test, the audio runs to the first sample of the frame after the last one
    // tabled.
    const uint64_t dataBytes = static_cast<uint64_t>(FrameTiming{30}.frameSample(table.size())) * 4;
    ASSERT_EQ(wav.size(), 44u + dataBytes);
    // Bytes 40 to 43 of the 44-byte WAV header hold the data size, little-endian. The cast on the
    // top byte keeps the 24-bit shift out of signed int.
    const uint32_t headerData = wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<uint32_t>(wav[43]) << 24;
    EXPECT_EQ(headerData, dataBytes) << "the WAV header was completed";
    // A non-negative grey means the PNG decodes and is at least 17x13.
    EXPECT_GE(greyAt(out / "000000.png", 16, 12), 0) << "frames are whole pictures";
    EXPECT_GE(greyAt(out / pngName(static_cast<int64_t>(table.size()) - 1), 16, 12), 0);
}

TEST_F(CaptureRunTest, ContactSheetHasACellPerTimelineRange) {
    // A sheet that could not be written is refused before the show is run.
    const PlayerRun nowhere = runPlayer(withShow({"--contact-sheet", (dir_.path() / "missing" / "s.png").string()}));
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("no directory"), std::string::npos) << nowhere.err;
    EXPECT_EQ(nowhere.err.find("contact sheet of"), std::string::npos) << "nothing was rendered";

    const fs::path sheet = dir_.path() / "sheet.png";
    const PlayerRun run = runPlayer(withShow({"--contact-sheet", sheet.string(), "--size", "32x24", "--fps", "4"}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The default show's timeline gives eight ranges, laid out below as four columns by two rows.
    EXPECT_NE(run.err.find("contact sheet of 8 ranges"), std::string::npos) << run.err;
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(sheet.c_str(), &w, &h, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    // Four columns, two rows: 32 x 24 pictures with a 4-pixel gap, a label strip of 15 under each.
    EXPECT_EQ(w, 4 * 32 + 5 * 4);
    // Two rows of a 24-pixel picture plus a 15-pixel label: 2*(24+15) + 4 = 82.
    EXPECT_EQ(h, 2 * (24 + 15) + 4);
    // The label strip under the first cell has some text in it.
    int bright = 0;
    // Scans the first cell's label strip, rows 28 to 42 and columns 4 to 35, counting pixels whose
    // red value is above 200.
    for (int y = 4 + 24; y < 4 + 24 + 15; ++y)
        for (int x = 4; x < 4 + 32; ++x) bright += pixels[(static_cast<size_t>(y) * w + x) * 3] > 200;
    EXPECT_GT(bright, 10);
    // The decoded sheet is released once the checks have read it.
    stbi_image_free(pixels);
}

}  // namespace
}  // namespace player
