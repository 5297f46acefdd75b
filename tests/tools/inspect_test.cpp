// 3ds-inspect run as a program on scene files written with the chunk writer and on the real
// files of the corpus: exit codes, the JSON it prints (checked by a strict parser) and its text.
#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "support/corpus.h"
#include "support/player_process.h"
#include "support/test_files.h"
#include "writers/chunk_writer.h"

namespace player {
namespace {

namespace fs = std::filesystem;

// --- A strict JSON reader (RFC 8259): rejects anything a JSON parser would --------------------

struct Json {
    // The type field decides which of the other fields is filled in; a default Json is Null, which
    // is also what a failed lookup hands back.
    enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0.0;
    std::string string;  // UTF-8, escapes decoded
    std::vector<Json> array;
    // Members are kept in the order read, and duplicate keys are all kept; has() and operator[]
    // see only the first match.
    std::vector<std::pair<std::string, Json>> object;

    bool isNull() const { return type == Type::Null; }
    // Linear search over the members; on an array or scalar the member list is empty, so the
    // answer is false.
    bool has(const std::string& key) const {
        for (const auto& [k, v] : object)
            if (k == key) return true;
        return false;
    }
    // A missing key records a non-fatal test failure and returns a Null, so a chain such as
    // j["a"]["b"] keeps going and reports each gap instead of crashing.
    const Json& operator[](const std::string& key) const {
        for (const auto& [k, v] : object)
            if (k == key) return v;
        static const Json missing;
        ADD_FAILURE() << "no key \"" << key << "\"";
        return missing;
    }
    // An index past the end, or any index on a non-array, records a failure and returns the shared
    // Null value.
    const Json& operator[](size_t i) const {
        static const Json missing;
        if (i < array.size()) return array[i];
        ADD_FAILURE() << "no element " << i;
        return missing;
    }
};

class JsonReader {
public:
    // s_ is a reference, so the text must stay alive while read() runs; a reader built from a
    // literal works only within the expression that builds it.
    explicit JsonReader(const std::string& text) : s_(text) {}

