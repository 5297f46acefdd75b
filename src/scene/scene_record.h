// Scene records: the static data of a 3DS file (meshes, cameras, lights, dummies, the
// ambient light), each behind the shared head `SceneRecord` that key-frame nodes point to.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "math/fcol.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "scene/material.h"

namespace player {

enum class RecordKind : int32_t {
    Mesh = 1,          // chunk 0x4100 inside a named object
    Camera = 2,        // chunk 0x4700 inside a named object
    Light = 3,         // chunk 0x4600 inside a named object
    Dummy = 4,         // node header named "$$$DUMMY"
    AmbientLight = 5,  // chunk 0x2100, named "$AMBIENT$"
};

// The head every record starts with. Records carry no virtual functions: the kind says
// which record it is, and `recordAs` gives the typed view.
struct SceneRecord {
    RecordKind kind;
    std::string name;  // empty until the named object or an instance name gives one

    explicit SceneRecord(RecordKind k) : kind(k) {}
};

// One triangle. Texture coordinates are per vertex, in the mesh's texCoords.
struct Face {
    int32_t vertexA = 0, vertexB = 0, vertexC = 0;  // indices into the mesh's vertices
    int32_t faceFlags = 0;                          // the file's flag word
    uint32_t smoothingGroup = 0;
    Material* material = nullptr;  // none until a material group names the face
    // Renderer data, written by scene preparation and drawing.
    Vector normal{0.0f, 0.0f, 0.0f};
    float planeDistance = 0.0f;  // normal . position of vertex A
    int32_t drawFlags = 0;       // bit 0x40: visible in the current frame
};

// One (u, v) pair; v is stored negated, as the renderer wants it.
struct TexCoord {
    float u, v;
};
static_assert(sizeof(TexCoord) == 8, "texCoords go to GL as packed pairs");

struct Mesh : SceneRecord {
    static constexpr RecordKind recordKind = RecordKind::Mesh;

    int32_t faceCount = 0;
    int32_t vertexCount = 0;
    int32_t texCoordCount = 0;  // 0 = the mesh has no texture coordinates
    uint8_t twoSided = 0;       // set by scene preparation
    std::vector<Face> faces;       // faceCount faces
    std::vector<Vector> vertices;  // vertexCount points; after load in the frame of the node it is the record of
    std::vector<Vector> normals;   // vertexCount normals, computed by scene preparation
    std::vector<TexCoord> texCoords;  // texCoordCount pairs; may be added by scene preparation
    Material* material = nullptr;     // material of the last material group read
    Matrix meshMatrix;                // local coordinate system from 0x4160, Y-up; all zeros until read
    std::array<Vector, 8> boxCorners; // vertex bounding box, computed by scene preparation
    std::string procedureName;        // stored, not used

    Mesh() : SceneRecord(recordKind) {
        for (int i = 0; i < 16; ++i) meshMatrix[i] = 0.0f;
        boxCorners.fill(Vector(0.0f, 0.0f, 0.0f));
    }
};

struct Camera : SceneRecord {
    static constexpr RecordKind recordKind = RecordKind::Camera;

    Vector position{0.0f, 0.0f, 0.0f};
    Vector target{0.0f, 0.0f, 0.0f};
    Vector up{0.0f, 1.0f, 0.0f};         // computed with the camera matrices
    Vector direction{0.0f, 0.0f, 1.0f};  // computed with the camera matrices
    float roll = 0.0f;                   // degrees
    float lens = 0.0f;                   // millimetres
    float fieldOfView = 0.0f;            // degrees
    float nearDistance = 0.0f;           // copied from the scene by scene preparation
    float farDistance = 0.0f;
    Matrix viewMatrix = identityMatrix();
    Matrix viewProjection = identityMatrix();
    Matrix projection = identityMatrix();

    Camera() : SceneRecord(recordKind) {}
};

struct Light : SceneRecord {
    static constexpr RecordKind recordKind = RecordKind::Light;

    Vector position{0.0f, 0.0f, 0.0f};
    Fcol color{0.0f, 0.0f, 0.0f};
    // Spotlight fields and ranges: 0 until their chunks are read; the renderer uses only
    // the position and the colour.
    Vector spotTarget{0.0f, 0.0f, 0.0f};
    float hotspot = 0.0f;
    float falloff = 0.0f;
    float innerRange = 0.0f;
    float outerRange = 0.0f;

    Light() : SceneRecord(recordKind) {}
};

struct Dummy : SceneRecord {
    static constexpr RecordKind recordKind = RecordKind::Dummy;

    Matrix matrix = identityMatrix();  // scene preparation moves it to its node's pivot

    Dummy() : SceneRecord(recordKind) {}
};

struct AmbientLight : SceneRecord {
    static constexpr RecordKind recordKind = RecordKind::AmbientLight;

    Fcol color{0.0f, 0.0f, 0.0f};

    AmbientLight() : SceneRecord(recordKind) { name = "$AMBIENT$"; }
};

// The typed view of a record, or nullptr when the record is of another kind (or none).
template <class T>
T* recordAs(SceneRecord* r) {
    return r != nullptr && r->kind == T::recordKind ? static_cast<T*>(r) : nullptr;
}
template <class T>
const T* recordAs(const SceneRecord* r) {
    return r != nullptr && r->kind == T::recordKind ? static_cast<const T*>(r) : nullptr;
}

}  // namespace player
