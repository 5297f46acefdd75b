// The show's music: the composition as one score of rows across the whole song, cut into
// patterns at the end. Each section lays its layers bar by bar over a chord track; finishing
// passes then add the lead's echo, let the pad breathe and sing its counter-line, end every held
// note where the music means it to end, add vibrato, and place every voice in the stereo field.
//
// No two bars need be alike: what varies from bar to bar (a drummer's touch, a bass rhythm, a
// fill's shape) is chosen by a hash of the bar, so the variation is the same on every run; what
// varies from one hearing of a theme to the next is written into the arrangement.
#include "music.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "noise.h"
#include "output_dir.h"
#include "synth.h"

namespace player::showgen {

namespace {

// Instruments (1-based, as in pattern cells).
enum Instrument : uint8_t {
    kKick = 1,
    kSnare = 2,
    kClosedHat = 3,
    kOpenHat = 4,
    kCrash = 5,
    kTom = 6,
    kBass = 7,
    kPad = 8,
    kLead = 9,
    kPluck = 10,
    kRiser = 11,
    kBell = 12,
    kShaker = 13,
    kRide = 14,
    kFlute = 15,
    kWind = 16,
    kClap = kClapInstrument,
};

// Channels. The pad has two banks of three voices that take turns, so that one chord swells
// in while the last one dies away.
enum Channel : int {
    kKickChannel,
    kClapChannel,
    kSnareChannel,
    kHatChannel,
    kBassChannel,
    kPadBankA,  // 5, 6, 7
    kLeadChannel = 8,
    kArpChannel,
    kEchoChannel,
    kFxChannel,    // crashes and risers
    kTomChannel,
    kPadBankB,     // 13, 14, 15
    kBellChannel = 16,
    kShakerChannel,
    kRideChannel,
    kCounterChannel,
};
constexpr int kChannels = 20;
constexpr int kRowsPerOrder = 64;
constexpr int kRowsPerBar = 16;  // four beats of four rows
constexpr int kSongRows = kOrderCount * kRowsPerOrder;

// XM effect numbers.
constexpr uint8_t kFxPortamento = 0x3, kFxVibrato = 0x4, kFxPan = 0x8, kFxVolumeSlide = 0xA, kFxExtended = 0xE;
constexpr uint8_t kRetrigger = 0x90, kNoteDelay = 0xD0;
// Volume-column commands.
constexpr uint8_t kVolSlideDown = 0x60;

// Note names to XM note numbers: "A4", "C#5", "Bb3".
uint8_t note(const char* name) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int s = semitones[name[0] - 'A'];
    int i = 1;
    if (name[i] == '#') { ++s; ++i; }
    if (name[i] == 'b') { --s; ++i; }
    const int octave = name[i] - '0';
    return static_cast<uint8_t>(xmNote(octave, 0) + s);
}

int pitchClass(uint8_t n) { return (n - 1) % 12; }

struct Chord {
    const char* name;
    const char* bass;                 // root in octave 2 or 3
    std::array<const char*, 3> pad;   // voicing round octave 4, voice-led between neighbours
};

const Chord kChords[] = {
    {"Am", "A2", {"A3", "C4", "E4"}}, {"F", "F2", {"A3", "C4", "F4"}},  {"C", "C3", {"G3", "C4", "E4"}},
    {"G", "G2", {"G3", "B3", "D4"}},  {"Em", "E2", {"G3", "B3", "E4"}}, {"E", "E2", {"G#3", "B3", "E4"}},
    {"Dm", "D3", {"A3", "D4", "F4"}},
};

const Chord* chordNamed(const std::string& name) {
    for (const Chord& c : kChords)
        if (name == c.name) return &c;
    std::abort();  // a misspelt chord in the score below
}

// True when pitch class pc lies a semitone from one of the chord's notes.
bool clashes(int pc, const Chord& chord) {
    for (const char* p : chord.pad) {
        const int d = std::abs(pc - pitchClass(note(p)));
        if (d == 1 || d == 11) return true;
    }
    return false;
}

// How a melodic channel's notes end when nothing else ends them.
struct Voice {
    int channel;
    int longestRows;  // a note left alone this long is released
};
const Voice kHeldVoices[] = {{kBassChannel, 32},     {kPadBankA, 32},     {kPadBankA + 1, 32}, {kPadBankA + 2, 32},
                             {kPadBankB, 32},        {kPadBankB + 1, 32}, {kPadBankB + 2, 32}, {kLeadChannel, 16},
                             {kEchoChannel, 16},     {kCounterChannel, 8}};

// The whole song as one grid of rows, with the chord that sounds on every row.
class Score {
public:
    Score() : cells_(static_cast<size_t>(kSongRows * kChannels)), chords_(kSongRows, nullptr) {}

    XmCell& at(int row, int channel) { return cells_[static_cast<size_t>(row * kChannels + channel)]; }
    const Chord* chordAt(int row) const { return chords_[static_cast<size_t>(row)]; }
    void setChord(int fromRow, int toRow, const Chord* chord) {
        for (int r = fromRow; r < toRow; ++r) chords_[static_cast<size_t>(r)] = chord;
    }

    void play(int row, int channel, uint8_t n, uint8_t instrument, int volume, int pan = -1) {
        if (row < 0 || row >= kSongRows) return;
        XmCell& c = at(row, channel);
        c = XmCell{};
        c.note = n;
        c.instrument = instrument;
        c.volume = static_cast<uint8_t>(0x10 + std::clamp(volume, 0, 64));
        if (pan >= 0) {
            c.effect = kFxPan;
            c.param = static_cast<uint8_t>(pan);
        }
    }
    void off(int row, int channel) {
        if (row < 0 || row >= kSongRows) return;
        XmCell& c = at(row, channel);
        c = XmCell{};
        c.note = kXmKeyOff;
    }
    void effect(int row, int channel, uint8_t type, uint8_t param) {
        if (row < 0 || row >= kSongRows) return;
        XmCell& c = at(row, channel);
        c.effect = type;
        c.param = param;
    }
    bool empty(int row, int channel) {
        const XmCell& c = at(row, channel);
        return !c.note && !c.instrument && !c.volume && !c.effect && !c.param;
    }

