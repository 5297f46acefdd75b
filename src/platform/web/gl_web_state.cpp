// The browser's GL layer: the state the emulation does not keep or answers wrongly, shadowed
// here, sent on to the emulation and answered to glGet; the one draw every concern ends in.
#include "platform/web/gl_web_layer.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace player::gl_layer {

ServerState server;
ClientState client;
bool depthClean = false;
std::vector<Vertex> drawn;

namespace {
// What the emulation was last given, so that unchanged arrays are not sent again.
ClientState sent;
std::array<float, 4> sentColor{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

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

namespace {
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
}  // namespace

void sendCurrentColor() {
    if (sentColor == server.color) return;
    glColor4f(server.color[0], server.color[1], server.color[2], server.color[3]);
    sentColor = server.color;
}

namespace {
bool lastDrawnPoints = false;
}  // namespace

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

namespace {
float readFloat(const ArrayPointer& array, size_t index, int component, float otherwise) {
    if (!array.enabled || array.pointer == nullptr || component >= array.size || array.type != GL_FLOAT)
        return otherwise;
    const size_t stride = array.stride != 0 ? size_t(array.stride) : size_t(array.size) * sizeof(float);
    float value;
    std::memcpy(&value, static_cast<const uint8_t*>(array.pointer) + index * stride + size_t(component) * sizeof(float),
                sizeof(float));
    return value;
}
}  // namespace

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

}  // namespace player::gl_layer

using namespace player::gl_layer;

// --- Capabilities ---------------------------------------------------------------------------------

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
