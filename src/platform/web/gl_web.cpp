// The browser build's OpenGL 1.1 layer over emscripten's legacy GL emulation (see gl_web.h).
#include "platform/web/gl_web.h"

#include "platform/web/depth_picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// WebGL's framebuffer objects, which the GL 1.1 header does not declare.
extern "C" {
void glGenFramebuffers(GLsizei n, GLuint* framebuffers);
void glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers);
void glBindFramebuffer(GLenum target, GLuint framebuffer);
void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
GLenum glCheckFramebufferStatus(GLenum target);
}

// This file calls the emulation itself.
#undef glBegin
#undef glEnd
#undef glVertex2f
#undef glVertex2i
#undef glVertex3f
#undef glColor3f
#undef glColor4f
#undef glColor4fv
#undef glTexCoord2f
#undef glEnable
#undef glDisable
#undef glIsEnabled
#undef glEnableClientState
#undef glDisableClientState
#undef glVertexPointer
#undef glColorPointer
#undef glTexCoordPointer
#undef glDrawArrays
#undef glDrawElements
#undef glLineWidth
#undef glPointSize
#undef glShadeModel
#undef glHint
#undef glFogf
#undef glFogi
#undef glFogfv
#undef glBlendFunc
#undef glMatrixMode
#undef glDepthMask
#undef glDepthFunc
#undef glClearDepth
#undef glDepthRange
#undef glClear
#undef glTexEnvf
#undef glTexEnvi
#undef glGetTexEnviv
#undef glTexParameteri
#undef glTexParameterf
#undef glTexImage2D
#undef glGetFloatv
#undef glGetIntegerv
#undef glPixelStorei
#undef glPushAttrib
#undef glPopAttrib
#undef glPushClientAttrib
#undef glPopClientAttrib
#undef glPolygonMode
#undef gluBuild2DMipmaps
#undef gluPerspective
#undef gluLookAt

using player::DepthPicture;
using player::drawDepthPicture;

namespace {

// One vertex as the collected immediate mode and the wide lines send it.
struct Vertex {
    float x, y, z;
    float r, g, b, a;
    float s, t;
};

struct ArrayPointer {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const GLvoid* pointer = nullptr;
    bool operator==(const ArrayPointer&) const = default;
};

struct ClientState {
    ArrayPointer vertex, color, texCoord;
    GLint unpackAlignment = 4;
    GLint packAlignment = 4;
};

// Capabilities whose state is kept here (the emulation forgets some and WebGL knows few).
constexpr std::array<GLenum, 14> kCapabilities = {
    GL_TEXTURE_2D, GL_FOG,          GL_BLEND,       GL_DEPTH_TEST,  GL_CULL_FACE,   GL_SCISSOR_TEST, GL_COLOR_MATERIAL,
    GL_ALPHA_TEST, GL_LINE_SMOOTH,  GL_POINT_SMOOTH, GL_POLYGON_SMOOTH, GL_NORMALIZE, GL_CLIP_PLANE0, GL_CLIP_PLANE1,
};
constexpr std::array<GLenum, 5> kHints = {GL_FOG_HINT, GL_PERSPECTIVE_CORRECTION_HINT, GL_POLYGON_SMOOTH_HINT,
                                          GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT};

struct ServerState {
    std::array<bool, kCapabilities.size()> enabled{};
    GLenum blendSource = GL_ONE, blendDestination = GL_ZERO;
    bool depthMask = true;
    GLenum depthFunction = GL_LESS;
    float clearDepth = 1.0f;
    std::array<float, 2> depthRange{0.0f, 1.0f};
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 2> texCoord{0.0f, 0.0f};
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    GLenum shadeModel = GL_SMOOTH;
    std::array<GLenum, kHints.size()> hints{GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE};
    GLenum fogMode = GL_EXP;
    float fogDensity = 1.0f, fogStart = 0.0f, fogEnd = 1.0f;
    std::array<float, 4> fogColor{0.0f, 0.0f, 0.0f, 0.0f};
    GLenum matrixMode = GL_MODELVIEW;
    GLint texEnvMode = GL_MODULATE;
};

// What glPushAttrib keeps beyond the shadowed state: read back from WebGL, which keeps it.
struct SavedAttributes {
    GLbitfield mask = 0;
    ServerState state;
    std::array<GLint, 4> viewport{};
    std::array<GLint, 4> scissorBox{};
    std::array<GLfloat, 4> clearColor{};
    std::array<GLboolean, 4> colorMask{};
    GLint depthFunction = GL_LESS;
    GLfloat clearDepth = 1.0f;
    GLint texture = 0;
};

struct SavedClient {
    GLbitfield mask = 0;
    ClientState state;
};

ServerState server;
ClientState client;
// What the emulation was last given, so that unchanged arrays are not sent again.
ClientState sent;
std::array<float, 4> sentColor{1.0f, 1.0f, 1.0f, 1.0f};
std::vector<SavedAttributes> attributeStack;
std::vector<SavedClient> clientStack;

// The depth buffer holds only the clear value: cleared whole, and nothing drawn with depth
// writes since (unknown at the start: the canvas keeps its buffers from frame to frame).
bool depthClean = false;

// Points and wide lines that reach no pixel are left out, and stars sure of their pixel go as
// a picture (both off only for the tests that compare the frames with everything drawn as it
// comes); how many were, for those tests.
bool leaveOutUnseen = true;
double pointsOutside = 0.0, pointsHidden = 0.0, segmentsOutside = 0.0, pointsPictured = 0.0;

// The collected immediate mode.
bool collecting = false;
GLenum collectedMode = GL_POINTS;
std::vector<Vertex> collected;
std::vector<Vertex> drawn;  // scratch: quads cut into triangles, lines made wide

int capabilityIndex(GLenum cap) {
    for (size_t i = 0; i < kCapabilities.size(); ++i)
        if (kCapabilities[i] == cap) return static_cast<int>(i);
    return -1;
}

int hintIndex(GLenum target) {
    for (size_t i = 0; i < kHints.size(); ++i)
        if (kHints[i] == target) return static_cast<int>(i);
    return -1;
}

bool enabled(GLenum cap) {
    const int i = capabilityIndex(cap);
    return i >= 0 && server.enabled[static_cast<size_t>(i)];
}

void sendArray(GLenum array, ArrayPointer& was, const ArrayPointer& now) {
    if (now.enabled != was.enabled) {
        if (now.enabled) glEnableClientState(array);
        else glDisableClientState(array);
        was.enabled = now.enabled;
    }
    if (!now.enabled) return;
    if (now.size == was.size && now.type == was.type && now.stride == was.stride && now.pointer == was.pointer) return;
    switch (array) {
        case GL_VERTEX_ARRAY: glVertexPointer(now.size, now.type, now.stride, now.pointer); break;
        case GL_COLOR_ARRAY: glColorPointer(now.size, now.type, now.stride, now.pointer); break;
        default: glTexCoordPointer(now.size, now.type, now.stride, now.pointer); break;
    }
    was = now;
}

void sendCurrentColor() {
    if (sentColor == server.color) return;
    glColor4f(server.color[0], server.color[1], server.color[2], server.color[3]);
    sentColor = server.color;
}

// Draws collected vertices, each with its colour and (while texturing) its texture coordinate.
bool lastDrawnPoints = false;

void drawCollected(GLenum mode, const Vertex* vertices, GLsizei count) {
    if (count <= 0) return;
    if (enabled(GL_DEPTH_TEST) && server.depthMask) depthClean = false;
    // The emulation keeps using its last shader while no state it watches changes, also from
    // triangles to points, and only its shaders for points set the point size: a change of kind
    // makes it choose again.
    if ((mode == GL_POINTS) != lastDrawnPoints) {
        lastDrawnPoints = mode == GL_POINTS;
        EM_ASM({ GLImmediate.currentRenderer = null; });
    }
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    sendArray(GL_VERTEX_ARRAY, sent.vertex, ArrayPointer{true, 3, GL_FLOAT, stride, &vertices->x});
    sendArray(GL_COLOR_ARRAY, sent.color, ArrayPointer{true, 4, GL_FLOAT, stride, &vertices->r});
    ArrayPointer texCoord{enabled(GL_TEXTURE_2D), 2, GL_FLOAT, stride, &vertices->s};
    sendArray(GL_TEXTURE_COORD_ARRAY, sent.texCoord, texCoord);
    // The emulation copies a draw's vertices into temporary buffers of bounded size: lists of
    // points, lines and triangles go in pieces that fit.
    constexpr GLsizei kPiece = 3 * 2 * 4096;
    const bool list = mode == GL_POINTS || mode == GL_LINES || mode == GL_TRIANGLES;
    if (!list || count <= kPiece) {
        glDrawArrays(mode, 0, count);
        return;
    }
    for (GLsizei first = 0; first < count; first += kPiece) {
        sendArray(GL_VERTEX_ARRAY, sent.vertex, ArrayPointer{true, 3, GL_FLOAT, stride, &vertices[first].x});
        sendArray(GL_COLOR_ARRAY, sent.color, ArrayPointer{true, 4, GL_FLOAT, stride, &vertices[first].r});
        texCoord.pointer = &vertices[first].s;
        sendArray(GL_TEXTURE_COORD_ARRAY, sent.texCoord, texCoord);
        glDrawArrays(mode, 0, std::min(kPiece, count - first));
    }
}

float readFloat(const ArrayPointer& array, size_t index, int component, float otherwise) {
    if (!array.enabled || array.pointer == nullptr || component >= array.size || array.type != GL_FLOAT)
        return otherwise;
    const size_t stride = array.stride != 0 ? size_t(array.stride) : size_t(array.size) * sizeof(float);
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(array.pointer) + index * stride + size_t(component) * sizeof(float),
                sizeof(float));
    return value;
}