    void cutInto(XmModule& m) const {
        for (int order = 0; order < kOrderCount; ++order) {
            const int index = m.addPattern(kRowsPerOrder);
            XmPattern& p = m.patterns[static_cast<size_t>(index)];
            for (int r = 0; r < kRowsPerOrder; ++r)
                for (int c = 0; c < kChannels; ++c)
                    p.at(r, c) = cells_[static_cast<size_t>((order * kRowsPerOrder + r) * kChannels + c)];
            m.orders.push_back(static_cast<uint8_t>(index));
        }
    }

private:
    std::vector<XmCell> cells_;
    std::vector<const Chord*> chords_;
};

// ---- Layers, each written one bar at a time -------------------------------------------------

enum class Drums { None, Intro, Four, Half, Break };
enum class Fill { None, Pickup, Toms, Roll };
enum class Bass { None, Long, Groove, Pulse, Walk };
enum class Arp { None, Up, UpDown, Broken, Eighths };

struct Bar {
    Score& s;
    int r0;        // the bar's first row in the song
    int index;     // bar 0..3 of its order
    int lift = 0;  // 0..6: how far into its section the bar lies; the band plays up toward the change
    const Chord* chord(int row = 0) const { return s.chordAt(r0 + row); }
    // A choice that varies from bar to bar but is the same on every run: a hash of the bar.
    uint32_t vary(uint32_t salt) const { return hashPoint(r0 / kRowsPerBar, static_cast<int>(salt), 0xBA5Eu); }
};

void drums(Bar b, Drums style, int level, bool sixteenths, bool snareBackbeat) {
    Score& s = b.s;
    const int r0 = b.r0;
    const bool odd = b.index % 2 == 1;
    const uint32_t v = b.vary(1);
    // A drummer's hand: each hat a little louder or softer, the pattern of it new every bar.
    const auto touch = [&](int r) { return static_cast<int>((v >> (r % 16 * 2)) & 3u) - 1 + b.lift / 2; };
    // The kick's extra note in the bars after the first, one of three places or none.
    static const int extraKick[] = {0, 14, 7, 10};
    const int extra = b.index ? extraKick[v % 4] : 0;
    switch (style) {
        case Drums::None: break;
        case Drums::Intro:
            s.play(r0, kKickChannel, note("C4"), kKick, level - 14);
            if (b.index == 3 && v % 2) s.play(r0 + 11, kKickChannel, note("C4"), kKick, level - 24);
            for (int r : {2, 6, 10, 14}) s.play(r0 + r, kHatChannel, note("C4"), kClosedHat, level / 3 + (r == 10 ? 4 : 0) + touch(r));
            break;
        case Drums::Four:
            for (int beat = 0; beat < 4; ++beat) s.play(r0 + beat * 4, kKickChannel, note("C4"), kKick, level - (beat % 2 ? 4 : 0));
            if (extra) s.play(r0 + extra, kKickChannel, note("C4"), kKick, level - 18);
            for (int beat = 0; beat < 4; ++beat) {
                const bool open = (odd && beat == 3) || (b.index == 2 && beat == 1 && v % 3 == 0);
                s.play(r0 + beat * 4 + 2, kHatChannel, note("C4"), open ? kOpenHat : kClosedHat, level * 3 / 5 + (open ? 0 : 2) + touch(beat));
            }
            if (snareBackbeat) {
                for (int r : {4, 12}) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, level - 6);
                // Ghost notes between the backbeats, softly.
                for (int r : {7, 10, 15})
                    if ((v >> (8 + r)) & 1u) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, 10 + static_cast<int>((v >> 28) % 6));
            }
            break;
        case Drums::Half:
            s.play(r0, kKickChannel, note("C4"), kKick, level);
            s.play(r0 + 10, kKickChannel, note("C4"), kKick, level - 10);
            if (odd) s.play(r0 + 6, kKickChannel, note("C4"), kKick, level - 16);
            else if (extra == 14) s.play(r0 + 3, kKickChannel, note("C4"), kKick, level - 20);
            s.play(r0 + 8, kSnareChannel, note("C4"), kSnare, level - 8);
            if (odd) s.play(r0 + 15, kSnareChannel, note("C4"), kSnare, 14);
            else if ((v >> 6) & 1u) s.play(r0 + 13, kSnareChannel, note("C4"), kSnare, 12);
            for (int r = 2; r < kRowsPerBar; r += 4) s.play(r0 + r, kHatChannel, note("C4"), kClosedHat, level / 2 + touch(r));
            break;
        case Drums::Break:
            for (int r : {0, odd ? 3 : 6, 10}) s.play(r0 + r, kKickChannel, note("C4"), kKick, level);
            if (extra == 14) s.play(r0 + 13, kKickChannel, note("C4"), kKick, level - 12);
            for (int r : {4, 12}) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, level - 8);
            s.play(r0 + (odd ? 7 : 14), kSnareChannel, note("C4"), kSnare, 16);
            break;
    }
    if (sixteenths && style != Drums::None)
        for (int r = 0; r < kRowsPerBar; ++r)
            if (s.empty(r0 + r, kHatChannel)) s.play(r0 + r, kHatChannel, note("C4"), kClosedHat, (r % 2 ? level / 5 : level / 4) + touch(r));
}

// A shaker in quavers or semiquavers, its accents moving from bar to bar, out on the right.
void shakers(Bar b, int level) {
    if (!level) return;
    const uint32_t v = b.vary(2);
    const bool dense = (v & 3u) != 0 || b.lift >= 4;
    for (int r = 0; r < kRowsPerBar; r += dense ? 1 : 2) {
        const int accent = r % 4 == 2 ? 6 : r % 2 ? -4 : 0;
        b.s.play(b.r0 + r, kShakerChannel, note("C4"), kShaker, level + accent + static_cast<int>((v >> (r * 2)) & 3u) + b.lift / 2, 0xC8);
    }
}

// A ride on the beats with its bell on the off-beat quavers that the hash picks: the climax's pulse.
void ride(Bar b, int level) {
    if (!level) return;
    const uint32_t v = b.vary(3);
    for (int r = 0; r < kRowsPerBar; r += 2) {
        const bool beat = r % 4 == 0;
        if (!beat && !((v >> r) & 1u)) continue;
        b.s.play(b.r0 + r, kRideChannel, note(beat ? "C4" : "D4"), kRide, beat ? level : level - 8, 0x50);
    }
}

// The last bar of a phrase: a pickup, a run over the toms or a roll into the next one, each in
// shapes that the bar's hash picks.
void fill(Bar b, Fill kind, int level) {
    Score& s = b.s;
    const int r0 = b.r0;
    switch (kind) {
        case Fill::None: break;
        case Fill::Pickup: {
            // Three shapes of pickup, so no two phrases end alike.
            static const int shapes[3][4] = {{13, 14, 15, -1}, {11, 14, 15, -1}, {10, 12, 14, 15}};
            const int* shape = shapes[b.vary(4) % 3];
            for (int i = 0; i < 4 && shape[i] >= 0; ++i) s.play(r0 + shape[i], kSnareChannel, note("C4"), kSnare, level / 2 + i * 6);
            break;
        }
        case Fill::Toms: {
            // Down the toms, or up them and back, with the kick under the last beat.
            static const char* const runs[2][4] = {{"G4", "E4", "C4", "A3"}, {"C4", "E4", "G4", "D4"}};
            const int pans[] = {0xB0, 0x90, 0x70, 0x50};
            const bool up = b.vary(5) % 2;
            const char* const* toms = runs[up];
            for (int i = 0; i < 4; ++i) {
                s.play(r0 + 8 + i * 2, kTomChannel, note(toms[i]), kTom, level - 4 + i * 2, pans[up ? 3 - i : i]);
                if (i % 2 != up) s.play(r0 + 9 + i * 2, kTomChannel, note(toms[i]), kTom, level / 2, pans[up ? 3 - i : i]);
            }
            if (up) s.play(r0 + 14, kKickChannel, note("C4"), kKick, level - 10);
            for (int r = 8; r < kRowsPerBar; ++r)
                if (s.at(r0 + r, kHatChannel).instrument == kClosedHat) s.at(r0 + r, kHatChannel) = XmCell{};
            break;
        }
        case Fill::Roll:
            switch (b.vary(9) % 3) {
                case 0:  // a snare roll over the half bar, tightening at its end
                    for (int r = 8; r < kRowsPerBar; ++r) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, 18 + (level - 18) * (r - 8) / 8);
                    s.effect(r0 + 14, kSnareChannel, kFxExtended, kRetrigger | 3);
                    s.effect(r0 + 15, kSnareChannel, kFxExtended, kRetrigger | 2);
                    break;
                case 1:  // two high toms, then the snare in semiquavers
                    s.play(r0 + 8, kTomChannel, note("A4"), kTom, level - 8, 0xA0);
                    s.play(r0 + 10, kTomChannel, note("F4"), kTom, level - 6, 0x60);
                    for (int r = 12; r < kRowsPerBar; ++r) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, level / 2 + (r - 12) * 5);
                    s.effect(r0 + 15, kSnareChannel, kFxExtended, kRetrigger | 2);
                    break;
                default:  // quavers that break into semiquavers, the kick under the last
                    for (int r : {8, 10, 12, 13, 14, 15}) s.play(r0 + r, kSnareChannel, note("C4"), kSnare, 20 + (level - 20) * (r - 8) / 8);
                    s.play(r0 + 15, kKickChannel, note("C4"), kKick, level - 8);
                    break;
            }
            break;
    }
}

// The claps keep their places (each one moves the dancer); only their weight follows the phrase:
// the second clap of a bar a little heavier, the last bar of an order heavier still.
void claps(Bar b, bool backbeat, int level) {
    const int weight = b.lift / 2 + (b.index == 3 ? 3 : b.index == 1 ? 1 : 0);
    if (backbeat) b.s.play(b.r0 + 4, kClapChannel, note("C4"), kClap, level - 2 + weight);
    b.s.play(b.r0 + 12, kClapChannel, note("C4"), kClap, level + weight);
}

