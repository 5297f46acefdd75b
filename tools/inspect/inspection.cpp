// Loading, animating and describing one scene file for 3ds-inspect.
#include "inspection.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "json_writer.h"
#include "scene/chunk_id.h"
#include "scene/track_preparation.h"

namespace player {

namespace {

// Gives the word used for a record's kind in both the JSON "kind" field and the text lines; a
// value outside the named cases falls through the switch to "unknown".
const char* recordKindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Mesh: return "mesh";
        case RecordKind::Camera: return "camera";
        case RecordKind::Light: return "light";
        case RecordKind::Dummy: return "dummy";
        case RecordKind::AmbientLight: return "ambient";
    }
    return "unknown";
}

// Used only by the text summary; the JSON output writes a node's kind as its number instead.
const char* nodeKindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Object: return "object";
        case NodeKind::Camera: return "camera";
        case NodeKind::Target: return "camera target";
        case NodeKind::Light: return "light";
        case NodeKind::LightTarget: return "light target";
        case NodeKind::Spotlight: return "spotlight";
        case NodeKind::Ambient: return "ambient";
    }
    return "unknown";
}

// The tree parent of every node: its index in scene.nodes, -1 for the root, or absent for a
// node that linkHierarchy left out of the tree.
std::vector<std::optional<int>> treeParents(const Scene& scene) {
    // Maps each node pointer to its position in scene.nodes, so children found by walking the
    // firstChild/nextSibling links can be turned into indices; a child that is not in scene.nodes
    // is skipped.
    std::unordered_map<const SceneObject*, int> index;
    for (size_t i = 0; i < scene.nodes.size(); ++i) index[scene.nodes[i]] = static_cast<int>(i);
    std::vector<std::optional<int>> parents(scene.nodes.size());
    // Records parentIndex for every direct child of `parent`; nodes that no call reaches keep an
    // empty optional, which the callers report as outside the tree.
    auto adopt = [&](const SceneObject& parent, int parentIndex) {
        for (const SceneObject* c = parent.firstChild; c != nullptr; c = c->nextSibling)
            if (auto it = index.find(c); it != index.end()) parents[it->second] = parentIndex;
    };
    // The root goes first and gives -1; nodes follow in index order, so if one node were reached
    // from two parents, the later adoption would be the one kept.
    adopt(scene.root, -1);
    for (size_t i = 0; i < scene.nodes.size(); ++i) adopt(*scene.nodes[i], static_cast<int>(i));
    return parents;
}

