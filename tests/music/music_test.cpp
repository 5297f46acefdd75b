// Music: position encoding, row timing, instrument-47 syncs, seeking, the module's end, errors, and
// the real-time player on the clock and on an SDL audio device. Modules are made with the XM writer
// and rendered offline at 48000 Hz, so every frame count below is exact.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/music/music_engine.h"
#include "platform/music/music_player.h"
#include "platform/music/music_position.h"
#include "platform/music/music_timeline.h"
#include "support/test_files.h"
#include "writers/xm_writer.h"

namespace player {
namespace {

constexpr int kRate = 48000;
constexpr int kTick = 960;  // frames per tick at tempo 125: 48000 * 2.5 / 125

// A module whose instruments 1..count each play a short looped square wave.
XmModule squareModule(int channels, int speed, int tempo, int instrumentCount = kSyncInstrument) {
    XmModule m;
    m.name = "music test";
    m.channels = channels;
    m.speed = speed;
    m.tempo = tempo;
    m.instruments.resize(static_cast<size_t>(instrumentCount));
    for (XmInstrument& ins : m.instruments) {
        XmSample s;
        for (int i = 0; i < 32; ++i) s.pcm8.push_back(i < 16 ? 50 : -50);
        s.loop = XmLoop::Forward;
        s.loopLength = 32;
        ins.samples.push_back(s);
    }
    return m;
}

// Uses EXPECT rather than ASSERT so a failed load returns null with the error shown. Callers
// ASSERT on the pointer before using it.
std::unique_ptr<MusicEngine> loadEngine(const XmModule& m) {
    std::string error;
    auto engine = MusicEngine::load(writeXm(m), "test.xm", kRate, &error);
    EXPECT_TRUE(engine) << error;
    return engine;
}

// Renders until `total` frames have been rendered since the start.
void renderTo(MusicEngine& engine, int64_t total) {
    // Interleaved stereo: two int16 values per frame. At most 4096 frames go in per call.
    std::vector<int16_t> buffer(2 * 4096);
    while (engine.renderedFrames() < total) {
        // Asks only for the frames still missing, so the engine stops exactly at total and tests
        // can land on a row's first or last frame.
        const int64_t n = std::min<int64_t>(4096, total - engine.renderedFrames());
        engine.render(buffer.data(), static_cast<int>(n));
    }
}

// The frames at which the sync count went up, once per sync, for the whole module.
std::vector<int64_t> syncFrames(const XmModule& m) {
    auto engine = loadEngine(m);
    MusicTimeline timeline;
    engine->setTimeline(&timeline);
    std::vector<int16_t> buffer(2 * 4096);
    while (!engine->ended()) engine->render(buffer.data(), 4096);
    std::vector<int64_t> frames;
    int seen = 0;
    MusicMark mark;
    for (uint64_t i = 0; timeline.read(i, &mark); ++i)
        for (; seen < mark.syncCount; ++seen) frames.push_back(mark.frame);
    // The timeline's final count has to agree with the engine's own count.
    EXPECT_EQ(seen, engine->syncCount());
    return frames;
}

TEST(MusicPosition, PacksOrderLowAndRowHigh) {
    struct Case {
        int order, row;
        uint32_t packed;
    };
    const Case cases[] = {
        {0, 0, 0x00000000u}, {9, 0, 0x00000009u}, {0, 1, 0x00010000u}, {42, 63, 0x003F002Au}, {255, 255, 0x00FF00FFu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packMusicPosition(c.order, c.row), c.packed) << c.order << "/" << c.row;
        EXPECT_EQ(musicOrderOf(c.packed), c.order);
        EXPECT_EQ(musicRowOf(c.packed), c.row);
    }
    // Nothing playing reads as order 65535, row -1.
    EXPECT_EQ(musicOrderOf(kNoMusicPosition), 65535);
    // Read from all ones, the order is the unsigned 0xFFFF and the row comes out as -1, so the row
    // is read as signed.
    EXPECT_EQ(musicRowOf(kNoMusicPosition), -1);
}

TEST(MusicEngine, PositionIsAllOnesUntilTheFirstFrame) {
    XmModule m = squareModule(2, 6, 125, 1);
    m.addPattern(4);
    m.orders = {0};
    auto engine = loadEngine(m);
    ASSERT_TRUE(engine);
    // Before the first frame is rendered no row has been heard, so the position is
    // kNoMusicPosition rather than order 0, row 0.
    EXPECT_EQ(engine->position(), kNoMusicPosition);
    EXPECT_EQ(engine->syncCount(), 0);
    int16_t frame[2];
    EXPECT_EQ(engine->render(frame, 1), 1);
    EXPECT_EQ(engine->position(), packMusicPosition(0, 0));
}

TEST(MusicEngine, RowsAdvanceAsSpeedAndTempoSay) {
    struct Case {
        int speed, tempo;
        int64_t rowFrames;  // speed * floor(48000 * 5 / (2 * tempo))
    };
    // For example, tempo 130: 240000 / 260 = 923.07, floored to 923 frames per tick. Tempo 255 at
    // speed 1: 240000 / 510 floors to 470.
    const Case cases[] = {{6, 125, 6 * 960}, {3, 150, 3 * 800}, {4, 130, 4 * 923}, {1, 255, 470}, {31, 32, 31 * 3750}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " tempo " << c.tempo);
        XmModule m = squareModule(2, c.speed, c.tempo, 1);
        m.addPattern(4);
        // Pattern 0 is played twice, so rows 4 to 7 are order 1, rows 0 to 3 of the same pattern.
        m.orders = {0, 0};
        auto engine = loadEngine(m);
        ASSERT_TRUE(engine);
        for (int r = 0; r < 8; ++r) {
            // The row's first frame belongs to it; the frame before to the previous row.
            if (r > 0) {
                renderTo(*engine, r * c.rowFrames);
                EXPECT_EQ(engine->position(), packMusicPosition((r - 1) / 4, (r - 1) % 4)) << "before row " << r;
            }
            renderTo(*engine, r * c.rowFrames + 1);
            EXPECT_EQ(engine->position(), packMusicPosition(r / 4, r % 4)) << "at row " << r;
        }
    }
}

TEST(MusicEngine, SpeedAndTempoEffectsTimeTheirOwnRow) {
    XmModule m = squareModule(2, 6, 125, 1);
    const int p = m.addPattern(4);
    // An Fxx parameter below 0x20 sets the speed and a larger one sets the tempo, as the XM format
    // has it.
    m.patterns[p].at(1, 0) = {0, 0, 0, 0xF, 0x03};  // speed 3 from row 1
    m.patterns[p].at(2, 1) = {0, 0, 0, 0xF, 150};   // tempo 150 from row 2: ticks of 800 frames
    m.orders = {0};
    auto engine = loadEngine(m);
    ASSERT_TRUE(engine);
    // Row 0 is 6 ticks of 960 = 5760 frames. Row 1 is 3 of 960, its own speed effect already
    // counting. Row 2 is 3 ticks of 240000 / 300 = 800.
    const int64_t rowStarts[] = {0, 5760, 5760 + 3 * 960, 5760 + 3 * 960 + 3 * 800};
    for (int r = 0; r < 4; ++r) {
        renderTo(*engine, rowStarts[r] + 1);
        EXPECT_EQ(engine->position(), packMusicPosition(0, r)) << "row " << r;
        if (r < 3) {
            renderTo(*engine, rowStarts[r + 1]);
            EXPECT_EQ(engine->position(), packMusicPosition(0, r)) << "end of row " << r;
        }
    }
}

struct SyncCase {
    const char* what;
    std::vector<std::pair<int, XmCell>> channel0;  // row, cell
    std::vector<std::pair<int, XmCell>> channel1;
    std::vector<int64_t> expected;  // frames at which syncs fire, one entry per sync
};

constexpr uint8_t C4 = xmNote(4, 0);
constexpr uint8_t kIns = kSyncInstrument;
// One row at speed 6, tempo 125: 5760 frames.
constexpr int64_t kRow = 6 * kTick;

TEST(MusicEngine, SyncFiresForEachInstrument47NoteStart) {
    // A sync counts when a note starts on a channel whose current instrument is the sync
    // instrument. Portamento (3xx, 5xy, volume byte 0xF4) slides the note already playing and
    // starts none. EDx starts the note at tick x, and x of 6 or more is past speed 6's ticks 0 to
    // 5, so the note never sounds.
    const SyncCase cases[] = {
        {"a note with instrument 47", {{1, {C4, kIns}}}, {}, {1 * kRow}},
        {"a note without instrument replays the channel's 47", {{0, {C4, kIns}}, {2, {C4, 0}}}, {}, {0, 2 * kRow}},
        {"a note without instrument after another instrument", {{0, {C4, 3}}, {2, {C4, 0}}}, {}, {}},
        {"another instrument", {{0, {C4, 46}}, {1, {C4, 1}}}, {}, {}},
        {"key off is no note", {{0, {kXmKeyOff, kIns}}, {1, {kXmKeyOff, 0}}}, {}, {}},
        {"an instrument without a note starts nothing but becomes the channel's",
         {{0, {0, kIns}}, {2, {C4, 0}}},
         {},
         {2 * kRow}},
        {"note cut alone is no note, with a note the note still starts",
         {{0, {0, kIns, 0, 0xE, 0xC2}}, {1, {C4, kIns, 0, 0xE, 0xC2}}},
         {},
         {1 * kRow}},
        {"a delayed note counts at its tick", {{1, {C4, kIns, 0, 0xE, 0xD3}}}, {}, {1 * kRow + 3 * kTick}},
        {"a note delayed to the last tick of its row", {{1, {C4, 0, 0, 0xE, 0xD5}}, {0, {0, kIns}}}, {}, {1 * kRow + 5 * kTick}},
        {"a note delayed past its row never sounds", {{1, {C4, kIns, 0, 0xE, 0xD6}}, {2, {C4, kIns, 0, 0xE, 0xDF}}}, {}, {}},
        {"tone portamento 3xx", {{0, {C4, kIns}}, {1, {C4, kIns, 0, 0x3, 0x20}}}, {}, {0}},
        {"tone portamento 5xy", {{0, {C4, kIns}}, {1, {C4, kIns, 0, 0x5, 0x01}}}, {}, {0}},
        {"volume-column tone portamento", {{0, {C4, kIns}}, {1, {C4, kIns, 0xF4}}}, {}, {0}},
        {"a volume-column volume is no portamento", {{1, {C4, kIns, 0x30}}}, {}, {1 * kRow}},
        {"two channels on one row count twice", {{1, {C4, kIns}}}, {{1, {xmNote(3, 7), kIns}}}, {1 * kRow, 1 * kRow}},
        {"channels keep their own instrument",
         {{0, {C4, kIns}}, {1, {C4, 0}}},
         {{0, {C4, 2}}, {1, {C4, 0}}},
         {0, 1 * kRow}},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Uses the default instrument count, so the sync instrument and instruments 2, 3 and 46
        // used by the cases all exist.
        XmModule m = squareModule(2, 6, 125);
        const int p = m.addPattern(4);
        m.orders = {0};
        for (const auto& [row, cell] : c.channel0) m.patterns[p].at(row, 0) = cell;
        for (const auto& [row, cell] : c.channel1) m.patterns[p].at(row, 1) = cell;
        EXPECT_EQ(syncFrames(m), c.expected);
    }
}

TEST(MusicEngine, SyncCountCoversExactlyTheRenderedFrames) {
    // A delayed note at row 1, tick 2: not counted after the frame before its tick, counted after it.
    XmModule m = squareModule(2, 6, 125);
    const int p = m.addPattern(4);
    m.patterns[p].at(1, 0) = {C4, kIns, 0, 0xE, 0xD2};
    m.orders = {0};
    auto engine = loadEngine(m);
    ASSERT_TRUE(engine);
    // 5760 + 2 * 960 = 7680. Rendering 7680 frames covers frames 0 to 7679, which is before the
    // note. Frame 7680 is the note's first.
    const int64_t at = kRow + 2 * kTick;
    renderTo(*engine, at);
    EXPECT_EQ(engine->syncCount(), 0);
    renderTo(*engine, at + 1);
    EXPECT_EQ(engine->syncCount(), 1);
    EXPECT_EQ(engine->position(), packMusicPosition(0, 1));
}

TEST(MusicEngine, SeeksToAnOrderAtRowZero) {
    XmModule m = squareModule(2, 6, 125);
    const int a = m.addPattern(8);
    const int b = m.addPattern(4);
    m.patterns[b].at(0, 0) = {C4, kIns};
    // Pattern a has 8 rows and pattern b 4, so order 2 (pattern b) holds the only note, and its 4
    // rows end at order 3.
    m.orders = {uint8_t(a), uint8_t(a), uint8_t(b), uint8_t(a)};
    auto engine = loadEngine(m);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->orderCount(), 4);
    // Only orders 0 to 3 exist, so 4 and -1 are refused.
    EXPECT_FALSE(engine->seekOrder(4));
    EXPECT_FALSE(engine->seekOrder(-1));
    ASSERT_TRUE(engine->seekOrder(2));
    // A seek puts the position back to 'nothing heard' until a frame of the new order is rendered.
    EXPECT_EQ(engine->position(), kNoMusicPosition);
    renderTo(*engine, 1);
    EXPECT_EQ(engine->position(), packMusicPosition(2, 0));
    EXPECT_EQ(engine->syncCount(), 1);
    // Pattern b's 4 rows take 4 * kRow frames, so the next frame is order 3, row 0.
    renderTo(*engine, 4 * kRow + 1);
    EXPECT_EQ(engine->position(), packMusicPosition(3, 0));
}