// The note of the A minor scale next to `to`, on the side `from` lies: a step into the next chord.
uint8_t approach(uint8_t from, uint8_t to) {
    static const bool inScale[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    if (to == from) return 0;
    const int direction = (to - from + 12) % 12 <= 6 ? -1 : 1;
    int n = to + direction;
    while (!inScale[pitchClass(static_cast<uint8_t>(n))]) n += direction;
    return static_cast<uint8_t>(n);
}

void bass(Bar b, Bass style, int level) {
    Score& s = b.s;
    const uint8_t root = note(b.chord()->bass);
    const bool split = b.chord(8) != b.chord();
    const uint8_t second = note(b.chord(8)->bass);
    const uint8_t next = b.r0 + kRowsPerBar < kSongRows && b.s.chordAt(b.r0 + kRowsPerBar) ? note(b.s.chordAt(b.r0 + kRowsPerBar)->bass) : root;
    auto at = [&](int r) { return r < 8 || !split ? root : second; };
    const uint32_t v = b.vary(6);
    switch (style) {
        case Bass::None: break;
        case Bass::Long:
            s.play(b.r0, kBassChannel, root, kBass, level);
            if (split) s.play(b.r0 + 8, kBassChannel, second, kBass, level - 4);
            // Now and then the octave on the last beat, leaning into the next bar.
            else if (b.index % 2 && v % 3 == 0) s.play(b.r0 + 12, kBassChannel, static_cast<uint8_t>(root + 12), kBass, level - 10);
            break;
        case Bass::Groove: {
            // Three rhythms of the same groove; the octave falls where the rhythm leaves room.
            static const int rhythms[3][7] = {{0, 3, 6, 8, 11, 14, -1}, {0, 3, 6, 8, 10, 12, 14}, {0, 2, 6, 8, 11, 13, -1}};
            const int* rhythm = rhythms[b.index == 0 ? 0 : v % 3];
            for (int i = 0; i < 7 && rhythm[i] >= 0; ++i) {
                const int r = rhythm[i];
                s.play(b.r0 + r, kBassChannel, r == 6 ? at(r) + 12 : at(r), kBass, r % 8 ? level - 12 - (r % 2) * 3 : level);
            }
            break;
        }
        case Bass::Pulse:
            for (int r = 0; r < kRowsPerBar; r += 2) s.play(b.r0 + r, kBassChannel, r % 4 ? at(r) + 12 : at(r), kBass, r % 4 ? level - 14 : level);
            // The last bar of an order steps into the next chord instead of pulsing on.
            if (b.index == 3 && !split)
                if (const uint8_t step = approach(root, next)) s.play(b.r0 + 14, kBassChannel, step, kBass, level - 6);
            break;
        case Bass::Walk:
            // Root, fifth, octave, and a step into the next chord.
            s.play(b.r0, kBassChannel, at(0), kBass, level);
            s.play(b.r0 + 6, kBassChannel, static_cast<uint8_t>(at(6) + 7), kBass, level - 10);
            s.play(b.r0 + 8, kBassChannel, static_cast<uint8_t>(at(8) + 12), kBass, level - 6);
            if (const uint8_t step = approach(at(12), next); step && !split)
                s.play(b.r0 + 14, kBassChannel, step, kBass, level - 10);
            else
                s.play(b.r0 + 12, kBassChannel, at(12), kBass, level - 8);
            break;
    }
}

// The pad plays a chord whenever the harmony moves (and again after two bars of the same
// chord), on the bank the last chord did not use; that chord is released at the same moment.
class PadPlayer {
public:
    void bar(Bar b, int level, bool bright) {
        for (int half : {0, 8}) {
            const Chord* c = b.chord(half);
            const int row = b.r0 + half;
            if (c == last_ && row - lastRow_ < 2 * kRowsPerBar) continue;
            if (half == 8 && c == b.chord(0)) continue;
            if (lastRow_ >= 0)
                for (int v = 0; v < 3; ++v) b.s.off(row, bank_ + v);
            bank_ = bank_ == kPadBankA ? kPadBankB : kPadBankA;
            static const int pans[2][3] = {{0x18, 0x90, 0xE8}, {0x30, 0x70, 0xD8}};
            for (int v = 0; v < 3; ++v) {
                uint8_t n = note(c->pad[static_cast<size_t>(v)]);
                if (bright && v == 2) n += 12;  // an open voicing in the loud sections
                b.s.play(row, bank_ + v, n, kPad, level - (v == 1 ? 4 : 0), pans[bank_ == kPadBankB][v]);
            }
            last_ = c;
            lastRow_ = row;
        }
    }
    // Stops the chord at `row` (the section no longer has a pad).
    void release(Score& s, int row) {
        if (lastRow_ < 0) return;
        for (int v = 0; v < 3; ++v) s.off(row, bank_ + v);
        last_ = nullptr;
        lastRow_ = -1;
    }

private:
    int bank_ = kPadBankB;
    const Chord* last_ = nullptr;
    int lastRow_ = -1;
};

// Chord tones climbing over two octaves, in one of several figures, swept across the stereo field.
void arpeggio(Bar b, Arp figure, int level) {
    static const int up[] = {0, 1, 2, 3, 4, 5, 4, 3, 0, 1, 2, 3, 4, 5, 3, 4};
    static const int upDown[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3};
    static const int broken[] = {0, 2, 1, 3, 2, 4, 3, 5, 4, 2, 3, 1, 2, 0, 1, 2};
    static const int eighths[] = {0, 2, 4, 5, 3, 4, 2, 1};
    if (figure == Arp::None) return;
    for (int r = 0; r < kRowsPerBar; ++r) {
        if (figure == Arp::Eighths && r % 2) continue;
        const Chord* c = b.chord(r);
        const int step = figure == Arp::Up ? up[r] : figure == Arp::UpDown ? upDown[r] : figure == Arp::Broken ? broken[r] : eighths[r / 2];
        const uint8_t n = static_cast<uint8_t>(note(c->pad[static_cast<size_t>(step % 3)]) + 12 * (1 + step / 3));
        const int pan = 0x80 + ((r * 3 + b.index * 5) % 8 - 4) * 0x1C;
        b.s.play(b.r0 + r, kArpChannel, n, kPluck, r % 4 ? level - 8 : level, pan);
    }
}

// A bell answering from the chord's top notes, on the off-beats the melody leaves free.
// Where the melody rests or holds at the end of a bar, the bell answers it: the bar's first notes
// again, an octave up, in the space the melody leaves.
bool answer(Bar b, int level) {
    std::vector<std::pair<int, uint8_t>> call;
    int last = -1;
    for (int r = 0; r < kRowsPerBar; ++r) {
        const XmCell& c = b.s.at(b.r0 + r, kLeadChannel);
        if (!c.note) continue;
        last = r;
        if (c.note != kXmKeyOff && call.size() < 3) call.emplace_back(r, c.note);
    }
    const int start = std::max(6, (last + 3) / 2 * 2);
    const int notes = std::min(static_cast<int>(call.size()), (kRowsPerBar - 1 - start) / 2 + 1);
    if (notes < 2) return false;
    for (int i = 0; i < notes; ++i)
        if (b.chord(call[static_cast<size_t>(i)].first) != b.chord(start + 2 * i)) return false;
    for (int i = 0; i < notes; ++i)
        b.s.play(b.r0 + start + 2 * i, kBellChannel, static_cast<uint8_t>(call[static_cast<size_t>(i)].second + 12), kBell, level - 4 * i);
    return true;
}

// Where the melody holds a long note from the downbeat, the bell answers the bar before: its first
// notes' shape, each note moved to the nearest note of the chord now sounding (and never to one a
// semitone from the held note).
bool answerHeld(Bar b, int level) {
    if (b.r0 < kRowsPerBar) return false;
    const uint8_t held = b.s.at(b.r0, kLeadChannel).note;
    if (!held || held == kXmKeyOff) return false;
    for (int r = 1; r < 8; ++r)
        if (b.s.at(b.r0 + r, kLeadChannel).note) return false;
    std::vector<uint8_t> call;
    for (int r = 0; r < kRowsPerBar && call.size() < 3; ++r)
        if (const uint8_t n = b.s.at(b.r0 - kRowsPerBar + r, kLeadChannel).note; n && n != kXmKeyOff) call.push_back(n);
    if (call.size() < 2) return false;
    for (size_t i = 0; i < call.size(); ++i) {
        const int row = 2 + 2 * static_cast<int>(i);
        const Chord* chord = b.chord(row);
        const int want = call[i] + 12;
        int best = 0;
        for (int n = want - 6; n <= want + 6; ++n) {
            const int d = std::abs(pitchClass(static_cast<uint8_t>(n)) - pitchClass(held));
            if (d == 1 || d == 11) continue;
            bool tone = false;
            for (const char* p : chord->pad) tone = tone || pitchClass(note(p)) == pitchClass(static_cast<uint8_t>(n));
            if (tone && (!best || std::abs(n - want) < std::abs(best - want))) best = n;
        }
        if (best) b.s.play(b.r0 + row, kBellChannel, static_cast<uint8_t>(best), kBell, level - 4 * static_cast<int>(i));
    }
    return true;
}

void bell(Bar b, int level, int figure) {
    if (answer(b, level) || answerHeld(b, level)) return;
    const Chord* c = b.chord();
    const uint8_t top = static_cast<uint8_t>(note(c->pad[2]) + 12), mid = static_cast<uint8_t>(note(c->pad[1]) + 12);
    switch (figure % 3) {
        case 0:
            b.s.play(b.r0 + 6, kBellChannel, top, kBell, level);
            b.s.play(b.r0 + 10, kBellChannel, mid, kBell, level - 8);
            break;
        case 1:
            b.s.play(b.r0 + 2, kBellChannel, mid, kBell, level - 6);
            b.s.play(b.r0 + 8, kBellChannel, top, kBell, level);
            b.s.play(b.r0 + 14, kBellChannel, static_cast<uint8_t>(note(c->pad[0]) + 24), kBell, level - 10);
            break;
        default: b.s.play(b.r0 + 8, kBellChannel, top, kBell, level); break;
    }
}

// The next note of the A minor scale from n in `direction` (+1 up, -1 down); over a chord with a
// G sharp the scale takes it in place of G.
uint8_t scaleStep(uint8_t n, int direction, const Chord& chord) {
    bool inScale[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    for (const char* p : chord.pad)
        if (pitchClass(note(p)) == 8) inScale[7] = false, inScale[8] = true;
    int m = n + direction;
    while (!inScale[pitchClass(static_cast<uint8_t>(m))]) m += direction;
    return static_cast<uint8_t>(m);
}

// One event of a melody bar: a note, a slide to a note, or a release.
struct MelodyEvent {
    int row;            // in the bar
    uint8_t pitch = 0;  // 0 = release
    bool slide = false;
};

// A melody line: "row:note" pairs for one bar; "row:-" releases the note, "row:/note" slides to it.
std::vector<MelodyEvent> parseMelody(const char* line) {
    std::vector<MelodyEvent> events;
    const std::string text(line);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        const size_t colon = text.find(':', i);
        size_t end = text.find(' ', colon);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(colon + 1, end - colon - 1);
        MelodyEvent e{std::stoi(text.substr(i, colon - i))};
        if (token != "-") {
            e.slide = token[0] == '/';
            e.pitch = note(token.c_str() + (e.slide ? 1 : 0));
        }
        events.push_back(e);
        i = end;
    }
    return events;
}

// A theme heard again comes back developed, as a player would vary it: from the second hearing
// its leaps of a third or fourth are filled with a passing note and some downbeats are pushed a
// semiquaver early (the note of the coming chord, anticipated); from the third its long notes are
// turned (the note above, then the note again).
std::vector<MelodyEvent> develop(const std::vector<MelodyEvent>& events, int hearing, const Bar& b) {
    if (hearing == 0) return events;
    std::vector<MelodyEvent> out;
    if (b.index > 0 && !events.empty() && events[0].row == 0 && events[0].pitch && !events[0].slide && b.vary(10) % 2) {
        out.push_back({-1, events[0].pitch});
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const MelodyEvent& e = events[i];
        if (i > 0 || out.empty()) out.push_back(e);
        if (!e.pitch || i + 1 >= events.size()) continue;
        const MelodyEvent& next = events[i + 1];
        const int gap = next.row - e.row, leap = std::abs(next.pitch - e.pitch);
        if (hearing >= 2 && gap >= 8) {
            out.push_back({e.row + 4, scaleStep(e.pitch, 1, *b.chord(e.row + 4))});
            out.push_back({e.row + 5, e.pitch});
        }
        if (next.pitch && !next.slide && gap >= 4 && leap >= 3 && leap <= 7)
            out.push_back({next.row - 2, scaleStep(next.pitch, next.pitch > e.pitch ? -1 : 1, *b.chord(next.row - 2))});
    }
    return out;
}

void melody(Score& s, const Bar& b, const char* line, int level, int hearing) {
    for (const MelodyEvent& e : develop(parseMelody(line), hearing, b)) {
        const int row = b.r0 + e.row;
        // Accents: the downbeat strongest, the half bar next, off-beat semiquavers lightest.
        const int inBar = e.row % kRowsPerBar;
        const int accent = e.row < 0 ? 4 : inBar == 0 ? 6 : inBar == 8 ? 3 : inBar % 2 ? -5 : inBar % 4 ? -2 : 0;
        if (!e.pitch) {
            s.off(row, kLeadChannel);
        } else if (e.slide) {
            s.play(row, kLeadChannel, e.pitch, 0, level + accent);
            s.at(row, kLeadChannel).instrument = 0;
            s.effect(row, kLeadChannel, kFxPortamento, 0x20);
        } else {
            s.play(row, kLeadChannel, e.pitch, kLead, level + accent);
        }
    }
}

void melody(Score& s, int order, const char* const* bars, int level, int crescendo, int hearing) {
    for (int bar = 0; bar < 4; ++bar)
        if (bars[bar]) melody(s, Bar{s, order * kRowsPerOrder + bar * kRowsPerBar, bar}, bars[bar], level + crescendo * bar, hearing);
}

// ---- The themes ----------------------------------------------------------------------------
// Each is written for the chords it is played over.

// Opening, over Am F C G | Am F Dm E.
const char* const kThemeA1[] = {"0:A4 3:C5 6:E5 10:D5 12:C5", "0:C5 3:A4 6:F4 8:A4 12:C5",
                                "0:E5 3:D5 6:C5 8:G4 12:E5", "0:D5 6:B4 8:G4 12:-"};
const char* const kThemeA2[] = {"0:A4 3:C5 6:E5 10:G5 12:E5", "0:F5 3:E5 4:C5 8:A4 12:C5",
                                "0:D5 3:F5 6:A5 8:F5 10:E5 12:D5", "0:B4 4:G#4 6:A4 8:B4 12:E5 15:-"};
// The answer, higher, over Am F C G | Am F Dm E.
const char* const kThemeB1[] = {"0:E5 2:D5 4:C5 6:A4 8:C5 12:E5", "0:F5 3:A5 6:G5 8:F5 12:C5",
                                "0:G5 2:E5 4:C5 8:G4 10:C5 12:E5", "0:D5 6:B4 8:D5 12:G5"};
const char* const kThemeB2[] = {"0:A5 4:E5 8:C5 10:D5 12:E5", "0:F5 4:C5 8:A4 12:C5",
                                "0:D5 2:E5 4:F5 8:A5 12:F5", "0:E5 4:G#4 6:B4 8:E5 12:-"};
// Fog, slow and low, over Am F Dm E | Am F G E.
const char* const kThemeF1[] = {"0:E5 8:C5 12:D5", "0:C5 8:A4 14:C5", "0:F5 6:E5 8:D5", "0:B4 8:G#4 14:-"};
const char* const kThemeF2[] = {"0:A4 4:C5 8:E5", "0:F5 8:C5 12:A4", "0:B4 4:D5 8:G5", "0:G#5 6:-"};
// Slide, quick and bright, over C G F G | C G Am F | F G.
const char* const kThemeS1[] = {"0:G5 2:E5 4:C5 6:E5 8:G5 10:A5 12:G5 14:E5", "0:D5 2:B4 4:G4 6:B4 8:D5 12:G5",
                                "0:A5 2:F5 4:C5 6:F5 8:A5 10:C6 12:A5 14:F5", "0:G5 4:D5 8:B4 12:D5 14:-"};
const char* const kThemeS2[] = {"0:E5 3:G5 6:C6 8:B5 10:G5 12:E5", "0:D5 3:G5 6:B5 8:A5 10:G5 12:D5",
                                "0:C5 3:E5 6:A5 8:G5 10:E5 12:C5", "0:A4 3:C5 6:F5 8:/A5 12:C6 14:-"};
const char* const kThemeS3[] = {"0:C6 4:A5 8:F5 12:A5", "0:B5 4:G5 8:D5 12:-", nullptr, nullptr};
// Chain, over F G Em Am.
const char* const kThemeC1[] = {"0:A4 4:C5 8:F5 12:C5", "0:D5 4:B4 8:G4 12:B4", "0:G5 6:E5 8:B4 12:D5", "0:C5 6:A4 8:E5 14:-"};
const char* const kThemeC2[] = {"0:F5 3:E5 4:F5 6:A5 8:C6 12:A5", "0:B5 3:A5 4:G5 8:D5 12:G5", "0:E5 4:B4 6:E5 8:G5 12:B5",
                                "0:A5 8:E5 12:C5 15:-"};
// Trails, long notes with the echo, over F C G Am | F C Dm E.
const char* const kThemeT1[] = {"0:C5 8:A4 12:C5", "0:E5 8:G5", "0:D5 6:B4 8:D5 12:G5", "0:E5 12:-"};
const char* const kThemeT2[] = {"0:F5 6:C5 8:A5", "0:G5 8:E5 12:C5", "0:D5 4:F5 8:A5 12:F5", "0:E5 4:B4 8:G#4 12:-"};
// Sprites, the climax, over Am F G E | Am F Dm E, then F G Em Am | F G E E.
const char* const kThemeH1[] = {"0:A5 4:G5 6:E5 8:C5 12:E5", "0:F5 4:E5 6:C5 8:A4 12:C5", "0:D5 4:B4 6:D5 8:G5 12:D5",
                                "0:G#5 4:B5 8:E6 12:B5 15:-"};
const char* const kThemeH2[] = {"0:C6 4:B5 6:A5 8:E5 12:A5", "0:C6 4:A5 8:F5 10:G5 12:A5", "0:F5 4:E5 6:D5 8:A5 12:F5",
                                "0:E5 4:G#5 8:B5 12:G#5 15:-"};
const char* const kThemeH3[] = {"0:A5 2:C6 4:A5 6:F5 8:C5 12:F5", "0:D6 4:B5 6:G5 8:D5 12:G5", "0:E6 4:B5 6:G5 8:E5 12:G5",
                                "0:A5 8:C6 12:E6 15:-"};
const char* const kThemeH4[] = {"0:F6 4:E6 6:C6 8:A5 12:C6", "0:D6 4:B5 8:G5 12:D6", "0:B5 4:G#5 8:E5 12:G#5",
                                "0:B5 8:/E6 14:-"};
// Closing titles, over F G Am Am, then the cadence Dm F G E into the last A minor.
const char* const kOutro1[] = {"0:C5 4:A4 8:F4 12:A4", "0:B4 4:D5 8:G5 12:D5", "0:E5 8:C5 12:D5", "0:C5 4:B4 6:A4 14:-"};
const char* const kOutro2[] = {"0:A5 4:F5 8:C5 12:F5", "0:G5 4:D5 8:B4 12:D5", "0:E5 4:A5 8:C6 12:A5", "0:E5 8:-"};
const char* const kOutro3[] = {"0:A5 4:F5 8:D5 12:F5", "0:A5 4:C6 8:A5 12:F5", "0:G5 4:B5 8:D6 12:B5", "0:B5 8:G#5"};

// ---- The sections --------------------------------------------------------------------------

// Everything that plays in one order.
struct Order {
    const char* chords;  // four bars; "Dm-E" splits a bar at its half
    Drums drums = Drums::None;
    int drumLevel = 56;
    bool sixteenths = false;
    bool snare = false;
    Fill fill = Fill::None;
    int claps = 0;  // 0 none, 1 beat 4, 2 beats 2 and 4
    Bass bass = Bass::None;
    int bassLevel = 50;
    int pad = 0;  // level, 0 = none
    bool brightPad = false;
    Arp arp = Arp::None;
    int arpLevel = 30;
    int bellLevel = 0;
    const char* const* lead = nullptr;
    int leadLevel = 42;
    int crescendo = 0;
    bool echo = false;
    int shaker = 0;  // level, 0 = none
    int ride = 0;    // level, 0 = none
    int counter = 0;  // level of the flute's counter-line, 0 = none
};

// The orders where the show's parts begin, and the song's end: the music's sections.
constexpr int kSectionStarts[] = {0, 10, 14, 18, 22, 26, 34, 38, 42, kOrderCount};

// 0..6: how far into its section a bar lies.
int liftAt(int order, int bar) {
    int start = 0, end = kOrderCount;
    for (size_t i = 0; i + 1 < std::size(kSectionStarts); ++i)
        if (order >= kSectionStarts[i] && order < kSectionStarts[i + 1]) start = kSectionStarts[i], end = kSectionStarts[i + 1];
    const int bars = (end - start) * 4;
    return bars > 1 ? ((order - start) * 4 + bar) * 6 / (bars - 1) : 0;
}

void setChords(Score& s, int order, const char* chords) {
    std::string text(chords);
    int bar = 0;
    size_t i = 0;
    const Chord* last = nullptr;
    while (bar < 4) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        const std::string token = text.substr(i, end - i);
        const int r0 = order * kRowsPerOrder + bar * kRowsPerBar;
        const size_t dash = token.find('-');
        if (token == "%") {
            s.setChord(r0, r0 + kRowsPerBar, last);
        } else if (dash == std::string::npos) {
            last = chordNamed(token);
            s.setChord(r0, r0 + kRowsPerBar, last);
        } else {
            s.setChord(r0, r0 + 8, chordNamed(token.substr(0, dash)));
            last = chordNamed(token.substr(dash + 1));
            s.setChord(r0 + 8, r0 + kRowsPerBar, last);
        }
        ++bar;
        i = end + 1;
    }
}

