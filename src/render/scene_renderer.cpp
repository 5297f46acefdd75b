// Scene renderer: camera matrices, the opaque and additive passes, and one node's culling,
// lighting and triangles.
#include "render/scene_renderer.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "scene/scene.h"

namespace player {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Viewport width and height.
void currentViewport(GLint& width, GLint& height) {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    width = viewport[2];
    height = viewport[3];
}

// True when all eight box corners lie beyond one and the same plane of the view volume. A
// coordinate equal to +-w is inside.
bool outsideView(const Mesh& mesh, const Matrix& modelViewProjection) {
    int common = 0x3F;
    for (const Vector& corner : mesh.boxCorners) {
        const Wector c = modelViewProjection.transformHomogeneous(corner);
        int code = 0;
        if (c.x < -c.w) code |= 0x01; else if (c.x > c.w) code |= 0x02;
        if (c.y < -c.w) code |= 0x08; else if (c.y > c.w) code |= 0x04;
        if (c.z < -c.w) code |= 0x10; else if (c.z > c.w) code |= 0x20;
        common &= code;
    }
    return common != 0;
}

// The vertices lit in this frame: the list gathered while marking when the node has its index
// scratch, otherwise every vertex whose stamp is the frame.
struct MarkedVertices {
    const uint32_t* list;  // nullptr: scan the stamps
    size_t count;
    const VertexState* states;
    size_t vertexCount;
    int32_t frame;

    template <class Visit>
    void forEach(Visit visit) const {
        if (list != nullptr) {
            for (size_t i = 0; i < count; ++i) visit(list[i]);
        } else {
            for (size_t v = 0; v < vertexCount; ++v)
                if (states[v].frameStamp == frame) visit(static_cast<uint32_t>(v));
        }
    }
};

void lightVertices(SceneObject& node, const Mesh& mesh, const Material& material, Fcol ambient,
                   std::span<Light* const> lights, const MarkedVertices& marked) {
    VertexState* states = node.vertexStates.data();
    const Vector* positions = mesh.vertices.data();
    const Vector* normals = mesh.normals.data();

    Fcol a(1.0f, 1.0f, 1.0f);
    if (node.lit) {
        a = ambient;
        // Every light is a point light without fall-off, whatever its spot settings.
        for (const Light* light : lights) {
            const Vector p = node.inverseMatrix.transformPoint(light->position);
            const Fcol color = light->color;
            marked.forEach([&](uint32_t v) {
                const Vector l = normalised(p - positions[v]);
                const float k = dot(l, normals[v]);
                if (k > 0.0f) states[v].color += color * k;
            });
        }
    }
    if (material.textureMap == nullptr) {
        const Fcol base = a.modulate(material.ambientColor);
        const Fcol diffuse = material.diffuseColor;
        marked.forEach([&](uint32_t v) {
            Fcol& c = states[v].color;
            c += base;
            c.clamp();
            c.modulateBy(diffuse);
        });
    } else {
        // The texture carries the surface colour; the vertex colour only scales it.
        marked.forEach([&](uint32_t v) {
            Fcol& c = states[v].color;
            c += a;
            c.clamp();
        });
    }
}

// Vertex by vertex, as OpenGL 1.1 immediate mode: the path for a node without index scratch.
void sendTrianglesImmediate(const SceneObject& node, const Mesh& mesh, bool sendTexCoords) {
    const VertexState* states = node.vertexStates.data();
    glBegin(GL_TRIANGLES);
    for (const Face& face : mesh.faces) {
        if (!(face.drawFlags & kFaceVisible)) continue;
        for (const int32_t v : {face.vertexA, face.vertexB, face.vertexC}) {
            if (!node.outlined) glColor3f(states[v].color.r, states[v].color.g, states[v].color.b);
            if (sendTexCoords) glTexCoord2f(mesh.texCoords[v].u, mesh.texCoords[v].v);
            const Vector p = mesh.vertices[v];
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
}

void sendOutlineImmediate(const SceneObject& node, const Mesh& mesh, int32_t frame) {
    const VertexState* states = node.vertexStates.data();
    glBegin(GL_LINES);
    for (const Face& face : mesh.faces) {
        if (face.drawFlags & kFaceVisible) continue;
        const int32_t edges[3][2] = {{face.vertexA, face.vertexB}, {face.vertexA, face.vertexC}, {face.vertexB, face.vertexC}};
        for (const auto& edge : edges) {
            if (states[edge[0]].frameStamp != frame || states[edge[1]].frameStamp != frame) continue;
            const Vector a = mesh.vertices[edge[0]];
            const Vector b = mesh.vertices[edge[1]];
            glVertex3f(a.x, a.y, a.z);
            glVertex3f(b.x, b.y, b.z);
        }
    }
    glEnd();
}

// The same vertices, colours and texture coordinates in the same order as the immediate path,
// in one call: positions from the mesh, colours from the node's vertex states, indices from the
// scratch. The caller's client arrays are saved and restored around it.
void sendTrianglesArrays(const SceneObject& node, const Mesh& mesh, bool sendTexCoords, const uint32_t* indices,
                         size_t count) {
    if (count == 0) return;
    const VertexState* states = node.vertexStates.data();
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), mesh.vertices.data());
    if (node.outlined) {
        glDisableClientState(GL_COLOR_ARRAY);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, sizeof(VertexState), &states[0].color.r);
    }
    if (sendTexCoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), mesh.texCoords.data());
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
    glPopClientAttrib();
    // Leave the current colour and texture coordinate where vertex-by-vertex drawing leaves
    // them, at the last vertex's: later drawing in the frame may rely on them.
    const uint32_t last = indices[count - 1];
    if (!node.outlined) glColor3f(states[last].color.r, states[last].color.g, states[last].color.b);
    if (sendTexCoords) glTexCoord2f(mesh.texCoords[last].u, mesh.texCoords[last].v);
}