    // The value, or an error naming the offset; trailing whitespace only.
    bool read(Json& out, std::string& error) {
        // value() leaves pos_ where parsing stopped, so the reported offset is the first byte that
        // could not be taken; for "{" that is offset 1.
        if (!value(out, 0)) {
            error = error_ + " at offset " + std::to_string(pos_);
            return false;
        }
        // Only whitespace may follow the value: "01" parses as 0 and then fails here with trailing
        // bytes at offset 1.
        space();
        if (pos_ != s_.size()) {
            error = "trailing bytes at offset " + std::to_string(pos_);
            return false;
        }
        return true;
    }

private:
    // Only the first failure is kept, so the innermost reason wins: a key whose string is
    // unterminated reports "unterminated string", not the outer "key expected".
    bool fail(const char* what) {
        if (error_.empty()) error_ = what;
        return false;
    }
    // Exactly the four JSON whitespace bytes; a vertical tab or form feed between tokens is
    // refused.
    void space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // compare() returns nonzero when fewer bytes remain, so a cut-off "tru" fails; "nan" fails
    // here too, because 'n' selects the null literal.
    bool literal(const char* word) {
        const std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return fail("bad literal");
        pos_ += w.size();
        return true;
    }
    bool value(Json& out, int depth) {
        // The top value is depth 0 and each array element or object member is one deeper; anything
        // past 64 is refused, which bounds the recursion on hostile input.
        if (depth > 64) return fail("nested too deep");
        space();
        if (pos_ >= s_.size()) return fail("value expected");
        const char c = s_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        // The opening character picks the parser; anything not matched below, including 'I' of
        // Infinity or '.', goes to number(), which refuses it.
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.string);
        }
        if (c == 't' || c == 'f') {
            out.type = Json::Type::Bool;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.type = Json::Type::Null;
            return literal("null");
        }
        return number(out);
    }
    bool object(Json& out, int depth) {
        out.type = Json::Type::Object;
        // Steps over the brace; the empty object is handled before the loop so that "{}" is
        // accepted while "{,}" and a trailing comma are not.
        ++pos_;
        space();
        // The comma expression advances past the closing brace and then returns true.
        if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
        for (;;) {
            space();
            std::string key;
            // The quote is checked here because string() skips its first byte without looking, so
            // "{'a':1}" fails as key expected rather than reading a key.
            if (pos_ >= s_.size() || s_[pos_] != '"' || !string(key)) return fail("key expected");
            space();
            if (pos_ >= s_.size() || s_[pos_] != ':') return fail("':' expected");
            ++pos_;
            Json v;
            if (!value(v, depth + 1)) return false;
            out.object.emplace_back(std::move(key), std::move(v));
            space();
            // After a comma the loop requires another key, which is how "{\"a\":1,}" is refused.
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
            return fail("',' or '}' expected");
        }
    }
    bool array(Json& out, int depth) {
        out.type = Json::Type::Array;
        ++pos_;
        space();
        // Same shape as object(): "[]" is taken here, and "[1,]" fails because value() after the
        // comma finds ']' and falls through to number().
        if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
        for (;;) {
            Json v;
            if (!value(v, depth + 1)) return false;
            out.array.push_back(std::move(v));
            space();
            if (pos_ < s_.size() && s_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
            return fail("',' or ']' expected");
        }
    }
    // Consumes a run of ASCII digits and reports whether there was at least one.
    bool digits() {
        const size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }
    bool number(Json& out) {
        const size_t start = pos_;
        // Safe to index without a bounds check because value() has just confirmed pos_ is inside
        // the text.
        if (s_[pos_] == '-') ++pos_;
        // A leading zero takes no further digits, so "0.5" works but "01" leaves the '1' for
        // read() to reject as trailing.
        if (pos_ < s_.size() && s_[pos_] == '0') {
            ++pos_;
        } else if (!digits()) {
            return fail("bad number");
        }
        // A fraction and an exponent each need at least one digit: "1." and "1e" fail, "-0.5e+3"
        // passes.
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return fail("digits expected after '.'");
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return fail("digits expected in exponent");
        }
        out.type = Json::Type::Number;
        // The slice is exactly the validated token, so strtod sees only JSON syntax; "-0.5e+3"
        // yields -500.
        out.number = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
        return true;
    }
    // Standard UTF-8 encoding by code point range; for example U+00E9 gives C3 A9 and U+1F600
    // gives F0 9F 98 80.
    static void appendUtf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Reads exactly four hex digits of any case into out, advancing pos_ past each; a short or
    // non-hex run fails.
    bool hex4(uint32_t& out) {
        if (pos_ + 4 > s_.size()) return fail("short \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= c - '0';
            else if (c >= 'a' && c <= 'f') out |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') out |= c - 'A' + 10;
            else return fail("bad \\u escape");
        }
        return true;
    }
    // Raw bytes must be well-formed UTF-8 (what a JSON text is).
    bool utf8(std::string& out) {
        // Bytes are widened as unsigned so the range tests below work whatever the signedness of
        // char.
        const auto b = [&](size_t k) { return static_cast<uint8_t>(s_[k]); };
        const uint8_t lead = b(pos_);
        // Sequence length from the lead byte: F0..F4 mean 4, E0..EF mean 3, C2..DF mean 2;
        // continuation bytes and C0/C1 give 0 and fail.
        size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
        // lead above F4 fell into the 3-byte branch above and is refused here; the length check
        // keeps the continuation reads inside the text.
        if (n == 0 || lead > 0xF4 || pos_ + n > s_.size()) return fail("invalid UTF-8");
        for (size_t k = 1; k < n; ++k)
            if ((b(pos_ + k) & 0xC0) != 0x80) return fail("invalid UTF-8");
        // Second-byte limits refuse overlong E0 and F0 forms, the surrogate range under ED, and
        // code points above U+10FFFF under F4.
        if ((lead == 0xE0 && b(pos_ + 1) < 0xA0) || (lead == 0xED && b(pos_ + 1) > 0x9F) ||
            (lead == 0xF0 && b(pos_ + 1) < 0x90) || (lead == 0xF4 && b(pos_ + 1) > 0x8F))
            return fail("invalid UTF-8");
        // Valid sequences are copied byte for byte, not re-encoded.
        out.append(s_, pos_, n);
        pos_ += n;
        return true;
    }
    bool string(std::string& out) {
        ++pos_;  // opening quote
        while (pos_ < s_.size()) {
            const uint8_t c = static_cast<uint8_t>(s_[pos_]);
            if (c == '"') return ++pos_, true;
            // Checked before the UTF-8 branch: bytes below 0x20 must be escaped, so "\"\x01\"" is
            // refused.
            if (c < 0x20) return fail("raw control character in string");
            if (c >= 0x80) {
                if (!utf8(out)) return false;
                continue;
            }
            ++pos_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= s_.size()) return fail("cut short escape");
            const char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low;
                        if (s_.compare(pos_, 2, "\\u") != 0) return fail("lone surrogate");
                        pos_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                // Any other escape, such as \x41, is refused.
                default: return fail("bad escape");
            }
        }
        // Reached when the text ends before the closing quote.
        return fail("unterminated string");
    }

    const std::string& s_;
    size_t pos_ = 0;
    std::string error_;
};

