// The show's music: the composition, section by section, as pattern cells.
#include "music.h"

#include <array>
#include <string>
#include <vector>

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
    kClap = kClapInstrument,
};

// Channels.
enum Channel : int { kDrumChannel, kClapChannel, kSnareChannel, kHatChannel, kBassChannel, kPadChannel, kLeadChannel = 8, kArpChannel = 9 };
constexpr int kChannels = 10;
constexpr int kRowsPerBar = 16;  // four beats of four rows

// Note names to XM note numbers: "A4", "C#5", "Bb3".
uint8_t note(const char* name) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int s = semitones[name[0] - 'A'];
    int i = 1;
    if (name[i] == '#') { ++s; ++i; }
    if (name[i] == 'b') { --s; ++i; }
    const int octave = name[i] - '0';
    return xmNote(octave, 0) + static_cast<uint8_t>(s);
}

struct Chord {
    const char* bass;                 // root in octave 2 or 3
    std::array<const char*, 3> pad;   // voicing round octave 4
};

const Chord kAm{"A2", {"A3", "C4", "E4"}}, kF{"F2", {"A3", "C4", "F4"}}, kC{"C3", {"G3", "C4", "E4"}},
    kG{"G2", {"G3", "B3", "D4"}}, kEm{"E2", {"G3", "B3", "E4"}}, kE{"E2", {"G#3", "B3", "E4"}}, kDm{"D3", {"A3", "D4", "F4"}};

struct Pattern {
    XmPattern& p;
    void put(int row, int channel, uint8_t n, uint8_t instrument, int volume = -1) {
        if (row < 0 || row >= p.rows) return;
        XmCell& c = p.at(row, channel);
        c.note = n;
        c.instrument = instrument;
        c.volume = volume < 0 ? 0 : static_cast<uint8_t>(0x10 + volume);
    }
    void keyOff(int row, int channel) {
        XmCell& c = p.at(row, channel);
        c = XmCell{};
        c.note = kXmKeyOff;
    }
};

// What plays in one order.
struct Layers {
    std::array<Chord, 4> chords;  // one per bar
    enum class Drums { None, Intro, Four, Half, Break } drums = Drums::None;
    enum class Claps { None, Sparse, Backbeat } claps = Claps::None;
    enum class Bass { None, Long, Groove, Pulse } bass = Bass::None;
    bool pad = false;
    int padVolume = 40;
    const char* const* lead = nullptr;  // four bars of melody, or none
    bool arp = false;
    int arpVolume = 30;
    bool sixteenthHats = false;
};

// Melodies: one string per bar, "row:note" pairs.
const char* const kThemeA[] = {"0:A4 3:C5 6:E5 8:D5 10:C5 12:A4", "0:F4 3:A4 6:C5 8:A4 12:G4",
                               "0:E4 3:G4 6:C5 8:E5 11:D5 14:C5", "0:D5 4:B4 8:G4 12:B4"};
const char* const kThemeB[] = {"0:E5 2:D5 4:C5 6:A4 8:C5 12:E5", "0:F5 4:E5 6:C5 8:A4 12:C5",
                               "0:G5 2:E5 4:C5 8:G4 10:C5 12:E5", "0:D5 6:B4 8:D5 12:G5"};
const char* const kThemeC[] = {"0:A5 4:G5 6:E5 8:C5 12:E5 14:G5", "0:F5 4:E5 8:C5 10:D5 12:E5",
                               "0:G5 4:E5 8:D5 12:B4", "0:G#4 4:B4 8:E5 12:G#5"};
const char* const kOutro[] = {"0:C5 4:A4 8:F4 12:A4", "0:B4 4:D5 8:G5 12:D5", "0:E5 8:C5 12:B4", "0:A4"};

void melody(Pattern& pat, int bar, const char* line, int volume) {
    std::string s(line);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        const size_t colon = s.find(':', i);
        const size_t end = s.find(' ', colon);
        const int row = std::stoi(s.substr(i, colon - i));
        const std::string name = s.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1);
        pat.put(bar * kRowsPerBar + row, kLeadChannel, note(name.c_str()), kLead, volume);
        i = end == std::string::npos ? s.size() : end;
    }
}

