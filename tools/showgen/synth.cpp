// Synthesised instruments: each builds its samples in float, then converts them to 16-bit PCM.
// What makes them sound played rather than computed: layers detuned against each other (a chorus
// inside the sample), filtered noise under the tones (breath, wires, air), a short transient at
// each attack, and a room rendered into the one-shots' tails.
#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "noise.h"

namespace player::showgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMiddleC = 261.6255653;  // C-4, the note every sample is tuned to
constexpr double kDrumRate = 44100.0;  // every drum is made at CD rate: hats need the top octave

std::vector<int16_t> toPcm(const std::vector<float>& wave, float gain) {
    std::vector<int16_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(wave[i] * gain, -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

// Scales the wave so its peak is `peak`.
void normalise(std::vector<float>& wave, float peak) {
    float top = 0.0f;
    for (float v : wave) top = std::max(top, std::fabs(v));
    if (top > 0.0f)
        for (float& v : wave) v *= peak / top;
}

// Brings the wave to `rmsDb` (its loudness over frames [from, to)) and rounds its peaks off
// below full scale: the layers of a detuned sound add up to peaks far above their loudness, and
// without the knee a peak-normalised chorus would sound quieter than one plain wave.
void levelTo(std::vector<float>& wave, double rmsDb, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(wave[i]) * wave[i];
    const double rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(1, to - from)));
    if (rms <= 0.0) return;
    const float gain = static_cast<float>(std::pow(10.0, rmsDb / 20.0) / rms);
    constexpr float kKnee = 0.6f, kCeiling = 0.97f;
    for (float& v : wave) {
        const float x = std::fabs(v * gain);
        const float y = x < kKnee ? x : kKnee + (kCeiling - kKnee) * std::tanh((x - kKnee) / (kCeiling - kKnee));
        v = std::copysign(y, v);
    }
}

// A one-shot sample of `seconds` at `rate`, from a function of time.
std::vector<float> render(double seconds, double rate, const std::function<float(double)>& at) {
    std::vector<float> wave(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = at(static_cast<double>(i) / rate);
    return wave;
}

// First-order filters over a whole wave (coefficient from a cut-off frequency). With `circular`
// the filter runs over the wave twice and keeps the second pass, so a looped wave stays seamless:
// its start is filtered as though its end came before it.
void lowPass(std::vector<float>& w, double cutoff, double rate, bool circular = false) {
    const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / rate));
    float y = 0.0f;
    if (circular)
        for (float v : w) y += a * (v - y);
    for (float& v : w) v = y += a * (v - y);
}
void highPass(std::vector<float>& w, double cutoff, double rate, bool circular = false) {
    const float a = static_cast<float>(std::exp(-kTwoPi * cutoff / rate));
    float y = 0.0f, previous = 0.0f;
    if (circular)
        for (float v : w) {
            y = a * (y + v - previous);
            previous = v;
        }
    for (float& v : w) {
        y = a * (y + v - previous);
        previous = v;
        v = y;
    }
}

std::vector<float> whiteNoise(size_t n, uint32_t seed) {
    Random random(seed);
    std::vector<float> w(n);
    for (float& v : w) v = random.unit() * 2.0f - 1.0f;
    return w;
}