// `base` with its own chords, theme, arpeggio figure and fill: the next order of a section.
Order then(const Order& base, const char* chords, const char* const* lead, Arp arp, Fill fill) {
    Order o = base;
    o.chords = chords;
    o.lead = lead;
    o.arp = arp;
    o.fill = fill;
    return o;
}

// The piece, order by order. Comments name what the show does meanwhile.
std::array<Order, kOrderCount> arrangement() {
    std::array<Order, kOrderCount> o{};
    const char* verse1 = "Am F C G";
    const char* verse2 = "Am F Dm E";
    // Opening, orders 0-9: the figure dances to the claps; the band builds up around it.
    o[0] = {verse1, Drums::Intro, 44};
    o[0].claps = 1;
    o[0].pad = 30;
    o[1] = then(o[0], verse2, nullptr, Arp::Eighths, Fill::Roll);
    o[1].arpLevel = 20;
    o[2] = {verse1, Drums::Four, 54};
    o[2].claps = 2;
    o[2].bass = Bass::Long;
    o[2].pad = 32;
    o[2].fill = Fill::Pickup;
    o[3] = then(o[2], verse2, nullptr, Arp::None, Fill::Toms);
    o[3].bass = Bass::Walk;
    o[3].bellLevel = 26;
    o[4] = then(o[2], verse1, nullptr, Arp::Up, Fill::Pickup);
    o[4].bass = Bass::Groove;
    o[4].arpLevel = 26;
    o[4].shaker = 11;
    o[5] = then(o[4], verse2, nullptr, Arp::Up, Fill::Toms);
    o[5].bellLevel = 28;
    o[6] = then(o[4], verse1, kThemeA1, Arp::Broken, Fill::Pickup);
    o[6].echo = true;
    o[7] = then(o[6], verse2, kThemeA2, Arp::UpDown, Fill::Toms);
    o[7].bellLevel = 24;
    o[8] = then(o[6], verse1, kThemeB1, Arp::Up, Fill::Pickup);
    o[8].leadLevel = 46;
    o[8].sixteenths = true;
    o[9] = then(o[8], verse2, kThemeB2, Arp::Up, Fill::None);  // the second half drops out below

    // Fog, orders 10-13: a dark hush while the hall stands still, then the flash and a slow beat.
    o[10] = {"Am % Dm %"};
    o[10].bass = Bass::Long;
    o[10].bassLevel = 28;
    o[10].pad = 20;
    o[10].bellLevel = 18;
    o[11] = then(o[10], "F % E %", nullptr, Arp::None, Fill::None);
    o[11].pad = 24;
    o[12] = {"Am F Dm E", Drums::Half, 60};
    o[12].bass = Bass::Long;
    o[12].pad = 40;
    o[12].lead = kThemeF1;
    o[12].leadLevel = 38;
    o[12].echo = true;
    o[12].fill = Fill::Pickup;
    o[12].shaker = 12;
    o[13] = then(o[12], "Am F G E", kThemeF2, Arp::Eighths, Fill::Toms);
    o[13].bellLevel = 20;
    o[13].arpLevel = 24;

    // Slide, orders 14-17: fast and bright, in the relative major.
    o[14] = {"C G Am F", Drums::Break, 58, true};
    o[14].bass = Bass::Pulse;
    o[14].bassLevel = 48;
    o[14].arp = Arp::Up;
    o[14].arpLevel = 30;
    o[14].fill = Fill::Pickup;
    o[15] = then(o[14], "C G F G", kThemeS1, Arp::Broken, Fill::Roll);
    o[15].leadLevel = 40;
    o[16] = then(o[15], "C G Am F", kThemeS2, Arp::UpDown, Fill::Toms);
    o[16].pad = 34;
    o[17] = then(o[16], "F G Am C", kThemeS3, Arp::UpDown, Fill::None);  // drops out after two bars

    // Chain, orders 18-21: plucked arpeggios over a half-time beat.
    const char* chain = "F G Em Am";
    o[18] = {chain, Drums::Half, 56};
    o[18].bass = Bass::Groove;
    o[18].arp = Arp::Broken;
    o[18].arpLevel = 36;
    o[18].fill = Fill::Pickup;
    o[19] = then(o[18], chain, nullptr, Arp::Up, Fill::Toms);
    o[19].pad = 30;
    o[19].bellLevel = 26;
    o[20] = then(o[19], chain, kThemeC1, Arp::UpDown, Fill::Pickup);
    o[20].bellLevel = 0;
    o[20].echo = true;
    o[20].shaker = 13;
    o[21] = then(o[20], chain, kThemeC2, Arp::Broken, Fill::Roll);
    o[21].bellLevel = 24;
    o[21].leadLevel = 46;

    // Trails, orders 22-25: spacious; the arpeggio and pad carry the sun's sparks.
    o[22] = {"F C G Am", Drums::Intro, 50};
    o[22].bass = Bass::Long;
    o[22].pad = 40;
    o[22].arp = Arp::Eighths;
    o[22].arpLevel = 28;
    o[22].bellLevel = 24;
    o[22].shaker = 12;
    o[23] = then(o[22], "F C Dm E", nullptr, Arp::Up, Fill::Toms);
    o[23].drums = Drums::Four;
    o[23].drumLevel = 50;
    o[24] = then(o[23], "F C G Am", kThemeT1, Arp::Up, Fill::Pickup);
    o[24].counter = 26;
    o[24].bellLevel = 0;
    o[24].bass = Bass::Walk;
    o[24].echo = true;
    o[25] = then(o[24], "F C Dm E", kThemeT2, Arp::Up, Fill::Roll);
    o[25].bellLevel = 22;

    // Sprites, orders 26-33: the climax, the full band, the high themes.
    o[26] = {"Am F G E", Drums::Four, 64, false, true};
    o[26].bass = Bass::Pulse;
    o[26].bassLevel = 58;
    o[26].pad = 48;
    o[26].brightPad = true;
    o[26].arp = Arp::Up;
    o[26].arpLevel = 32;
    o[26].bellLevel = 30;
    o[26].fill = Fill::Pickup;
    o[26].ride = 15;
    o[27] = then(o[26], "Am F G E", kThemeH1, Arp::Broken, Fill::Toms);
    o[27].leadLevel = 50;
    o[27].bellLevel = 0;
    o[27].echo = true;
    o[28] = then(o[27], "Am F Dm E", kThemeH2, Arp::UpDown, Fill::Pickup);
    o[28].sixteenths = true;
    o[29] = then(o[28], "Am F G E", kThemeH1, Arp::Up, Fill::Roll);
    o[29].bellLevel = 26;
    o[29].crescendo = 2;
    o[30] = then(o[28], "F G Em Am", kThemeH3, Arp::Broken, Fill::Pickup);
    o[30].counter = 30;
    o[30].leadLevel = 52;
    o[31] = then(o[30], "F G E %", kThemeH4, Arp::UpDown, Fill::Toms);
    o[32] = then(o[28], "Am F G E", kThemeH1, Arp::Eighths, Fill::Pickup);
    o[32].bellLevel = 30;
    o[33] = then(o[28], "Am F Dm E", kThemeH2, Arp::UpDown, Fill::None);  // thins out after row 16

    // Credits, orders 34-37: the opening groove again, claps on two and four for the second dancer.
    o[34] = then(o[6], verse1, kThemeA1, Arp::UpDown, Fill::Pickup);
    o[34].bass = Bass::Walk;
    o[34].bellLevel = 24;
    o[34].counter = 30;  // the flute's counter-line: what the opening did not have
    o[35] = then(o[34], verse2, kThemeA2, Arp::Broken, Fill::Toms);
    o[36] = then(o[34], verse1, kThemeB1, Arp::Up, Fill::Pickup);
    o[36].leadLevel = 46;
    o[36].bass = Bass::Groove;
    o[36].sixteenths = true;
    o[36].bellLevel = 0;
    o[36].shaker = 0;
    o[36].ride = 16;
    o[37] = then(o[36], verse2, kThemeB2, Arp::Up, Fill::None);
    o[37].bellLevel = 22;

    // Closing titles, orders 38-42: the outro theme over held chords, hits where the titles flash.
    o[38] = {"F G Am %"};
    o[38].bass = Bass::Long;
    o[38].bassLevel = 44;
    o[38].pad = 38;
    o[38].bellLevel = 24;
    o[39] = then(o[38], "F G Am %", kOutro1, Arp::None, Fill::None);
    o[39].counter = 26;
    o[39].leadLevel = 38;
    o[39].echo = true;
    o[39].bellLevel = 0;
    o[40] = then(o[39], "F G Am %", kOutro2, Arp::Eighths, Fill::Pickup);
    o[40].drums = Drums::Half;
    o[40].drumLevel = 54;
    o[40].arpLevel = 24;
    o[40].shaker = 13;
    o[41] = then(o[40], "Dm F G E", kOutro3, Arp::Eighths, Fill::Pickup);
    o[41].bellLevel = 22;
    o[41].leadLevel = 42;
    o[42] = {"Am % % %"};
    o[43] = {"Am % % %"};
    return o;
}

