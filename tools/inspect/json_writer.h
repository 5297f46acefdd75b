// JsonWriter: builds one JSON text piece by piece. Commas are placed by the writer; strings
// are escaped so that arbitrary bytes (scene names are not promised to be UTF-8) still give
// valid JSON; floats that JSON cannot hold (NaN, infinities) are written as null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "math/fcol.h"
#include "math/matrix.h"
#include "math/vector.h"

namespace player {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The key of the next member; the value follows with one of the calls below.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& number(double value);  // shortest text that reads back as the same double
    JsonWriter& number(float value);   // shortest text that reads back as the same float
    JsonWriter& number(int64_t value);
    JsonWriter& number(int32_t value) { return number(static_cast<int64_t>(value)); }
    JsonWriter& number(uint32_t value) { return number(static_cast<int64_t>(value)); }
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A string, or null when `text` is absent.
    JsonWriter& stringOrNull(const std::string* text);

    // Three floats as an array.
    JsonWriter& vector(Vector v);
    JsonWriter& color(Fcol c);
    // The 16 elements in memory order (row by row).
    JsonWriter& matrix(const Matrix& m);

    const std::string& text() const { return out_; }

    // `text` as a JSON string literal, quotes included: '"', '\\' and control characters
    // escaped; valid UTF-8 sequences kept; every byte that does not start one written as
    // \u00XX (so such names read as Latin-1).
    static std::string quote(std::string_view text);

private:
    void separate();

    std::string out_;
    bool needComma_ = false;
};

}  // namespace player