void sendOutlineArrays(const SceneObject& node, const Mesh& mesh, int32_t frame, uint32_t* indices) {
    const VertexState* states = node.vertexStates.data();
    size_t count = 0;
    for (const Face& face : mesh.faces) {
        if (face.drawFlags & kFaceVisible) continue;
        const uint32_t a = static_cast<uint32_t>(face.vertexA);
        const uint32_t b = static_cast<uint32_t>(face.vertexB);
        const uint32_t c = static_cast<uint32_t>(face.vertexC);
        const bool sa = states[a].frameStamp == frame;
        const bool sb = states[b].frameStamp == frame;
        const bool sc = states[c].frameStamp == frame;
        if (sa && sb) { indices[count++] = a; indices[count++] = b; }
        if (sa && sc) { indices[count++] = a; indices[count++] = c; }
        if (sb && sc) { indices[count++] = b; indices[count++] = c; }
    }
    if (count == 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), mesh.vertices.data());
    glDrawElements(GL_LINES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
    glPopClientAttrib();
}

// One pass over the nodes: the opaque meshes (and meshes without material, and object nodes
// that are not meshes), or the meshes whose material has a transparency.
void drawPass(Scene& scene, Camera& camera, bool additive) {
    bool bound = false;  // the last bound texture is forgotten at the start of each pass
    GLuint lastBound = 0;
    const Fcol ambient = scene.ambient->color;
    const std::span<Light* const> lights(scene.lights.data(), scene.lights.size());
    for (SceneObject* node : scene.nodes) {
        if (node->kind != NodeKind::Object || node->hidden) continue;
        const Mesh* mesh = recordAs<Mesh>(node->record);
        if (mesh != nullptr && mesh->material != nullptr) {
            const Material& material = *mesh->material;
            if ((material.transparency != 0.0f) != additive) continue;
            if (material.textureMap == nullptr) {
                glDisable(GL_TEXTURE_2D);
            } else {
                glEnable(GL_TEXTURE_2D);
                const GLuint name = material.textureMap->textureName;
                if (!bound || name != lastBound) {
                    glBindTexture(GL_TEXTURE_2D, name);
                    lastBound = name;
                    bound = true;
                }
            }
        } else if (additive) {
            continue;
        }
        drawObject(*node, camera, ambient, lights, scene.framesDrawn);
    }
}

}  // namespace