// A second melody under the lead, on the flute: chord tones between A3 and D5 in one of four
// rhythms, each note moving by the smallest step against the lead's direction, and never a
// semitone from the lead's note or its octave.
void counterLine(Bar b, int level) {
    static const int rhythms[4][4] = {{0, 8, -1, -1}, {0, 4, 8, -1}, {0, 8, 12, -1}, {0, 6, 8, 12}};
    const uint32_t v = b.vary(8);
    const int* rhythm = rhythms[v % 4];
    const auto leadAt = [&](int row) {
        for (int r = b.r0 + row; r >= std::max(0, b.r0 - kRowsPerBar); --r)
            if (const uint8_t n = b.s.at(r, kLeadChannel).note) return n == kXmKeyOff ? 0 : static_cast<int>(n);
        return 0;
    };
    int previous = 0;
    for (int r = b.r0 - 1; r >= std::max(0, b.r0 - kRowsPerBar) && !previous; --r)
        if (const uint8_t n = b.s.at(r, kCounterChannel).note; n && n != kXmKeyOff) previous = n;
    if (!previous) previous = note("E4");
    int leadBefore = leadAt(0);
    for (int i = 0; i < 4 && rhythm[i] >= 0; ++i) {
        const int row = rhythm[i];
        const int lead = leadAt(row);
        const int direction = lead && leadBefore && lead != leadBefore ? (lead > leadBefore ? -1 : 1) : (v >> (4 + i)) % 2 ? 1 : -1;
        leadBefore = lead;
        const Chord* chord = b.chord(row);
        const auto fits = [&](int n) {
            if (n < note("A3") || n > note("D5")) return false;
            bool tone = false;
            for (const char* p : chord->pad) tone = tone || pitchClass(note(p)) == pitchClass(static_cast<uint8_t>(n));
            const int d = lead ? std::abs(pitchClass(static_cast<uint8_t>(n)) - pitchClass(static_cast<uint8_t>(lead))) : 5;
            return tone && d != 0 && d != 1 && d != 11;
        };
        int chosen = 0;
        for (int way : {direction, -direction})
            for (int step = 1; step <= 9 && !chosen; ++step)
                if (fits(previous + way * step)) chosen = previous + way * step;
        if (!chosen) {
            // Nowhere to move: hold the note if it still belongs, else fall silent.
            if (!fits(previous)) b.s.off(b.r0 + row, kCounterChannel);
            continue;
        }
        b.s.play(b.r0 + row, kCounterChannel, static_cast<uint8_t>(chosen), kFlute, level + (row == 0 ? 4 : row == 8 ? 2 : 0) + b.lift / 2);
        previous = chosen;
    }
}