TEST(JsonReader, AcceptsJsonAndRejectsWhatIsNot) {
    // Accepted cases cover empty containers, the minimal number, an exponent with sign, a
    // surrogate pair, nesting of every type and whitespace around tokens.
    const char* good[] = {"{}", "[]", "0", "-0.5e+3", "\"a\\u00e9\\ud83d\\ude00\"", "[1,[true,false,null],{\"k\":\"v\"}]",
                          " {\"a\" : [ ] } \n"};
    // Each rejected case trips a different rule: empty input, open object, trailing commas,
    // leading zero, bare dot forms, non-finite words, raw control byte, bad escape, invalid UTF-8,
    // lone surrogate, trailing text, single quotes and a bare minus.
    const char* bad[] = {"", "{", "[1,]", "{\"a\":1,}", "01", "1.", ".5", "nan", "Infinity", "\"\x01\"",
                         "\"\\x41\"", "\"\xff\"", "\"\\ud800\"", "[1] x", "{'a':1}", "-"};
    for (const char* text : good) {
        Json v;
        std::string error;
        EXPECT_TRUE(JsonReader(text).read(v, error)) << text << ": " << error;
    }
    for (const char* text : bad) {
        Json v;
        std::string error;
        EXPECT_FALSE(JsonReader(text).read(v, error)) << text;
    }
}

// --- Running the tool ---------------------------------------------------------------------------

struct ToolRun {
    // -1 stays only when the runner reports no status.
    int status = -1;  // exit status
    std::string out;  // what it printed on stdout
};

// Wraps in single quotes and turns each quote inside into '\'' (close, escaped quote, reopen), so
// it's becomes 'it'\''s'.
std::string shellQuote(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runInspect(const std::vector<std::string>& args) {
    // PLAYER_BINARY_DIR is pasted as a string literal in front of the tool's relative path.
    std::string command = shellQuote(PLAYER_BINARY_DIR "/bin/3ds-inspect");
    for (const std::string& a : args) command += " " + shellQuote(a);
    // stderr is discarded so out holds only what the tool wrote to stdout, which is what the JSON
    // checks parse.
    command += " 2>/dev/null";
    const test::CommandOutput output = test::runCommand(command);
    return ToolRun{output.status, output.out};
}

// Runs the tool with --json and parses what it printed; a test failure when it is not JSON.
Json inspectJson(const std::vector<std::string>& args, int expectedStatus) {
    // --json goes last, after the file and any options the caller gave.
    std::vector<std::string> all = args;
    all.push_back("--json");
    const ToolRun run = runInspect(all);
    // args.front() names the case in messages, so callers must pass at least the file.
    EXPECT_EQ(run.status, expectedStatus) << args.front();
    Json v;
    std::string error;
    // A parse failure is reported with the full output; the returned value is then Null or
    // partial, and later lookups on it add their own failures.
    EXPECT_TRUE(JsonReader(run.out).read(v, error)) << args.front() << ": " << error << "\n" << run.out;
    return v;
}

class InspectTool : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping from SetUp skips the test body, so these tests pass over rather than fail when
        // the tool was not built.
        if (!fs::exists(PLAYER_BINARY_DIR "/bin/3ds-inspect")) GTEST_SKIP() << "3ds-inspect is not built";
    }
    // Writes the bytes into this test's temporary directory and returns the path as the tool's
    // argument.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path path = dir / name;
        test::writeFile(path, bytes);
        return path.string();
    }
    // Each test gets its own directory, so names such as scene.3ds do not clash between tests.
    test::TempDir dir;
};