// Fades the last `seconds` of a one-shot to silence, so that no sample stops on a step.
void fadeEnd(std::vector<float>& w, double seconds, double rate) {
    const size_t n = std::min(w.size(), static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < n; ++i) w[w.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

// A room rendered into a one-shot: eight damped feedback combs in parallel and four all-passes
// in series (Schroeder's and Moorer's reverberator, with the delay lengths Freeverb made common),
// mixed under the dry sound. The wave grows by `tail` seconds, which end faded out.
void addRoom(std::vector<float>& w, double rate, double tail, double size, double damping, float wet) {
    static const int combTunings[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allPassTunings[] = {556, 441, 341, 225};
    const double scale = rate / 44100.0;
    const size_t dryLength = w.size();
    w.resize(dryLength + static_cast<size_t>(tail * rate), 0.0f);
    struct Comb {
        std::vector<float> line;
        size_t at = 0;
        float store = 0.0f;
    };
    std::vector<Comb> combs;
    for (int t : combTunings) combs.push_back({std::vector<float>(static_cast<size_t>(t * scale), 0.0f)});
    std::vector<std::vector<float>> allPasses;
    std::vector<size_t> allPassAt(4, 0);
    for (int t : allPassTunings) allPasses.emplace_back(static_cast<size_t>(t * scale), 0.0f);
    const float feedback = static_cast<float>(0.7 + 0.28 * size), damp = static_cast<float>(damping);
    for (float& v : w) {
        const float in = v * 0.05f;
        float out = 0.0f;
        for (Comb& c : combs) {
            const float y = c.line[c.at];
            c.store = y * (1.0f - damp) + c.store * damp;
            c.line[c.at] = in + c.store * feedback;
            c.at = (c.at + 1) % c.line.size();
            out += y;
        }
        for (size_t a = 0; a < allPasses.size(); ++a) {
            std::vector<float>& line = allPasses[a];
            const float delayed = line[allPassAt[a]];
            line[allPassAt[a]] = out + delayed * 0.5f;
            out = delayed - out;
            allPassAt[a] = (allPassAt[a] + 1) % line.size();
        }
        v += wet * out;
    }
    fadeEnd(w, std::min(tail * 0.5, 0.25), rate);
}

XmSample oneShot(const std::string& name, std::vector<float> wave, double rate) {
    // A quarter of a millisecond's rise: the transient stays, the step from silence goes.
    const size_t rise = std::min(wave.size(), static_cast<size_t>(0.00025 * rate));
    for (size_t i = 0; i < rise; ++i) wave[i] *= static_cast<float>(i) / static_cast<float>(rise);
    XmSample s;
    s.name = name;
    s.pcm16 = toPcm(wave, 1.0f);
    xmTuneSample(s, rate);
    return s;
}

// One cycle of a band-limited wave as a table, read with linear interpolation at phase x (cycles).
class WaveTable {
public:
    explicit WaveTable(const std::function<double(double)>& cycle) : table_(kSize + 1) {
        for (size_t i = 0; i <= kSize; ++i) table_[i] = cycle(static_cast<double>(i % kSize) / kSize);
    }
    double at(double x) const {
        const double p = (x - std::floor(x)) * kSize;
        const size_t i = static_cast<size_t>(p);
        const double f = p - static_cast<double>(i);
        return table_[i] * (1.0 - f) + table_[i + 1] * f;
    }

private:
    static constexpr size_t kSize = 4096;
    std::vector<double> table_;
};

// A band-limited saw of the harmonics up to `top`, with a gentle roll-off, at phase x (cycles).
double softSaw(double x, int top, double rolloff) {
    double v = 0.0;
    for (int n = 1; n <= top; ++n) v += std::sin(kTwoPi * n * x) / n / (1.0 + std::pow(n / rolloff, 2.0));
    return v;
}

// A sustained sample: an attack played once, then a loop of `length` frames that repeats without
// a click. `periodic(i)` must repeat every `length` frames (whole cycles of every layer, noise
// read modulo the loop); `attack(i)` is added over the first `attackLength` frames only. The
// loop is brought to `rmsDb`; the sample plays C-4 when `cycles` periods of the fundamental fill
// the loop.
XmSample attackThenLoop(const std::string& name, double rmsDb, int attackLength, int length, int cycles,
                        const std::function<double(int)>& periodic, const std::function<double(int)>& attack) {
    std::vector<float> wave(static_cast<size_t>(attackLength + length));
    for (int i = 0; i < attackLength + length; ++i)
        wave[static_cast<size_t>(i)] = static_cast<float>(periodic(i) + (i < attackLength ? attack(i) : 0.0));
    levelTo(wave, rmsDb, static_cast<size_t>(attackLength), wave.size());
    XmSample s;
    s.name = name;
    s.pcm16 = toPcm(wave, 1.0f);
    s.loop = XmLoop::Forward;
    s.loopStart = static_cast<uint32_t>(attackLength);
    s.loopLength = static_cast<uint32_t>(length);
    xmTuneSample(s, kMiddleC * length / cycles);
    return s;
}

// Noise for a loop of `length` frames, band-limited between `lowHz` and `highHz` at `rate`, and
// seamless where the loop joins.
std::vector<float> loopNoise(int length, double lowHz, double highHz, double rate, uint32_t seed) {
    std::vector<float> n = whiteNoise(static_cast<size_t>(length), seed);
    highPass(n, lowHz, rate, true);
    highPass(n, lowHz, rate, true);
    lowPass(n, highHz, rate, true);
    normalise(n, 1.0f);
    return n;
}

XmInstrument instrument(const std::string& name, XmSample sample) {
    XmInstrument ins;
    ins.name = name;
    ins.samples.push_back(std::move(sample));
    return ins;
}

XmEnvelope envelope(std::initializer_list<XmEnvelopePoint> points, int sustain) {
    XmEnvelope e;
    e.points = points;
    e.sustainPoint = sustain;
    return e;
}

// A metallic cymbal tone: six square waves at unrelated frequencies with noise, above `highPassHz`.
std::vector<float> metal(double seconds, double decay, double highPassHz, uint32_t seed) {
    static const double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    std::vector<float> noise = whiteNoise(static_cast<size_t>(seconds * kDrumRate), seed);
    auto wave = render(seconds, kDrumRate, [&](double t) {
        double v = 0.0;
        for (double f : partials) v += std::sin(kTwoPi * f * 2.7 * t) > 0.0 ? 1.0 : -1.0;
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double attack = t < 0.001 ? t / 0.001 : 1.0;
        return static_cast<float>((v / 6.0 * 0.6 + noise[i]) * std::exp(-t * decay) * attack);
    });
    highPass(wave, highPassHz, kDrumRate);
    highPass(wave, highPassHz, kDrumRate);
    return wave;
}

// A plucked string (Karplus and Strong): a burst of noise circulating in a delay line one period
// long, each pass averaged with its neighbour, so the high harmonics die first as on a real string.
std::vector<float> pluckedString(double seconds, double frequency, double brightness, uint32_t seed) {
    const double period = kDrumRate / frequency - 0.5;  // the averaging delays half a frame
    const size_t length = static_cast<size_t>(period);
    const double fraction = period - static_cast<double>(length);
    std::vector<float> line = whiteNoise(length, seed);
    lowPass(line, 2000.0 + 8000.0 * brightness, kDrumRate);
    std::vector<float> wave(static_cast<size_t>(seconds * kDrumRate));
    float previous = 0.0f, allPassState = 0.0f;
    // An all-pass of the fractional delay keeps the string on pitch.
    const float c = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    size_t at = 0;
    for (float& v : wave) {
        const float x = line[at];
        const float averaged = 0.5f * (x + previous) * 0.996f;
        previous = x;
        const float tuned = c * averaged + allPassState;
        allPassState = averaged - c * tuned;
        line[at] = tuned;
        at = (at + 1) % line.size();
        v = x;
    }
    return wave;
}

}  // namespace

XmInstrument kickDrum() {
    double phase = 0.0, last = 0.0;
    std::vector<float> click = whiteNoise(static_cast<size_t>(0.006 * kDrumRate), 101u);
    highPass(click, 2500.0, kDrumRate);
    auto wave = render(0.45, kDrumRate, [&](double t) {
        const double f = 48.0 + 150.0 * std::exp(-t * 30.0);
        phase += kTwoPi * f * (t - last);
        last = t;
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double beater = i < click.size() ? click[i] * (1.0 - t / 0.006) * 0.5 : 0.0;
        // A little drive rounds the sine into a punchier body.
        return static_cast<float>(std::tanh(1.6 * std::sin(phase) * std::exp(-t * 7.0)) / std::tanh(1.6) + beater);
    });
    addRoom(wave, kDrumRate, 0.35, 0.45, 0.5, 0.12f);
    normalise(wave, 0.95f);
    return instrument("kick", oneShot("kick", wave, kDrumRate));
}

XmInstrument snareDrum() {
    // Two drum-head modes under a wide band of noise: the wires reach well above 10 kHz. The
    // room gives the snare its length.
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.34 * kDrumRate), 202u);
    highPass(noise, 1200.0, kDrumRate);
    std::vector<float> stick = whiteNoise(static_cast<size_t>(0.004 * kDrumRate), 203u);
    highPass(stick, 4000.0, kDrumRate);
    auto wave = render(0.34, kDrumRate, [&](double t) {
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double head = (std::sin(kTwoPi * 185.0 * t) + 0.5 * std::sin(kTwoPi * 330.0 * t)) * std::exp(-t * 28.0) * 0.5;
        const double hit = i < stick.size() ? stick[i] * 0.8 : 0.0;
        return static_cast<float>(head + noise[i] * std::exp(-t * 14.0) + hit);
    });
    addRoom(wave, kDrumRate, 0.7, 0.7, 0.35, 0.35f);
    normalise(wave, 0.9f);
    return instrument("snare", oneShot("snare", wave, kDrumRate));
}