// Vertex `index` of the program's arrays, with the current colour where it has no colours.
Vertex programVertex(size_t index) {
    Vertex v;
    v.x = readFloat(client.vertex, index, 0, 0.0f);
    v.y = readFloat(client.vertex, index, 1, 0.0f);
    v.z = readFloat(client.vertex, index, 2, 0.0f);
    v.r = readFloat(client.color, index, 0, server.color[0]);
    v.g = readFloat(client.color, index, 1, server.color[1]);
    v.b = readFloat(client.color, index, 2, server.color[2]);
    v.a = readFloat(client.color, index, 3, client.color.enabled ? 1.0f : server.color[3]);
    v.s = readFloat(client.texCoord, index, 0, server.texCoord[0]);
    v.t = readFloat(client.texCoord, index, 1, server.texCoord[1]);
    return v;
}

using Matrix4 = std::array<float, 16>;  // column-major, as GL keeps it

std::array<float, 4> transform(const Matrix4& m, float x, float y, float z, float w) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    return Vertex{lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z), lerp(a.r, b.r), lerp(a.g, b.g),
                  lerp(a.b, b.b), lerp(a.a, b.a), lerp(a.s, b.s), lerp(a.t, b.t)};
}

// Line segments (pairs of vertices) wider than a pixel, drawn as two triangles each. Each end
// moves half the width along the minor axis of the line on the screen, as OpenGL widens aliased
// lines. The quads are built in eye space, so depth and fog come out as the line's own.
void drawWideLines(const Vertex* pairs, size_t count) {
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The offsets are made in eye space: that needs a projection whose x and y come from eye x
    // and y alone and whose w does not depend on them (perspective and orthographic do).
    const bool separable = std::fabs(projection[4]) < 1e-6f && std::fabs(projection[1]) < 1e-6f &&
                           std::fabs(projection[3]) < 1e-6f && std::fabs(projection[7]) < 1e-6f &&
                           projection[0] != 0.0f && projection[5] != 0.0f;
    if (!separable || viewport[2] <= 0 || viewport[3] <= 0) {
        drawCollected(GL_LINES, pairs, static_cast<GLsizei>(count & ~size_t(1)));
        return;
    }
    const float halfWidth = server.lineWidth * 0.5f;
    const float marginX = (halfWidth + 1.0f) * 2.0f / float(viewport[2]);
    const float marginY = (halfWidth + 1.0f) * 2.0f / float(viewport[3]);
    drawn.clear();
    for (size_t i = 0; i + 1 < count; i += 2) {
        Vertex ends[2];
        std::array<float, 4> clip[2];
        for (int e = 0; e < 2; ++e) {
            const Vertex& v = pairs[i + size_t(e)];
            const auto eye = transform(modelView, v.x, v.y, v.z, 1.0f);
            ends[e] = v;
            ends[e].x = eye[0];
            ends[e].y = eye[1];
            ends[e].z = eye[2];
            clip[e] = transform(projection, eye[0], eye[1], eye[2], eye[3]);
        }
        // A part behind the eye is cut off where w reaches a small positive value.
        constexpr float kNearW = 1e-5f;
        if (clip[0][3] < kNearW && clip[1][3] < kNearW) continue;
        for (int e = 0; e < 2; ++e) {
            if (clip[e][3] >= kNearW) continue;
            const int o = 1 - e;
            const float t = (kNearW - clip[o][3]) / (clip[e][3] - clip[o][3]);
            ends[e] = mix(ends[o], ends[e], t);
            clip[e] = transform(projection, ends[e].x, ends[e].y, ends[e].z, 1.0f);
        }
        // A segment with both ends beyond one face of the clip volume by more than half the
        // width (and a pixel) gives a quad wholly outside it: nothing to draw.
        const auto beyond = [&](int axis, float margin) {
            const float a = clip[0][axis] / clip[0][3], b = clip[1][axis] / clip[1][3];
            return (a > 1.0f + margin && b > 1.0f + margin) || (a < -1.0f - margin && b < -1.0f - margin);
        };
        if (leaveOutUnseen && (beyond(0, marginX) || beyond(1, marginY) || beyond(2, 1e-3f))) {
            segmentsOutside += 1.0;
            continue;
        }
        const float dx = (clip[1][0] / clip[1][3] - clip[0][0] / clip[0][3]) * float(viewport[2]);
        const float dy = (clip[1][1] / clip[1][3] - clip[0][1] / clip[0][3]) * float(viewport[3]);
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        Vertex quad[4];
        for (int e = 0; e < 2; ++e) {
            // Half the width in normalised device units, then in eye units at this end's w.
            const float w = clip[e][3];
            const float ox = xMajor ? 0.0f : 2.0f * halfWidth / float(viewport[2]) * w / projection[0];
            const float oy = xMajor ? 2.0f * halfWidth / float(viewport[3]) * w / projection[5] : 0.0f;
            Vertex minus = ends[e], plus = ends[e];
            minus.x -= ox;
            minus.y -= oy;
            plus.x += ox;
            plus.y += oy;
            quad[e == 0 ? 0 : 3] = minus;
            quad[e == 0 ? 1 : 2] = plus;
        }
        for (int k : {0, 1, 2, 0, 2, 3}) drawn.push_back(quad[k]);
    }
    if (drawn.empty()) return;
    // The quads are in eye space: drawn with an identity model-view.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    drawCollected(GL_TRIANGLES, drawn.data(), static_cast<GLsizei>(drawn.size()));
    glPopMatrix();
    glMatrixMode(server.matrixMode);
}

// One-pixel points added to the frame, summed per pixel. SwiftShader (a browser without a GPU)
// spends about a microsecond on each point whatever its size, and a frame of sparks has tens of
// thousands of them, many on the same pixels. Added with GL_ONE, GL_ONE and without depth
// writes, the points of a pixel give the sum of their colours (each clamped, as GL clamps a
// vertex colour, and fogged: fog is a factor on it while the fog colour is black), modulated
// by the texel all of them sample: so one point a pixel with the summed colour, drawn unfogged
// at the pixel's centre, gives the same frame up to the rounding of each addition.
std::vector<int32_t> pixelSlot;  // per pixel of the viewport: 1 + the index of its sum, or 0
std::vector<Vertex> summed;
std::vector<size_t> touched;

