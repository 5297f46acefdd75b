// The default show's music as it sounds: showgen writes the module, the player's own music engine
// renders it, and the sound is measured the way the human-made modules were. Its spectrum is no
// pile of pure tones (flatness), its bars are not one bar repeated, its field is stereo, its top
// octave is there, and the hush, the climax and the ending are where the show expects them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <filesystem>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <libopenmpt/libopenmpt.hpp>

#include "platform/music/music_engine.h"
#include "support/test_files.h"
#include "writers/xm_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100;
constexpr int kFrame = 2048;            // samples per spectrum
constexpr double kOrderSeconds = 7.68;  // 64 rows of 120 ms

// ---- The measures ------------------------------------------------------------------------------

// The power spectrum of one frame of kFrame samples under a Hann window (radix-2 FFT, tables
// made once).
class Spectrum {
public:
    Spectrum() : window_(kFrame), twiddles_(kFrame / 2), bins_(kFrame) {
        for (size_t i = 0; i < kFrame; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (kFrame - 1));
        for (size_t k = 0; k < kFrame / 2; ++k) twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / kFrame);
    }
    // Power of bins 0..kFrame/2 of samples[0..kFrame).
    const std::vector<double>& power(const double* samples) {
        for (size_t i = 0, j = 0; i < kFrame; ++i) {
            bins_[j] = samples[i] * window_[i];
            // j runs through the bit-reversed order of i.
            size_t bit = kFrame >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
        }
        for (size_t len = 2; len <= kFrame; len <<= 1)
            for (size_t i = 0; i < kFrame; i += len)
                for (size_t k = 0; k < len / 2; ++k) {
                    const std::complex<double> u = bins_[i + k], v = bins_[i + k + len / 2] * twiddles_[k * (kFrame / len)];
                    bins_[i + k] = u + v;
                    bins_[i + k + len / 2] = u - v;
                }
        power_.resize(kFrame / 2 + 1);
        for (size_t k = 0; k <= kFrame / 2; ++k) power_[k] = std::norm(bins_[k]) + 1e-20;
        return power_;
    }

private:
    std::vector<double> window_;
    std::vector<std::complex<double>> twiddles_, bins_;
    std::vector<double> power_;
};

// What one frame of stereo sound measures.
struct FrameSound {
    double mid2 = 0.0, side2 = 0.0;  // sums of squares of (L + R) / 2 and (L - R) / 2
    double high = 0.0, all = 0.0;    // the mid channel's spectral power above 11 kHz, and in all
    double flatness = -1.0;          // -1: quieter than -60 dBFS, left out
};

// The flatness of a frame is the geometric over the arithmetic mean of its power spectrum from
// 50 Hz to 16 kHz: near 0.56 for white noise, near 0 for a few pure tones.
std::vector<FrameSound> frames(const std::vector<float>& left, const std::vector<float>& right) {
    Spectrum spectrum;
    std::vector<FrameSound> out;
    std::vector<double> mid(kFrame);
    for (size_t f = 0; f + kFrame <= left.size(); f += kFrame) {
        FrameSound s;
        for (size_t i = 0; i < kFrame; ++i) {
            mid[i] = (left[f + i] + right[f + i]) / 2.0;
            const double side = (left[f + i] - right[f + i]) / 2.0;
            s.mid2 += mid[i] * mid[i];
            s.side2 += side * side;
        }
        if (10.0 * std::log10(s.mid2 / kFrame + 1e-30) > -60.0) {
            const std::vector<double>& power = spectrum.power(mid.data());
            double logSum = 0.0, sum = 0.0;
            int count = 0;
            for (size_t k = 0; k <= kFrame / 2; ++k) {
                const double hz = static_cast<double>(k) * kRate / kFrame;
                s.all += power[k];
                if (hz > 11000.0) s.high += power[k];
                if (hz < 50.0 || hz > 16000.0) continue;
                logSum += std::log(power[k]);
                sum += power[k];
                ++count;
            }
            s.flatness = std::exp(logSum / count) / (sum / count);
        }
        out.push_back(s);
    }
    return out;
}

