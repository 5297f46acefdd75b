// Scene preparation: active camera, flags, tracks, bounds, normals, renderer storage, GL state,
// textures.
#include "render/scene_preparation.h"

#include <GL/gl.h>

#include "render/scene_textures.h"
#include "scene/scene.h"
#include "scene/track_preparation.h"

namespace player {

namespace {

void widen(Vector& low, Vector& high, Vector v) {
    if (v.x < low.x) low.x = v.x;
    if (v.y < low.y) low.y = v.y;
    if (v.z < low.z) low.z = v.z;
    if (v.x > high.x) high.x = v.x;
    if (v.y > high.y) high.y = v.y;
    if (v.z > high.z) high.z = v.z;
}

void computeBox(Mesh& mesh) {
    Vector low(99999.0f, 99999.0f, 99999.0f);
    Vector high(-99999.0f, -99999.0f, -99999.0f);
    for (const Vector& v : mesh.vertices) widen(low, high, v);
    for (int i = 0; i < 8; ++i)
        mesh.boxCorners[i] = Vector((i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z);
}

// Face normals along cross(e2, e1), plane distances, and vertex normals as the normalised sum of
// the unit normals of every face that uses the vertex, whatever the smoothing groups. A vertex
// of no face (or only of faces without area) ends non-finite; it is never drawn.
void computeNormals(Mesh& mesh) {
    mesh.normals.assign(mesh.vertices.size(), Vector(0.0f, 0.0f, 0.0f));
    for (Face& face : mesh.faces) {
        const Vector p0 = mesh.vertices[face.vertexA];
        const Vector e1 = mesh.vertices[face.vertexB] - p0;
        const Vector e2 = mesh.vertices[face.vertexC] - p0;
        Vector n = cross(e1, e2);
        const float l = n.length();
        if (l != 0.0f) n /= -l;
        face.normal = n;
        face.planeDistance = dot(p0, n);
        mesh.normals[face.vertexA] += n;
        mesh.normals[face.vertexB] += n;
        mesh.normals[face.vertexC] += n;
    }
    for (Vector& n : mesh.normals) n.normalise();
}

// Texture coordinates for the environment mapping: one pair per vertex. An existing array that
// is shorter than the vertices (never from a valid file) is lengthened so that drawing, which
// indexes it by vertex, stays inside it.
void ensureTexCoords(Mesh& mesh) {
    if (mesh.texCoords.empty()) mesh.texCoordCount = mesh.vertexCount;
    if (mesh.texCoords.size() < mesh.vertices.size()) mesh.texCoords.resize(mesh.vertices.size(), TexCoord{0.0f, 0.0f});
}

// The node's per-vertex states and the index scratch that drawing fills each frame: three
// indices per face for the triangles, six per face when outline edges are drawn, then one per
// vertex for the list of vertices lit this frame.
void prepareNodeStorage(SceneObject& node, const Mesh& mesh) {
    const size_t vertexCount = mesh.vertices.size();
    if (node.vertexStates.size() != vertexCount) node.vertexStates.assign(vertexCount, VertexState{});
    if (node.eyeNormals.size() != vertexCount) node.eyeNormals.assign(vertexCount, Vector(0.0f, 0.0f, 0.0f));
    const size_t perFace = node.outlined ? 6 : 3;
    node.drawIndices.assign(perFace * mesh.faces.size() + vertexCount, 0);
}

void prepareMesh(Scene& scene, SceneObject& node, Mesh& mesh, uint32_t flags, uint32_t defaultTextureName) {
    // Faces and vertices are read through the arrays; counts that disagree with them (never from
    // a valid file) are brought in line so drawing cannot index past the end.
    mesh.vertexCount = static_cast<int32_t>(mesh.vertices.size());
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());

    if (mesh.material != nullptr && mesh.material->transparency != 0.0f) mesh.twoSided = 1;
    if (flags & PrepareFlags::Outlined) node.outlined = 1;
    if (flags & PrepareFlags::Unlit) node.lit = 0;

    computeBox(mesh);
    computeNormals(mesh);
    for (Face& face : mesh.faces) face.drawFlags = 0;

    if (mesh.material != nullptr && mesh.material->reflectionMap != nullptr && mesh.texCoords.empty())
        ensureTexCoords(mesh);
    if (node.outlined) {
        ensureTexCoords(mesh);
        mesh.texCoordCount = mesh.vertexCount;
        if (mesh.material == nullptr) mesh.material = scene.createMaterial();
        if (mesh.material->textureMap == nullptr) {
            TextureEntry* entry = scene.createTextureEntry();
            entry->textureName = defaultTextureName;
            mesh.material->textureMap = entry;
        }
    }
    prepareNodeStorage(node, mesh);
}

}  // namespace

int32_t prepareScene(Scene& scene, uint32_t flags, const std::filesystem::path& dataDir) {
    // Reserved first: outline-mode materials take it before its picture is uploaded.
    GLuint defaultTextureName = 0;
    glGenTextures(1, &defaultTextureName);

    scene.activeCamera = scene.cameras.empty() ? nullptr : scene.cameras.front();

    if (flags & PrepareFlags::FarFromExtent) {
        Vector low(999999.0f, 999999.0f, 999999.0f);
        Vector high(-999999.0f, -999999.0f, -999999.0f);
        for (const Mesh* mesh : scene.meshes)
            for (const Vector& v : mesh->vertices) widen(low, high, v);
        scene.farDistance = (high - low).length() * 1.5f;
    }

    for (SceneObject* node : scene.nodes) {
        node->matrix.identity();
        prepareTracks(*node);
        if (Dummy* dummy = recordAs<Dummy>(node->record)) dummy->matrix.setTranslation(node->pivot);
        if (Mesh* mesh = recordAs<Mesh>(node->record)) prepareMesh(scene, *node, *mesh, flags, defaultTextureName);
    }

    for (Camera* camera : scene.cameras) {
        camera->nearDistance = scene.nearDistance;
        camera->farDistance = scene.farDistance;
    }

    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_COLOR_MATERIAL);

    return createSceneTextures(scene, defaultTextureName, dataDir);
}

}  // namespace player
