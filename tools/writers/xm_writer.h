// XM writer: builds a FastTracker 2 module (version 0x0104) from code, for tests and the show generator.
//
// A module is plain data: fill an XmModule, then writeXm() gives the file's bytes. Patterns are
// rows x channels of cells and are packed the way FastTracker 2 packs them; sample PCM is written
// delta-encoded. Instruments are numbered from 1 in pattern cells: instruments[0] is instrument 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace player {

// Note numbers in a cell: 0 = none, 1..96 = C-0..B-7, 97 = key off.
constexpr uint8_t kXmNoNote = 0;
constexpr uint8_t kXmKeyOff = 97;

// Builds a note number from an octave 0..7 and a semitone 0..11 (0 = C).
constexpr uint8_t xmNote(int octave, int semitone) {
    return static_cast<uint8_t>(octave * 12 + semitone + 1);
}

// One pattern cell. Every field 0 means empty.
struct XmCell {
    uint8_t note = 0;        // 0, 1..96 or kXmKeyOff
    uint8_t instrument = 0;  // 0 = none, 1..128
    uint8_t volume = 0;      // volume column byte as stored: 0x10..0x50 = set volume 0..64, 0xF0 + x = tone portamento...
    uint8_t effect = 0;      // effect type 0..35 (0x0..0xF, then G = 16 ... Z = 35)
    uint8_t param = 0;       // effect parameter
};

struct XmPattern {
    int rows = 64;      // 1..256
    int channels = 0;   // must equal the module's channel count
    std::vector<XmCell> cells;  // row-major: cells[row * channels + channel]

    XmPattern() = default;
    XmPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount * channelCount)) {}

    XmCell& at(int row, int channel) { return cells[static_cast<size_t>(row * channels + channel)]; }
    const XmCell& at(int row, int channel) const { return cells[static_cast<size_t>(row * channels + channel)]; }
};

enum class XmLoop : uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct XmSample {
    std::string name;          // up to 22 characters are kept
    std::vector<int8_t> pcm8;  // 8-bit PCM, or
    std::vector<int16_t> pcm16;  // 16-bit PCM (used when not empty; pcm8 must then be empty)
    uint32_t loopStart = 0;    // in sample frames (not bytes)
    uint32_t loopLength = 0;   // in sample frames; 0 with a loop type other than None is an error
    XmLoop loop = XmLoop::None;
    uint8_t volume = 64;       // 0..64
    int8_t finetune = 0;       // -128..127 = -1..+127/128 semitone
    uint8_t panning = 128;     // 0 = left, 255 = right
    int8_t relativeNote = 0;   // semitones added to the played note; 0 plays C-4 at 8363 Hz
};

// Sets relativeNote and finetune so that note C-4 plays the sample's PCM at `framesPerSecond`
// (a sample recorded at 8363 Hz needs neither). For synthesised samples: a wave made at 44100 Hz
// then sounds at its own pitch on C-4.
void xmTuneSample(XmSample& sample, double framesPerSecond);

struct XmEnvelopePoint {
    uint16_t tick = 0;  // ticks from the note's start; the first point is at 0, later ones increase
    uint8_t value = 0;  // 0..64
};

struct XmEnvelope {
    std::vector<XmEnvelopePoint> points;  // 0..12; empty = no envelope
    int sustainPoint = -1;                // index, -1 = none
    int loopStart = -1;                   // index, -1 = no loop
    int loopEnd = -1;
};

struct XmInstrument {
    std::string name;                      // up to 22 characters are kept
    std::vector<XmSample> samples;         // 0..16; an instrument without samples is silent
    std::array<uint8_t, 96> sampleMap{};   // note 1..96 -> sample index (all 0 = the first sample)
    XmEnvelope volumeEnvelope;             // optional
    uint16_t fadeout = 0;                  // volume fade after key off, per tick (0..4095); only with an envelope
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct XmModule {
    std::string name;                     // up to 20 characters are kept
    std::string tracker = "3ds-player showgen";
    int channels = 8;                     // 1..32
    int speed = 6;                        // ticks per row, 1..31
    int tempo = 125;                      // BPM, 32..255 (a tick lasts 2.5 / tempo seconds)
    bool linearFrequencies = true;
    std::vector<uint8_t> orders;          // 1..256 pattern indices
    int restartPosition = 0;              // order index the song restarts at when it loops
    std::vector<XmPattern> patterns;      // up to 256
    std::vector<XmInstrument> instruments;  // up to 128; instruments[i] is instrument i + 1

    // Appends an empty pattern of the module's channel count and returns its index.
    int addPattern(int rows = 64);
};

// What is wrong with the module, or an empty string when writeXm() can write it.
std::string xmProblem(const XmModule& module);

// The module's file bytes; empty when xmProblem() reports something.
std::vector<uint8_t> writeXm(const XmModule& module);

// Writes writeXm()'s bytes to path. Returns false with *error set (when given) on a problem
// with the module or a file that cannot be written.
bool saveXm(const XmModule& module, const std::string& path, std::string* error = nullptr);

}  // namespace player
