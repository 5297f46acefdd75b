// SceneBuilder: assembles one generated 3DS scene (materials, meshes, cameras, lights, the
// ambient light and their key-frame nodes) and writes it with the project's chunk writer.
//
// Everything is given in the file's frame (Z up). A mesh is authored in its node's own frame,
// around its pivot; the builder stores it the way 3D Studio does, in world space with a mesh
// matrix, so the reader's move into node space gives back exactly the authored vertices.
// Nodes are written in the order they are added, each with a node id equal to its index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "math/fcol.h"
#include "math/vector.h"
#include "writers/chunk_writer.h"

namespace player::showgen {

// Track loop modes, the low two bits of a track's flag word.
enum class Loop : uint16_t { Clamp = 0, Repeat = 1, Wrap = 2, Closed = 3 };

template <class Key>
struct Track {
    std::vector<Key> keys;
    Loop loop = Loop::Clamp;
};

// The tracks of one node; tracks left empty get one neutral key where the player evaluates them
// (position (0, 0, 0) or the node's place, rotation 0, scale 1, white colour).
struct Tracks {
    Track<VectorKeyDesc> position;
    Track<RotationKeyDesc> rotation;
    Track<VectorKeyDesc> scale;
    std::vector<uint32_t> hide;  // frames at which visibility toggles (the first hides)
    Track<ScalarKeyDesc> fov, roll, hotspot, falloff;
    Track<ColorKeyDesc> colour;
};

struct ObjectDesc {
    std::string name;        // mesh and node name
    Geometry geometry;       // in the node's frame: the pivot is at the origin
    std::string material;    // every face's material; empty = none
    int parent = -1;         // node index of the parent, -1 = top level
    Vector pivot{0.0f, 0.0f, 0.0f};
    bool mirrored = false;   // stored with a mirroring mesh matrix (see SceneBuilder)
    Tracks tracks;
};

class SceneBuilder {
public:
    void setSegment(uint32_t first, uint32_t last) { first_ = first; last_ = last; }
    void addMaterial(const MaterialDesc& m) { materials_.push_back(m); }

    // Each add returns the new node's index (its id).
    int addObject(const ObjectDesc& object);
    // A "$$$DUMMY" node named by its instance name.
    int addDummy(const std::string& name, int parent, Vector pivot, const Tracks& tracks);
    // A camera and its two nodes (camera, then target); returns the camera node's index.
    int addCamera(const std::string& name, Vector position, Vector target, float roll, float lens,
                  const Tracks& cameraTracks, const Tracks& targetTracks, int parent = -1);
    // An omni light and its node.
    int addLight(const std::string& name, Vector position, Fcol colour, const Tracks& tracks, int parent = -1);
    // A spotlight with its spotlight node and light-target node; returns the spotlight node.
    int addSpotlight(const std::string& name, Vector position, Vector target, Fcol colour, float hotspot,
                     float falloff, const Tracks& tracks, const Tracks& targetTracks);
    // The ambient light chunk and its "$AMBIENT$" node with a colour track.
    int addAmbient(Fcol colour, const Tracks& tracks);

    // Rest position of a node: the sum of the first position keys up its parent chain.
    Vector restPosition(int node) const;

    std::vector<uint8_t> bytes() const;

private:
    struct Record {
        enum class Kind { Mesh, Camera, Light, Spotlight } kind = Kind::Mesh;
        size_t object = 0;  // index into objects_ for meshes
        std::string name;
        Vector position{0, 0, 0}, target{0, 0, 0};
        float roll = 0.0f, lens = 50.0f, hotspot = 0.0f, falloff = 0.0f;
        Fcol colour{1, 1, 1};
    };
    struct Node {
        NodeDesc desc;
        Tracks tracks;
        enum class Use { Object, Camera, Target, Light, Ambient, Spotlight, SpotTarget } use;
    };

    int addNode(Node node);
    void writeTracks(ChunkWriter& w, const Node& node) const;

    uint32_t first_ = 0, last_ = 100;
    std::vector<MaterialDesc> materials_;
    std::vector<ObjectDesc> objects_;
    std::vector<Record> records_;
    std::vector<Node> nodes_;
    std::optional<Fcol> ambient_;
};

// Key helpers.
VectorKeyDesc vectorKey(uint32_t frame, Vector value, KeySpline spline = {});
RotationKeyDesc rotationKey(uint32_t frame, float angle, Vector axis, KeySpline spline = {});
ScalarKeyDesc scalarKey(uint32_t frame, float value, KeySpline spline = {});
ColorKeyDesc colourKey(uint32_t frame, Fcol value, KeySpline spline = {});
KeySpline tcb(float tension, float continuity, float bias);
KeySpline eased(float easeTo, float easeFrom);

// A rotation track about one fixed axis through absolute angles (radians) at the given frames.
// Angles are right-handed turns in the file's frame; the player turns a node the other way
// round for a key's angle (3D Studio's convention), so the keys hold them negated, the first
// as it is and the rest as differences from the key before.
Track<RotationKeyDesc> hinge(Vector axis, const std::vector<std::pair<uint32_t, float>>& anglesAtFrames,
                             Loop loop = Loop::Clamp, KeySpline spline = {});

// A right-handed turn of `angle` radians about `axis` (file frame).
struct Turn {
    Vector axis;
    float angle;
};

// A rotation track through whole orientations: each key's orientation is its turns applied one
// after another, the first turn first and each later one about the axes as the turns before
// left them. Keys store the shortest step from the orientation before, so consecutive
// orientations must differ by less than half a turn; a whole turn is reached through keys in
// between.
Track<RotationKeyDesc> orientations(const std::vector<std::pair<uint32_t, std::vector<Turn>>>& keys,
                                    Loop loop = Loop::Clamp, KeySpline spline = {});

}  // namespace player::showgen