XmInstrument closedHat() {
    auto wave = metal(0.1, 50.0, 7000.0, 303u);
    addRoom(wave, kDrumRate, 0.25, 0.4, 0.2, 0.2f);
    normalise(wave, 0.8f);
    XmInstrument ins = instrument("closed hat", oneShot("closed hat", wave, kDrumRate));
    ins.samples[0].panning = 196;
    return ins;
}

XmInstrument openHat() {
    auto wave = metal(0.5, 7.0, 6000.0, 304u);
    addRoom(wave, kDrumRate, 0.4, 0.5, 0.2, 0.25f);
    normalise(wave, 0.7f);
    XmInstrument ins = instrument("open hat", oneShot("open hat", wave, kDrumRate));
    ins.samples[0].panning = 72;
    return ins;
}

XmInstrument crashCymbal() {
    auto wave = metal(2.0, 2.2, 3500.0, 305u);
    std::vector<float> body = whiteNoise(wave.size(), 306u);
    lowPass(body, 5000.0, kDrumRate);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = i / kDrumRate;
        wave[i] += static_cast<float>(0.3 * body[i] * std::exp(-t * 3.0) * (t < 0.01 ? t / 0.01 : 1.0));
    }
    fadeEnd(wave, 0.2, kDrumRate);
    normalise(wave, 0.8f);
    return instrument("crash", oneShot("crash", wave, kDrumRate));
}