void updateCameraMatrices(Camera& camera) {
    GLint width = 0, height = 0;
    currentViewport(width, height);
    // A viewport without height (a minimised window) keeps the matrices finite.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;

    // Straight above or below the target the view would have no z component to build a frame on.
    Vector d = camera.position - camera.target;
    if (std::fabs(d.z) < 0.00001f) d.z = 0.00001f;
    camera.direction = d;

    const float r = camera.roll * kPi / 180.0f;
    camera.up = Vector(std::sin(r), std::cos(r), 0.0f);

    const Vector z = normalised(d);
    const Vector x = normalised(cross(z, camera.up));
    const Vector y = cross(x, z);
    Matrix rotation;
    rotation.row[0] = Wector(x.x, y.x, z.x, 0.0f);
    rotation.row[1] = Wector(x.y, y.y, z.y, 0.0f);
    rotation.row[2] = Wector(x.z, y.z, z.z, 0.0f);
    rotation.row[3] = Wector(0.0f, 0.0f, 0.0f, 1.0f);
    camera.viewMatrix = translationMatrix(-camera.position) * rotation;

    const float h = camera.fieldOfView * kPi / 360.0f;
    const float c = std::cos(h) / std::sin(h);
    const float n = camera.nearDistance;
    const float f = camera.farDistance;
    Matrix& p = camera.projection;
    for (int i = 0; i < 16; ++i) p[i] = 0.0f;
    p[0] = c;
    p[5] = c * aspect;
    p[10] = (n + f) / (n - f);
    p[11] = -1.0f;
    p[14] = 2.0f * n * f / (n - f);
    p[15] = 1.0f;  // w = 1 - z: the projection's centre sits one unit behind the eye
    camera.viewProjection = camera.viewMatrix * camera.projection;
}

void drawScene(Scene& scene, bool drawObjects) {
    ++scene.framesDrawn;
    Camera* camera = scene.activeCamera;
    if (camera != nullptr) updateCameraMatrices(*camera);

    GLint width = 0, height = 0;
    currentViewport(width, height);
    scene.viewportWidth = width;
    scene.viewportHeight = height;
    if (camera == nullptr) return;  // not prepared: nothing to look through

    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera->projection.data());
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glLoadMatrixf(camera->viewMatrix.data());
    if (!drawObjects) return;

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    drawPass(scene, *camera, false);

    // Transparency only selects additive drawing; its amount is not used.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    drawPass(scene, *camera, true);
    glDepthMask(GL_TRUE);
}

ViewportSize sceneViewportSize(const Scene& scene) {
    if (scene.framesDrawn > 0) return {scene.viewportWidth, scene.viewportHeight};
    GLint width = 0, height = 0;
    currentViewport(width, height);
    return {width, height};
}