void composeOrder(Score& s, PadPlayer& pad, std::map<const char* const*, int>& hearings, int order, const Order& o) {
    const int o0 = order * kRowsPerOrder;
    // The lead first: the bell answers it.
    if (o.lead) melody(s, order, o.lead, o.leadLevel, o.crescendo, hearings[o.lead]++);
    for (int bar = 0; bar < 4; ++bar) {
        const Bar b{s, o0 + bar * kRowsPerBar, bar, liftAt(order, bar)};
        drums(b, o.drums, o.drumLevel, o.sixteenths, o.snare);
        shakers(b, o.shaker);
        ride(b, o.ride);
        if (bar == 3) fill(b, o.fill, o.drumLevel);
        if (o.claps) claps(b, o.claps == 2, o.claps == 2 ? 52 : 44);
        bass(b, o.bass, o.bassLevel);
        if (o.pad) pad.bar(b, o.pad, o.brightPad);
        arpeggio(b, o.arp, o.arpLevel);
        if (o.counter) counterLine(b, o.counter);
        if (o.bellLevel) bell(b, o.bellLevel, order + bar);
        else if (o.lead && !answer(b, 22)) answerHeld(b, 22);
    }
    if (o.pad == 0) pad.release(s, o0);
}

// Clears a channel from `fromRow` to `toRow`, keeping nothing.
void clear(Score& s, int fromRow, int toRow, std::initializer_list<int> channels) {
    for (int r = fromRow; r < toRow; ++r)
        for (int c : channels) s.at(r, c) = XmCell{};
}