XmInstrument lowTom() {
    double phase = 0.0, last = 0.0;
    std::vector<float> stick = whiteNoise(static_cast<size_t>(0.02 * kDrumRate), 601u);
    highPass(stick, 3000.0, kDrumRate);
    auto wave = render(0.5, kDrumRate, [&](double t) {
        const double f = 80.0 + 60.0 * std::exp(-t * 12.0);
        phase += kTwoPi * f * (t - last);
        last = t;
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double hit = i < stick.size() ? stick[i] * std::exp(-t * 200.0) * 0.4 : 0.0;
        return static_cast<float>(std::sin(phase) * std::exp(-t * 7.5) + hit);
    });
    addRoom(wave, kDrumRate, 0.6, 0.6, 0.4, 0.3f);
    normalise(wave, 0.9f);
    return instrument("tom", oneShot("tom", wave, kDrumRate));
}

XmInstrument handClap() {
    // Three quick noise bursts and a room tail, band-passed round 1.5 kHz with some air above:
    // a clap that marks the beats the figures dance to.
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.3 * kDrumRate), 407u);
    std::vector<float> air = noise;
    highPass(noise, 800.0, kDrumRate);
    lowPass(noise, 2600.0, kDrumRate);
    highPass(air, 5000.0, kDrumRate);
    for (size_t i = 0; i < noise.size(); ++i) {
        const double t = i / kDrumRate;
        double env = std::exp(-t * 16.0) * 0.5;
        for (double start : {0.0, 0.011, 0.023}) {
            if (t >= start) env += std::exp(-(t - start) * 180.0);
        }
        noise[i] = static_cast<float>((noise[i] + 0.35f * air[i]) * env);
    }
    addRoom(noise, kDrumRate, 0.6, 0.65, 0.3, 0.35f);
    normalise(noise, 0.95f);
    return instrument("clap", oneShot("clap", noise, kDrumRate));
}

