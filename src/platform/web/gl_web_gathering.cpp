// The browser's GL layer: glBegin/glEnd and the program's client arrays gathered into one
// interleaved array of whole vertices (the emulation's immediate mode falls to a far slower
// path when a vertex lacks an attribute others carry, and draws arrays of different strides and
// 32-bit indices wrongly), quads and polygons cut into triangles, then drawn or handed to the
// lines' and points' concerns.
#include "platform/web/gl_web_layer.h"

#include <cstdint>

namespace player::gl_layer {

namespace {
// The collected immediate mode.
bool collecting = false;
GLenum collectedMode = GL_POINTS;
std::vector<Vertex> collected;

void vertex(float x, float y, float z) {
    collected.push_back(Vertex{x, y, z, server.color[0], server.color[1], server.color[2], server.color[3],
                               server.texCoord[0], server.texCoord[1]});
}
}  // namespace

void setColor(float r, float g, float b, float a) {
    server.color = {r, g, b, a};
    if (!collecting) sendCurrentColor();
}

}  // namespace player::gl_layer

using namespace player::gl_layer;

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

// --- Arrays ---------------------------------------------------------------------------------------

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
    if (mode == GL_POINTS && drawArrayPointsCulled(first, count)) return;
    // The program's arrays are gathered into one interleaved array, as glBegin/glEnd are:
    // the emulation draws arrays of different strides and 32-bit indices wrongly.
    collected.clear();
    for (GLsizei i = 0; i < count; ++i) collected.push_back(programVertex(size_t(first + i)));
    collectedMode = mode;
    playerGlEnd();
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
