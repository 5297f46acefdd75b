// XM writer: its modules load without warnings in libopenmpt and, when installed, libxmp, with
// the header, order list, pattern cells, instruments and sample data that were written.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <dlfcn.h>

#include <cstring>
#include <sstream>

#include "platform/music/music_engine.h"
#include "support/test_files.h"
#include "writers/xm_writer.h"

namespace player {
namespace {

// Builds an 8-bit sample of `length` frames, each (i * 37) % 256 - 128, so every value falls in
// -128..127 (i = 0 gives -128, i = 7 gives 259 % 256 - 128 = -125). A looped sample starts its
// loop a quarter of the way in and runs for half the length.
XmSample sample8(int length, XmLoop loop = XmLoop::None) {
    XmSample s;
    for (int i = 0; i < length; ++i) s.pcm8.push_back(static_cast<int8_t>((i * 37) % 256 - 128));
    s.loop = loop;
    if (loop != XmLoop::None) {
        // For sample8(64, XmLoop::Forward) this gives a start of 16 and a length of 32, so the
        // loop ends at 48. The libxmp test reads back exactly these values, and the spoil case
        // with length 60 pushes the end to 76, past the 64 frames.
        s.loopStart = static_cast<uint32_t>(length / 4);
        s.loopLength = static_cast<uint32_t>(length / 2);
    }
    return s;
}

// A module using everything the writer offers: raw and packed cells, an empty pattern, 16-bit and
// 8-bit samples with every loop type, a sample map, an envelope, empty instruments, 48 instruments.
XmModule fullModule() {
    XmModule m;
    m.name = "writer round trip";
    m.channels = 6;
    m.speed = 5;
    m.tempo = 140;
    m.linearFrequencies = false;
    // The header test reads the fourth order back as 2 and libopenmpt finds the one-row pattern at
    // index 2, so a, b and c are patterns 0, 1 and 2.
    const int a = m.addPattern(32);
    const int b = m.addPattern(64);  // left empty
    const int c = m.addPattern(1);
    // Pattern a is played twice, so four orders use only three patterns. The restart position
    // indexes this list, and a value of 4, its length, is rejected.
    m.orders = {uint8_t(a), uint8_t(b), uint8_t(a), uint8_t(c)};
    m.restartPosition = 2;
    XmPattern& pa = m.patterns[a];
    pa.at(0, 0) = {xmNote(4, 0), 1, 0x40, 0x0C, 0x20};  // all five fields: stored raw
    // libopenmpt shows instrument 48 in hexadecimal as 30 and this note as B-8, an octave above
    // FastTracker 2's.
    pa.at(0, 5) = {xmNote(7, 11), 48};
    pa.at(3, 1) = {kXmKeyOff};
    // Volume-column byte 0xF3 is read back as tone portamento, g03.
    pa.at(4, 2) = {0, 0, 0xF3};
    pa.at(5, 3) = {0, 0, 0, 0x0, 0x37};  // arpeggio: effect 0 with a parameter
    // Instrument 47 shows as 2F, the lowest note xmNote(0, 0) as C-1, and effect E with D2 as ED2.
    pa.at(31, 4) = {xmNote(0, 0), 47, 0, 0xE, 0xD2};
    m.patterns[c].at(0, 0) = {xmNote(2, 5), 2};

    // Names count from 1, so libopenmpt's index 46 reads "instrument 47".
    m.instruments.resize(48);
    for (size_t i = 0; i < m.instruments.size(); ++i) m.instruments[i].name = "instrument " + std::to_string(i + 1);
    XmInstrument& lead = m.instruments[0];
    XmSample wide;
    wide.name = "wide";
    // The values rise from -32768 at i = 0 to 32601 at i = 499, so they stay within int16_t.
    for (int i = 0; i < 500; ++i) wide.pcm16.push_back(static_cast<int16_t>(i * 131 - 32768));
    wide.loop = XmLoop::PingPong;
    wide.loopStart = 100;
    // The loop starts at frame 100 and ends at 400, which is the loop end that libxmp reports.
    wide.loopLength = 300;
    wide.volume = 48;
    wide.finetune = -16;
    wide.panning = 200;
    wide.relativeNote = -12;
    lead.samples.push_back(wide);
    // The first point must sit at tick 0, or xmProblem rejects the module. sustainPoint 1 picks
    // (10, 32).
    lead.volumeEnvelope.points = {{0, 64}, {10, 32}, {40, 0}};
    lead.volumeEnvelope.sustainPoint = 1;
    lead.fadeout = 512;
    XmInstrument& split = m.instruments[1];
    split.samples = {sample8(64, XmLoop::Forward), sample8(33)};
    // Only notes 48..95 go to the second sample. The libxmp test finds note 47 still on sample 0.
    for (int n = 48; n < 96; ++n) split.sampleMap[static_cast<size_t>(n)] = 1;
    // Instruments 3..9 stay empty; the rest get one short sample, 47 and 48 included.
    for (size_t i = 9; i < m.instruments.size(); ++i) m.instruments[i].samples = {sample8(16 + static_cast<int>(i))};
    return m;
}

// The file starts with a 17-byte signature, a 20-byte name and the 0x1A byte at 37. Next come a
// 20-byte tracker name, the version at 58, and the header size at 60. The header size, 276, is
// counted from offset 60 and ends at 336, so the file must run past that. Multi-byte fields are
// little-endian.
TEST(XmWriter, WritesTheFastTracker2Header) {
    const std::vector<uint8_t> bytes = writeXm(fullModule());
    ASSERT_GT(bytes.size(), 336u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 17), "Extended Module: ");
    EXPECT_EQ(bytes[37], 0x1A);
    EXPECT_EQ(bytes[58] | bytes[59] << 8, 0x0104);
    EXPECT_EQ(bytes[60] | bytes[61] << 8 | bytes[62] << 16 | bytes[63] << 24, 276);
    EXPECT_EQ(bytes[68], 6);   // channels
    // This is flag bit 0. It is clear because linearFrequencies is false.
    EXPECT_EQ(bytes[74], 0);   // Amiga frequency table
    // The order table starts at offset 80.
    EXPECT_EQ(bytes[80 + 3], 2);  // fourth order
}

// Loader messages go to `log`. An empty log and no "warnings" metadata mean the module loaded
// without complaint.
TEST(XmWriter, LoadsInLibopenmptAsWritten) {
    const XmModule m = fullModule();
    const std::vector<uint8_t> bytes = writeXm(m);
    std::ostringstream log;
    openmpt::module mod(bytes, log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(mod.get_metadata("warnings"), "");
    EXPECT_EQ(mod.get_metadata("type"), "xm");
    EXPECT_EQ(mod.get_metadata("title"), m.name);
    EXPECT_EQ(mod.get_num_channels(), 6);
    EXPECT_EQ(mod.get_num_orders(), 4);
    EXPECT_EQ(mod.get_num_patterns(), 3);
    EXPECT_EQ(mod.get_num_instruments(), 48);
    EXPECT_EQ(mod.get_instrument_names()[46], "instrument 47");
    // Before any playback, the current speed and tempo are the module's initial values.
    EXPECT_EQ(mod.get_current_speed(), 5);
    EXPECT_EQ(mod.get_current_tempo(), 140);
    for (int o = 0; o < 4; ++o) EXPECT_EQ(mod.get_order_pattern(o), m.orders[static_cast<size_t>(o)]);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(mod.get_pattern_num_rows(p), m.patterns[static_cast<size_t>(p)].rows);
    // libopenmpt shows cells in its own notation: octaves one above FastTracker 2's, instrument
    // and volume in hexadecimal, volume-column tone portamento as g.
    struct Cell {
        int pattern, row, channel;
        const char* text;
    };
    // The blank cells check that unset cells read back empty, including row 63 of the empty 64-row
    // pattern.
    const Cell cells[] = {
        {0, 0, 0, "C-5 01v30 C20"}, {0, 0, 5, "B-8 30 .. ..."}, {0, 3, 1, "=== .. .. ..."}, {0, 4, 2, "... ..g03 ..."},
        {0, 5, 3, "... .. .. 037"},  {0, 31, 4, "C-1 2F .. ED2"}, {0, 1, 0, "... .. .. ..."}, {2, 0, 0, "F-3 02 .. ..."},
        {1, 63, 5, "... .. .. ..."},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(mod.format_pattern_row_channel(c.pattern, c.row, c.channel), c.text)
            << "pattern " << c.pattern << " row " << c.row << " channel " << c.channel;
}

// libxmp is optional: loaded at run time, so the check skips where it is not installed.
class Libxmp {
public:
    // Opens the library by its soname. If that fails, every function pointer stays null and
    // available() is false.
    Libxmp() {
        handle_ = dlopen("libxmp.so.4", RTLD_NOW);
        if (!handle_) return;
        create = reinterpret_cast<decltype(create)>(dlsym(handle_, "xmp_create_context"));
        loadFromMemory = reinterpret_cast<decltype(loadFromMemory)>(dlsym(handle_, "xmp_load_module_from_memory"));
        info = reinterpret_cast<decltype(info)>(dlsym(handle_, "xmp_get_module_info"));
        release = reinterpret_cast<decltype(release)>(dlsym(handle_, "xmp_release_module"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(handle_, "xmp_free_context"));
    }
    // Closing the handle invalidates the function pointers, so they must not outlive this object.
    ~Libxmp() {
        if (handle_) dlclose(handle_);
    }
    // All five symbols must resolve, or the test skips.
    bool available() const { return create && loadFromMemory && info && release && destroy; }

    xmp_context (*create)() = nullptr;
    int (*loadFromMemory)(xmp_context, const void*, long) = nullptr;
    void (*info)(xmp_context, xmp_module_info*) = nullptr;
    void (*release)(xmp_context) = nullptr;
    void (*destroy)(xmp_context) = nullptr;

private:
    void* handle_ = nullptr;
};

TEST(XmWriter, LoadsInLibxmpWithItsSampleData) {
    Libxmp xmp;
    if (!xmp.available()) GTEST_SKIP() << "libxmp.so.4 is not installed";
    const XmModule m = fullModule();
    const std::vector<uint8_t> bytes = writeXm(m);
    xmp_context ctx = xmp.create();
    ASSERT_EQ(xmp.loadFromMemory(ctx, bytes.data(), static_cast<long>(bytes.size())), 0);
    xmp_module_info mi{};
    xmp.info(ctx, &mi);
    // mi.mod points into the context and is read only before xmp.release.
    const xmp_module& mod = *mi.mod;
    EXPECT_STREQ(mod.name, "writer round trip");
    EXPECT_EQ(mod.chn, 6);
    EXPECT_EQ(mod.pat, 3 + 1);  // libxmp adds a blank pattern of its own
    EXPECT_EQ(mod.ins, 48);
    EXPECT_EQ(mod.spd, 5);
    EXPECT_EQ(mod.bpm, 140);
    EXPECT_EQ(mod.len, 4);
    EXPECT_EQ(mod.rst, 2);

    // The 16-bit ping-pong sample comes back sample for sample up to its loop's end (libxmp
    // overwrites what follows with its own interpolation guard), loop in frames.
    const xmp_instrument& lead = mod.xxi[0];
    ASSERT_EQ(lead.nsm, 1);
    // Each sub-instrument names a sample by its index in the module-wide xxs table.
    const xmp_sample& wide = mod.xxs[lead.sub[0].sid];
    EXPECT_STREQ(wide.name, "wide");
    EXPECT_EQ(wide.len, 500);
    EXPECT_EQ(wide.lps, 100);
    EXPECT_EQ(wide.lpe, 400);
    EXPECT_TRUE(wide.flg & XMP_SAMPLE_16BIT);
    EXPECT_TRUE(wide.flg & XMP_SAMPLE_LOOP_BIDIR);
    const XmSample& written = m.instruments[0].samples[0];
    // Compares 2 * 400 bytes, the 400 16-bit frames up to the loop end.
    EXPECT_EQ(std::memcmp(wide.data, written.pcm16.data(), 2 * 400), 0);
    EXPECT_EQ(lead.sub[0].vol, 48);
    // The sample's relativeNote comes back as libxmp's transpose.
    EXPECT_EQ(lead.sub[0].xpo, -12);
    EXPECT_EQ(lead.sub[0].pan, 200);
    // These are the three points of the volume envelope.
    EXPECT_EQ(lead.aei.npt, 3);

    // The two-sample instrument: 8-bit data, the loop, and the sample map's split.
    const xmp_instrument& split = mod.xxi[1];
    ASSERT_EQ(split.nsm, 2);
    const xmp_sample& looped = mod.xxs[split.sub[0].sid];
    EXPECT_EQ(looped.len, 64);
    EXPECT_EQ(looped.lps, 16);
    // The loop end is 16 + 32 = 48.
    EXPECT_EQ(looped.lpe, 48);
    EXPECT_TRUE(looped.flg & XMP_SAMPLE_LOOP);
    // Only the first 48 bytes, up to the loop end, are compared.
    EXPECT_EQ(std::memcmp(looped.data, m.instruments[1].samples[0].pcm8.data(), 48), 0);
    const xmp_sample& plain = mod.xxs[split.sub[1].sid];
    EXPECT_EQ(plain.len, 33);
    // The unlooped sample is compared in full.
    EXPECT_EQ(std::memcmp(plain.data, m.instruments[1].samples[1].pcm8.data(), 33), 0);
    // libxmp's keys start an octave below XM's note 1.
    EXPECT_EQ(split.map[12 + 47].ins, 0);
    EXPECT_EQ(split.map[12 + 48].ins, 1);
    // Instrument 3 is one of the empty ones, and instrument 47 has its single sample.
    EXPECT_EQ(mod.xxi[2].nsm, 0);
    EXPECT_EQ(mod.xxi[46].nsm, 1);
    // The module is released before its context is freed.
    xmp.release(ctx);
    xmp.destroy(ctx);
}

// Each case spoils a fresh copy of fullModule, which on its own has no problem. xmProblem must
// name the fault, and writeXm must then return no bytes.
TEST(XmWriter, ReportsWhatCannotBeWritten) {
    struct Case {
        const char* what;
        void (*spoil)(XmModule&);
        const char* message;
    };
    // Each spoiled value is just past a limit. 33 channels is one more than 32. Pattern 9 does not
    // exist among 3. Loop end 16 + 60 = 76 is more than 64 frames. Sample 2 does not exist in an
    // instrument with two. The 16-bit sample is given 8-bit data too.
    const Case cases[] = {
        {"no channels", [](XmModule& m) { m.channels = 0; }, "channel count 0"},
        {"too many channels", [](XmModule& m) { m.channels = 33; }, "channel count 33"},
        {"no orders", [](XmModule& m) { m.orders.clear(); }, "order list length 0"},
        {"missing pattern", [](XmModule& m) { m.orders.push_back(9); }, "missing pattern 9"},
        {"restart past the end", [](XmModule& m) { m.restartPosition = 4; }, "restart position 4"},
        {"note 98", [](XmModule& m) { m.patterns[0].at(2, 1).note = 98; }, "pattern 0 row 2 channel 1: note 98"},
        {"instrument 129", [](XmModule& m) { m.patterns[0].at(0, 0).instrument = 129; }, "instrument 129"},
        {"pattern of other width", [](XmModule& m) { m.patterns[1] = XmPattern(4, 5); }, "pattern 1: channel count"},
        {"loop past the end", [](XmModule& m) { m.instruments[1].samples[0].loopLength = 60; }, "loop ends past"},
        {"empty loop", [](XmModule& m) { m.instruments[1].samples[0].loopLength = 0; }, "loop of length 0"},
        {"both sample widths", [](XmModule& m) { m.instruments[0].samples[0].pcm8 = {1}; }, "both 8-bit and 16-bit"},
        {"map to a missing sample", [](XmModule& m) { m.instruments[1].sampleMap[5] = 2; }, "missing sample 2"},
        {"envelope not at tick 0", [](XmModule& m) { m.instruments[0].volumeEnvelope.points[0].tick = 1; }, "tick 0"},
        {"129 instruments", [](XmModule& m) { m.instruments.resize(129); }, "more than 128"},
    };
    EXPECT_EQ(xmProblem(fullModule()), "");
    for (const Case& c : cases) {
        XmModule m = fullModule();
        c.spoil(m);
        const std::string problem = xmProblem(m);
        EXPECT_NE(problem.find(c.message), std::string::npos) << c.what << ": " << problem;
        EXPECT_TRUE(writeXm(m).empty()) << c.what;
    }
}

// The rate is measured against 8363 Hz. relativeNote takes the whole semitones and finetune the
// rest in 1/128 semitone. For 44100 Hz, 12 * log2(44100 / 8363) is about 28.785, which gives 28
// and 0.785 * 128 ≈ 100. For 8363 * 0.97153194 it is -0.5 semitone, which gives -1 and +64.
TEST(XmWriter, TunesSamplesToTheirRate) {
    struct Case {
        double rate;
        int relativeNote, finetune;
    };
    const Case cases[] = {{8363, 0, 0}, {16726, 12, 0}, {4181.5, -12, 0}, {44100, 28, 100}, {8363 * 0.97153194, -1, 64}};
    for (const Case& c : cases) {
        XmSample s;
        xmTuneSample(s, c.rate);
        EXPECT_EQ(s.relativeNote, c.relativeNote) << c.rate;
        EXPECT_EQ(s.finetune, c.finetune) << c.rate;
    }
}

// A 100-frame period looped at 44100 Hz sounds at 441 Hz when played at the reference note.
TEST(XmWriter, TunedSampleSoundsAtItsOwnPitch) {
    // One period of a 441 Hz square wave made at 44100 Hz, looped and played as C-4.
    XmModule m;
    m.channels = 2;
    m.addPattern(64);
    m.patterns[0].at(0, 0) = {xmNote(4, 0), 1};
    m.orders = {0};
    XmSample wave;
    // Each period is 50 frames high, then 50 low.
    for (int i = 0; i < 100; ++i) wave.pcm16.push_back(i < 50 ? 12000 : -12000);
    wave.loop = XmLoop::Forward;
    wave.loopLength = 100;
    xmTuneSample(wave, 44100);
    m.instruments.resize(1);
    m.instruments[0].samples = {wave};
    std::string error;
    auto engine = MusicEngine::load(writeXm(m), "tuned.xm", 48000, &error);
    ASSERT_TRUE(engine) << error;
    // The output is interleaved stereo: 48000 frames, one second at 48000 Hz.
    std::vector<int16_t> audio(2 * 48000);
    engine->render(audio.data(), 48000);
    int crossings = 0;
    // Steps two samples at a time along the left channel only. It starts at frame 4800 to skip the
    // first 0.1 s and counts two sign changes per period.
    for (size_t i = 2 * 4800; i + 2 < audio.size(); i += 2) crossings += (audio[i] < 0) != (audio[i + 2] < 0);
    EXPECT_NEAR(crossings / 2.0 / 0.9, 441.0, 3.0);  // periods a second, over the last 0.9 s
}

// saveXm writes the file to disk, and the engine opens it by path. The save into a directory that
// does not exist must fail with an error that names the path.
TEST(XmWriter, SavesAFileTheMusicEngineLoads) {
    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(saveXm(fullModule(), (dir / "song.xm").string(), &error)) << error;
    auto engine = MusicEngine::open((dir / "song.xm").string(), 48000, &error);
    ASSERT_TRUE(engine) << error;
    EXPECT_EQ(engine->orderCount(), 4);
    EXPECT_FALSE(saveXm(fullModule(), (dir / "no such dir" / "song.xm").string(), &error));
    EXPECT_NE(error.find("no such dir"), std::string::npos) << error;
}

}  // namespace
}  // namespace player