void fill(Pattern& pat, const Layers& l, int fromBar = 0, int toBar = 4) {
    for (int bar = fromBar; bar < toBar; ++bar) {
        const int r0 = bar * kRowsPerBar;
        const Chord& chord = l.chords[static_cast<size_t>(bar)];
        switch (l.drums) {
            case Layers::Drums::None: break;
            case Layers::Drums::Intro:
                pat.put(r0, kDrumChannel, note("C4"), kKick, 40);
                for (int b = 0; b < 4; ++b) pat.put(r0 + b * 4 + 2, kHatChannel, note("C4"), kClosedHat, 20);
                break;
            case Layers::Drums::Four:
                for (int b = 0; b < 4; ++b) {
                    pat.put(r0 + b * 4, kDrumChannel, note("C4"), kKick, 60);
                    pat.put(r0 + b * 4 + 2, kHatChannel, note("C4"), bar % 2 && b == 3 ? kOpenHat : kClosedHat, 36);
                }
                break;
            case Layers::Drums::Half:
                pat.put(r0, kDrumChannel, note("C4"), kKick, 60);
                pat.put(r0 + 10, kDrumChannel, note("C4"), kKick, 50);
                pat.put(r0 + 8, kSnareChannel, note("C4"), kSnare, 48);
                for (int b = 0; b < 4; ++b) pat.put(r0 + b * 4 + 2, kHatChannel, note("C4"), kClosedHat, 28);
                break;
            case Layers::Drums::Break:
                for (int r : {0, 6, 10}) pat.put(r0 + r, kDrumChannel, note("C4"), kKick, 62);
                for (int r : {4, 12}) pat.put(r0 + r, kSnareChannel, note("C4"), kSnare, 52);
                if (bar == 3) pat.put(r0 + 14, kSnareChannel, note("C4"), kSnare, 36);
                break;
        }
        if (l.sixteenthHats)
            for (int r = 0; r < kRowsPerBar; ++r)
                if (pat.p.at(r0 + r, kHatChannel).note == 0)
                    pat.put(r0 + r, kHatChannel, note("C4"), kClosedHat, r % 2 ? 16 : 26);
        switch (l.claps) {
            case Layers::Claps::None: break;
            case Layers::Claps::Sparse: pat.put(r0 + 12, kClapChannel, note("C4"), kClap, 44); break;
            case Layers::Claps::Backbeat:
                pat.put(r0 + 4, kClapChannel, note("C4"), kClap, 52);
                pat.put(r0 + 12, kClapChannel, note("C4"), kClap, 52);
                break;
        }
        const uint8_t root = note(chord.bass);
        switch (l.bass) {
            case Layers::Bass::None: break;
            case Layers::Bass::Long: pat.put(r0, kBassChannel, root, kBass, 50); break;
            case Layers::Bass::Groove:
                for (int r : {0, 3, 6, 8, 11, 14}) pat.put(r0 + r, kBassChannel, r == 6 ? root + 12 : root, kBass, r % 8 ? 40 : 54);
                break;
            case Layers::Bass::Pulse:
                for (int r = 0; r < kRowsPerBar; r += 2) pat.put(r0 + r, kBassChannel, r % 4 ? root + 12 : root, kBass, r % 4 ? 36 : 50);
                break;
        }
        if (l.pad)
            for (int v = 0; v < 3; ++v) pat.put(r0, kPadChannel + v, note(chord.pad[static_cast<size_t>(v)]), kPad, l.padVolume);
        if (l.lead) melody(pat, bar, l.lead[bar], 44);
        if (l.arp) {
            // Chord tones climbing in sixteenths, an octave above the pad.
            for (int r = 0; r < kRowsPerBar; ++r) {
                const uint8_t n = static_cast<uint8_t>(note(chord.pad[static_cast<size_t>(r % 3)]) + 12 * (1 + (r / 3) % 2));
                pat.put(r0 + r, kArpChannel, n, kPluck, r % 4 ? l.arpVolume - 8 : l.arpVolume);
            }
        }
    }
}

void crash(Pattern& pat, int row, int volume = 50) { pat.put(row, kSnareChannel, note("C4"), kCrash, volume); }