// What a stretch of frames measures together.
struct Sound {
    double flatness = 0.0;    // the median over the frames louder than -60 dBFS
    double sideToMid = 0.0;   // side energy over mid energy
    double above11kHz = 0.0;  // share of the mid channel's spectral energy above 11 kHz
    double levelDb = -200.0;  // RMS of the mid channel, dBFS
};

Sound measure(const std::vector<FrameSound>& all, size_t from, size_t to) {
    to = std::min(to, all.size());
    Sound sound;
    std::vector<double> flatness;
    double mid2 = 0.0, side2 = 0.0, high = 0.0, power = 0.0;
    for (size_t f = from; f < to; ++f) {
        mid2 += all[f].mid2;
        side2 += all[f].side2;
        high += all[f].high;
        power += all[f].all;
        if (all[f].flatness >= 0.0) flatness.push_back(all[f].flatness);
    }
    if (!flatness.empty()) {
        std::nth_element(flatness.begin(), flatness.begin() + static_cast<std::ptrdiff_t>(flatness.size() / 2), flatness.end());
        sound.flatness = flatness[flatness.size() / 2];
    }
    sound.sideToMid = mid2 > 0.0 ? side2 / mid2 : 0.0;
    sound.above11kHz = power > 0.0 ? high / power : 0.0;
    sound.levelDb = 10.0 * std::log10(mid2 / static_cast<double>(std::max<size_t>(1, (to - from) * kFrame)) + 1e-30);
    return sound;
}

// Of a module's 16-row channel bars that hold anything, the share that differ (a cell is note,
// instrument, volume, effect and parameter; a pattern played at several orders counts once).
double distinctBars(const openmpt::module& module) {
    using Cell = std::tuple<int, int, int, int, int, int>;
    std::set<int> patterns;
    for (int o = 0; o < module.get_num_orders(); ++o) patterns.insert(module.get_order_pattern(o));
    std::set<std::vector<Cell>> distinct;
    int bars = 0;
    for (int p : patterns)
        for (int channel = 0; channel < module.get_num_channels(); ++channel)
            for (int r0 = 0; r0 < module.get_pattern_num_rows(p); r0 += 16) {
                std::vector<Cell> bar;
                bool any = false;
                for (int r = r0; r < std::min(r0 + 16, module.get_pattern_num_rows(p)); ++r) {
                    const auto at = [&](int command) { return module.get_pattern_row_channel_command(p, r, channel, command); };
                    const Cell c{at(openmpt::module::command_note), at(openmpt::module::command_instrument),
                                 at(openmpt::module::command_volumeffect), at(openmpt::module::command_volume),
                                 at(openmpt::module::command_effect), at(openmpt::module::command_parameter)};
                    any = any || c != Cell{};
                    bar.push_back(c);
                }
                if (!any) continue;
                ++bars;
                distinct.insert(bar);
            }
    return bars ? static_cast<double>(distinct.size()) / bars : 0.0;
}

openmpt::module loadModule(const std::vector<uint8_t>& bytes) {
    std::ostringstream log;
    return openmpt::module(bytes, log);
}

// ---- The measures on made-up sounds and scores: they measure what they say --------------------