// Whether the state lets points be summed: added, one pixel, no depth writes, and a depth test
// that every point passes (a depth buffer that holds only its clear value of 1), no test or
// clip plane that looks at each point, no lighting (which replaces the colours).
bool pointsAddUp() {
    if (server.pointSize != 1.0f || !enabled(GL_BLEND) || server.blendSource != GL_ONE ||
        server.blendDestination != GL_ONE || server.depthMask)
        return false;
    if (enabled(GL_DEPTH_TEST)) {
        const bool passes = server.depthFunction == GL_ALWAYS || server.depthFunction == GL_LESS ||
                            server.depthFunction == GL_LEQUAL;
        if (!depthClean || server.clearDepth < 1.0f || !passes) return false;
    }
    if (enabled(GL_ALPHA_TEST) || enabled(GL_POINT_SMOOTH) || enabled(GL_CLIP_PLANE0) || enabled(GL_CLIP_PLANE1))
        return false;
    if (enabled(GL_FOG) && (server.fogColor[0] != 0.0f || server.fogColor[1] != 0.0f || server.fogColor[2] != 0.0f))
        return false;
    return glIsEnabled(GL_LIGHTING) == GL_FALSE;
}

// The emulation's fog factor at eye distance `distance` (the absolute eye z).
float fogFactor(float distance) {
    float f;
    switch (server.fogMode) {
        case GL_LINEAR: f = (server.fogEnd - distance) / (server.fogEnd - server.fogStart); break;
        case GL_EXP2: f = std::exp(-server.fogDensity * server.fogDensity * distance * distance); break;
        default: f = std::exp(-server.fogDensity * distance); break;
    }
    return std::clamp(f, 0.0f, 1.0f);
}

// Texture sizes by name (level 0), as uploaded through this layer: WebGL cannot be asked.
std::unordered_map<GLint, std::array<GLsizei, 2>> textureSizes;

void noteTextureUpload(GLint level, GLsizei width, GLsizei height);
void applyCapability(GLenum cap, bool on);

// The texel the bound texture gives at (s, t) for a point (no minification: the magnification
// filter, nearest or linear, with its wrap modes), as RGBA in 0..1. Read back from the texture
// once and kept until it is uploaded again; none where it cannot be read back.
struct SampledTexel {
    GLint texture = -1;
    float s = 0.0f, t = 0.0f;
    std::optional<std::array<float, 4>> rgba;
};
SampledTexel lastSampled;

std::optional<std::array<float, 4>> sampledTexel(float s, float t) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    if (lastSampled.texture == texture && lastSampled.s == s && lastSampled.t == t) return lastSampled.rgba;
    lastSampled = SampledTexel{texture, s, t, std::nullopt};
    const auto size = textureSizes.find(texture);
    if (texture == 0 || size == textureSizes.end()) return std::nullopt;
    const GLsizei width = size->second[0], height = size->second[1];
    GLint filter = GL_LINEAR, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    const auto wrap = [](int i, int n, GLint mode) {
        if (mode == GL_REPEAT) return ((i % n) + n) % n;
        return std::clamp(i, 0, n - 1);  // clamped to the edge (WebGL has no other clamp)
    };
    // The texels and their weights along one axis.
    struct Axis {
        int at[2];
        float weight[2];
    };
    const auto axis = [&](float coordinate, int n, GLint mode) {
        Axis a{};
        if (filter == GL_NEAREST) {
            a.at[0] = a.at[1] = wrap(static_cast<int>(std::floor(coordinate * float(n))), n, mode);
            a.weight[0] = 1.0f;
            a.weight[1] = 0.0f;
        } else {
            const float u = coordinate * float(n) - 0.5f;
            const float i = std::floor(u);
            a.at[0] = wrap(static_cast<int>(i), n, mode);
            a.at[1] = wrap(static_cast<int>(i) + 1, n, mode);
            a.weight[1] = u - i;
            a.weight[0] = 1.0f - a.weight[1];
        }
        return a;
    };
    const Axis x = axis(s, width, wrapS), y = axis(t, height, wrapT);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    std::array<float, 4> rgba{};
    const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (readable) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const float weight = x.weight[i] * y.weight[j];
                if (weight == 0.0f) continue;
                uint8_t texel[4] = {0, 0, 0, 255};
                glReadPixels(x.at[i], y.at[j], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
                for (int c = 0; c < 4; ++c) rgba[size_t(c)] += weight * float(texel[c]) / 255.0f;
            }
        }
        glPixelStorei(GL_PACK_ALIGNMENT, client.packAlignment);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    if (readable) lastSampled.rgba = rgba;
    return lastSampled.rgba;
}

// While it lives, draws go in window coordinates of the viewport (vx, vy, vw, vh), unfogged
// (`fogged`: the fog is on and goes off meanwhile), with no texture matrix where `ownTexture`
// (a picture's texture coordinates, not the program's).
class WindowCoordinates {
public:
    WindowCoordinates(int vx, int vy, int vw, int vh, bool fogged, bool ownTexture)
        : fogged_(fogged), ownTexture_(ownTexture) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(vx, vx + vw, vy, vy + vh, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        if (ownTexture_) {
            glMatrixMode(GL_TEXTURE);
            glPushMatrix();
            glLoadIdentity();
        }
        if (fogged_) glDisable(GL_FOG);
    }
    ~WindowCoordinates() {
        if (fogged_) glEnable(GL_FOG);
        if (ownTexture_) {
            glMatrixMode(GL_TEXTURE);
            glPopMatrix();
        }
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(server.matrixMode);
    }
    WindowCoordinates(const WindowCoordinates&) = delete;
    WindowCoordinates& operator=(const WindowCoordinates&) = delete;

private:
    bool fogged_, ownTexture_;
};

// The sums of drawPointsSummed drawn as one picture: each pixel's summed colour times the texel
// the points sample, into a texture the size of the pixels' bounds, added to the frame by one
// quad. SwiftShader's cost per point is then paid once. False (nothing drawn) where the texel
// cannot be known or the texture environment is not the modulation the sums assume.
std::vector<uint8_t> sumPicture;
GLuint sumTexture = 0;