void snareRoll(Pattern& pat, int fromRow, int toRow) {
    for (int r = fromRow; r < toRow; ++r) pat.put(r, kSnareChannel, note("C4"), kSnare, 20 + 40 * (r - fromRow) / (toRow - fromRow));
}

// One order of the piece.
void composeOrder(int order, Pattern& pat) {
    const std::array<Chord, 4> verse{kAm, kF, kC, kG}, chain{kF, kG, kEm, kAm}, climax{kAm, kF, kG, kE},
        outro{kF, kG, kAm, kAm}, dark{kAm, kDm, kAm, kE};
    Layers l;
    if (order <= 9) {
        // Opening: the figure dances. Claps from the start, the groove builds up.
        l.chords = verse;
        l.pad = true;
        l.claps = order < 2 ? Layers::Claps::Sparse : Layers::Claps::Backbeat;
        l.drums = order < 2 ? Layers::Drums::Intro : Layers::Drums::Four;
        l.bass = order < 2 ? Layers::Bass::None : order < 4 ? Layers::Bass::Long : Layers::Bass::Groove;
        l.lead = order >= 6 ? (order % 2 ? kThemeB : kThemeA) : nullptr;
        l.arp = order >= 4;
        if (order == 9) {
            // The picture fades out over the second half: the band drops out, a riser leads on.
            fill(pat, l, 0, 2);
            Layers tail = l;
            tail.drums = Layers::Drums::None;
            tail.bass = Layers::Bass::Long;
            tail.lead = nullptr;
            tail.arp = false;
            fill(pat, tail, 2, 4);
            pat.put(32, kArpChannel, note("C4"), kRiser, 40);
            return;
        }
        if (order == 1) snareRoll(pat, 56, 64);
        if (order == 2 || order == 6) crash(pat, 0);
    } else if (order <= 13) {
        // Fog: a dark hush while the hall stands still, then the flash and a slow heavy beat.
        l.chords = dark;
        l.pad = true;
        l.padVolume = order < 12 ? 30 : 44;
        l.bass = Layers::Bass::Long;
        if (order >= 12) {
            l.drums = Layers::Drums::Half;
            l.arp = order == 13;
            l.arpVolume = 24;
        }
        fill(pat, l);
        if (order == 11) pat.put(32, kArpChannel, note("C4"), kRiser, 44);
        if (order == 12) crash(pat, 0, 60);
        if (order == 13)
            for (int r = 16; r < 64; r += 8) pat.put(r, kSnareChannel, note("C4") - static_cast<uint8_t>((r - 16) / 8), kTom, 56);
        return;
    } else if (order <= 17) {
        // Slide: fast and bright.
        l.chords = order % 2 ? chain : verse;
        l.drums = Layers::Drums::Break;
        l.sixteenthHats = true;
        l.bass = Layers::Bass::Pulse;
        l.arp = true;
        l.pad = order >= 16;
        l.lead = order >= 15 ? kThemeB : nullptr;
        if (order == 17) {
            fill(pat, l, 0, 2);
            Layers tail = l;
            tail.drums = Layers::Drums::None;
            tail.sixteenthHats = false;
            tail.lead = nullptr;
            fill(pat, tail, 2, 4);
            pat.put(32, kLeadChannel, note("C4"), kRiser, 44);
            return;
        }
        if (order == 14) crash(pat, 0, 56);
    } else if (order <= 21) {
        // Chain: plucked arpeggios over a half-time beat.
        l.chords = chain;
        l.drums = Layers::Drums::Half;
        l.bass = Layers::Bass::Groove;
        l.arp = true;
        l.arpVolume = 36;
        l.pad = order >= 19;
        l.padVolume = 32;
        l.lead = order >= 20 ? kThemeA : nullptr;
        if (order == 18) crash(pat, 0, 56);
        if (order == 21) snareRoll(pat, 56, 64);
    } else if (order <= 25) {
        // Trails: spacious, the arpeggio and pad carrying the sun's sparks.
        l.chords = verse;
        l.pad = true;
        l.padVolume = 44;
        l.arp = true;
        l.bass = Layers::Bass::Long;
        l.drums = order >= 23 ? Layers::Drums::Four : Layers::Drums::Intro;
        l.lead = order >= 24 ? kThemeB : nullptr;
        if (order == 22) crash(pat, 0, 60);
        if (order == 25) snareRoll(pat, 48, 64);
    } else if (order <= 33) {
        // Sprites: the climax, the full band and the high theme.
        l.chords = climax;
        l.drums = Layers::Drums::Four;
        l.sixteenthHats = order >= 28;
        l.bass = Layers::Bass::Pulse;
        l.pad = true;
        l.arp = order >= 27;
        l.lead = order >= 28 ? kThemeC : (order == 27 ? kThemeA : nullptr);
        if (order == 29) {
            fill(pat, l, 0, 3);
            snareRoll(pat, 48, 64);
            pat.put(48, kArpChannel, note("C4"), kRiser, 50);
            return;
        }
        if (order == 33) {
            // The sprites stop coming back after row 16: the band thins out.
            fill(pat, l, 0, 1);
            Layers tail = l;
            tail.drums = Layers::Drums::None;
            tail.sixteenthHats = false;
            tail.bass = Layers::Bass::Long;
            tail.arp = false;
            fill(pat, tail, 1, 4);
            return;
        }
        if (order == 26 || order == 30) crash(pat, 0, 62);
    } else if (order <= 37) {
        // Credits: the opening groove again, claps on two and four for the second dancer.
        l.chords = verse;
        l.drums = Layers::Drums::Four;
        l.claps = Layers::Claps::Backbeat;
        l.bass = Layers::Bass::Groove;
        l.pad = true;
        l.arp = true;
        l.lead = order % 2 ? kThemeB : kThemeA;
        if (order == 34) crash(pat, 0, 56);
        if (order == 37) {
            fill(pat, l, 0, 3);
            Layers tail = l;
            tail.drums = Layers::Drums::None;
            tail.lead = nullptr;
            tail.arp = false;
            fill(pat, tail, 3, 4);
            return;
        }
    } else if (order <= 42) {
        // Closing titles: the outro theme over held chords, hits where the titles flash.
        l.chords = outro;
        l.pad = true;
        l.padVolume = 46;
        l.bass = Layers::Bass::Long;
        if (order == 42) {
            // The last chord, ringing out as the picture fades from white.
            crash(pat, 0, 64);
            pat.put(0, kDrumChannel, note("C4"), kKick, 64);
            pat.put(0, kBassChannel, note("A2"), kBass, 56);
            for (int v = 0; v < 3; ++v) pat.put(0, kPadChannel + v, note(kAm.pad[static_cast<size_t>(v)]), kPad, 50);
            pat.put(0, kLeadChannel, note("A4"), kLead, 40);
            pat.keyOff(48, kLeadChannel);
            for (int v = 0; v < 3; ++v) pat.keyOff(52, kPadChannel + v);
            pat.keyOff(52, kBassChannel);
            return;
        }
        l.lead = order >= 39 ? kOutro : nullptr;
        l.arp = order == 40 || order == 41;
        l.arpVolume = 24;
        l.drums = order >= 40 ? Layers::Drums::Half : Layers::Drums::None;
        fill(pat, l);
        if (order == 40) crash(pat, 0, 60);
        if (order == 41)
            for (int r : {48, 56}) {
                crash(pat, r, 60);
                pat.put(r, kDrumChannel, note("C4"), kKick, 64);
            }
        return;
    } else {
        // The quiet order after the show has ended itself.
        return;
    }
    fill(pat, l);
}

}  // namespace

XmModule composeShowMusic() {
    XmModule m;
    m.name = "3DS Player show";
    m.channels = kChannels;
    m.speed = 6;
    m.tempo = 125;
    m.instruments = {kickDrum(), snareDrum(), closedHat(), openHat(), crashCymbal(), lowTom(),
                     softBass(), stringPad(), pulseLead(), pluck(), noiseRiser()};
    while (m.instruments.size() < kClapInstrument - 1) m.instruments.push_back(silentSlot(static_cast<int>(m.instruments.size()) + 1));
    m.instruments.push_back(handClap());
    for (int order = 0; order < kOrderCount; ++order) {
        const int index = m.addPattern(64);
        Pattern pat{m.patterns[static_cast<size_t>(index)]};
        composeOrder(order, pat);
        m.orders.push_back(static_cast<uint8_t>(index));
    }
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
