// What the files of the browser's GL layer share (gl_web.h says what the layer is): the state
// the layer keeps beside the emulation's, one gathered vertex, and the draw every concern ends
// in. Only the layer's own files include this; they call the emulation's GL functions by their
// own names, so the redirection of gl_web.h is undone here.
#pragma once

#include "platform/web/gl_web.h"

#include <array>
#include <cstddef>
#include <vector>

// The layer calls the emulation itself.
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

namespace player::gl_layer {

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

// The state as the program set it, and what the client arrays are.
extern ServerState server;
extern ClientState client;

// The depth buffer holds only the clear value: cleared whole, and nothing drawn with depth
// writes since (unknown at the start: the canvas keeps its buffers from frame to frame).
extern bool depthClean;

// Points and wide lines that reach no pixel are left out, and stars sure of their pixel go as
// a picture (both off only for the tests that compare the frames with everything drawn as it
// comes); how many were, for those tests.
extern bool leaveOutUnseen;
extern double pointsOutside, pointsHidden, segmentsOutside, pointsPictured;

// Scratch of the draws: quads cut into triangles, lines made wide, points kept.
extern std::vector<Vertex> drawn;

int capabilityIndex(GLenum cap);
int hintIndex(GLenum target);
bool enabled(GLenum cap);
void applyCapability(GLenum cap, bool on);

// Sends the current colour to the emulation where it changed.
void sendCurrentColor();
// Sets the current colour (sent at once outside glBegin/glEnd).
void setColor(float r, float g, float b, float a);

// Draws collected vertices, each with its colour and (while texturing) its texture coordinate.
void drawCollected(GLenum mode, const Vertex* vertices, GLsizei count);

// Vertex `index` of the program's arrays, with the current colour where it has no colours.
Vertex programVertex(size_t index);

// WebGL wants a texture's internal format to be its format.
GLenum formatOfInternal(GLint internalFormat, GLenum format);
int channelsOf(GLenum format);

using Matrix4 = std::array<float, 16>;  // column-major, as GL keeps it

inline std::array<float, 4> transform(const Matrix4& m, float x, float y, float z, float w) {
    return {m[0] * x + m[4] * y + m[8] * z + m[12] * w, m[1] * x + m[5] * y + m[9] * z + m[13] * w,
            m[2] * x + m[6] * y + m[10] * z + m[14] * w, m[3] * x + m[7] * y + m[11] * z + m[15] * w};
}

inline bool isLineMode(GLenum mode) { return mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP; }

// Lines (GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP) wider than one pixel (gl_web_lines.cpp).
void drawLines(GLenum mode, const Vertex* vertices, size_t count);

// The points' shortcuts (gl_web_points.cpp): draws `count` points summed per pixel, false
// (nothing drawn) where the state does not allow it; draws many points leaving out those that
// reach no pixel; the same for the program's vertex array, false (nothing drawn) where the
// state or the array does not allow it.
bool drawPointsSummed(const Vertex* points, size_t count);
void drawPointsCulled(const Vertex* points, size_t count);
bool drawArrayPointsCulled(GLint first, GLsizei count);
bool pointsAddUp();
// Fewer points are not worth the look.
constexpr size_t kCulledFrom = 1024;

// Notes the size of a texture level uploaded to the bound texture (WebGL cannot be asked).
void noteTextureUpload(GLint level, GLsizei width, GLsizei height);

}  // namespace player::gl_layer