XmInstrument softBass() {
    // A sub sine under two saws 1/128 apart (a slow chorus), with a pluck of noise at the attack.
    constexpr int kLength = 128 * 256, kCycles = 128, kAttack = 1024;
    const WaveTable saw([](double x) { return softSaw(x, 48, 7.0); });
    const double rate = kMiddleC * kLength / kCycles;
    std::vector<float> pick = whiteNoise(kAttack, 701u);
    lowPass(pick, 3000.0, rate);
    XmInstrument ins = instrument("bass", attackThenLoop("bass", -3.0, kAttack, kLength, kCycles, [&](int i) {
                                      const double x = static_cast<double>(i) / kLength;
                                      return saw.at(x * 128.0) + 0.6 * saw.at(x * 129.0 + 0.37) + 1.1 * std::sin(kTwoPi * x * 128.0);
                                  }, [&](int i) { return pick[static_cast<size_t>(i)] * 0.9 * std::exp(-i / 180.0); }));
    ins.volumeEnvelope = envelope({{0, 64}, {6, 48}, {40, 36}}, 2);
    ins.fadeout = 1600;
    return ins;
}

XmInstrument stringPad() {
    // Five saws 1/256 apart in one loop of 256 cycles beat slowly into an ensemble; a band of
    // breath noise sits under them. The harmonics reach the sample's top octave.
    constexpr int kLength = 256 * 184, kCycles = 256;
    const double rate = kMiddleC * kLength / kCycles;
    const WaveTable saw([](double x) { return softSaw(x, 80, 14.0); });
    const std::vector<float> breath = loopNoise(kLength, 1500.0, 9000.0, rate, 808u);
    const std::vector<float> air = loopNoise(kLength, 9000.0, 20000.0, rate, 809u);
    XmInstrument ins = instrument("pad", attackThenLoop("pad", -8.5, 0, kLength, kCycles, [&](int i) {
                                      const double x = static_cast<double>(i) / kLength;
                                      double v = 0.0;
                                      // Each layer starts at its own phase: were they all to start together, their
                                      // edges would meet once a loop and tick.
                                      static const double layers[][2] = {{256, 0.0}, {255, 0.31}, {257, 0.67}, {254, 0.13}, {258, 0.52}};
                                      for (const auto& [c, phase] : layers) v += saw.at(x * c + phase) * (c == 256 ? 1.0 : 0.8);
                                      return v + 0.35 * breath[static_cast<size_t>(i)] + 0.1 * air[static_cast<size_t>(i)];
                                  }, [](int) { return 0.0; }));
    ins.volumeEnvelope = envelope({{0, 0}, {20, 52}, {60, 44}}, 2);
    ins.fadeout = 900;
    return ins;
}

XmInstrument pulseLead() {
    // Two pulses of 30 % duty 1/128 apart, a soft saw an octave up, breath noise in the loop and
    // a chiff of noise as the note starts.
    constexpr int kLength = 128 * 184, kCycles = 128, kAttack = 2048;
    const double rate = kMiddleC * kLength / kCycles;
    const WaveTable pulse([](double x) {
        double v = 0.0;
        for (int n = 1; n <= 28; ++n) v += std::sin(std::numbers::pi * n * 0.3) / n * std::cos(kTwoPi * n * (x - 0.15)) / (1.0 + n * n / 400.0);
        return v;
    });
    const WaveTable saw([](double x) { return softSaw(x, 14, 5.0); });
    const std::vector<float> breath = loopNoise(kLength, 2000.0, 12000.0, rate, 909u);
    std::vector<float> chiff = whiteNoise(kAttack, 910u);
    highPass(chiff, 2500.0, rate);
    XmInstrument ins = instrument("lead", attackThenLoop("lead", -5.0, kAttack, kLength, kCycles, [&](int i) {
                                      const double x = static_cast<double>(i % kLength) / kLength;
                                      return pulse.at(x * 128.0) + 0.7 * pulse.at(x * 129.0 + 0.41) + 0.25 * saw.at(x * 256.0 + 0.2) +
                                             0.15 * breath[static_cast<size_t>(i % kLength)];
                                  }, [&](int i) { return chiff[static_cast<size_t>(i)] * 0.8 * std::exp(-i / 300.0); }));
    ins.volumeEnvelope = envelope({{0, 64}, {8, 48}, {30, 42}}, 2);
    ins.fadeout = 1100;
    ins.vibratoType = 0;
    ins.vibratoSweep = 40;
    ins.vibratoDepth = 2;
    ins.vibratoRate = 10;
    ins.samples[0].panning = 96;
    return ins;
}