void drawObject(SceneObject& node, const Camera& camera, Fcol ambient, std::span<Light* const> lights, int32_t frame) {
    node.frameStamp = frame;
    node.modelViewProjection = node.matrix * camera.viewProjection;
    node.modelView = node.matrix * camera.viewMatrix;

    Mesh* mesh = recordAs<Mesh>(node.record);
    if (mesh == nullptr) return;
    const size_t vertexCount = mesh->vertices.size();
    const size_t faceCount = mesh->faces.size();
    // A node that scene preparation has not given its per-vertex storage is not drawn.
    if (node.vertexStates.size() < vertexCount || node.eyeNormals.size() < vertexCount ||
        mesh->normals.size() < vertexCount)
        return;
    if (outsideView(*mesh, node.modelViewProjection)) return;

    node.inverseMatrix = node.matrix.rigidInverse();
    node.eyeInObject = node.inverseMatrix.transformPoint(camera.position);

    const Material* material = mesh->material;
    const bool hasTexCoords = mesh->texCoords.size() >= vertexCount;
    const bool sendTexCoords = (mesh->texCoordCount != 0 || node.outlined) && hasTexCoords;
    const bool environmentMapped =
        material != nullptr && (material->reflectionMap != nullptr || node.outlined) && hasTexCoords;

    // The index scratch: triangle indices (reused for outline edges), then the marked vertices.
    const size_t perFace = node.outlined ? 6 : 3;
    const bool batched = node.drawIndices.size() >= perFace * faceCount + vertexCount;
    uint32_t* triangles = batched ? node.drawIndices.data() : nullptr;
    uint32_t* markedList = batched ? triangles + perFace * faceCount : nullptr;
    size_t triangleIndexCount = 0;
    size_t markedCount = 0;

    VertexState* states = node.vertexStates.data();
    const Vector* normals = mesh->normals.data();
    TexCoord* texCoords = mesh->texCoords.data();
    Vector* eyeNormals = node.eyeNormals.data();
    const Matrix& modelView = node.modelView;
    const Vector eye = node.eyeInObject;
    const bool twoSided = mesh->twoSided != 0;

    auto mark = [&](int32_t v) {
        VertexState& state = states[v];
        if (state.frameStamp == frame) return;
        state.frameStamp = frame;
        state.color = Fcol(0.0f, 0.0f, 0.0f);
        if (environmentMapped) {
            const Vector n = modelView.transformDirection(normals[v]);
            eyeNormals[v] = n;
            texCoords[v] = TexCoord{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f};
        }
        if (markedList != nullptr) markedList[markedCount++] = static_cast<uint32_t>(v);
    };

    for (Face& face : mesh->faces) {
        face.drawFlags &= ~kFaceVisible;
        // Edge-on faces (equal) are not visible.
        if (!twoSided && !(dot(face.normal, eye) > face.planeDistance)) continue;
        face.drawFlags |= kFaceVisible;
        mark(face.vertexA);
        mark(face.vertexB);
        mark(face.vertexC);
        if (triangles != nullptr) {
            triangles[triangleIndexCount++] = static_cast<uint32_t>(face.vertexA);
            triangles[triangleIndexCount++] = static_cast<uint32_t>(face.vertexB);
            triangles[triangleIndexCount++] = static_cast<uint32_t>(face.vertexC);
        }
    }

    // Without a material the marked vertices stay black.
    if (material != nullptr) {
        const MarkedVertices marked{markedList, markedCount, states, vertexCount, frame};
        lightVertices(node, *mesh, *material, ambient, lights, marked);
    }

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(node.matrix.data());
    // An outlined node is drawn white: the texture shows as it is.
    if (node.outlined) glColor3f(1.0f, 1.0f, 1.0f);
    if (batched)
        sendTrianglesArrays(node, *mesh, sendTexCoords, triangles, triangleIndexCount);
    else
        sendTrianglesImmediate(node, *mesh, sendTexCoords);

    if (node.outlined) {
        // Edges of faces turned away whose ends both belong to visible faces: with the depth
        // test, the thick lines show along the silhouette only.
        glLineWidth(10.0f);
        glDisable(GL_TEXTURE_2D);
        glColor3f(0.0f, 0.0f, 0.0f);
        if (batched)
            sendOutlineArrays(node, *mesh, frame, triangles);
        else
            sendOutlineImmediate(node, *mesh, frame);
        glEnable(GL_TEXTURE_2D);
    }
    glPopMatrix();
}

}  // namespace player