// A material, a camera, a parent mesh and a child mesh, with key-frame nodes that move the
// parent along x, place the child above it and hide the child from frame 50.
std::vector<uint8_t> animatedScene() {
    ChunkWriter w;
    w.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            MaterialDesc red;
            red.name = "Red";
            red.diffuse = Fcol(1.0f, 0.0f, 0.0f);
            red.transparency = 25;
            red.textureMap = "WALL.JPG";
            e.material(red);
            // Position, target, roll 5 and lens 50; the tests later read 5 back as the file's roll
            // and 50 as the lens.
            e.namedCamera("Cam", {0, -100, 10}, {0, 0, 0}, 5.0f, 50.0f);
            MeshDesc box;
            box.name = "Box";
            box.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            box.faces = {{0, 1, 2, 0}, {0, 2, 3, 0}};
            // Both faces use Red, which is why the Box record names Red as its material.
            box.groups = {{"Red", {0, 1}}};
            box.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
            // The identity axes followed by a zero origin.
            box.meshMatrix = std::array<float, 12>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            e.namedMesh(box);
            // The child is the box's geometry without material groups or texture coordinates, so
            // its record has a null material.
            MeshDesc child = box;
            child.name = "Child";
            child.groups.clear();
            child.texCoords.clear();
            e.namedMesh(child);
        });
        m.chunk(ChunkId::KeyFramer, [](ChunkWriter& k) {
            k.keyFrameSegment(0, 100);
            const VectorKeyDesc boxPath[] = {{0, {10, 0, 0}}, {100, {30, 0, 0}}};
            // Parent 0xFFFF stands for no parent and shows up as parentIndex -1; Box goes from x
            // 10 at frame 0 to 30 at frame 100.
            k.node({ChunkId::ObjectNode, 0, "Box", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, boxPath);
            });
            const VectorKeyDesc above[] = {{0, {0, 0, 5}}};  // file Z is the program's Y
            const uint32_t hide[] = {50};
            // Parent 0 puts Child under Box, so its world matrix carries Box's x plus its own 5
            // up.
            k.node({ChunkId::ObjectNode, 1, "Child", 0}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, above);
                n.hideTrack(hide);
            });
            const VectorKeyDesc camera[] = {{0, {0, -100, 10}}};
            const ScalarKeyDesc roll[] = {{0, 0.0f}, {100, 90.0f}};
            // Camera node and target node share the name "Cam" and are told apart by kind and id
            // (2 and 3).
            k.node({ChunkId::CameraNode, 2, "Cam", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, camera);
                n.scalarTrack(ChunkId::RollTrack, roll);
            });
            const VectorKeyDesc target[] = {{0, {0, 0, 0}}};
            k.node({ChunkId::TargetNode, 3, "Cam", 0xFFFF}, [&](ChunkWriter& n) {
                n.vectorTrack(ChunkId::PositionTrack, target);
            });
        });
    });
    return w.bytes();
}