XmInstrument pluck() {
    // Two plucked strings a few cents apart, in a room.
    std::vector<float> a = pluckedString(1.0, kMiddleC, 0.7, 1001u), b = pluckedString(1.0, kMiddleC * 1.004, 0.5, 1002u);
    std::vector<float> wave(a.size());
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = i / kDrumRate;
        wave[i] = static_cast<float>((a[i] + 0.7 * b[i]) * std::exp(-t * 2.5) * (t < 0.001 ? t / 0.001 : 1.0));
    }
    fadeEnd(wave, 0.1, kDrumRate);
    addRoom(wave, kDrumRate, 0.9, 0.75, 0.3, 0.22f);
    levelTo(wave, -16.5, 0, wave.size() / 2);
    return instrument("pluck", oneShot("pluck", wave, kDrumRate));
}

XmInstrument glassBell() {
    // Inharmonic partials that die away at their own rates, the high ones first; each is doubled
    // a little sharp, so the bell beats as a struck one does.
    const double rate = 44100.0;
    static const double partials[][3] = {{1.0, 1.0, 1.6}, {2.0, 0.5, 2.6}, {2.76, 0.35, 4.0}, {5.4, 0.2, 7.0}, {8.93, 0.1, 11.0}};
    std::vector<float> strike = whiteNoise(static_cast<size_t>(0.01 * rate), 1201u);
    highPass(strike, 5000.0, rate);
    auto wave = render(1.8, rate, [&](double t) {
        double v = 0.0;
        for (const auto& p : partials)
            v += (std::sin(kTwoPi * kMiddleC * p[0] * t) + 0.4 * std::sin(kTwoPi * kMiddleC * p[0] * 1.0025 * t)) * p[1] * std::exp(-t * p[2]);
        const size_t i = static_cast<size_t>(t * rate);
        const double hit = i < strike.size() ? strike[i] * 0.3 * (1.0 - t / 0.01) : 0.0;
        return static_cast<float>(v * (t < 0.003 ? t / 0.003 : 1.0) + hit);
    });
    fadeEnd(wave, 0.2, rate);
    addRoom(wave, rate, 1.2, 0.8, 0.25, 0.35f);
    normalise(wave, 0.9f);
    XmInstrument ins = instrument("bell", oneShot("bell", wave, rate));
    ins.samples[0].panning = 200;
    return ins;
}

XmInstrument noiseRiser() {
    // Two bars long (3.84 s at the show's tempo): started two bars before a section change, it
    // peaks on the downbeat it leads to.
    const double seconds = 32 * 0.12;
    std::vector<float> noise = whiteNoise(static_cast<size_t>(seconds * kDrumRate), 512u);
    // A low-pass whose cut-off sweeps upward, and a swell: the sound of a transition.
    float y = 0.0f;
    for (size_t i = 0; i < noise.size(); ++i) {
        const double t = i / kDrumRate, x = t / seconds;
        const double cutoff = 200.0 * std::pow(80.0, x);
        const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / kDrumRate));
        y += a * (noise[i] - y);
        const double tail = std::min(1.0, (seconds - t) / 0.01);  // no click at the very end
        noise[i] = static_cast<float>(y * x * x * tail);
    }
    normalise(noise, 0.8f);
    return instrument("riser", oneShot("riser", noise, kDrumRate));
}

XmInstrument shaker() {
    // A grain of seeds in a gourd: band-passed noise with a soft front and a short room.
    std::vector<float> wave = whiteNoise(static_cast<size_t>(0.09 * kDrumRate), 1301u);
    highPass(wave, 4500.0, kDrumRate);
    lowPass(wave, 14000.0, kDrumRate);
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = i / kDrumRate;
        wave[i] *= static_cast<float>(std::min(1.0, t / 0.012) * std::exp(-t * 40.0));
    }
    addRoom(wave, kDrumRate, 0.3, 0.5, 0.2, 0.4f);
    normalise(wave, 0.7f);
    XmInstrument ins = instrument("shaker", oneShot("shaker", wave, kDrumRate));
    ins.samples[0].panning = 160;
    return ins;
}

