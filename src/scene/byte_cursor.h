// ByteCursor: bounds-checked little-endian reads over a byte span. Reads past the end fail
// softly (the cursor does not move and `ok()` turns false); a sub-cursor (`range`) is clamped to
// the bytes of the cursor it is taken from, so no caller ever touches a raw offset. Positions
// are offsets from the start of the whole span, in every sub-cursor alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace player {

// One fixed-size record of a checked list: typed little-endian reads at offsets that are
// checked against the record's size when the reader is compiled.
template <size_t kBytes>
class Record {
public:
    explicit Record(const uint8_t* bytes) : p_(bytes) {}
    template <size_t kAt>
    uint16_t u16() const {
        static_assert(kAt + 2 <= kBytes, "read past the record");
        return static_cast<uint16_t>(p_[kAt] | (p_[kAt + 1] << 8));
    }
    template <size_t kAt>
    uint32_t u32() const {
        static_assert(kAt + 4 <= kBytes, "read past the record");
        return static_cast<uint32_t>(p_[kAt]) | (static_cast<uint32_t>(p_[kAt + 1]) << 8) |
               (static_cast<uint32_t>(p_[kAt + 2]) << 16) | (static_cast<uint32_t>(p_[kAt + 3]) << 24);
    }
    template <size_t kAt>
    float f32() const {
        const uint32_t bits = u32<kAt>();
        float out;
        std::memcpy(&out, &bits, sizeof out);
        return out;
    }

private:
    const uint8_t* p_;
};

// A list of fixed-size records that a cursor has checked as a whole (ByteCursor::takeRecords):
// large lists are read without a bounds check per value, and no read can leave a record.
template <size_t kBytes>
class RecordList {
public:
    size_t size() const { return count_; }
    Record<kBytes> operator[](size_t i) const { return Record<kBytes>(data_ + i * kBytes); }
    // Calls visit(record) for each record in order.
    template <class Visit>
    void forEach(Visit visit) const {
        const uint8_t* p = data_;
        for (size_t i = 0; i < count_; ++i, p += kBytes) visit(Record<kBytes>(p));
    }

private:
    friend class ByteCursor;
    const uint8_t* data_ = nullptr;
    size_t count_ = 0;
};

class ByteCursor {
public:
    ByteCursor() = default;
    // The whole span; positions are offsets from its start.
    explicit ByteCursor(std::span<const uint8_t> bytes) : bytes_(bytes), end_(bytes.size()) {}

    // A cursor over [begin, end) clamped to this cursor's own [begin(), end()): it never reaches
    // bytes its parent cannot. It starts at its begin.
    ByteCursor range(uint64_t begin, uint64_t end) const {
        ByteCursor c;
        c.bytes_ = bytes_;
        c.end_ = end < end_ ? static_cast<size_t>(end) : end_;
        if (c.end_ < begin_) c.end_ = begin_;
        c.begin_ = begin < begin_ ? begin_ : begin > c.end_ ? c.end_ : static_cast<size_t>(begin);
        c.pos_ = c.begin_;
        return c;
    }

    size_t begin() const { return begin_; }
    size_t position() const { return pos_; }
    size_t end() const { return end_; }
    size_t remaining() const { return end_ - pos_; }
    bool atEnd() const { return pos_ >= end_; }
    bool ok() const { return ok_; }
    bool canRead(size_t n) const { return n <= end_ - pos_; }

    // Moves to an offset within the cursor's bytes (clamped to its begin and end).
    void seek(size_t offset) { pos_ = offset < begin_ ? begin_ : offset < end_ ? offset : end_; }
    bool skip(size_t n) {
        if (!canRead(n)) return fail();
        pos_ += n;
        return true;
    }

    bool readU8(uint8_t& out) {
        if (!canRead(1)) return fail();
        out = bytes_[pos_++];
        return true;
    }
    bool readU16(uint16_t& out) {
        if (!canRead(2)) return fail();
        out = static_cast<uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool readU32(uint32_t& out) {
        if (!canRead(4)) return fail();
        out = static_cast<uint32_t>(bytes_[pos_]) | (static_cast<uint32_t>(bytes_[pos_ + 1]) << 8) |
              (static_cast<uint32_t>(bytes_[pos_ + 2]) << 16) |
              (static_cast<uint32_t>(bytes_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool readF32(float& out) {
        uint32_t bits;
        if (!readU32(bits)) return false;
        std::memcpy(&out, &bits, sizeof out);
        return true;
    }
    // The next count records of kBytes bytes each, checked once as a whole (below). Fails, and
    // leaves `out` empty, when fewer bytes remain.
    template <size_t kBytes>
    bool takeRecords(size_t count, RecordList<kBytes>& out);
    // A zero-terminated name of at most maxBytes bytes: reading stops after the zero byte,
    // after maxBytes bytes without one, or at the cursor's end.
    std::string readName(size_t maxBytes) {
        std::string name;
        for (size_t i = 0; i < maxBytes && pos_ < end_; ++i) {
            const uint8_t b = bytes_[pos_++];
            if (b == 0) break;
            name.push_back(static_cast<char>(b));
        }
        return name;
    }

private:
    bool fail() {
        ok_ = false;
        return false;
    }

    std::span<const uint8_t> bytes_;
    size_t begin_ = 0;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ok_ = true;
};

template <size_t kBytes>
bool ByteCursor::takeRecords(size_t count, RecordList<kBytes>& out) {
    out = RecordList<kBytes>{};
    if (count > remaining() / kBytes) return fail();
    out.data_ = bytes_.data() + pos_;
    out.count_ = count;
    pos_ += count * kBytes;
    return true;
}

}  // namespace player