bool drawSumsAsPicture(int vx, int vy, int vw, int vh, bool fogged) {
    const bool textured = enabled(GL_TEXTURE_2D);
    std::array<float, 4> texel{1.0f, 1.0f, 1.0f, 1.0f};
    if (textured) {
        if (server.texEnvMode != GL_MODULATE) return false;
        const auto sampled = sampledTexel(summed[0].s, summed[0].t);
        if (!sampled) return false;
        texel = *sampled;
    }
    int x0 = vx + vw, y0 = vy + vh, x1 = vx, y1 = vy;
    for (const Vertex& p : summed) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
    const int w = x1 - x0, h = y1 - y0;
    sumPicture.assign(size_t(w) * size_t(h) * 4, 0);
    const auto level = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const Vertex& p : summed) {
        uint8_t* out = &sumPicture[(size_t(static_cast<int>(p.y) - y0) * size_t(w) + size_t(static_cast<int>(p.x) - x0)) * 4];
        out[0] = level(p.r * texel[0]);
        out[1] = level(p.g * texel[1]);
        out[2] = level(p.b * texel[2]);
        out[3] = level(p.a * texel[3]);
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (sumTexture == 0) glGenTextures(1, &sumTexture);
    glBindTexture(GL_TEXTURE_2D, sumTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, sumPicture.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);

    // The quad over the bounds in window coordinates, each pixel's centre on its texel's, white.
    const float l = float(x0), r = float(x1), b = float(y0), t = float(y1);
    const Vertex quad[6] = {
        {l, b, 0, 1, 1, 1, 1, 0, 0}, {r, b, 0, 1, 1, 1, 1, 1, 0}, {r, t, 0, 1, 1, 1, 1, 1, 1},
        {l, b, 0, 1, 1, 1, 1, 0, 0}, {r, t, 0, 1, 1, 1, 1, 1, 1}, {l, t, 0, 1, 1, 1, 1, 0, 1},
    };
    {
        const WindowCoordinates window(vx, vy, vw, vh, fogged, true);
        if (!textured) applyCapability(GL_TEXTURE_2D, true);
        const GLint envMode = server.texEnvMode;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        drawCollected(GL_TRIANGLES, quad, 6);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        if (!textured) applyCapability(GL_TEXTURE_2D, false);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

// Draws `count` points summed per pixel; false (nothing drawn) where the state does not allow it.
bool drawPointsSummed(const Vertex* points, size_t count) {
    if (count < 2 || !pointsAddUp()) return false;
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0) return false;
    const bool textured = enabled(GL_TEXTURE_2D);
    const bool fogged = enabled(GL_FOG);
    // A point on the far plane fails a "less" test against the cleared depth of 1.
    const bool nearerOnly = enabled(GL_DEPTH_TEST) && server.depthFunction == GL_LESS;
    if (pixelSlot.size() != size_t(vw) * size_t(vh)) pixelSlot.assign(size_t(vw) * size_t(vh), 0);
    summed.clear();
    touched.clear();
    const auto forget = [] {
        for (size_t at : touched) pixelSlot[at] = 0;
        touched.clear();
    };
    const auto unit = [](float c) { return std::clamp(c, 0.0f, 1.0f); };
    for (size_t i = 0; i < count; ++i) {
        const Vertex& p = points[i];
        // Every point samples the same texel, or the sum would mix texels.
        if (textured && (p.s != points[0].s || p.t != points[0].t)) {
            forget();
            return false;
        }
        const auto eye = transform(modelView, p.x, p.y, p.z, 1.0f);
        const auto clip = transform(projection, eye[0], eye[1], eye[2], eye[3]);
        const float w = clip[3];
        // A point is drawn when its centre is inside the clip volume.
        if (!(w > 0.0f) || clip[0] < -w || clip[0] > w || clip[1] < -w || clip[1] > w || clip[2] < -w || clip[2] > w)
            continue;
        if (nearerOnly && clip[2] >= w) continue;
        const float xw = static_cast<float>(vx) + (clip[0] / w + 1.0f) * 0.5f * static_cast<float>(vw);
        const float yw = static_cast<float>(vy) + (clip[1] / w + 1.0f) * 0.5f * static_cast<float>(vh);
        const int px = static_cast<int>(std::floor(xw)) - vx, py = static_cast<int>(std::floor(yw)) - vy;
        if (px < 0 || px >= vw || py < 0 || py >= vh) continue;
        const size_t at = size_t(py) * size_t(vw) + size_t(px);
        if (pixelSlot[at] == 0) {
            summed.push_back(Vertex{static_cast<float>(vx + px) + 0.5f, static_cast<float>(vy + py) + 0.5f, 0.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, p.s, p.t});
            pixelSlot[at] = static_cast<int32_t>(summed.size());
            touched.push_back(at);
        }
        Vertex& sum = summed[size_t(pixelSlot[at] - 1)];
        const float f = fogged ? fogFactor(std::fabs(eye[2])) : 1.0f;
        sum.r += unit(p.r) * f;
        sum.g += unit(p.g) * f;
        sum.b += unit(p.b) * f;
        sum.a += unit(p.a);
    }
    forget();
    if (summed.empty()) return true;
    // A picture costs an upload and a quad over the points' bounds: worth it for many points.
    constexpr size_t kPictureFrom = 1024;
    if (summed.size() >= kPictureFrom && drawSumsAsPicture(vx, vy, vw, vh, fogged)) return true;
    // At the pixels' centres in window coordinates, unfogged (the fog is in the sums).
    const WindowCoordinates window(vx, vy, vw, vh, fogged, false);
    drawCollected(GL_POINTS, summed.data(), static_cast<GLsizei>(summed.size()));
    return true;
}

// Many points drawn as they are (not summed): those that cannot reach a pixel are left out
// before the emulation copies them (SwiftShader spends about a microsecond on each point, drawn
// or not), which changes no pixel. Left out are the points outside the clip volume (a point is
// drawn only when its centre is inside it), and, among opaque points of one size that write the
// depth under a "less" test, those that a nearer point of the same draw hides on the same pixel
// (whatever the order, a pixel ends with the nearest point that passes, the first of equals).
// Only the sure cases count: points near the clip volume's faces, near a pixel's edge or near
// another point's depth are always kept, for the rasteriser's own rounding to decide.
struct KeptPoint {
    size_t index;
    size_t pixel;  // its pixel where that is sure, else SIZE_MAX
    float depth;   // window depth
};
std::vector<KeptPoint> kept;
std::vector<size_t> nearestAt;  // per pixel of the viewport: 1 + the index in `kept` of its nearest sure point, or 0

// Fewer points are not worth the look.
constexpr size_t kCulledFrom = 1024;

// Whether each pixel of a draw of points ends with the nearest of its points (the first of
// equals): opaque one-pixel points that write the depth under a "less" test.
bool nearestPointWins() {
    return server.pointSize == 1.0f && enabled(GL_DEPTH_TEST) && server.depthMask && server.depthFunction == GL_LESS &&
           !enabled(GL_BLEND) && !enabled(GL_ALPHA_TEST) && !enabled(GL_POINT_SMOOTH);
}

// The points of a draw that may reach a pixel into `kept` (in their order), from `count`
// positions given by `position(i)` (x, y, z). False where the viewport is empty (keep all).
template <typename Position>
bool selectVisiblePoints(size_t count, Position position) {
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0) return false;
    // Model-view and projection in one (rounded apart from the rasteriser's: the margins cover it).
    Matrix4 m{};
    for (int c = 0; c < 4; ++c) {
        const auto column = transform(projection, modelView[size_t(4 * c)], modelView[size_t(4 * c + 1)],
                                      modelView[size_t(4 * c + 2)], modelView[size_t(4 * c + 3)]);
        for (int r = 0; r < 4; ++r) m[size_t(4 * c + r)] = column[size_t(r)];
    }
    // Margins: a point's half size and a pixel more in x and y; a little in depth.
    const float marginX = (server.pointSize * 0.5f + 1.0f) * 2.0f / float(vw);
    const float marginY = (server.pointSize * 0.5f + 1.0f) * 2.0f / float(vh);
    constexpr float kMarginZ = 1e-3f;
    // Window depths closer than a few steps of the depth buffer, or than the rounding of the
    // transformation here and in the rasteriser, may come out equal or in the other order.
    static float depthApart = 0.0f;
    if (depthApart == 0.0f) {
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        depthApart = std::max(8.0f / float(1u << std::clamp(bits, 8, 24)), 1e-5f);
    }
    // A point's pixel is sure away from the pixel's edges: rasterisers snap positions to a grid
    // of at least 1/16 pixel (Vulkan's least sub-pixel precision, under WebGL in Chromium), so
    // half a grid step and the rounding here apart.
    constexpr float kPixelEdge = 1.0f / 32.0f + 1.0f / 256.0f;
    const bool nearestOnly = nearestPointWins();
    if (nearestOnly && nearestAt.size() != size_t(vw) * size_t(vh)) nearestAt.assign(size_t(vw) * size_t(vh), 0);
    constexpr float kHidden = 2.0f;  // beyond every window depth
    kept.clear();
    for (size_t i = 0; i < count; ++i) {
        const std::array<float, 3> p = position(i);
        // Most points of a star field are out of a narrow view: x, y and w first, undivided.
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        if (!(w > 0.0f) || std::fabs(cx) > (1.0f + marginX) * w || std::fabs(cy) > (1.0f + marginY) * w) {
            pointsOutside += 1.0;  // no point with w <= 0 is inside the clip volume
            continue;
        }
        const float cz = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float x = cx / w, y = cy / w, z = cz / w;
        if (std::fabs(x) > 1.0f + marginX || std::fabs(y) > 1.0f + marginY || std::fabs(z) > 1.0f + kMarginZ) {
            pointsOutside += 1.0;
            continue;
        }
        size_t pixel = SIZE_MAX;
        const float depth = z * 0.5f + 0.5f;
        if (nearestOnly && std::fabs(x) < 1.0f - marginX && std::fabs(y) < 1.0f - marginY &&
            std::fabs(z) < 1.0f - kMarginZ) {
            const float xw = (x + 1.0f) * 0.5f * float(vw), yw = (y + 1.0f) * 0.5f * float(vh);
            const float fx = xw - std::floor(xw), fy = yw - std::floor(yw);
            if (fx > kPixelEdge && fx < 1.0f - kPixelEdge && fy > kPixelEdge && fy < 1.0f - kPixelEdge) {
                const int px = static_cast<int>(xw), py = static_cast<int>(yw);
                if (px >= 0 && px < vw && py >= 0 && py < vh) pixel = size_t(py) * size_t(vw) + size_t(px);
            }
        }
        if (pixel != SIZE_MAX) {
            size_t& nearest = nearestAt[pixel];
            if (nearest != 0 && kept[nearest - 1].depth + depthApart < depth) {
                pointsHidden += 1.0;
                continue;
            }
            if (nearest == 0 || depth < kept[nearest - 1].depth) nearest = kept.size() + 1;
        }
        kept.push_back(KeptPoint{i, pixel, depth});
    }
    // Points kept before a nearer one came to their pixel are hidden as well.
    for (KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX && kept[nearestAt[k.pixel] - 1].depth + depthApart < k.depth) k.depth = kHidden;
    for (const KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX) nearestAt[k.pixel] = 0;
    const size_t before = kept.size();
    std::erase_if(kept, [](const KeptPoint& k) { return k.depth == kHidden; });
    pointsHidden += double(before - kept.size());
    return true;
}