// ASSERT returns from this helper only, so the calling test goes on after a wrong length.
void expectVector(const Json& v, float x, float y, float z, const char* what) {
    ASSERT_EQ(v.array.size(), 3u) << what;
    EXPECT_NEAR(v[0].number, x, 1e-4) << what;
    EXPECT_NEAR(v[1].number, y, 1e-4) << what;
    EXPECT_NEAR(v[2].number, z, 1e-4) << what;
}

TEST_F(InspectTool, JsonDescribesWhatTheReaderLoaded) {
    const Json j = inspectJson({write("scene.3ds", animatedScene())}, 0);
    EXPECT_EQ(j["result"].number, 0);
    EXPECT_TRUE(j["message"].isNull());
    EXPECT_TRUE(j["diagnostic"].isNull());
    EXPECT_EQ(j["firstFrame"].number, 0);
    EXPECT_EQ(j["lastFrame"].number, 100);

    ASSERT_EQ(j["materials"].array.size(), 1u);
    const Json& red = j["materials"][0];
    EXPECT_EQ(red["name"].string, "Red");
    expectVector(red["diffuse"], 1, 0, 0, "diffuse");
    EXPECT_EQ(red["transparency"].number, 25);
    EXPECT_EQ(red["textureMap"].string, "WALL.JPG");
    EXPECT_TRUE(red["reflectionMap"].isNull());

    // Records are listed camera first, then Box, then Child, in the order the scene file defines
    // them.
    ASSERT_EQ(j["records"].array.size(), 3u);
    const Json& cam = j["records"][0];
    EXPECT_EQ(cam["kind"].string, "camera");
    // File (0, -100, 10) becomes (0, 10, -100) once Y and Z trade places.
    expectVector(cam["position"], 0, 10, -100, "camera position, Y and Z swapped");
    EXPECT_EQ(cam["lens"].number, 50);
    EXPECT_EQ(cam["fieldOfView"].number, 46);
    // atFrame appears only when --frame is given.
    EXPECT_FALSE(cam.has("atFrame"));
    const Json& box = j["records"][1];
    EXPECT_EQ(box["kind"].string, "mesh");
    EXPECT_EQ(box["vertexCount"].number, 4);
    EXPECT_EQ(box["faceCount"].number, 2);
    EXPECT_EQ(box["texCoordCount"].number, 4);
    EXPECT_EQ(box["material"].string, "Red");
    EXPECT_TRUE(j["records"][2]["material"].isNull());

    const Json& nodes = j["nodes"];
    ASSERT_EQ(nodes.array.size(), 4u);
    const char* names[] = {"Box", "Child", "Cam", "Cam"};
    const int kinds[] = {1, 1, 2, 3};
    // -1 for nodes with no parent; Child's parent id 0 resolves to index 0.
    const int parentIndex[] = {-1, 0, -1, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(nodes[i]["name"].string, names[i]);
        EXPECT_EQ(nodes[i]["kind"].number, kinds[i]);
        EXPECT_EQ(nodes[i]["id"].number, static_cast<double>(i));
        EXPECT_EQ(nodes[i]["parentIndex"].number, parentIndex[i]);
        // Matrices are computed only for a requested frame.
        EXPECT_FALSE(nodes[i].has("matrix")) << "no frame asked for";
    }
    EXPECT_EQ(nodes[1]["parentId"].number, 0);
    EXPECT_EQ(nodes[2]["record"].string, "Cam");
    const Json& boxPosition = nodes[0]["tracks"]["position"];
    EXPECT_EQ(boxPosition["keys"].number, 2);
    EXPECT_EQ(boxPosition["mode"].number, 0);
    EXPECT_EQ(boxPosition["frames"][1].number, 100);
    EXPECT_FALSE(nodes[0]["tracks"].has("rotation")) << "only tracks with keys are listed";
    EXPECT_EQ(nodes[1]["tracks"]["hide"]["frames"][0].number, 50);
    EXPECT_EQ(nodes[2]["tracks"]["roll"]["keys"].number, 2);
}