TEST(ShowMusicMeasures, FlatnessTellsNoiseFromTonesAndSideFromMid) {
    struct Case {
        const char* what;
        double minFlatness, maxFlatness, minSide, maxSide, minHigh, maxHigh;
    };
    const Case cases[] = {
        {"white noise, the same in both channels", 0.45, 0.65, 0.0, 1e-9, 0.45, 0.55},
        {"three pure tones, the right channel inverted at half", 0.0, 1e-4, 8.9, 9.1, 0.0, 1e-6},
        {"a chord of saws with a little noise, left only", 0.001, 0.05, 0.99, 1.01, 1e-3, 0.05},
    };
    const size_t n = kRate;  // one second
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].what);
        std::vector<float> left(n), right(n);
        uint32_t seed = 12345;
        const auto noise = [&] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        };
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            if (c == 0) {
                left[i] = right[i] = 0.3f * noise();
            } else if (c == 1) {
                left[i] = static_cast<float>(0.2 * (std::sin(2 * std::numbers::pi * 220 * t) + std::sin(2 * std::numbers::pi * 277 * t) +
                                                    std::sin(2 * std::numbers::pi * 330 * t)));
                right[i] = -0.5f * left[i];
            } else {
                double v = 0.0;
                for (double f : {220.0, 261.6, 329.6})
                    for (int h = 1; h * f < 20000.0; ++h) v += std::sin(2 * std::numbers::pi * h * f * t) / h;
                left[i] = static_cast<float>(0.1 * v + 0.003 * noise());
                right[i] = 0.0f;
            }
        }
        const std::vector<FrameSound> all = frames(left, right);
        const Sound s = measure(all, 0, all.size());
        EXPECT_GE(s.flatness, cases[c].minFlatness);
        EXPECT_LE(s.flatness, cases[c].maxFlatness);
        EXPECT_GE(s.sideToMid, cases[c].minSide);
        EXPECT_LE(s.sideToMid, cases[c].maxSide);
        EXPECT_GE(s.above11kHz, cases[c].minHigh);
        EXPECT_LE(s.above11kHz, cases[c].maxHigh);
    }
}

TEST(ShowMusicMeasures, DistinctBarsCountEachPlayedPatternOnceAndSkipEmptyBars) {
    const uint8_t c4 = xmNote(4, 0);
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int, XmCell>> cells;  // pattern, row, channel, cell
        std::vector<uint8_t> orders;
        double distinct;
    };
    const Case cases[] = {
        {"two bars alike of four", {{0, 0, 0, {c4, 1}}, {0, 16, 0, {c4, 1}}, {0, 32, 0, {c4, 2}}, {0, 48, 1, {c4, 1, 0x30}}}, {0}, 3.0 / 4},
        {"a volume tells bars apart", {{0, 0, 0, {c4, 1, 0x20}}, {0, 16, 0, {c4, 1, 0x21}}}, {0}, 1.0},
        {"an effect tells bars apart", {{0, 0, 0, {c4, 1, 0, 0xA, 0x01}}, {0, 16, 0, {c4, 1, 0, 0xA, 0x10}}}, {0}, 1.0},
        {"a pattern played three times counts once", {{0, 0, 0, {c4, 1}}, {0, 16, 0, {c4, 2}}, {1, 0, 0, {c4, 1}}}, {0, 1, 0, 0}, 2.0 / 3},
        {"a pattern never played does not count", {{0, 0, 0, {c4, 1}}, {1, 0, 0, {c4, 2}}}, {0, 0}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmModule m;
        m.channels = 2;
        XmInstrument ins;
        ins.samples.push_back(XmSample{});
        ins.samples[0].pcm8.assign(32, 10);
        m.instruments = {ins, ins};
        m.addPattern(64);
        m.addPattern(64);
        for (const auto& [p, row, channel, cell] : c.cells) m.patterns[static_cast<size_t>(p)].at(row, channel) = cell;
        m.orders = c.orders;
        const openmpt::module module = loadModule(writeXm(m));
        EXPECT_NEAR(distinctBars(module), c.distinct, 1e-9);
    }
}

// ---- The show's music ---------------------------------------------------------------------------

class ShowMusicSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<test::TempDir>();
        const std::string command = "'" + (fs::path(PLAYER_BINARY_DIR) / "bin" / "showgen").string() + "' '" +
                                    (dir_->path() / "show").string() + "' > /dev/null";
        const int status = std::system(command.c_str());
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) path_ = (dir_->path() / "show" / "m3_2.xm").string();
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void SetUp() override { ASSERT_FALSE(path_.empty()) << "showgen failed"; }

    // The whole song as the player's music engine renders it, measured frame by frame; rendered
    // once, when a test first asks.
    static const std::vector<FrameSound>& sound() {
        if (frames_.empty()) {
            std::string error;
            const auto engine = MusicEngine::open(path_, kRate, &error);
            EXPECT_NE(engine, nullptr) << error;
            if (!engine) return frames_;
            std::vector<float> left, right;
            std::vector<int16_t> block(2 * 4096);
            for (int n; (n = engine->render(block.data(), 4096)) > 0;)
                for (int i = 0; i < n; ++i) {
                    left.push_back(block[static_cast<size_t>(2 * i)] / 32768.0f);
                    right.push_back(block[static_cast<size_t>(2 * i + 1)] / 32768.0f);
                }
            frames_ = frames(left, right);
            EXPECT_GT(frames_.size() * kFrame, static_cast<size_t>(kRate) * 240) << "the song is shorter than the show";
        }
        return frames_;
    }

    // The sound between two times, in seconds.
    static Sound between(double from, double to) {
        return measure(sound(), static_cast<size_t>(from * kRate / kFrame), static_cast<size_t>(to * kRate / kFrame));
    }
    // The sound of orders [from, to).
    static Sound orders(int from, int to) { return between(from * kOrderSeconds, to * kOrderSeconds); }

    static std::unique_ptr<test::TempDir> dir_;
    static std::string path_;
    static std::vector<FrameSound> frames_;
};

std::unique_ptr<test::TempDir> ShowMusicSound::dir_;
std::string ShowMusicSound::path_;
std::vector<FrameSound> ShowMusicSound::frames_;

// Three human-made tracker modules measure 0.0064 to 0.0105; a score of pure synthesised tones
// measured 0.0010, and a bed of noise would measure far above them.
TEST_F(ShowMusicSound, ItsSpectrumIsAsFullAsAHumanMadeModulesAndNoNoisier) {
    const Sound song = orders(0, 44);
    std::printf("median spectral flatness %.4f\n", song.flatness);
    EXPECT_GE(song.flatness, 0.006);
    EXPECT_LE(song.flatness, 0.0105);
    // No part of the show is left thin: the quietest sections too hold more than tones.
    for (const auto& [from, to] : {std::pair{0, 10}, {10, 14}, {14, 18}, {18, 22}, {22, 26}, {26, 34}, {34, 38}, {38, 42}}) {
        SCOPED_TRACE("orders " + std::to_string(from) + " to " + std::to_string(to - 1));
        EXPECT_GE(orders(from, to).flatness, 0.005);
    }
}

TEST_F(ShowMusicSound, ItsBarsVaryAsAHumanMadeModulesDo) {
    const std::vector<uint8_t> bytes = test::readFileBytes(path_);
    const openmpt::module module = loadModule(bytes);
    std::printf("distinct bars %.1f %%\n", 100.0 * distinctBars(module));
    EXPECT_GE(distinctBars(module), 0.44);
}

TEST_F(ShowMusicSound, ItIsStereoBrightAndShapedLikeTheShow) {
    const Sound song = orders(0, 44);
    std::printf("side/mid energy %.3f, energy above 11 kHz %.4f, level %.1f dBFS, hush %.1f dB, climax %.1f dB\n", song.sideToMid,
                song.above11kHz, song.levelDb, orders(10, 12).levelDb, orders(26, 34).levelDb);
    EXPECT_GE(song.sideToMid, 0.06) << "the field has narrowed toward mono";
    EXPECT_GE(song.above11kHz, 0.004) << "the top octave has gone dull";
    // Loud enough, with headroom, and not squashed flat.
    EXPECT_GE(song.levelDb, -24.0);
    EXPECT_LE(song.levelDb, -16.0);
    const double hush = orders(10, 12).levelDb, climax = orders(26, 34).levelDb;
    EXPECT_GE(climax - hush, 3.0) << "the fog's hush is no quieter than the climax";
    for (int order = 0; order < 42; ++order) EXPECT_GE(orders(order, order + 1).levelDb, -34.0) << "order " << order << " is near silent";
    // The show ends itself at order 42 row 49: everything has died away by then.
    const double end = (42 * 64 + 49) * 0.12;
    EXPECT_LE(between(end, end + 0.2).levelDb, -60.0);
}

}  // namespace
}  // namespace player