// Builds the axis-aligned box of the vertices, seeded from the first vertex so no infinities are
// needed; for example (0,2,1) and (3,-1,1) give low (0,-1,1) and high (3,2,1). On an empty mesh it
// returns false and leaves low and high untouched, and callers then write null or leave the bounds
// out.
bool meshBounds(const Mesh& mesh, Vector& low, Vector& high) {
    if (mesh.vertices.empty()) return false;
    low = high = mesh.vertices.front();
    for (const Vector& v : mesh.vertices) {
        low.set(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high.set(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }
    return true;
}

// The key frames of each track that has keys, under the track's field name without "Track".
struct TrackView {
    const char* name;
    int32_t keyCount;
    std::optional<uint32_t> mode;  // loop mode; the hide track has none
    std::vector<int32_t> frames;
};

// Always returns a value; the optional type only lets TrackView share one field with the hide
// track, which gets nullopt.
template <class Track>
std::optional<uint32_t> loopModeOfTrack(const Track& track) {
    return static_cast<uint32_t>(loopModeOf(track.flags));
}

template <class Track>
TrackView viewOf(const char* name, const Track& track) {
    // The key count is reported as stored, but frames are listed only up to both keyCount and
    // keys.size(), so a count larger than the vector lists fewer frames than it states instead of
    // reading past the end.
    TrackView view{name, track.keyCount, loopModeOfTrack(track), {}};
    for (int32_t i = 0; i < track.keyCount && i < static_cast<int32_t>(track.keys.size()); ++i)
        view.frames.push_back(track.keys[i].frame);
    return view;
}

// Fixes the order in which tracks appear in both outputs: position, rotation, scale, fov, roll,
// color, hotspot, falloff, then hide. Tracks with no keys are left out entirely.
std::vector<TrackView> tracksOf(const SceneObject& node) {
    std::vector<TrackView> views;
    auto add = [&](const char* name, const auto& track) {
        if (track.keyCount > 0) views.push_back(viewOf(name, track));
    };
    add("position", node.positionTrack);
    add("rotation", node.rotationTrack);
    add("scale", node.scaleTrack);
    add("fov", node.fovTrack);
    add("roll", node.rollTrack);
    add("color", node.colorTrack);
    add("hotspot", node.hotspotTrack);
    add("falloff", node.falloffTrack);
    // The hide track is built by hand because its frames sit in a `frames` vector rather than in
    // keys, and it carries no loop mode.
    if (node.hideTrack.keyCount > 0) {
        TrackView view{"hide", node.hideTrack.keyCount, std::nullopt, {}};
        for (int32_t i = 0; i < node.hideTrack.keyCount && i < static_cast<int32_t>(node.hideTrack.frames.size()); ++i)
            view.frames.push_back(node.hideTrack.frames[i]);
        views.push_back(std::move(view));
    }
    return views;
}

// Each overload returns a pointer to the referenced name, or null when nothing is referenced, so
// stringOrNull and printableOrNone can write null or "none" without an extra branch at each call.
const std::string* nameOf(const TextureEntry* entry) { return entry != nullptr ? &entry->fileName : nullptr; }
const std::string* nameOf(const Material* material) { return material != nullptr ? &material->name : nullptr; }
const std::string* nameOf(const SceneRecord* record) { return record != nullptr ? &record->name : nullptr; }

// --- Text --------------------------------------------------------------------------------

// Names may hold any byte: unprintable ones are shown as \xNN.
std::string printable(const std::string& text) {
    // Wraps the name in quotes and escapes any quote or backslash inside it, so the name's bounds
    // stay clear. For example, the bytes 'A', 0x0A print as "A\x0A".
    std::string out = "\"";
    for (unsigned char c : text) {
        // Because `c` is unsigned char, bytes from 0x80 up compare as large values and are
        // escaped; they are not treated as negative.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string printableOrNone(const std::string* text) { return text != nullptr ? printable(*text) : "none"; }

// %g keeps six significant digits and drops trailing zeros: 1.5f prints as 1.5, 0.1f as 0.1, and
// 1e7f as 1e+07.
std::string fmt(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string fmt(Vector v) { return "(" + fmt(v.x) + ", " + fmt(v.y) + ", " + fmt(v.z) + ")"; }
std::string fmt(Fcol c) { return "(" + fmt(c.r) + ", " + fmt(c.g) + ", " + fmt(c.b) + ")"; }

// Negative codes are shown in decimal only; others also get four-digit hex, so 16 becomes "16
// (0x0010)". The longest case, "2147483647 (0x7FFFFFFF)", is 23 characters and fits the 24-byte
// buffer.
std::string codeText(int32_t code) {
    char buffer[24];
    if (code < 0)
        std::snprintf(buffer, sizeof buffer, "%d", code);
    else
        std::snprintf(buffer, sizeof buffer, "%d (0x%04X)", code, static_cast<unsigned>(code));
    return buffer;
}

}  // namespace

// Clears the frame and the stored file values before the early return, so a reused Inspection
// never keeps them from an earlier file. Cameras and lights are copied before the update, because
// the update overwrites the records. prepareTracks must run before update, and `frame` is set only
// once both have run.
void inspectScene(Inspection& out, const std::string& path, std::optional<float> frame, const ReadOptions& read) {
    out.file = path;
    out.result = out.scene.load(path, read);
    out.frame.reset();
    out.fileCameras.clear();
    out.fileLights.clear();
    if (!out.loaded()) return;
    for (const Camera* c : out.scene.cameras)
        out.fileCameras.push_back({c->position, c->target, c->roll, c->fieldOfView});
    for (const Light* l : out.scene.lights) out.fileLights.push_back({l->position, l->color});
    if (frame) {
        prepareTracks(out.scene);
        out.scene.update(*frame);
        out.frame = frame;
    }
}

// Writes the same fixed sequence of keys whether or not the load succeeded; the fields that do not
// apply are written as null.
std::string inspectionJson(const Inspection& in) {
    const Scene& s = in.scene;
    JsonWriter j;
    j.beginObject();
    j.key("file").string(in.file);
    j.key("result").number(in.result);
    // The message is null on success; otherwise it holds errorMessage for the result code.
    if (in.loaded())
        j.key("message").null();
    else
        j.key("message").string(errorMessage(in.result));
    if (s.loadDiagnostic.empty())
        j.key("diagnostic").null();
    else
        j.key("diagnostic").string(s.loadDiagnostic.text());
    // A file that ends before its chunks do, whether the reader loaded it or not.
    if (!s.cut) {
        j.key("cut").null();
    } else {
        j.key("cut").beginObject();
        // File offsets are widened to int64 and the chunk id is cast to int32 for the writer's
        // number overloads.
        j.key("offset").number(static_cast<int64_t>(s.cut->fileBytes));
        j.key("chunk").number(static_cast<int32_t>(s.cut->chunkId));
        j.key("chunkName").string(chunkName(s.cut->chunkId));
        j.key("chunkOffset").number(static_cast<int64_t>(s.cut->chunkOffset));
        j.key("chunkEnd").number(static_cast<int64_t>(s.cut->chunkEnd));
        j.key("text").string(s.cut->text());
        j.endObject();
    }
    j.key("firstFrame").number(s.firstFrame);
    j.key("lastFrame").number(s.lastFrame);
    if (in.frame)
        j.key("frame").number(*in.frame);
    else
        j.key("frame").null();
    j.key("ambient").color(s.ambient->color);

    j.key("textures").beginArray();
    for (const TextureEntry* t : s.textures) j.string(t->fileName);
    j.endArray();

    j.key("materials").beginArray();
    for (const Material* m : s.materials) {
        j.beginObject();
        j.key("name").string(m->name);
        j.key("ambient").color(m->ambientColor);
        j.key("diffuse").color(m->diffuseColor);
        j.key("specular").color(m->specularColor);
        j.key("transparency").number(m->transparency);
        j.key("textureMap").stringOrNull(nameOf(m->textureMap));
        j.key("reflectionMap").stringOrNull(nameOf(m->reflectionMap));
        j.endObject();
    }
    j.endArray();

    j.key("records").beginArray();
    // These counters pair each camera or light record with the values stored for it, in order.
    // When no stored value exists for an index, the record's own current values are written
    // instead.
    size_t cameraIndex = 0, lightIndex = 0;
    for (const SceneRecord* r : s.records) {
        j.beginObject();
        j.key("name").string(r->name);
        j.key("kind").string(recordKindName(r->kind));
        if (const Mesh* mesh = recordAs<Mesh>(r)) {
            j.key("vertexCount").number(mesh->vertexCount);
            j.key("faceCount").number(mesh->faceCount);
            j.key("texCoordCount").number(mesh->texCoordCount);
            j.key("material").stringOrNull(nameOf(mesh->material));
            Vector low, high;
            if (meshBounds(*mesh, low, high)) {
                j.key("bounds").beginObject();
                j.key("min").vector(low);
                j.key("max").vector(high);
                j.endObject();
            } else {
                j.key("bounds").null();
            }
        } else if (const Camera* camera = recordAs<Camera>(r)) {
            // Records come in file order, as scene.cameras does.
            const Inspection::CameraValues* file =
                cameraIndex < in.fileCameras.size() ? &in.fileCameras[cameraIndex] : nullptr;
            ++cameraIndex;
            j.key("position").vector(file ? file->position : camera->position);
            j.key("target").vector(file ? file->target : camera->target);
            j.key("roll").number(file ? file->roll : camera->roll);
            // Lens is not among the stored file values, so it always comes from the record.
            j.key("lens").number(camera->lens);
            j.key("fieldOfView").number(file ? file->fieldOfView : camera->fieldOfView);
            // After an update, the top-level keys hold the values from the file and atFrame holds
            // the animated values now in the record.
            if (in.frame) {
                j.key("atFrame").beginObject();
                j.key("position").vector(camera->position);
                j.key("target").vector(camera->target);
                j.key("roll").number(camera->roll);
                j.key("fieldOfView").number(camera->fieldOfView);
                j.endObject();
            }
        } else if (const Light* light = recordAs<Light>(r)) {
            const Inspection::LightValues* file =
                lightIndex < in.fileLights.size() ? &in.fileLights[lightIndex] : nullptr;
            ++lightIndex;
            j.key("position").vector(file ? file->position : light->position);
            j.key("color").color(file ? file->color : light->color);
            if (in.frame) {
                j.key("atFrame").beginObject();
                j.key("position").vector(light->position);
                j.key("color").color(light->color);
                j.endObject();
            }
        } else if (const AmbientLight* ambient = recordAs<AmbientLight>(r)) {
            // Ambient records have no stored file values; only their colour at the frame is
            // written, and only when a frame was applied.
            if (in.frame) j.key("atFrame").beginObject().key("color").color(ambient->color).endObject();
        }
        j.endObject();
    }
    j.endArray();

    // Computed once per call and indexed in the same order as s.nodes.
    const std::vector<std::optional<int>> parents = treeParents(s);
    j.key("nodes").beginArray();
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const SceneObject& n = *s.nodes[i];
        j.beginObject();
        j.key("name").string(n.name);
        j.key("kind").number(static_cast<int32_t>(n.kind));
        j.key("id").number(n.id);
        // parentId is the id as read; parentIndex is the node's place in the linked tree: -1 under
        // the root, null when the node is not in the tree.
        j.key("parentId").number(n.parentId);
        if (parents[i])
            j.key("parentIndex").number(*parents[i]);
        else
            j.key("parentIndex").null();
        j.key("record").stringOrNull(nameOf(n.record));
        j.key("pivot").vector(n.pivot);
        j.key("tracks").beginObject();
        for (const TrackView& t : tracksOf(n)) {
            j.key(t.name).beginObject();
            j.key("keys").number(t.keyCount);
            if (t.mode)
                j.key("mode").number(*t.mode);
            else
                j.key("mode").null();
            j.key("frames").beginArray();
            for (int32_t f : t.frames) j.number(f);
            j.endArray();
            j.endObject();
        }
        j.endObject();
        // Matrix and hidden state are written only when update has placed the scene at a frame.
        if (in.frame) {
            j.key("matrix").matrix(n.matrix);
            j.key("hidden").boolean(n.hidden != 0);
        }
        j.endObject();
    }
    j.endArray();
    j.endObject();
    // A trailing newline is added so the output can be printed as is.
    return j.text() + "\n";
}

// For a failed load, the summary stops after the result, diagnostic and cut lines, since nothing
// else was loaded.
std::string inspectionText(const Inspection& in) {
    const Scene& s = in.scene;
    std::string out;
    auto line = [&](const std::string& text) { out += text + "\n"; };

    line("file: " + in.file);
    if (!in.loaded()) {
        line("result: " + codeText(in.result) + " " + errorMessage(in.result));
        if (!s.loadDiagnostic.empty()) line("diagnostic: " + s.loadDiagnostic.text());
        if (s.cut) line("cut: " + s.cut->text());
        return out;
    }
    line("result: 0 (loaded)");
    // On a loaded scene, a cut means that only the data before it was read.
    if (s.cut) line("cut: " + s.cut->text() + "; what follows the cut is missing");
    line("frames: " + std::to_string(s.firstFrame) + " to " + std::to_string(s.lastFrame));
    line("ambient: " + fmt(s.ambient->color));

    line("textures (" + std::to_string(s.textures.size()) + "):");
    for (const TextureEntry* t : s.textures) line("  [" + std::to_string(t->index) + "] " + printable(t->fileName));

    line("materials (" + std::to_string(s.materials.size()) + "):");
    for (const Material* m : s.materials) {
        line("  " + printable(m->name) + ": ambient " + fmt(m->ambientColor) + ", diffuse " +
             fmt(m->diffuseColor) + ", specular " + fmt(m->specularColor) + ", transparency " +
             fmt(m->transparency) + ", texture " + printableOrNone(nameOf(m->textureMap)) +
             ", reflection " + printableOrNone(nameOf(m->reflectionMap)));
    }

    line("records (" + std::to_string(s.records.size()) + "):");
    size_t cameraIndex = 0, lightIndex = 0;
    for (const SceneRecord* r : s.records) {
        std::string text = std::string("  ") + recordKindName(r->kind) + " " + printable(r->name);
        if (const Mesh* mesh = recordAs<Mesh>(r)) {
            text += ": " + std::to_string(mesh->vertexCount) + " vertices, " + std::to_string(mesh->faceCount) +
                    " faces, " + std::to_string(mesh->texCoordCount) + " texture coordinates, material " +
                    printableOrNone(nameOf(mesh->material));
            Vector low, high;
            if (meshBounds(*mesh, low, high)) text += ", bounds " + fmt(low) + " to " + fmt(high);
        } else if (const Camera* camera = recordAs<Camera>(r)) {
            // at() throws std::out_of_range if there are fewer stored values than camera records;
            // after a successful inspectScene there is one stored value per entry of
            // scene.cameras.
            const Inspection::CameraValues& f = in.fileCameras.at(cameraIndex++);
            text += ": position " + fmt(f.position) + ", target " + fmt(f.target) + ", roll " + fmt(f.roll) +
                    ", lens " + fmt(camera->lens) + " mm, field of view " + fmt(f.fieldOfView);
            if (in.frame)
                text += "\n    at frame " + fmt(*in.frame) + ": position " + fmt(camera->position) + ", target " +
                        fmt(camera->target) + ", roll " + fmt(camera->roll) + ", field of view " +
                        fmt(camera->fieldOfView);
        } else if (const Light* light = recordAs<Light>(r)) {
            const Inspection::LightValues& f = in.fileLights.at(lightIndex++);
            text += ": position " + fmt(f.position) + ", colour " + fmt(f.color);
            if (in.frame)
                text += "\n    at frame " + fmt(*in.frame) + ": position " + fmt(light->position) + ", colour " +
                        fmt(light->color);
        }
        line(text);
    }

    const std::vector<std::optional<int>> parents = treeParents(s);
    line("nodes (" + std::to_string(s.nodes.size()) + "):");
    for (size_t i = 0; i < s.nodes.size(); ++i) {
        const SceneObject& n = *s.nodes[i];
        std::string text = "  [" + std::to_string(i) + "] " + nodeKindName(n.kind) + " " + printable(n.name) +
                           ", id " + std::to_string(n.id) + ", parent id " + std::to_string(n.parentId);
        // Three cases: not reached while linking, directly under the root (shown with no note), or
        // under another node, shown by its index.
        if (!parents[i])
            text += " (not in the tree)";
        else if (*parents[i] >= 0)
            text += " (under [" + std::to_string(*parents[i]) + "])";
        text += ", record " + printableOrNone(nameOf(n.record));
        // The pivot is printed only when it differs from zero in some axis, to keep ordinary lines
        // short.
        if (n.pivot.x != 0.0f || n.pivot.y != 0.0f || n.pivot.z != 0.0f) text += ", pivot " + fmt(n.pivot);
        for (const TrackView& t : tracksOf(n)) {
            text += "\n      " + std::string(t.name) + ": " + std::to_string(t.keyCount) +
                    (t.keyCount == 1 ? " key" : " keys");
            if (t.mode) text += ", mode " + std::to_string(*t.mode);
            text += ", frames";
            // Lists at most 12 frames; a 30-key track shows its first 12 frames followed by "
            // ...".
            const size_t shown = std::min<size_t>(t.frames.size(), 12);
            for (size_t k = 0; k < shown; ++k) text += " " + std::to_string(t.frames[k]);
            if (shown < t.frames.size()) text += " ...";
        }
        if (in.frame) {
            // Elements 12 to 14 of the node's matrix are printed as its origin at the frame.
            const Vector origin(n.matrix[12], n.matrix[13], n.matrix[14]);
            text += "\n      at frame " + fmt(*in.frame) + ": origin " + fmt(origin) + (n.hidden ? ", hidden" : "");
        }
        line(text);
    }
    return out;
}

}  // namespace player