// Frame 50: the box halfway along x (20), the child 5 above it and hidden from 50 on, the
// camera's roll halfway (its keys have no spline parameters, so the curve is symmetric).
TEST_F(InspectTool, FrameGivesWorldMatricesAndAnimatedCameras) {
    const std::string file = write("scene.3ds", animatedScene());
    struct Case {
        const char* frame;
        float boxX;
        bool childHidden;
        float roll;
    } cases[] = {{"0", 10, false, 0}, {"50", 20, true, 45}, {"100", 30, true, 90}, {"-3", 10, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const Json j = inspectJson({file, "--frame", c.frame}, 0);
        // A tolerance of 0 makes the echoed frame match the parsed argument exactly.
        EXPECT_NEAR(j["frame"].number, std::stof(c.frame), 0);
        const Json& box = j["nodes"][0];
        const Json& child = j["nodes"][1];
        ASSERT_EQ(box["matrix"].array.size(), 16u);
        // Elements 12 and 13 of the 16-element matrix hold the x and y translation; the child
        // inherits the box's x.
        EXPECT_NEAR(box["matrix"][12].number, c.boxX, 1e-3);
        EXPECT_NEAR(child["matrix"][12].number, c.boxX, 1e-3);
        EXPECT_NEAR(child["matrix"][13].number, 5, 1e-4);
        EXPECT_FALSE(box["hidden"].boolean);
        EXPECT_EQ(child["hidden"].boolean, c.childHidden);
        const Json& cam = j["records"][0];
        expectVector(cam["atFrame"]["position"], 0, 10, -100, "animated camera");
        EXPECT_NEAR(cam["atFrame"]["roll"].number, c.roll, 1e-3);
        // The static roll stays 5 while atFrame carries the animated value.
        EXPECT_EQ(cam["roll"].number, 5) << "the file's roll stays beside the animated one";
    }
}

// Any byte may stand in a name: control characters, quotes and bytes that are not UTF-8
// are escaped, valid UTF-8 is kept.
TEST_F(InspectTool, NamesWithArbitraryBytesGiveValidJson) {
    // The name ends in E2 82, the start of a three-byte sequence with no third byte, so both bytes
    // are escaped singly instead of being kept.
    const std::string name = std::string("A\x01\"\\\xff\xc3\xa9", 7) + "\x7f" + "\xe2\x82";
    std::vector<uint8_t> bytes;
    {
        ChunkWriter w;
        w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
            m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
                e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50);
                MeshDesc mesh;
                mesh.name = name;
                mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
                mesh.faces = {{0, 1, 2, 0}};
                e.namedMesh(mesh);
            });
        });
        bytes = w.bytes();
    }
    const Json j = inspectJson({write("names.3ds", bytes)}, 0);
    // \u00ff, \u007f, \u00e2 and \u0082 come back as the code points U+00FF ... in UTF-8.
    const std::string expected = std::string("A\x01\"\\\xc3\xbf\xc3\xa9\x7f\xc3\xa2\xc2\x82");
    // Record 1 because the camera is record 0.
    EXPECT_EQ(j["records"][1]["name"].string, expected);
}

// Floats JSON cannot hold are written as null, and the text is still JSON.
TEST_F(InspectTool, NonFiniteValuesAreWrittenAsNull) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ChunkWriter w;
    w.chunk(ChunkId::Main, [&](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [&](ChunkWriter& e) {
            // NaN, +inf and -inf all come out as null, so their order after the axis swap does not
            // matter.
            e.namedCamera("Cam", {nan, inf, -inf}, {0, 0, 0}, 0, 50);
            MeshDesc mesh;
            mesh.name = "M";
            mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            mesh.faces = {{0, 1, 2, 0}};
            e.namedMesh(mesh);
        });
    });
    // --frame also puts the non-finite camera through the animated output, which must stay valid
    // JSON too.
    const Json j = inspectJson({write("nan.3ds", w.bytes()), "--frame", "1"}, 0);
    const Json& position = j["records"][0]["position"];
    ASSERT_EQ(position.array.size(), 3u);
    for (const Json& v : position.array) EXPECT_TRUE(v.isNull());
}