XmInstrument rideCymbal() {
    // A bell-like ping over a wash: the metal tone's partials an octave lower, a long decay.
    auto wave = metal(1.4, 3.0, 2500.0, 1401u);
    auto ping = render(1.4, kDrumRate, [](double t) {
        return static_cast<float>((std::sin(kTwoPi * 3130.0 * t) + 0.6 * std::sin(kTwoPi * 4410.0 * t)) * std::exp(-t * 6.0) * 0.25);
    });
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = wave[i] * 0.6f + ping[i];
    fadeEnd(wave, 0.3, kDrumRate);
    normalise(wave, 0.7f);
    XmInstrument ins = instrument("ride", oneShot("ride", wave, kDrumRate));
    ins.samples[0].panning = 90;
    return ins;
}

XmInstrument wind() {
    // Two bars of air (3.84 s at the show's tempo): noise through a band-pass whose centre drifts
    // up and back down, swelling in and dying away, for the hushed parts of the show.
    // Made at half CD rate: nothing in it reaches above 3 kHz.
    const double seconds = 32 * 0.12, rate = kDrumRate / 2.0;
    std::vector<float> noise = whiteNoise(static_cast<size_t>(seconds * rate), 1601u);
    double low = 0.0, band = 0.0;  // a state-variable filter
    for (size_t i = 0; i < noise.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(noise.size());
        const double centre = 350.0 + 1100.0 * std::sin(std::numbers::pi * x) * std::sin(std::numbers::pi * x * 0.8 + 0.3);
        const double f = 2.0 * std::sin(std::numbers::pi * centre / rate), damping = 0.35;
        low += f * band;
        const double high = noise[i] - low - damping * band;
        band += f * high;
        noise[i] = static_cast<float>(band * std::pow(std::sin(std::numbers::pi * x), 1.5));
    }
    normalise(noise, 0.8f);
    XmInstrument ins = instrument("wind", oneShot("wind", noise, rate));
    return ins;
}

XmInstrument softFlute() {
    // A few soft harmonics, a layer 1/128 sharp for air between the two, breath noise through
    // the loop and a puff of it at the start: the counter-line's voice.
    constexpr int kLength = 128 * 184, kCycles = 128, kAttack = 2048;
    const double rate = kMiddleC * kLength / kCycles;
    const WaveTable tone([](double x) {
        return std::sin(kTwoPi * x) + 0.4 * std::sin(2 * kTwoPi * x + 0.5) + 0.18 * std::sin(3 * kTwoPi * x + 1.1) +
               0.07 * std::sin(4 * kTwoPi * x + 2.0);
    });
    const std::vector<float> breath = loopNoise(kLength, 1200.0, 7000.0, rate, 1501u);
    std::vector<float> puff = whiteNoise(kAttack, 1502u);
    highPass(puff, 1500.0, rate);
    lowPass(puff, 8000.0, rate);
    XmInstrument ins = instrument("flute", attackThenLoop("flute", -7.0, kAttack, kLength, kCycles, [&](int i) {
                                      const double x = static_cast<double>(i % kLength) / kLength;
                                      return tone.at(x * 128.0) + 0.35 * tone.at(x * 129.0 + 0.3) + 0.12 * breath[static_cast<size_t>(i % kLength)];
                                  }, [&](int i) { return puff[static_cast<size_t>(i)] * 0.5 * std::exp(-i / 500.0); }));
    ins.volumeEnvelope = envelope({{0, 0}, {5, 64}, {20, 50}}, 2);
    ins.fadeout = 900;
    ins.vibratoType = 0;
    ins.vibratoSweep = 60;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 8;
    ins.samples[0].panning = 176;
    return ins;
}

XmInstrument silentSlot(int number) {
    XmInstrument ins;
    ins.name = "unused " + std::to_string(number);
    return ins;
}

}  // namespace player::showgen