TEST(MusicEngine, PositionStaysAtTheLastRowAfterTheEnd) {
    XmModule m = squareModule(2, 6, 125, 1);
    m.addPattern(4);
    m.addPattern(3);
    m.orders = {0, 1};
    auto engine = loadEngine(m);
    ASSERT_TRUE(engine);
    // Patterns of 4 and 3 rows played once: 7 * 5760 = 40320 frames.
    const int64_t end = 7 * kRow;
    renderTo(*engine, end - 1);
    EXPECT_FALSE(engine->ended());
    // Filled with 1s so that any value left unwritten would show as non-zero.
    std::vector<int16_t> buffer(2 * 1000, 1);
    EXPECT_EQ(engine->render(buffer.data(), 1000), 1);  // the module's last frame, then silence
    EXPECT_TRUE(engine->ended());
    EXPECT_EQ(engine->position(), packMusicPosition(1, 2));
    // Values 0 and 1 are the module's last frame. Every value after them is silence.
    for (size_t i = 2; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0) << "value " << i;
    EXPECT_EQ(engine->render(buffer.data(), 1000), 0);
    EXPECT_EQ(engine->renderedFrames(), end - 1 + 2000);  // silence keeps time
    EXPECT_EQ(engine->position(), packMusicPosition(1, 2));
}