// The points of `kept` that are sure of their pixel and alone on it, drawn as one picture with
// a depth per pixel (see depth_picture.h) where that is cheaper than drawing them and the state
// lets a picture stand for them: grey opaque points, the nearest of a pixel's points winning,
// untextured, unlit and unclipped, fog (if on) of a grey colour. The rest stay in `kept`, to be
// drawn as points. `vertexAt(i)` gives point i of the draw.
DepthPicture starPicture;
std::vector<uint8_t> starLevels;  // the grey level of each point of `kept`, while it is made

template <typename VertexAt>
void drawKeptAsPicture(VertexAt vertexAt) {
    if (!leaveOutUnseen || !nearestPointWins() || enabled(GL_TEXTURE_2D) || enabled(GL_CLIP_PLANE0) ||
        enabled(GL_CLIP_PLANE1) || glIsEnabled(GL_LIGHTING) != GL_FALSE)
        return;
    const bool fogged = enabled(GL_FOG);
    if (fogged && (server.fogColor[0] != server.fogColor[1] || server.fogColor[0] != server.fogColor[2])) return;
    if (server.depthRange[0] != 0.0f || server.depthRange[1] != 1.0f) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0 || nearestAt.size() != size_t(vw) * size_t(vh)) return;
    Matrix4 modelView{};
    if (fogged) glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());

    // Each point's grey level as the frame would get it; points of other colours keep all as points.
    const auto level = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    starLevels.resize(kept.size());
    size_t alone = 0;
    bool grey = true;
    int x0 = vw, y0 = vh, x1 = 0, y1 = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Vertex v = vertexAt(kept[i].index);
        float r = std::clamp(v.r, 0.0f, 1.0f), g = std::clamp(v.g, 0.0f, 1.0f), b = std::clamp(v.b, 0.0f, 1.0f);
        if (fogged) {
            const float f = fogFactor(std::fabs(transform(modelView, v.x, v.y, v.z, 1.0f)[2]));
            r = server.fogColor[0] + (r - server.fogColor[0]) * f;
            g = server.fogColor[1] + (g - server.fogColor[1]) * f;
            b = server.fogColor[2] + (b - server.fogColor[2]) * f;
        }
        starLevels[i] = level(r);
        if (level(g) != starLevels[i] || level(b) != starLevels[i] || level(v.a) != 255) {
            grey = false;
            break;
        }
        // Count the sure points of each pixel (in nearestAt, clear again below).
        const size_t pixel = kept[i].pixel;
        if (pixel == SIZE_MAX) continue;
        if (++nearestAt[pixel] == 1) {
            ++alone;
            const int px = int(pixel % size_t(vw)), py = int(pixel / size_t(vw));
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px + 1);
            y1 = std::max(y1, py + 1);
        }
    }
    // A point costs SwiftShader about a microsecond, a picture about 11 ns a pixel of its bounds.
    constexpr size_t kPixelsPerPoint = 80;
    const bool worth = grey && alone > 0 && alone * kPixelsPerPoint > size_t(x1 - x0) * size_t(y1 - y0);
    if (worth) starPicture.reset(vx + x0, vy + y0, x1 - x0, y1 - y0);
    size_t pictured = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const size_t pixel = kept[i].pixel;
        if (pixel == SIZE_MAX) continue;
        if (worth && nearestAt[pixel] == 1) {
            starPicture.set(vx + int(pixel % size_t(vw)), vy + int(pixel / size_t(vw)), starLevels[i], kept[i].depth);
            kept[i].depth = -1.0f;  // pictured
            ++pictured;
        }
    }
    for (const KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX) nearestAt[k.pixel] = 0;
    if (!worth) return;
    if (!drawDepthPicture(starPicture, vx, vy, vw, vh)) {
        // No picture in this browser: every point is drawn after all.
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].depth == -1.0f) kept[i].depth = 0.0f;
        return;
    }
    depthClean = false;
    pointsPictured += double(pictured);
    std::erase_if(kept, [](const KeptPoint& k) { return k.depth == -1.0f; });
}

// Draws the points selectVisiblePoints kept: those it can as a picture, the rest as points.
template <typename VertexAt>
void drawKept(VertexAt vertexAt) {
    drawKeptAsPicture(vertexAt);
    drawn.clear();
    for (const KeptPoint& k : kept) drawn.push_back(vertexAt(k.index));
    drawCollected(GL_POINTS, drawn.data(), static_cast<GLsizei>(drawn.size()));
}

void drawPointsCulled(const Vertex* points, size_t count) {
    if (!leaveOutUnseen || !selectVisiblePoints(count, [points](size_t i) {
            return std::array<float, 3>{points[i].x, points[i].y, points[i].z};
        })) {
        drawCollected(GL_POINTS, points, static_cast<GLsizei>(count));
        return;
    }
    drawKept([points](size_t i) { return points[i]; });
}

// Lines as pairs: a strip becomes its segments.
void drawLines(GLenum mode, const Vertex* vertices, size_t count) {
    if (mode == GL_LINES) {
        drawWideLines(vertices, count);
        return;
    }
    std::vector<Vertex> pairs;
    for (size_t i = 1; i < count; ++i) {
        pairs.push_back(vertices[i - 1]);
        pairs.push_back(vertices[i]);
    }
    if (mode == GL_LINE_LOOP && count > 2) {
        pairs.push_back(vertices[count - 1]);
        pairs.push_back(vertices[0]);
    }
    drawWideLines(pairs.data(), pairs.size());
}

bool isLineMode(GLenum mode) { return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP; }

void vertex(float x, float y, float z) {
    collected.push_back(Vertex{x, y, z, server.color[0], server.color[1], server.color[2], server.color[3],
                               server.texCoord[0], server.texCoord[1]});
}

void setColor(float r, float g, float b, float a) {
    server.color = {r, g, b, a};
    if (!collecting) sendCurrentColor();
}

GLenum formatOfInternal(GLint internalFormat, GLenum format) {
    switch (internalFormat) {
        case 1: case GL_LUMINANCE: case GL_LUMINANCE8: return GL_LUMINANCE;
        case 2: case GL_LUMINANCE_ALPHA: case GL_LUMINANCE8_ALPHA8: return GL_LUMINANCE_ALPHA;
        case 3: case GL_RGB: case GL_RGB8: return GL_RGB;
        case 4: case GL_RGBA: case GL_RGBA8: return GL_RGBA;
        default: return format;
    }
}

