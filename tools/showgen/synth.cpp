// Synthesised instruments: each builds its samples in float, then converts them to 16-bit PCM.
#include "synth.h"

#include <algorithm>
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

// A one-shot sample of `seconds` at `rate`, from a function of time.
std::vector<float> render(double seconds, double rate, const std::function<float(double)>& at) {
    std::vector<float> wave(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = at(static_cast<double>(i) / rate);
    return wave;
}

// First-order filters over a whole wave (coefficient from a cut-off frequency).
void lowPass(std::vector<float>& w, double cutoff, double rate) {
    const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / rate));
    float y = 0.0f;
    for (float& v : w) v = y += a * (v - y);
}
void highPass(std::vector<float>& w, double cutoff, double rate) {
    const float a = static_cast<float>(std::exp(-kTwoPi * cutoff / rate));
    float y = 0.0f, previous = 0.0f;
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

XmSample oneShot(const std::string& name, const std::vector<float>& wave, double rate) {
    XmSample s;
    s.name = name;
    s.pcm16 = toPcm(wave, 1.0f);
    xmTuneSample(s, rate);
    return s;
}

// A looped sample holding exactly `cycles` periods of C-4 in `length` frames: the loop is the
// whole sample, so it joins without a click.
XmSample loopedWave(const std::string& name, int length, int cycles, const std::function<float(double)>& phaseWave) {
    std::vector<float> wave(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) wave[static_cast<size_t>(i)] = phaseWave(static_cast<double>(i) / length);
    normalise(wave, 0.9f);
    XmSample s;
    s.name = name;
    s.pcm16 = toPcm(wave, 1.0f);
    s.loop = XmLoop::Forward;
    s.loopStart = 0;
    s.loopLength = static_cast<uint32_t>(length);
    xmTuneSample(s, kMiddleC * length / cycles);
    return s;
}

// A band-limited saw of the harmonics up to `top`, with a gentle roll-off, at phase x (cycles).
double softSaw(double x, int top, double rolloff) {
    double v = 0.0;
    for (int n = 1; n <= top; ++n) v += std::sin(kTwoPi * n * x) / n / (1.0 + std::pow(n / rolloff, 2.0));
    return v;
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
        return static_cast<float>(std::sin(phase) * std::exp(-t * 7.0) + beater);
    });
    normalise(wave, 0.95f);
    return instrument("kick", oneShot("kick", wave, kDrumRate));
}

XmInstrument snareDrum() {
    // Two drum-head modes under a wide band of noise: the wires reach well above 10 kHz.
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.34 * kDrumRate), 202u);
    highPass(noise, 1200.0, kDrumRate);
    auto wave = render(0.34, kDrumRate, [&](double t) {
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double head = (std::sin(kTwoPi * 185.0 * t) + 0.5 * std::sin(kTwoPi * 330.0 * t)) * std::exp(-t * 28.0) * 0.5;
        return static_cast<float>(head + noise[i] * std::exp(-t * 14.0));
    });
    normalise(wave, 0.9f);
    return instrument("snare", oneShot("snare", wave, kDrumRate));
}

XmInstrument closedHat() {
    auto wave = metal(0.1, 50.0, 7000.0, 303u);
    normalise(wave, 0.8f);
    XmInstrument ins = instrument("closed hat", oneShot("closed hat", wave, kDrumRate));
    ins.samples[0].panning = 196;
    return ins;
}

XmInstrument openHat() {
    auto wave = metal(0.5, 7.0, 6000.0, 304u);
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
    normalise(wave, 0.9f);
    return instrument("tom", oneShot("tom", wave, kDrumRate));
}

XmInstrument handClap() {
    // Three quick noise bursts and a short room tail, band-passed round 1.5 kHz with some air
    // above: a clap that marks the beats the figures dance to.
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
    normalise(noise, 0.95f);
    return instrument("clap", oneShot("clap", noise, kDrumRate));
}

XmInstrument softBass() {
    XmInstrument ins = instrument("bass", loopedWave("bass", 256, 1, [](double x) {
                                      return static_cast<float>(softSaw(x, 24, 6.0) + 0.8 * std::sin(kTwoPi * x));
                                  }));
    ins.volumeEnvelope = envelope({{0, 64}, {6, 48}, {40, 36}}, 2);
    ins.fadeout = 1600;
    return ins;
}

XmInstrument stringPad() {
    // Three saws 1/128 apart in one loop of 128 cycles: they beat slowly into a chorus. The
    // harmonics fall off gently, so the pad keeps its shimmer up to 10 kHz.
    XmInstrument ins = instrument("pad", loopedWave("pad", 128 * 128, 128, [](double x) {
                                      const double c = x * 128.0;
                                      return static_cast<float>(softSaw(c, 40, 9.0) + softSaw(x * 127.0, 40, 9.0) +
                                                                softSaw(x * 129.0, 40, 9.0) * 0.8);
                                  }));
    ins.volumeEnvelope = envelope({{0, 0}, {20, 52}, {60, 44}}, 2);
    ins.fadeout = 900;
    return ins;
}

XmInstrument pulseLead() {
    XmInstrument ins = instrument("lead", loopedWave("lead", 128, 1, [](double x) {
                                      // A band-limited pulse of 30 % duty.
                                      double v = 0.0;
                                      for (int n = 1; n <= 20; ++n)
                                          v += std::sin(std::numbers::pi * n * 0.3) / n * std::cos(kTwoPi * n * (x - 0.15));
                                      return static_cast<float>(v);
                                  }));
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
    const double rate = 44100.0;
    auto wave = render(0.9, rate, [](double t) {
        double v = 0.0;
        for (int n = 1; n <= 14; ++n) v += std::sin(kTwoPi * kMiddleC * n * t) / n * std::exp(-t * (3.0 + 2.5 * n));
        return static_cast<float>(v * (t < 0.002 ? t / 0.002 : 1.0));
    });
    normalise(wave, 0.9f);
    return instrument("pluck", oneShot("pluck", wave, rate));
}

XmInstrument glassBell() {
    // Inharmonic partials that die away at their own rates: the high ones first.
    const double rate = 44100.0;
    static const double partials[][3] = {{1.0, 1.0, 1.6}, {2.0, 0.5, 2.6}, {2.76, 0.35, 4.0}, {5.4, 0.2, 7.0}, {8.93, 0.1, 11.0}};
    auto wave = render(1.8, rate, [](double t) {
        double v = 0.0;
        for (const auto& p : partials) v += std::sin(kTwoPi * kMiddleC * p[0] * t) * p[1] * std::exp(-t * p[2]);
        return static_cast<float>(v * (t < 0.003 ? t / 0.003 : 1.0));
    });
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

XmInstrument silentSlot(int number) {
    XmInstrument ins;
    ins.name = "unused " + std::to_string(number);
    return ins;
}

}  // namespace player::showgen
