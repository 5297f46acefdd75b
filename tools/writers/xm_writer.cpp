// XM writer: FastTracker 2 module layout, pattern packing and delta-encoded samples.
#include "writers/xm_writer.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace player {

namespace {

// Stored low byte first, as 04 01.
constexpr uint16_t kVersion = 0x0104;
// Size field 4 bytes, eight u16 fields 16 bytes, order table 256 bytes: 276.
constexpr uint32_t kHeaderSize = 276;        // from the header-size field to the end of the order table
// Size 4, packing type 1, row count 2, packed data size 2.
constexpr uint32_t kPatternHeaderSize = 9;
// The 29 bytes of an empty instrument, then sample header size 4, map 96, two sets of 12 envelope
// points 96, point counts 2, sustain and loop indexes 6, types 2, vibrato 4, fadeout 2 and
// reserved 22: 263.
constexpr uint32_t kInstrumentHeaderSize = 263;  // with the sample map, envelopes and reserved bytes
constexpr uint32_t kEmptyInstrumentHeaderSize = 29;  // size, name, type and sample count only
// Three u32 lengths 12, six single bytes 6, name 22: 40.
constexpr uint32_t kSampleHeaderSize = 40;

// Little-endian output into a growing byte vector.
class ByteSink {
public:
    explicit ByteSink(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint32_t v) { out_.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
    // Low half first, so 0x11223344 becomes 44 33 22 11.
    void u32(uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); }
    // A fixed-size text field, cut or padded with zeros.
    void text(const std::string& s, size_t size) {
        // Always exactly `size` bytes: a longer string is cut, and no zero byte remains when the
        // text fills the field.
        for (size_t i = 0; i < size; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    size_t size() const { return out_.size(); }
    void patchU16(size_t at, uint32_t v) {
        out_[at] = static_cast<uint8_t>(v & 0xFF);
        out_[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }

private:
    std::vector<uint8_t>& out_;
};

std::string where(const char* what, size_t index) {
    return std::string(what) + " " + std::to_string(index);
}

// Reports the first problem found, or an empty string. Loop fields are checked in frames and only
// when a loop is set; the uint64 sum keeps loopStart + loopLength from wrapping. With 100 frames,
// start 90 and length 20 reach 110 and fail.
std::string sampleProblem(const XmSample& s) {
    if (!s.pcm8.empty() && !s.pcm16.empty()) return "has both 8-bit and 16-bit data";
    if (s.volume > 64) return "volume " + std::to_string(s.volume) + " above 64";
    const size_t frames = s.pcm16.empty() ? s.pcm8.size() : s.pcm16.size();
    if (s.loop != XmLoop::None) {
        if (s.loopLength == 0) return "has a loop of length 0";
        if (uint64_t(s.loopStart) + s.loopLength > frames) return "loop ends past the sample's end";
    }
    // The byte length, not the frame count, must fit the u32 length field.
    if (frames * (s.pcm16.empty() ? 1 : 2) > 0xFFFFFFFFu) return "is too long";
    return {};
}

std::string envelopeProblem(const XmEnvelope& e) {
    const int n = static_cast<int>(e.points.size());
    if (n > 12) return "has more than 12 points";
    // An empty envelope is accepted whatever its sustain and loop indexes, since writeInstrument
    // then leaves every envelope type bit clear.
    if (n == 0) return {};
    if (e.points[0].tick != 0) return "does not start at tick 0";
    for (int i = 0; i < n; ++i) {
        if (e.points[i].value > 64) return "point " + std::to_string(i) + " value above 64";
        if (i > 0 && e.points[i].tick <= e.points[i - 1].tick) return "point " + std::to_string(i) + " does not follow the previous";
    }
    if (e.sustainPoint >= n) return "sustain point past the last point";
    if ((e.loopStart >= 0) != (e.loopEnd >= 0)) return "has only one loop end";
    if (e.loopStart >= 0 && (e.loopStart > e.loopEnd || e.loopEnd >= n)) return "loop points out of order";
    return {};
}

void writeCell(ByteSink& out, const XmCell& c) {
    // All five fields present: stored as they are (the note's high bit is clear). Otherwise a
    // flag byte with the high bit set says which fields follow.
    if (c.note && c.instrument && c.volume && c.effect && c.param) {
        // The note's high bit is clear here because xmProblem caps notes at 97, which is what lets
        // a reader tell this case from a flag byte.
        out.u8(c.note);
        out.u8(c.instrument);
        out.u8(c.volume);
        out.u8(c.effect);
        out.u8(c.param);
        return;
    }
    // A flag byte alone stands for an empty cell: 0x80. Note 49 with instrument 1 and nothing else
    // writes 83 31 01.
    uint8_t flags = 0x80;
    if (c.note) flags |= 0x01;
    if (c.instrument) flags |= 0x02;
    if (c.volume) flags |= 0x04;
    if (c.effect) flags |= 0x08;
    if (c.param) flags |= 0x10;
    out.u8(flags);
    if (c.note) out.u8(c.note);
    if (c.instrument) out.u8(c.instrument);
    if (c.volume) out.u8(c.volume);
    if (c.effect) out.u8(c.effect);
    if (c.param) out.u8(c.param);
}

void writePattern(ByteSink& out, const XmPattern& p) {
    out.u32(kPatternHeaderSize);
    out.u8(0);  // packing type
    out.u16(static_cast<uint32_t>(p.rows));
    // The packed size is written as 0 here and patched once the cells are out; it counts cell
    // bytes only, not the 9-byte header.
    const size_t sizeAt = out.size();
    out.u16(0);
    const size_t start = out.size();
    const bool empty = std::all_of(p.cells.begin(), p.cells.end(), [](const XmCell& c) {
        return !c.note && !c.instrument && !c.volume && !c.effect && !c.param;
    });
    // FastTracker 2 stores an empty pattern with no data at all.
    if (!empty)
        for (const XmCell& c : p.cells) writeCell(out, c);
    out.patchU16(sizeAt, static_cast<uint32_t>(out.size() - start));
}

void writeSampleHeader(ByteSink& out, const XmSample& s) {
    const bool wide = !s.pcm16.empty();
    const uint32_t bytesPerFrame = wide ? 2 : 1;
    const uint32_t frames = static_cast<uint32_t>(wide ? s.pcm16.size() : s.pcm8.size());
    const bool looped = s.loop != XmLoop::None;
    // Lengths are in bytes: 1000 16-bit frames with a loop from frame 100 for 200 frames give
    // 2000, 200 and 400.
    out.u32(frames * bytesPerFrame);
    // Loop fields are 0 for an unlooped sample whatever loopStart and loopLength hold.
    out.u32(looped ? s.loopStart * bytesPerFrame : 0);
    out.u32(looped ? s.loopLength * bytesPerFrame : 0);
    out.u8(s.volume);
    out.u8(static_cast<uint8_t>(s.finetune));
    // Loop type in the low bits, 0x10 for 16-bit data: a 16-bit ping-pong sample gives 0x12.
    out.u8(static_cast<uint8_t>(s.loop) | (wide ? 0x10 : 0));
    out.u8(s.panning);
    out.u8(static_cast<uint8_t>(s.relativeNote));
    out.u8(0);  // delta-encoded PCM
    out.text(s.name, 22);
}

// Each stored value is the change from the previous frame, starting from 0. Subtracting as
// unsigned wraps instead of overflowing: 8-bit 10, 5, -3 store 0A FB F8, and 127 followed by -128
// stores 01.
void writeSampleData(ByteSink& out, const XmSample& s) {
    if (!s.pcm16.empty()) {
        int16_t previous = 0;
        for (int16_t v : s.pcm16) {
            out.u16(static_cast<uint16_t>(static_cast<uint16_t>(v) - static_cast<uint16_t>(previous)));
            previous = v;
        }
    } else {
        int8_t previous = 0;
        for (int8_t v : s.pcm8) {
            out.u8(static_cast<uint8_t>(static_cast<uint8_t>(v) - static_cast<uint8_t>(previous)));
            previous = v;
        }
    }
}

void writeEnvelopePoints(ByteSink& out, const XmEnvelope& e) {
    // Always 12 points, 48 bytes; points past the envelope's end are zeros.
    for (size_t i = 0; i < 12; ++i) {
        out.u16(i < e.points.size() ? e.points[i].tick : 0);
        out.u16(i < e.points.size() ? e.points[i].value : 0);
    }
}

void writeInstrument(ByteSink& out, const XmInstrument& ins) {
    // A sampleless instrument writes only the 29-byte header with a zero sample count: no sample
    // header size, map or envelopes.
    if (ins.samples.empty()) {
        out.u32(kEmptyInstrumentHeaderSize);
        out.text(ins.name, 22);
        out.u8(0);
        out.u16(0);
        return;
    }
    const XmEnvelope& vol = ins.volumeEnvelope;
    const XmEnvelope none;
    out.u32(kInstrumentHeaderSize);
    out.text(ins.name, 22);
    out.u8(0);  // type
    out.u16(static_cast<uint32_t>(ins.samples.size()));
    out.u32(kSampleHeaderSize);
    for (uint8_t m : ins.sampleMap) out.u8(m);
    writeEnvelopePoints(out, vol);
    writeEnvelopePoints(out, none);  // panning envelope
    out.u8(static_cast<uint32_t>(vol.points.size()));
    out.u8(0);
    // Unused indexes are written as 0; the type bits below say whether they apply.
    out.u8(vol.sustainPoint >= 0 ? vol.sustainPoint : 0);
    out.u8(vol.loopStart >= 0 ? vol.loopStart : 0);
    out.u8(vol.loopEnd >= 0 ? vol.loopEnd : 0);
    out.u8(0);
    out.u8(0);
    out.u8(0);
    // Bit 0x01 turns the envelope on, 0x02 sustain, 0x04 loop; all stay clear without points,
    // whatever the indexes hold.
    uint8_t volType = 0;
    if (!vol.points.empty()) volType |= 0x01;
    if (!vol.points.empty() && vol.sustainPoint >= 0) volType |= 0x02;
    if (!vol.points.empty() && vol.loopStart >= 0) volType |= 0x04;
    out.u8(volType);
    out.u8(0);  // panning envelope off
    out.u8(ins.vibratoType);
    out.u8(ins.vibratoSweep);
    out.u8(ins.vibratoDepth);
    out.u8(ins.vibratoRate);
    out.u16(ins.fadeout);
    out.zeros(22);  // reserved, up to the header size
    // All sample headers come first, then all data in the same order, so each header's length
    // locates its data.
    for (const XmSample& s : ins.samples) writeSampleHeader(out, s);
    for (const XmSample& s : ins.samples) writeSampleData(out, s);
}

}  // namespace

// The total offset in finetune steps is round(1536 × log2(rate / 8363)). For 44100 Hz: log2(5.273)
// ≈ 2.3987, times 1536 ≈ 3684.4, so 3684 steps, giving relativeNote 28 (3584 steps) and finetune
// 100.
void xmTuneSample(XmSample& sample, double framesPerSecond) {
    // FastTracker 2 pitch: 12 semitones an octave, 128 finetune steps a semitone, C-4 = 8363 Hz.
    const double steps = std::round(12.0 * 128.0 * std::log2(framesPerSecond / 8363.0));
    // Clamped to what the pair can hold: -128 semitones up to 127 semitones plus 127 steps.
    const int total = static_cast<int>(std::clamp(steps, -128.0 * 128.0, 127.0 * 128.0 + 127.0));
    // Rounds toward minus infinity so the finetune left over is 0..127: a total of -1 gives -1
    // semitone and finetune 127.
    const int semitones = total >= 0 ? total / 128 : -((-total + 127) / 128);
    sample.relativeNote = static_cast<int8_t>(semitones);
    sample.finetune = static_cast<int8_t>(total - semitones * 128);
}

// The pattern takes the module's channel count now; changing channels later leaves it with the old
// count, which xmProblem reports.
int XmModule::addPattern(int rows) {
    patterns.emplace_back(rows, channels);
    return static_cast<int>(patterns.size()) - 1;
}

// Checks run in order and the first failure is returned; orders and patterns are numbered from 0
// in messages, instruments from 1 as cells name them.
std::string xmProblem(const XmModule& m) {
    if (m.channels < 1 || m.channels > 32) return "channel count " + std::to_string(m.channels) + " outside 1..32";
    if (m.speed < 1 || m.speed > 31) return "speed " + std::to_string(m.speed) + " outside 1..31";
    if (m.tempo < 32 || m.tempo > 255) return "tempo " + std::to_string(m.tempo) + " outside 32..255";
    if (m.orders.empty() || m.orders.size() > 256) return "order list length " + std::to_string(m.orders.size()) + " outside 1..256";
    if (m.restartPosition < 0 || m.restartPosition >= static_cast<int>(m.orders.size()))
        return "restart position " + std::to_string(m.restartPosition) + " outside the order list";
    if (m.patterns.empty() || m.patterns.size() > 256) return "pattern count " + std::to_string(m.patterns.size()) + " outside 1..256";
    if (m.instruments.size() > 128) return "more than 128 instruments";
    for (size_t i = 0; i < m.orders.size(); ++i)
        if (m.orders[i] >= m.patterns.size()) return where("order", i) + " names missing pattern " + std::to_string(m.orders[i]);
    for (size_t p = 0; p < m.patterns.size(); ++p) {
        const XmPattern& pat = m.patterns[p];
        if (pat.rows < 1 || pat.rows > 256) return where("pattern", p) + ": row count " + std::to_string(pat.rows) + " outside 1..256";
        if (pat.channels != m.channels) return where("pattern", p) + ": channel count differs from the module's";
        // Checked before the loop below so at() stays within cells.
        if (pat.cells.size() != static_cast<size_t>(pat.rows * pat.channels)) return where("pattern", p) + ": cell count differs from rows x channels";
        for (int r = 0; r < pat.rows; ++r)
            for (int c = 0; c < pat.channels; ++c) {
                const XmCell& cell = pat.at(r, c);
                const std::string at = where("pattern", p) + " row " + std::to_string(r) + " channel " + std::to_string(c);
                if (cell.note > kXmKeyOff) return at + ": note " + std::to_string(cell.note) + " above 97";
                if (cell.instrument > 128) return at + ": instrument " + std::to_string(cell.instrument) + " above 128";
                if (cell.effect > 35) return at + ": effect " + std::to_string(cell.effect) + " above 35";
            }
        // The packed size is a 16-bit field; five bytes a cell is the worst case.
        if (pat.cells.size() * 5 > 0xFFFF) return where("pattern", p) + ": too large to pack";
    }
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const XmInstrument& ins = m.instruments[i];
        const std::string at = where("instrument", i + 1);
        if (ins.samples.size() > 16) return at + ": more than 16 samples";
        // The map is checked only when samples exist, since a sampleless instrument does not write
        // it.
        for (size_t n = 0; n < ins.sampleMap.size(); ++n)
            if (!ins.samples.empty() && ins.sampleMap[n] >= ins.samples.size())
                return at + ": sample map names missing sample " + std::to_string(ins.sampleMap[n]);
        for (size_t s = 0; s < ins.samples.size(); ++s) {
            const std::string problem = sampleProblem(ins.samples[s]);
            if (!problem.empty()) return at + " sample " + std::to_string(s) + " " + problem;
        }
        const std::string envelope = envelopeProblem(ins.volumeEnvelope);
        if (!envelope.empty()) return at + ": volume envelope " + envelope;
        if (ins.fadeout > 4095) return at + ": fadeout above 4095";
    }
    return {};
}

// A module failing xmProblem yields an empty vector. Otherwise a 60-byte identification block (17
// + 20 + 1 + 20 + 2), the 276-byte header, every pattern and then every instrument with its
// samples.
std::vector<uint8_t> writeXm(const XmModule& m) {
    std::vector<uint8_t> bytes;
    if (!xmProblem(m).empty()) return bytes;
    ByteSink out(bytes);
    out.text("Extended Module: ", 17);
    out.text(m.name, 20);
    out.u8(0x1A);
    out.text(m.tracker, 20);
    out.u16(kVersion);
    out.u32(kHeaderSize);
    out.u16(static_cast<uint32_t>(m.orders.size()));
    out.u16(static_cast<uint32_t>(m.restartPosition));
    out.u16(static_cast<uint32_t>(m.channels));
    out.u16(static_cast<uint32_t>(m.patterns.size()));
    out.u16(static_cast<uint32_t>(m.instruments.size()));
    out.u16(m.linearFrequencies ? 1 : 0);
    out.u16(static_cast<uint32_t>(m.speed));
    out.u16(static_cast<uint32_t>(m.tempo));
    // The order table is always 256 bytes; unused entries are 0.
    for (size_t i = 0; i < 256; ++i) out.u8(i < m.orders.size() ? m.orders[i] : 0);
    for (const XmPattern& p : m.patterns) writePattern(out, p);
    for (const XmInstrument& ins : m.instruments) writeInstrument(out, ins);
    return bytes;
}

bool saveXm(const XmModule& module, const std::string& path, std::string* error) {
    // Validated here too so the caller gets the reason; writeXm alone would just return no bytes.
    const std::string problem = xmProblem(module);
    if (!problem.empty()) {
        if (error) *error = "cannot write " + path + ": " + problem;
        return false;
    }
    const std::vector<uint8_t> bytes = writeXm(module);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot open " + path + " for writing: " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose's result is checked too, since buffered bytes may fail to reach the file only when it
    // is flushed at close.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace player
