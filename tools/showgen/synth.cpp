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
constexpr double kDrumRate = 22050.0;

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

}  // namespace

XmInstrument kickDrum() {
    double phase = 0.0, last = 0.0;
    auto wave = render(0.45, kDrumRate, [&](double t) {
        const double f = 45.0 + 140.0 * std::exp(-t * 28.0);
        phase += kTwoPi * f * (t - last);
        last = t;
        const double click = t < 0.004 ? (1.0 - t / 0.004) * 0.6 : 0.0;
        return static_cast<float>(std::sin(phase) * std::exp(-t * 7.0) + click);
    });
    normalise(wave, 0.95f);
    return instrument("kick", oneShot("kick", wave, kDrumRate));
}

XmInstrument snareDrum() {
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.32 * kDrumRate), 202u);
    highPass(noise, 1500.0, kDrumRate);
    auto wave = render(0.32, kDrumRate, [&](double t) {
        const size_t i = static_cast<size_t>(t * kDrumRate);
        const double tone = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 25.0) * 0.6;
        return static_cast<float>(tone + noise[i] * std::exp(-t * 13.0));
    });
    normalise(wave, 0.9f);
    return instrument("snare", oneShot("snare", wave, kDrumRate));
}

XmInstrument closedHat() {
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.09 * kDrumRate), 303u);
    highPass(noise, 6000.0, kDrumRate);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] *= static_cast<float>(std::exp(-(i / kDrumRate) * 55.0));
    normalise(noise, 0.8f);
    return instrument("closed hat", oneShot("closed hat", noise, kDrumRate));
}

XmInstrument openHat() {
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.45 * kDrumRate), 304u);
    highPass(noise, 5000.0, kDrumRate);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] *= static_cast<float>(std::exp(-(i / kDrumRate) * 8.0));
    normalise(noise, 0.7f);
    return instrument("open hat", oneShot("open hat", noise, kDrumRate));
}

XmInstrument crashCymbal() {
    std::vector<float> noise = whiteNoise(static_cast<size_t>(1.6 * kDrumRate), 305u);
    highPass(noise, 3000.0, kDrumRate);
    std::vector<float> body = whiteNoise(noise.size(), 306u);
    lowPass(body, 4000.0, kDrumRate);
    for (size_t i = 0; i < noise.size(); ++i) {
        const double t = i / kDrumRate;
        noise[i] = static_cast<float>((noise[i] + 0.4f * body[i]) * std::exp(-t * 2.6) * (t < 0.01 ? t / 0.01 : 1.0));
    }
    normalise(noise, 0.8f);
    return instrument("crash", oneShot("crash", noise, kDrumRate));
}

XmInstrument lowTom() {
    double phase = 0.0, last = 0.0;
    auto wave = render(0.5, kDrumRate, [&](double t) {
        const double f = 80.0 + 60.0 * std::exp(-t * 12.0);
        phase += kTwoPi * f * (t - last);
        last = t;
        return static_cast<float>(std::sin(phase) * std::exp(-t * 7.5));
    });
    normalise(wave, 0.9f);
    return instrument("tom", oneShot("tom", wave, kDrumRate));
}

XmInstrument handClap() {
    // Three quick noise bursts and a short room tail, band-passed round 1.2 kHz: a clap that
    // marks the beats the figures dance to.
    std::vector<float> noise = whiteNoise(static_cast<size_t>(0.3 * kDrumRate), 407u);
    highPass(noise, 800.0, kDrumRate);
    lowPass(noise, 2400.0, kDrumRate);
    for (size_t i = 0; i < noise.size(); ++i) {
        const double t = i / kDrumRate;
        double env = std::exp(-t * 16.0) * 0.5;
        for (double start : {0.0, 0.011, 0.023}) {
            if (t >= start) env += std::exp(-(t - start) * 180.0);
        }
        noise[i] = static_cast<float>(noise[i] * env);
    }
    normalise(noise, 0.95f);
    return instrument("clap", oneShot("clap", noise, kDrumRate));
}

XmInstrument softBass() {
    XmInstrument ins = instrument("bass", loopedWave("bass", 256, 1, [](double x) {
                                      return static_cast<float>(softSaw(x, 24, 6.0) + 0.8 * std::sin(kTwoPi * x));
                                  }));
    ins.volumeEnvelope = envelope({{0, 64}, {6, 48}, {40, 36}}, 2);
    ins.fadeout = 1200;
    return ins;
}

XmInstrument stringPad() {
    // Three saws 1/128 apart in one loop of 128 cycles: they beat slowly into a chorus.
    XmInstrument ins = instrument("pad", loopedWave("pad", 128 * 128, 128, [](double x) {
                                      const double c = x * 128.0;
                                      return static_cast<float>(softSaw(c, 12, 4.0) + softSaw(x * 127.0, 12, 4.0) +
                                                                softSaw(x * 129.0, 12, 4.0) * 0.8);
                                  }));
    ins.volumeEnvelope = envelope({{0, 0}, {24, 56}, {60, 48}}, 2);
    ins.fadeout = 300;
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
    ins.volumeEnvelope = envelope({{0, 64}, {8, 44}, {30, 40}}, 2);
    ins.fadeout = 900;
    ins.vibratoType = 0;
    ins.vibratoSweep = 24;
    ins.vibratoDepth = 3;
    ins.vibratoRate = 12;
    return ins;
}

XmInstrument pluck() {
    const double rate = 44100.0;
    auto wave = render(0.9, rate, [](double t) {
        double v = 0.0;
        for (int n = 1; n <= 10; ++n) v += std::sin(kTwoPi * kMiddleC * n * t) / n * std::exp(-t * (3.0 + 2.5 * n));
        return static_cast<float>(v * (t < 0.002 ? t / 0.002 : 1.0));
    });
    normalise(wave, 0.9f);
    return instrument("pluck", oneShot("pluck", wave, rate));
}

XmInstrument noiseRiser() {
    std::vector<float> noise = whiteNoise(static_cast<size_t>(2.0 * kDrumRate), 512u);
    // A low-pass whose cut-off sweeps upward, and a swell: the sound of a transition.
    float y = 0.0f;
    for (size_t i = 0; i < noise.size(); ++i) {
        const double t = i / kDrumRate;
        const double cutoff = 200.0 * std::pow(40.0, t / 2.0);
        const float a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff / kDrumRate));
        y += a * (noise[i] - y);
        noise[i] = static_cast<float>(y * (t / 2.0) * (t / 2.0));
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