// What no table says: the drops, risers, crashes and the ending.
void shapeSections(Score& s) {
    const auto row = [](int order, int r) { return order * kRowsPerOrder + r; };
    const auto crash = [&](int order, int volume) { s.play(row(order, 0), kFxChannel, note("C4"), kCrash, volume, 0x9C); };
    // A riser two bars long ends exactly on the downbeat it leads to.
    const auto riser = [&](int order, int volume) { s.play(row(order, 32), kFxChannel, note("C4"), kRiser, volume, 0x80); };

    for (int order : {2, 6, 14, 18, 22, 26, 30, 34, 40}) crash(order, order == 26 ? 62 : 54);

    // Order 9: the picture fades out over the second half; the band drops out, the riser swells
    // and fades into the hush.
    clear(s, row(9, 32), row(10, 0), {kKickChannel, kHatChannel, kSnareChannel, kArpChannel, kTomChannel});
    s.off(row(9, 32), kLeadChannel);
    clear(s, row(9, 33), row(10, 0), {kLeadChannel});
    riser(9, 40);
    for (int r = 56; r < 64; ++r) s.at(row(9, r), kFxChannel).volume = kVolSlideDown | 1;
    clear(s, row(9, 32), row(10, 0), {kBassChannel});
    for (int bar = 2; bar < 4; ++bar) bass(Bar{s, row(9, bar * kRowsPerBar), bar}, Bass::Long, 46 - bar * 2);

    // Orders 10, 11 and 38: wind through the hush, every two bars, from one side and then the other.
    for (int order : {10, 11, 38})
        for (int half : {0, 32}) s.play(row(order, half), kShakerChannel, note(half ? "D4" : "C4"), kWind, order == 38 ? 20 : 26, half ? 0xC0 : 0x40);

    // Order 11: a riser into the flash of order 12.
    riser(11, 44);
    crash(12, 60);
    // Order 17: the slide drops out after two bars, a riser leads into the chain.
    clear(s, row(17, 32), row(18, 0), {kKickChannel, kHatChannel, kSnareChannel, kTomChannel});
    riser(17, 46);

    // Order 29: a roll and a riser into the second half of the climax.
    riser(29, 40);

    // Order 33: after row 16 the band thins out to pad, bass and the falling lead.
    clear(s, row(33, 16), row(34, 0), {kKickChannel, kHatChannel, kSnareChannel, kArpChannel, kTomChannel, kBassChannel});
    for (int bar = 1; bar < 4; ++bar) bass(Bar{s, row(33, bar * kRowsPerBar), bar}, Bass::Long, 46 - bar * 4);
    for (int r = 20; r < 64; r += 4) s.play(row(33, r), kHatChannel, note("C4"), kClosedHat, 18 - (r - 20) / 4);

    // Order 37: the last bar drops to the pad for the credits' end.
    clear(s, row(37, 48), row(38, 0),
          {kKickChannel, kHatChannel, kSnareChannel, kArpChannel, kTomChannel, kLeadChannel, kEchoChannel, kCounterChannel});
    s.off(row(37, 48), kCounterChannel);
    s.off(row(37, 48), kLeadChannel);

    // Order 41: crash and kick where the closing titles flash (rows 48 and 56), the lead's
    // leading notes with them.
    for (int r : {48, 56}) {
        s.play(row(41, r), kFxChannel, note("C4"), kCrash, 60, r == 48 ? 0x60 : 0xA0);
        s.play(row(41, r), kKickChannel, note("C4"), kKick, 64);
        s.play(row(41, r), kBassChannel, note("E2"), kBass, 54);
    }
    clear(s, row(41, 48), row(42, 0), {kHatChannel, kSnareChannel, kArpChannel, kCounterChannel});
    s.off(row(41, 48), kCounterChannel);

    // Order 42: the last chord rings out as the picture fades from white; every voice is
    // released before the show ends itself at row 49.
    crash(42, 64);
    s.play(row(42, 0), kKickChannel, note("C4"), kKick, 64);
    s.play(row(42, 0), kBassChannel, note("A2"), kBass, 56);
    s.play(row(42, 0), kLeadChannel, note("A5"), kLead, 44);
    s.play(row(42, 0), kBellChannel, note("E6"), kBell, 30);
    s.play(row(42, 12), kBellChannel, note("A5"), kBell, 20);
    s.play(row(42, 24), kBellChannel, note("C6"), kBell, 12);
    for (int v = 0; v < 3; ++v)
        s.play(row(42, 0), kPadBankA + v, note(chordNamed("Am")->pad[static_cast<size_t>(v)]), kPad, 48, 0x40 + v * 0x40);
    for (int v = 0; v < 3; ++v) s.off(row(42, 0), kPadBankB + v);
    s.off(row(42, 40), kLeadChannel);
    for (int v = 0; v < 3; ++v) s.off(row(42, 44), kPadBankA + v);
    s.off(row(42, 44), kBassChannel);
}