int channelsOf(GLenum format) {
    switch (format) {
        case GL_LUMINANCE: case GL_ALPHA: return 1;
        case GL_LUMINANCE_ALPHA: return 2;
        case GL_RGB: return 3;
        default: return 4;
    }
}

void applyCapability(GLenum cap, bool on) {
    const int i = capabilityIndex(cap);
    if (i >= 0) server.enabled[static_cast<size_t>(i)] = on;
    // The emulation ignores GL_TEXTURE_2D and answers for the capabilities WebGL and it know.
    if (on) glEnable(cap);
    else glDisable(cap);
}

}  // namespace

// --- Immediate mode ---------------------------------------------------------------------------

void playerGlBegin(GLenum mode) {
    collecting = true;
    collectedMode = mode;
    collected.clear();
}

void playerGlEnd() {
    collecting = false;
    const size_t count = collected.size();
    if (collectedMode == GL_QUADS || collectedMode == GL_QUAD_STRIP || collectedMode == GL_POLYGON) {
        drawn.clear();
        if (collectedMode == GL_QUADS) {
            for (size_t q = 0; q + 3 < count; q += 4)
                for (size_t k : {0, 1, 2, 0, 2, 3}) drawn.push_back(collected[q + k]);
        } else if (collectedMode == GL_QUAD_STRIP) {
            for (size_t q = 0; q + 3 < count; q += 2)
                for (size_t k : {0, 1, 3, 0, 3, 2}) drawn.push_back(collected[q + k]);
        } else {
            for (size_t k = 1; k + 1 < count; ++k) {
                drawn.push_back(collected[0]);
                drawn.push_back(collected[k]);
                drawn.push_back(collected[k + 1]);
            }
        }
        drawCollected(GL_TRIANGLES, drawn.data(), static_cast<GLsizei>(drawn.size()));
    } else if (isLineMode(collectedMode) && server.lineWidth > 1.0f) {
        drawLines(collectedMode, collected.data(), count);
    } else if (collectedMode == GL_POINTS && drawPointsSummed(collected.data(), count)) {
        // drawn
    } else if (collectedMode == GL_POINTS && count >= kCulledFrom) {
        drawPointsCulled(collected.data(), count);
    } else {
        drawCollected(collectedMode, collected.data(), static_cast<GLsizei>(count));
    }
    sendCurrentColor();
}

void playerGlVertex2f(GLfloat x, GLfloat y) { vertex(x, y, 0.0f); }
void playerGlVertex2i(GLint x, GLint y) { vertex(static_cast<float>(x), static_cast<float>(y), 0.0f); }
void playerGlVertex3f(GLfloat x, GLfloat y, GLfloat z) { vertex(x, y, z); }
void playerGlColor3f(GLfloat r, GLfloat g, GLfloat b) { setColor(r, g, b, 1.0f); }
void playerGlColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { setColor(r, g, b, a); }
void playerGlColor4fv(const GLfloat* v) { setColor(v[0], v[1], v[2], v[3]); }
void playerGlTexCoord2f(GLfloat s, GLfloat t) { server.texCoord = {s, t}; }

// --- Capabilities and arrays --------------------------------------------------------------------

void playerGlEnable(GLenum cap) { applyCapability(cap, true); }
void playerGlDisable(GLenum cap) { applyCapability(cap, false); }

GLboolean playerGlIsEnabled(GLenum cap) {
    switch (cap) {
        case GL_VERTEX_ARRAY: return client.vertex.enabled;
        case GL_COLOR_ARRAY: return client.color.enabled;
        case GL_TEXTURE_COORD_ARRAY: return client.texCoord.enabled;
        case GL_NORMAL_ARRAY: case GL_INDEX_ARRAY: case GL_EDGE_FLAG_ARRAY: return GL_FALSE;
        default: break;
    }
    if (capabilityIndex(cap) >= 0) return enabled(cap) ? GL_TRUE : GL_FALSE;
    return glIsEnabled(cap);
}

namespace {
ArrayPointer* programArray(GLenum array) {
    switch (array) {
        case GL_VERTEX_ARRAY: return &client.vertex;
        case GL_COLOR_ARRAY: return &client.color;
        case GL_TEXTURE_COORD_ARRAY: return &client.texCoord;
        default: return nullptr;  // normals, indices and edge flags are never drawn with
    }
}
}  // namespace

void playerGlEnableClientState(GLenum array) {
    if (ArrayPointer* a = programArray(array)) a->enabled = true;
}
void playerGlDisableClientState(GLenum array) {
    if (ArrayPointer* a = programArray(array)) a->enabled = false;
}
void playerGlVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    client.vertex = ArrayPointer{client.vertex.enabled, size, type, stride, pointer};
}
void playerGlColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    client.color = ArrayPointer{client.color.enabled, size, type, stride, pointer};
}
void playerGlTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    client.texCoord = ArrayPointer{client.texCoord.enabled, size, type, stride, pointer};
}

void playerGlDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (count <= 0) return;
    // Many points not to be summed: only those that may reach a pixel are gathered.
    const ArrayPointer& v = client.vertex;
    if (mode == GL_POINTS && size_t(count) >= kCulledFrom && leaveOutUnseen && !pointsAddUp() && v.enabled &&
        v.pointer != nullptr && v.type == GL_FLOAT && v.size >= 3) {
        const size_t stride = v.stride != 0 ? size_t(v.stride) : size_t(v.size) * sizeof(float);
        const auto* base = static_cast<const uint8_t*>(v.pointer) + size_t(first) * stride;
        const bool selected = selectVisiblePoints(size_t(count), [base, stride](size_t i) {
            std::array<float, 3> p;
            std::memcpy(p.data(), base + i * stride, sizeof(p));
            return p;
        });
        if (selected) {
            drawKept([first](size_t i) { return programVertex(size_t(first) + i); });
            sendCurrentColor();
            return;
        }
    }
    {
        // The program's arrays are gathered into one interleaved array, as glBegin/glEnd are:
        // the emulation draws arrays of different strides and 32-bit indices wrongly.
        collected.clear();
        for (GLsizei i = 0; i < count; ++i) collected.push_back(programVertex(size_t(first + i)));
        collectedMode = mode;
        playerGlEnd();
    }
}

void playerGlDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    if (count <= 0) return;
    collected.clear();
    for (GLsizei i = 0; i < count; ++i) {
        switch (type) {
            case GL_UNSIGNED_BYTE: collected.push_back(programVertex(static_cast<const uint8_t*>(indices)[i])); break;
            case GL_UNSIGNED_SHORT: collected.push_back(programVertex(static_cast<const uint16_t*>(indices)[i])); break;
            default: collected.push_back(programVertex(static_cast<const uint32_t*>(indices)[i])); break;
        }
    }
    collectedMode = mode;
    playerGlEnd();
}

// --- State the emulation does not keep ------------------------------------------------------------