// Files the reader refuses: exit status 1, the code and its message, and for malformed data
// the reader's diagnostic naming the chunk.
TEST_F(InspectTool, RefusedFilesGiveTheirCodeMessageAndDiagnostic) {
    ChunkWriter noCamera;
    noCamera.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            MeshDesc mesh;
            mesh.name = "M";
            mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            mesh.faces = {{0, 1, 2, 0}};
            e.namedMesh(mesh);
        });
    });
    ChunkWriter badFace;
    badFace.chunk(ChunkId::Main, [](ChunkWriter& m) {
        m.chunk(ChunkId::EditorData, [](ChunkWriter& e) {
            e.namedCamera("Cam", {0, -10, 0}, {0, 0, 0}, 0, 50);
            MeshDesc mesh;
            mesh.name = "M";
            mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            // Index 9 is out of range for three vertices, so the reader refuses the file with a
            // diagnostic naming the vertex.
            mesh.faces = {{0, 1, 9, 0}};
            e.namedMesh(mesh);
        });
    });
    const struct Case {
        std::string file;
        int result;
        const char* message;
        const char* diagnosticPart;
    } cases[] = {
        {(dir / "absent.3ds").string(), 0x0201, "QX3DS File Not Found!", "absent.3ds"},
        {write("nocamera.3ds", noCamera.bytes()), 0x0202, "QX3DS No Cameras defined!", nullptr},
        {write("badface.3ds", badFace.bytes()), -1, "QX3DS Internal Error", "names vertex 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every refusal exits 1 but still prints parseable JSON with an empty node list.
        const Json j = inspectJson({c.file}, 1);
        EXPECT_EQ(j["result"].number, c.result);
        EXPECT_EQ(j["message"].string, c.message);
        if (c.diagnosticPart != nullptr) {
            EXPECT_NE(j["diagnostic"].string.find(c.diagnosticPart), std::string::npos) << j["diagnostic"].string;
        }
        EXPECT_TRUE(j["nodes"].array.empty());

        // The same file without --json must print the message, and the diagnostic part where one
        // is expected, as text.
        const ToolRun text = runInspect({c.file});
        EXPECT_EQ(text.status, 1);
        EXPECT_NE(text.out.find(c.message), std::string::npos) << text.out;
        if (c.diagnosticPart != nullptr) {
            EXPECT_NE(text.out.find(c.diagnosticPart), std::string::npos) << text.out;
        }
    }
}

// A file cut short is reported as such, where the cut falls, whether it loads or not.
TEST_F(InspectTool, FilesCutShortAreReportedWithTheOffsetOfTheCut) {
    const std::vector<uint8_t> whole = animatedScene();
    // An intact file has a null cut.
    EXPECT_TRUE(inspectJson({write("whole.3ds", whole)}, 0)["cut"].isNull());
    // The editor data is the main chunk's first: its end is where the key-frame data starts.
    const size_t editorEnd = 6 + (whole[8] | (whole[9] << 8) | (whole[10] << 16) | (size_t{whole[11]} << 24));
    const struct Case {
        const char* name;
        size_t length;
        int status;
    } cases[] = {
        {"nokeys.3ds", editorEnd, 0},       // between the editor and the key-frame data: loads
        {"tail.3ds", whole.size() - 3, 1},  // inside the last node's track: refused
        {"head.3ds", 30, 1},                // before the camera: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first length bytes of the whole file.
        const std::string file = write(c.name, {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length)});
        const Json j = inspectJson({file}, c.status);
        const Json& cut = j["cut"];
        ASSERT_FALSE(cut.isNull());
        EXPECT_EQ(cut["offset"].number, static_cast<double>(c.length));
        // The enclosing chunk still claims more bytes than remain, so its declared end lies past
        // the cut.
        EXPECT_GT(cut["chunkEnd"].number, static_cast<double>(c.length));
        EXPECT_FALSE(cut["chunkName"].string.empty());
        const std::string says = "cut short at byte " + std::to_string(c.length);
        EXPECT_NE(cut["text"].string.find(says), std::string::npos) << cut["text"].string;
        const ToolRun text = runInspect({file});
        EXPECT_NE(text.out.find("cut: the file is " + says), std::string::npos) << text.out;
    }
}