// The lead repeated a dotted quaver later, softer and on the other side.
void echo(Score& s, const std::array<Order, kOrderCount>& orders) {
    constexpr int kDelay = 3;
    for (int r = 0; r + kDelay < kSongRows; ++r) {
        if (!orders[static_cast<size_t>(r / kRowsPerOrder)].echo) continue;
        const XmCell& lead = s.at(r, kLeadChannel);
        if (!lead.note) continue;
        if (lead.note == kXmKeyOff) {
            s.off(r + kDelay, kEchoChannel);
            continue;
        }
        const int volume = lead.volume >= 0x10 ? (lead.volume - 0x10) * 2 / 5 : 16;
        s.play(r + kDelay, kEchoChannel, lead.note, kLead, volume, 0xE0);
    }
}

// The pad breathes and its top voice sings a line of its own: in every bar a bank holds its chord,
// the voices swell or ebb by a volume slide (the shape new each bar), and in a bar whose chord
// lasts the whole bar the top voice glides at the half bar to a neighbouring note of the chord,
// against the melody's direction (a counter-line under it), never to one a semitone from the
// lead, its echo or the bell.
void padMotion(Score& s) {
    constexpr uint8_t kVolSlideUp = 0x70;
    static const int shapes[4][2] = {{kVolSlideUp | 1, kVolSlideDown | 1}, {kVolSlideUp | 1, 0}, {kVolSlideDown | 1, kVolSlideUp | 1}, {0, kVolSlideDown | 1}};
    for (int bank : {kPadBankA, kPadBankB}) {
        std::array<uint8_t, 3> sounding{};
        for (int r0 = 0; r0 < 42 * kRowsPerOrder; r0 += kRowsPerBar) {
            bool quiet = false;  // something happens on the bank after the downbeat
            for (int v = 0; v < 3; ++v) {
                const XmCell& c = s.at(r0, bank + v);
                if (c.note) sounding[static_cast<size_t>(v)] = c.note == kXmKeyOff ? 0 : c.note;
                for (int r = 1; r < kRowsPerBar; ++r) quiet = quiet || !s.empty(r0 + r, bank + v);
            }
            if (quiet || !sounding[0] || !sounding[1] || !sounding[2]) {
                // Follow the bank through the bar to know what sounds at the next.
                for (int v = 0; v < 3; ++v)
                    for (int r = 1; r < kRowsPerBar; ++r)
                        if (const uint8_t n = s.at(r0 + r, bank + v).note) sounding[static_cast<size_t>(v)] = n == kXmKeyOff ? 0 : n;
                continue;
            }
            const Bar b{s, r0, (r0 / kRowsPerBar) % 4};
            const uint32_t h = b.vary(7);
            const int* shape = shapes[h % 4];
            for (int v = 0; v < 3; ++v) {
                if (shape[0]) s.at(r0 + 4, bank + v).volume = static_cast<uint8_t>(shape[0]);
                if (shape[1]) s.at(r0 + 12, bank + v).volume = static_cast<uint8_t>(shape[1]);
            }
            const Chord* chord = b.chord();
            if (b.chord(15) != chord) continue;
            // Pitches the line must not rub against: the lead and echo around the bar.
            std::vector<int> around;
            for (int r = std::max(0, r0 - kRowsPerBar); r < std::min(kSongRows, r0 + 2 * kRowsPerBar); ++r)
                for (int ch : {kLeadChannel, kEchoChannel, kBellChannel})
                    if (const uint8_t n = s.at(r, ch).note; n && n != kXmKeyOff) around.push_back(pitchClass(n));
            const uint8_t top = sounding[2];
            // Against the melody: down where it climbs to the half bar, up where it falls.
            const auto leadAt = [&](int row) {
                for (int r = row; r >= std::max(0, row - kRowsPerOrder); --r)
                    if (const uint8_t n = s.at(r, kLeadChannel).note) return n == kXmKeyOff ? 0 : static_cast<int>(n);
                return 0;
            };
            const int from = leadAt(r0), to = leadAt(r0 + 8);
            const int direction = from && to && from != to ? (to > from ? -1 : 1) : (h >> 4) % 2 ? 1 : -1;
            uint8_t target = 0;
            for (int way : {direction, -direction})
                for (int step = 1; step <= 5 && !target; ++step) {
                    const uint8_t n = static_cast<uint8_t>(top + way * step);
                    const int pc = pitchClass(n);
                    bool fits = false;
                    for (const char* p : chord->pad) fits = fits || pitchClass(note(p)) == pc;
                    for (int a : around) fits = fits && std::abs(a - pc) != 1 && std::abs(a - pc) != 11;
                    fits = fits && n != sounding[0] && n != sounding[1];  // no unison with the voices below
                    if (fits && !target) target = n;
                }
            if (!target) continue;
            XmCell& c = s.at(r0 + 8, bank + 2);
            c.note = target;
            c.effect = kFxPortamento;
            c.param = 0x18;
            sounding[2] = target;
        }
    }
}

// Every held note ends: when it has been left alone too long, or when the harmony moves to a
// chord it would clash with (a semitone from one of its notes).
void endHeldNotes(Score& s) {
    for (const Voice& v : kHeldVoices) {
        int start = -1;
        uint8_t sounding = 0;
        for (int r = 0; r < kSongRows; ++r) {
            const XmCell& c = s.at(r, v.channel);
            if (c.note == kXmKeyOff) {
                sounding = 0;
                continue;
            }
            if (c.note) {
                sounding = c.note;
                start = r;
                continue;
            }
            if (!sounding) continue;
            const Chord* chord = s.chordAt(r);
            const bool moved = chord != s.chordAt(r - 1);
            if (r - start >= v.longestRows || (moved && clashes(pitchClass(sounding), *chord))) {
                s.off(r, v.channel);
                sounding = 0;
            }
        }
        if (sounding) s.off(kSongRows - 1, v.channel);
    }
}

// Long lead notes get vibrato once they have settled.
void vibrato(Score& s) {
    for (int ch : {kLeadChannel, kEchoChannel}) {
        for (int r = 0; r < kSongRows; ++r) {
            if (!s.at(r, ch).note || s.at(r, ch).note == kXmKeyOff) continue;
            int end = r + 1;
            while (end < kSongRows && !s.at(end, ch).note) ++end;
            if (end - r < 6) continue;
            for (int v = r + 3; v < end; ++v)
                if (!s.at(v, ch).effect) s.effect(v, ch, kFxVibrato, end - r >= 12 ? 0x44 : 0x53);
        }
    }
}

}  // namespace

XmModule composeShowMusic() {
    XmModule m;
    m.name = "3DS Player show";
    m.channels = kChannels;
    m.speed = 6;
    m.tempo = 125;
    m.instruments = {kickDrum(), snareDrum(), closedHat(), openHat(), crashCymbal(), lowTom(), softBass(),
                     stringPad(), pulseLead(), pluck(), noiseRiser(), glassBell(), shaker(), rideCymbal(), softFlute(), wind()};
    while (m.instruments.size() < kClapInstrument - 1) m.instruments.push_back(silentSlot(static_cast<int>(m.instruments.size()) + 1));
    m.instruments.push_back(handClap());

    Score score;
    const std::array<Order, kOrderCount> orders = arrangement();
    for (int order = 0; order < kOrderCount; ++order) setChords(score, order, orders[static_cast<size_t>(order)].chords);
    PadPlayer pad;
    std::map<const char* const*, int> hearings;
    for (int order = 0; order < 42; ++order) composeOrder(score, pad, hearings, order, orders[static_cast<size_t>(order)]);
    shapeSections(score);
    echo(score, orders);
    padMotion(score);
    endHeldNotes(score);
    vibrato(score);
    score.cutInto(m);
    return m;
}

void writeMusic(OutputDir& out) {
    const XmModule music = composeShowMusic();
    const std::string problem = xmProblem(music);
    if (!problem.empty()) {
        out.fail("m3_2.xm", problem);
        return;
    }
    out.write("m3_2.xm", writeXm(music));
}

}  // namespace player::showgen