TEST(MusicEngine, RendersTheSameSamplesTwice) {
    XmModule m = squareModule(2, 3, 140);
    const int p = m.addPattern(16);
    // r % 4 / 2 alternates the note between channel 0 and channel 1 on every other row. Effect 4
    // is vibrato.
    for (int r = 0; r < 16; r += 2) m.patterns[p].at(r, r % 4 / 2) = {uint8_t(C4 + r), kIns, 0, 0x4, 0x44};
    m.orders = {0};
    std::vector<int16_t> first(2 * 20000), second(2 * 20000);
    loadEngine(m)->render(first.data(), 20000);
    loadEngine(m)->render(second.data(), 20000);
    EXPECT_EQ(first, second);
    // Guards against two equal but all-silent renders passing the check above.
    EXPECT_NE(std::count(first.begin(), first.end(), int16_t{0}), static_cast<long>(first.size()));
}

TEST(MusicEngine, UnreadableModulesAreErrorsNamingTheFile) {
    std::string error;
    // Each of the three failures (missing file, 600 bytes of junk, no bytes at all) has to name
    // the file in the error.
    EXPECT_FALSE(MusicEngine::open("/nonexistent/m3_2.xm", kRate, &error));
    EXPECT_NE(error.find("/nonexistent/m3_2.xm"), std::string::npos) << error;
    error.clear();
    const std::vector<uint8_t> junk(600, 0x55);
    EXPECT_FALSE(MusicEngine::load(junk, "junk.xm", kRate, &error));
    EXPECT_NE(error.find("junk.xm"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(MusicEngine::load({}, "empty.xm", kRate, &error));
    EXPECT_NE(error.find("empty.xm"), std::string::npos) << error;
}

TEST(MusicTimeline, AnswersTheLatestMarkAtOrBeforeAFrame) {
    MusicTimeline timeline;
    MusicMark mark;
    EXPECT_FALSE(timeline.at(0, &mark));
    timeline.append({100, packMusicPosition(0, 0), 0});
    timeline.append({200, packMusicPosition(0, 1), 1});
    // Two marks at frame 200: the one appended later answers, so the syncCount is 2.
    timeline.append({200, packMusicPosition(0, 1), 2});
    EXPECT_FALSE(timeline.at(99, &mark));  // nothing heard yet
    ASSERT_TRUE(timeline.at(150, &mark));
    EXPECT_EQ(mark.frame, 100);
    ASSERT_TRUE(timeline.at(200, &mark));
    EXPECT_EQ(mark.syncCount, 2);
    // Once older marks have been dropped from the ring, the oldest held answers for them.
    for (int i = 0; i < 2 * MusicTimeline::kCapacity; ++i) timeline.append({1000 + i, packMusicPosition(1, i % 64), 2});
    ASSERT_TRUE(timeline.at(150, &mark));
    EXPECT_EQ(mark.frame, 1000 + MusicTimeline::kCapacity);
}

// Real time: rows of 10 ms (speed 1, tempo 250 at 48000 Hz) with an instrument-47 note on each.
class MusicPlayerTest : public testing::Test {
protected:
    void SetUp() override {
        // Speed 1, tempo 250: 240000 / 500 = 480 frames per tick, so one row is 480 frames, 10 ms
        // at 48000 Hz.
        XmModule m = squareModule(2, 1, 250);
        const int p = m.addPattern(64);
        for (int r = 0; r < 64; ++r) m.patterns[p].at(r, 0) = {C4, kIns};
        // Four orders of 64 rows take 2.56 s, longer than any of the waits below.
        m.orders = {0, 0, 0, 0};
        std::string error;
        ASSERT_TRUE(saveXm(m, (dir_ / "song.xm").string(), &error)) << error;
    }

    // Plays for about 300 ms and checks that what is heard moved with the clock.
    void playsInRealTime(MusicOutput output) {
        std::string error;
        // Starts at order 1, so a player that ignored the start order would show order 0 right
        // after start.
        auto music = MusicPlayer::open((dir_ / "song.xm").string(), 1, &error, output);
        ASSERT_TRUE(music) << error;
        // audible() is true only for the device output.
        EXPECT_EQ(music->audible(), output == MusicOutput::Device) << "the dummy driver's device plays";
        EXPECT_EQ(music->orderCount(), 4);
        EXPECT_EQ(music->position(), kNoMusicPosition);
        const auto begin = std::chrono::steady_clock::now();
        music->start();
        EXPECT_EQ(musicOrderOf(music->position()), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The syncs are read just before and just after the position, so the position's count of
        // notes lies between the two readings.
        const int syncsBefore = music->syncCount();
        const uint32_t p = music->position();
        const int syncsAfter = music->syncCount();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
        // Rows since order 1, row 0. The note of row 0 itself gives the +1 in the sync bounds.
        const int rows = (musicOrderOf(p) - 1) * 64 + musicRowOf(p);  // rows heard since the start
        // Generous bounds: scheduling and device latency, not exact timing.
        EXPECT_GT(rows * 10, 100) << "heard " << rows << " rows in " << elapsed << " ms";
        EXPECT_LT(rows * 10, elapsed + 100) << "heard " << rows << " rows in " << elapsed << " ms";
        // A note on every row: the syncs heard match the rows heard, read either side of the position.
        EXPECT_LE(syncsBefore, rows + 1);
        EXPECT_GE(syncsAfter, rows + 1);
    }

    // Holds the music, sends it to another order while held, and lets it go on.
    void holdsAndRestarts(MusicOutput output) {
        std::string error;
        auto music = MusicPlayer::open((dir_ / "song.xm").string(), 0, &error, output);
        ASSERT_TRUE(music) << error;
        EXPECT_EQ(music->audible(), output == MusicOutput::Device) << "the dummy driver's device plays";
        music->start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        music->setPaused(true);
        const uint32_t held = music->position();
        const int heldSyncs = music->syncCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(music->position(), held) << "the position moved while held";
        EXPECT_EQ(music->syncCount(), heldSyncs);

        const auto resumedAt = std::chrono::steady_clock::now();
        music->setPaused(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const uint32_t resumed = music->position();
        // However long the sleep really took: the rows heard since the pause ended come from the
        // time since then, not from the 200 ms held (which would add 20 rows).
        const auto sinceResumed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - resumedAt).count();
        // Absolute rows (order * 64 + row), so the difference stays right when the play has
        // crossed into a new order.
        const int rowsOn = (musicOrderOf(resumed) * 64 + musicRowOf(resumed)) - (musicOrderOf(held) * 64 + musicRowOf(held));
        EXPECT_GT(rowsOn, 0) << "the music did not go on";
        EXPECT_LT(rowsOn * 10, sinceResumed + 100)
            << "the 200 ms held were played over: " << rowsOn << " rows on in " << sinceResumed << " ms";

        // The module has only orders 0 to 3.
        EXPECT_FALSE(music->restartAt(4));
        music->setPaused(true);
        ASSERT_TRUE(music->restartAt(2));
        EXPECT_EQ(music->position(), packMusicPosition(2, 0));
        // The pause set just before has to survive restartAt: the check after the 100 ms wait
        // relies on it.
        EXPECT_EQ(music->syncCount(), 0) << "a restart counts the sync notes from 0";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(music->position(), packMusicPosition(2, 0)) << "the restart let go of the pause";
        music->setPaused(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(musicOrderOf(music->position()), 2);
        EXPECT_GT(musicRowOf(music->position()), 0);
    }

    test::TempDir dir_;
};

TEST_F(MusicPlayerTest, SilentClockHoldsAndRestarts) { holdsAndRestarts(MusicOutput::Silent); }

TEST_F(MusicPlayerTest, AudioDeviceHoldsAndRestarts) {
    // The last argument 0 keeps an SDL_AUDIODRIVER already set in the environment instead of
    // overwriting it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    holdsAndRestarts(MusicOutput::Device);
}

TEST_F(MusicPlayerTest, SilentClockFollowsRealTime) { playsInRealTime(MusicOutput::Silent); }

TEST_F(MusicPlayerTest, AudioDeviceFollowsRealTime) {
    // The dummy driver plays nothing but takes the audio at the device's pace.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    playsInRealTime(MusicOutput::Device);
}

TEST_F(MusicPlayerTest, RefusesAStartOrderOutsideTheModule) {
    std::string error;
    // Only orders 0 to 3 exist. The refusal has to name the start order it was given.
    EXPECT_FALSE(MusicPlayer::open((dir_ / "song.xm").string(), 4, &error, MusicOutput::Silent));
    EXPECT_NE(error.find("start order 4"), std::string::npos) << error;
    EXPECT_FALSE(MusicPlayer::open((dir_ / "missing.xm").string(), 0, &error, MusicOutput::Silent));
    EXPECT_NE(error.find("missing.xm"), std::string::npos) << error;
}

}  // namespace
}  // namespace player