TEST_F(InspectTool, TextSummaryNamesRecordsAndNodes) {
    // Frame 60 is past the hide key at 50, so the summary should show Child as hidden.
    const ToolRun run = runInspect({write("scene.3ds", animatedScene()), "--frame", "60"});
    EXPECT_EQ(run.status, 0);
    for (const char* part : {"result: 0", "frames: 0 to 100", "\"Red\"", "mesh \"Box\": 4 vertices, 2 faces",
                             "camera \"Cam\"", "object \"Child\"", "(under [0])", "hide: 1 key", "hidden"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST_F(InspectTool, UsageErrorsExitWithTwo) {
    const std::string file = write("scene.3ds", animatedScene());
    // Each case is a usage mistake: no file, --frame with no value or a non-number, an unknown
    // option, --size without --render, a size not in WxH form, and two files.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {file, "--frame"},
        {file, "--frame", "soon"},
        {file, "--no-such-option"},
        {file, "--size", "64x64"},  // only with --render
        {file, "--render", (dir / "p.png").string(), "--size", "64"},
        {file, "other.3ds"},
    };
    for (const auto& args : cases) EXPECT_EQ(runInspect(args).status, 2) << ::testing::PrintToString(args);
}

TEST_F(InspectTool, RenderWritesAPicture) {
    const fs::path png = dir / "frame.png";
    const ToolRun run = runInspect({write("scene.3ds", animatedScene()), "--render", png.string(), "--frame", "10",
                                "--size", "64x48"});
    ASSERT_EQ(run.status, 0);
    const std::vector<uint8_t> bytes = test::readFileBytes(png);
    // The fixed eight-byte PNG signature.
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), bytes.begin()));
    // The IHDR chunk gives the size asked for.
    EXPECT_EQ((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19], 64);
    EXPECT_EQ((bytes[20] << 24) | (bytes[21] << 16) | (bytes[22] << 8) | bytes[23], 48);
}

// Every real file: JSON whatever the outcome, exit status 0 exactly when it loaded, and a
// refusal that says why; the files that load also at a frame.
TEST_F(InspectTool, EveryCorpusFileGivesJson) {
    const fs::path corpus = test::corpusDir("3ds");
    // Without a corpus directory the test is skipped rather than failed.
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no scene corpus at " << corpus;
    int files = 0;
    for (const fs::path& path : test::corpusSceneFiles()) {
        ++files;
        const std::string file = path.string();
        SCOPED_TRACE(file);
        const ToolRun run = runInspect({file, "--json"});
        Json j;
        std::string error;
        // ASSERT stops the whole test at the first file whose output is not JSON.
        ASSERT_TRUE(JsonReader(run.out).read(j, error)) << error;
        // A result of 0 means loaded, and loading decides the expected exit status: 0 or 1.
        const bool loaded = j["result"].number == 0;
        EXPECT_EQ(run.status, loaded ? 0 : 1);
        if (!loaded) {
            EXPECT_FALSE(j["message"].isNull());
            EXPECT_FALSE(j["diagnostic"].isNull());
            continue;
        }
        // A fractional frame and one far past any segment must still give every node a full
        // matrix.
        for (const char* frame : {"0", "1.5", "1e9"}) {
            const Json f = inspectJson({file, "--frame", frame}, 0);
            for (const Json& node : f["nodes"].array) EXPECT_EQ(node["matrix"].array.size(), 16u);
        }
    }
    // Guards against a corpus directory with no scene files, where the loop would pass without
    // checking anything.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace player