void playerGlLineWidth(GLfloat width) { server.lineWidth = width; }  // WebGL draws 1 pixel: see drawWideLines
void playerGlPointSize(GLfloat size) {
    server.pointSize = size;
    glPointSize(size);
}
void playerGlShadeModel(GLenum mode) { server.shadeModel = mode; }  // smooth is all WebGL draws
void playerGlHint(GLenum target, GLenum mode) {
    const int i = hintIndex(target);
    if (i >= 0) server.hints[size_t(i)] = mode;  // WebGL has none of these hints
}
void playerGlFogf(GLenum pname, GLfloat param) {
    switch (pname) {
        case GL_FOG_MODE: server.fogMode = static_cast<GLenum>(param); break;
        case GL_FOG_DENSITY: server.fogDensity = param; break;
        case GL_FOG_START: server.fogStart = param; break;
        case GL_FOG_END: server.fogEnd = param; break;
        default: break;
    }
    glFogf(pname, param);
}
void playerGlFogi(GLenum pname, GLint param) { playerGlFogf(pname, static_cast<GLfloat>(param)); }
void playerGlFogfv(GLenum pname, const GLfloat* params) {
    if (pname == GL_FOG_COLOR) {
        std::copy(params, params + 4, server.fogColor.begin());
        glFogfv(pname, params);
    } else {
        playerGlFogf(pname, params[0]);
    }
}
void playerGlBlendFunc(GLenum sfactor, GLenum dfactor) {
    server.blendSource = sfactor;
    server.blendDestination = dfactor;
    glBlendFunc(sfactor, dfactor);
}
void playerGlMatrixMode(GLenum mode) {
    server.matrixMode = mode;
    glMatrixMode(mode);
}
void playerGlDepthMask(GLboolean flag) {
    server.depthMask = flag != GL_FALSE;
    glDepthMask(flag);
}
void playerGlDepthFunc(GLenum func) {
    server.depthFunction = func;
    glDepthFunc(func);
}
void playerGlDepthRange(GLclampd nearValue, GLclampd farValue) {
    server.depthRange = {std::clamp(float(nearValue), 0.0f, 1.0f), std::clamp(float(farValue), 0.0f, 1.0f)};
    glDepthRange(nearValue, farValue);
}
void playerGlClearDepth(GLclampd depth) {
    server.clearDepth = static_cast<float>(depth);
    glClearDepth(depth);
}
void playerGlClear(GLbitfield mask) {
    // A clear of the depth buffer as a whole (a scissored one clears part; a masked one none).
    if ((mask & GL_DEPTH_BUFFER_BIT) && server.depthMask && !enabled(GL_SCISSOR_TEST)) depthClean = true;
    glClear(mask);
}
void playerGlTexEnvi(GLenum target, GLenum pname, GLint param) {
    if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_MODE) server.texEnvMode = param;
    glTexEnvi(target, pname, param);
}
void playerGlTexEnvf(GLenum target, GLenum pname, GLfloat param) {
    // The emulation's glTexEnvf does nothing.
    playerGlTexEnvi(target, pname, static_cast<GLint>(param));
}
void playerGlGetTexEnviv(GLenum target, GLenum pname, GLint* params) {
    if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_MODE) *params = server.texEnvMode;
    else *params = 0;
}
void playerGlTexParameteri(GLenum target, GLenum pname, GLint param) {
    if (pname == GL_TEXTURE_PRIORITY) return;  // not in WebGL; the browser places textures itself
    glTexParameteri(target, pname, param);
}
void playerGlTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    if (pname == GL_TEXTURE_PRIORITY) return;
    glTexParameterf(target, pname, param);
}
void playerGlTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                        GLenum format, GLenum type, const GLvoid* pixels) {
    // WebGL wants the internal format to be the format itself.
    const GLenum own = formatOfInternal(internalFormat, format);
    glTexImage2D(target, level, static_cast<GLint>(own), width, height, border, own, type, pixels);
    if (target == GL_TEXTURE_2D) noteTextureUpload(level, width, height);
}

namespace {
void noteTextureUpload(GLint level, GLsizei width, GLsizei height) {
    if (level != 0) return;
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    textureSizes[texture] = {width, height};
    if (lastSampled.texture == texture) lastSampled = SampledTexel{};
}
}  // namespace

void playerGlGetFloatv(GLenum pname, GLfloat* params) {
    switch (pname) {
        case GL_CURRENT_COLOR: std::copy(server.color.begin(), server.color.end(), params); return;
        case GL_CURRENT_TEXTURE_COORDS:
            params[0] = server.texCoord[0];
            params[1] = server.texCoord[1];
            params[2] = 0.0f;
            params[3] = 1.0f;
            return;
        case GL_POINT_SIZE: *params = server.pointSize; return;
        case GL_LINE_WIDTH: *params = server.lineWidth; return;
        case GL_FOG_COLOR: std::copy(server.fogColor.begin(), server.fogColor.end(), params); return;
        case GL_FOG_DENSITY: *params = server.fogDensity; return;
        case GL_FOG_START: *params = server.fogStart; return;
        case GL_FOG_END: *params = server.fogEnd; return;
        case GL_FOG_MODE: *params = static_cast<GLfloat>(server.fogMode); return;
        default: break;
    }
    glGetFloatv(pname, params);
}

void playerGlGetIntegerv(GLenum pname, GLint* params) {
    const int hint = hintIndex(pname);
    if (hint >= 0) {
        *params = static_cast<GLint>(server.hints[size_t(hint)]);
        return;
    }
    switch (pname) {
        case GL_BLEND_SRC: *params = static_cast<GLint>(server.blendSource); return;
        case GL_BLEND_DST: *params = static_cast<GLint>(server.blendDestination); return;
        case GL_SHADE_MODEL: *params = static_cast<GLint>(server.shadeModel); return;
        case GL_MATRIX_MODE: *params = static_cast<GLint>(server.matrixMode); return;
        case GL_FOG_MODE: *params = static_cast<GLint>(server.fogMode); return;
        case GL_UNPACK_ALIGNMENT: *params = client.unpackAlignment; return;
        case GL_PACK_ALIGNMENT: *params = client.packAlignment; return;
        case GL_POINT_SIZE: *params = static_cast<GLint>(server.pointSize); return;
        case GL_LINE_WIDTH: *params = static_cast<GLint>(server.lineWidth); return;
        default: break;
    }
    glGetIntegerv(pname, params);
}

void playerGlPixelStorei(GLenum pname, GLint param) {
    if (pname == GL_UNPACK_ALIGNMENT) client.unpackAlignment = param;
    else if (pname == GL_PACK_ALIGNMENT) client.packAlignment = param;
    else return;  // row lengths and skips are not in WebGL 1; nothing here sets them
    glPixelStorei(pname, param);
}

void playerGlPolygonMode(GLenum, GLenum) {}  // filled is all WebGL draws

// --- Attribute stacks ---------------------------------------------------------------------------

void playerGlPushAttrib(GLbitfield mask) {
    SavedAttributes saved;
    saved.mask = mask;
    saved.state = server;
    glGetIntegerv(GL_VIEWPORT, saved.viewport.data());
    glGetIntegerv(GL_SCISSOR_BOX, saved.scissorBox.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, saved.clearColor.data());
    glGetBooleanv(GL_COLOR_WRITEMASK, saved.colorMask.data());
    glGetIntegerv(GL_DEPTH_FUNC, &saved.depthFunction);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &saved.clearDepth);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved.texture);
    attributeStack.push_back(saved);
}

void playerGlPopAttrib() {
    if (attributeStack.empty()) return;
    const SavedAttributes saved = attributeStack.back();
    attributeStack.pop_back();
    const GLbitfield m = saved.mask;
    const ServerState& s = saved.state;
    auto restoreCapability = [&](GLenum cap) {
        const bool was = s.enabled[size_t(capabilityIndex(cap))];
        if (was != enabled(cap)) applyCapability(cap, was);
    };
    if (m & GL_ENABLE_BIT) {
        for (GLenum cap : kCapabilities) restoreCapability(cap);
    } else {
        if (m & GL_COLOR_BUFFER_BIT) restoreCapability(GL_BLEND);
        if (m & GL_DEPTH_BUFFER_BIT) restoreCapability(GL_DEPTH_TEST);
        if (m & GL_SCISSOR_BIT) restoreCapability(GL_SCISSOR_TEST);
        if (m & GL_FOG_BIT) restoreCapability(GL_FOG);
        if (m & GL_TEXTURE_BIT) restoreCapability(GL_TEXTURE_2D);
        if (m & GL_POLYGON_BIT) restoreCapability(GL_CULL_FACE);
    }
    if (m & GL_COLOR_BUFFER_BIT) {
        playerGlBlendFunc(s.blendSource, s.blendDestination);
        glClearColor(saved.clearColor[0], saved.clearColor[1], saved.clearColor[2], saved.clearColor[3]);
        glColorMask(saved.colorMask[0], saved.colorMask[1], saved.colorMask[2], saved.colorMask[3]);
    }
    if (m & GL_DEPTH_BUFFER_BIT) {
        playerGlDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
        playerGlDepthFunc(static_cast<GLenum>(saved.depthFunction));
        playerGlClearDepth(saved.clearDepth);
    }
    if (m & GL_VIEWPORT_BIT) {
        glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
        playerGlDepthRange(s.depthRange[0], s.depthRange[1]);
    }
    if (m & GL_SCISSOR_BIT) glScissor(saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]);
    if (m & GL_TEXTURE_BIT) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(saved.texture));
        playerGlTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, s.texEnvMode);
    }
    if (m & GL_CURRENT_BIT) {
        setColor(s.color[0], s.color[1], s.color[2], s.color[3]);
        server.texCoord = s.texCoord;
    }
    if (m & GL_FOG_BIT) {
        playerGlFogf(GL_FOG_MODE, static_cast<GLfloat>(s.fogMode));
        playerGlFogf(GL_FOG_DENSITY, s.fogDensity);
        playerGlFogf(GL_FOG_START, s.fogStart);
        playerGlFogf(GL_FOG_END, s.fogEnd);
        playerGlFogfv(GL_FOG_COLOR, s.fogColor.data());
    }
    if (m & GL_LINE_BIT) server.lineWidth = s.lineWidth;
    if (m & GL_POINT_BIT) playerGlPointSize(s.pointSize);
    if (m & GL_LIGHTING_BIT) server.shadeModel = s.shadeModel;
    if (m & GL_HINT_BIT) server.hints = s.hints;
    if (m & GL_TRANSFORM_BIT) playerGlMatrixMode(s.matrixMode);
}

