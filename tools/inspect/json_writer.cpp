// JSON text building with byte-safe string escaping.
#include "json_writer.h"

#include <charconv>
#include <cmath>

namespace player {

namespace {

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when none starts there
// (stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF, cut short).
size_t utf8SequenceLength(std::string_view text, size_t i) {
    // The bytes are read as unsigned so that comparisons such as `>= 0xC2` hold whether plain char
    // is signed or not.
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    // Lead bytes 0xC0 and 0xC1 fall through to the else branch because they could only start
    // overlong forms of ASCII; so do bare continuation bytes 0x80–0xBF and 0xF5 upward. For
    // example, C3 A9 gives length 2, because A9 lies in 80–BF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0, a second byte in 80–9F would encode a code point below U+0800 in three bytes,
        // so the range starts at A0.
        if (lead == 0xE0) low = 0xA0;   // overlong
        // ED A0–BF would encode U+D800–U+DFFF, which UTF-8 may not carry, so the range ends at 9F.
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // The length is checked before any continuation byte is read, so a sequence cut off by the end
    // of the view gives 0 rather than reading past it.
    if (i + length > text.size()) return 0;
    // Only the second byte has a narrowed range. For example, F4 90 80 80 fails here because 0x90
    // > 0x8F, and each of its four bytes is then escaped on its own.
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

void appendEscapedByte(std::string& out, uint8_t b) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[b >> 4];
    out += hex[b & 15];
}

}  // namespace

std::string JsonWriter::quote(std::string_view text) {
    std::string out;
    // The reservation covers only the two quotes around unescaped text; each escape makes the
    // string grow past it.
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            appendEscapedByte(out, b);
            ++i;
        } else if (const size_t n = utf8SequenceLength(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            appendEscapedByte(out, b);
            ++i;
        }
    }
    out += '"';
    return out;
}

// A comma goes before every value or key except the first in a container and a value right after
// its key; `beginObject`, `beginArray` and `key` clear the flag to allow this.
void JsonWriter::separate() {
    if (needComma_) out_ += ',';
    needComma_ = true;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    // The closing bracket takes no separator, and the flag is then set so that the next sibling
    // gets its comma. The caller must pair each begin with its end.
    out_ += '}';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    out_ += quote(name);
    out_ += ':';
    needComma_ = false;  // the value follows without a comma
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    separate();
    out_ += quote(text);
    return *this;
}

JsonWriter& JsonWriter::number(double value) {
    // The method returns before calling `separate`, because `null()` calls it too; calling it
    // twice would leave a stray comma.
    if (!std::isfinite(value)) return null();
    separate();
    char buffer[32];
    // Without a format argument, `to_chars` writes the shortest round-trip text, which fits in 32
    // chars. `result.ptr` marks the end, and no terminator is written.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::number(float value) {
    // This is a separate overload so that a float keeps its own shortest form. For example, 0.1f
    // prints as 0.1, while widening it to double would print 0.10000000149011612.
    if (!std::isfinite(value)) return null();
    separate();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::number(int64_t value) {
    separate();
    // `uint32_t` values reach this overload through int64_t, so values above INT32_MAX keep their
    // sign and size.
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::stringOrNull(const std::string* text) {
    return text != nullptr ? string(*text) : null();
}

JsonWriter& JsonWriter::vector(Vector v) {
    beginArray();
    // `beginArray` cleared the flag, so the first component gets no comma and the next two get one
    // each.
    number(v.x).number(v.y).number(v.z);
    return endArray();
}

JsonWriter& JsonWriter::color(Fcol c) {
    beginArray();
    number(c.r).number(c.g).number(c.b);
    return endArray();
}

JsonWriter& JsonWriter::matrix(const Matrix& m) {
    beginArray();
    // Indices 0 to 15 are read in order, with no transposition.
    for (int i = 0; i < 16; ++i) number(m[i]);
    return endArray();
}

}  // namespace player