void playerGlPushClientAttrib(GLbitfield mask) { clientStack.push_back(SavedClient{mask, client}); }

void playerGlPopClientAttrib() {
    if (clientStack.empty()) return;
    const SavedClient saved = clientStack.back();
    clientStack.pop_back();
    if (saved.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
        client.vertex = saved.state.vertex;
        client.color = saved.state.color;
        client.texCoord = saved.state.texCoord;
    }
    if (saved.mask & GL_CLIENT_PIXEL_STORE_BIT) {
        playerGlPixelStorei(GL_UNPACK_ALIGNMENT, saved.state.unpackAlignment);
        playerGlPixelStorei(GL_PACK_ALIGNMENT, saved.state.packAlignment);
    }
}

// --- Mipmaps ------------------------------------------------------------------------------------

namespace {

bool powerOfTwo(GLsizei v) { return v > 0 && (v & (v - 1)) == 0; }

// GLU's rounding of a side to a power of two: halve down to 1 (-> 1) or 3 (-> 4), then back.
GLsizei roundedSide(GLsizei side) {
    if (side <= 0) return 1;
    GLsizei scale = 1;
    for (;;) {
        if (side == 1) return scale;
        if (side == 3) return scale * 4;
        side >>= 1;
        scale *= 2;
    }
}

// GLU's box filter for the next level: 2 x 2 texels with rounding, or 2 with truncation where
// one side is already 1.
void halve(const std::vector<uint8_t>& in, int width, int height, int channels, std::vector<uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(size_t(w) * size_t(h) * size_t(channels));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int px, int py) {
                    return int(in[(size_t(py) * size_t(width) + size_t(px)) * size_t(channels) + size_t(c)]);
                };
                int v;
                if (width > 1 && height > 1) {
                    v = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4;
                } else if (width > 1) {
                    v = (at(2 * x, 0) + at(2 * x + 1, 0)) / 2;
                } else {
                    v = (at(0, 2 * y) + at(0, 2 * y + 1)) / 2;
                }
                out[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] = static_cast<uint8_t>(v);
            }
        }
    }
}

}  // namespace

GLint playerGluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, const void* data) {
    if (width <= 0 || height <= 0 || type != GL_UNSIGNED_BYTE || data == nullptr) return GLU_INVALID_VALUE;
    const int channels = channelsOf(format);
    const size_t rowBytes = size_t(width) * size_t(channels);
    const size_t alignment = size_t(std::max(1, client.unpackAlignment));
    const size_t stride = (rowBytes + alignment - 1) / alignment * alignment;
    std::vector<uint8_t> level(rowBytes * size_t(height));
    for (GLsizei y = 0; y < height; ++y)
        std::memcpy(level.data() + size_t(y) * rowBytes, static_cast<const uint8_t*>(data) + size_t(y) * stride, rowBytes);
    if (!powerOfTwo(width) || !powerOfTwo(height)) {
        // Nearest texels to GLU's sides (the program rescales to them itself before it calls).
        const GLsizei w = roundedSide(width), h = roundedSide(height);
        std::vector<uint8_t> scaled(size_t(w) * size_t(h) * size_t(channels));
        for (GLsizei y = 0; y < h; ++y)
            for (GLsizei x = 0; x < w; ++x)
                std::memcpy(&scaled[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)],
                            &level[(size_t(y * height / h) * size_t(width) + size_t(x * width / w)) * size_t(channels)],
                            size_t(channels));
        level.swap(scaled);
        width = w;
        height = h;
    }
    const GLenum own = formatOfInternal(internalFormat, format);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<uint8_t> next;
    if (target == GL_TEXTURE_2D) noteTextureUpload(0, width, height);
    for (GLint l = 0;; ++l) {
        glTexImage2D(target, l, static_cast<GLint>(own), width, height, 0, own, GL_UNSIGNED_BYTE, level.data());
        if (width == 1 && height == 1) break;
        halve(level, width, height, channels, next);
        level.swap(next);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);
    return 0;
}

// --- GLU's matrices -------------------------------------------------------------------------------

void playerGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    const double radians = fovy / 2.0 * 3.14159265358979323846 / 180.0;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(radians);
    if (deltaZ == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    GLfloat m[16] = {};
    m[0] = static_cast<GLfloat>(cotangent / aspect);
    m[5] = static_cast<GLfloat>(cotangent);
    m[10] = static_cast<GLfloat>(-(zFar + zNear) / deltaZ);
    m[11] = -1.0f;
    m[14] = static_cast<GLfloat>(-2.0 * zNear * zFar / deltaZ);
    glMultMatrixf(m);
}

void playerGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                     GLdouble upX, GLdouble upY, GLdouble upZ) {
    auto normalise = [](double v[3]) {
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0.0) return;
        for (int i = 0; i < 3; ++i) v[i] /= length;
    };
    auto cross = [](const double a[3], const double b[3], double out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    normalise(forward);
    double side[3];
    cross(forward, up, side);
    normalise(side);
    cross(side, forward, up);
    GLfloat m[16] = {};
    for (int i = 0; i < 3; ++i) {
        m[4 * i + 0] = static_cast<GLfloat>(side[i]);
        m[4 * i + 1] = static_cast<GLfloat>(up[i]);
        m[4 * i + 2] = static_cast<GLfloat>(-forward[i]);
    }
    m[15] = 1.0f;
    glMultMatrixf(m);
    glTranslatef(static_cast<GLfloat>(-eyeX), static_cast<GLfloat>(-eyeY), static_cast<GLfloat>(-eyeZ));
}

void playerGlLeaveOutUnseen(bool on) { leaveOutUnseen = on; }
double playerGlLeftOut(int which) {
    switch (which) {
        case 0: return pointsOutside;
        case 1: return pointsHidden;
        case 2: return segmentsOutside;
        default: return pointsPictured;
    }
}

// A context lost and given back holds WebGL's defaults: the state kept here goes to it again
// (gl_restore.cpp does the rest). What the emulation keeps in JavaScript (matrices, client
// arrays, fog, texture environment) came through the loss.
void playerGlSendStateAgain() {
    for (GLenum cap : kCapabilities) applyCapability(cap, enabled(cap));
    glBlendFunc(server.blendSource, server.blendDestination);
    glDepthMask(server.depthMask ? GL_TRUE : GL_FALSE);
    glDepthFunc(server.depthFunction);
    glDepthRange(server.depthRange[0], server.depthRange[1]);
    glClearDepth(server.clearDepth);
    glPointSize(server.pointSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, client.packAlignment);
    depthClean = false;
}
