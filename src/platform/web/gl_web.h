// OpenGL 1.1 in the browser: the browser build includes this header before every source file
// (through web_build.h, the compiler's -include), so the show's and the viewer's GL calls reach
// WebGL through emscripten's legacy GL emulation with its gaps filled here. The `#define`s at
// the end redirect about 50 GL and GLU names (glBegin, glEnable, glDrawArrays, glPushAttrib,
// gluBuild2DMipmaps…) to this layer's `playerGl…` functions: a glBegin in fog_part.cpp is
// playerGlBegin in the browser. One file per concern:
//   - gl_web_gathering.cpp: glBegin/glEnd and the client arrays collected into one interleaved
//     array, every vertex with every attribute (the emulation's own immediate mode falls to a
//     path thousands of times slower when a vertex lacks an attribute others carry), quads cut
//     into triangles, 32-bit indices drawn as 16-bit ones (the emulation reads every index as
//     16 bits);
//   - gl_web_lines.cpp: lines wider than one pixel (WebGL draws only one) drawn as quads,
//     widened along the minor axis as OpenGL widens aliased lines, leaving out those wholly
//     outside the view;
//   - gl_web_points.cpp: many one-pixel points added to the frame (blending GL_ONE, GL_ONE
//     without depth writes) summed per pixel and drawn as one point a pixel: the software
//     rasteriser of a browser without a GPU spends a microsecond on each point, and the sum
//     comes out the same; many points drawn as they are (the stars of the trails part) leave
//     out those that reach no pixel before the emulation copies them: outside the clip volume,
//     or behind a nearer opaque point of the same draw on the same pixel where the depth is
//     written under a "less" test; the grey opaque ones sure of their pixel then go as one
//     picture with a depth per pixel, drawn straight to WebGL (depth_picture.h), the rest as
//     points;
//   - gl_web_attributes.cpp: glPushAttrib/glPopAttrib and glPushClientAttrib/glPopClientAttrib
//     for the state the program changes;
//   - gl_web_state.cpp: glGet of the state the emulation does not keep (current colour, point
//     size, line width, blend factors, hints, shade model, texture environment, depth range),
//     texture internal formats given as the format, glTexEnvf; parameters WebGL has not
//     (texture priority, hints) are dropped, not errors;
//   - gl_web_glu.cpp: gluBuild2DMipmaps with GLU's box filter; gluPerspective and gluLookAt as
//     GLU makes them (the emulation's replace the matrix instead of multiplying it, and its
//     gluLookAt passes its arguments wrongly).
// gl_web_layer.h is what these files share. Nothing here is compiled into the desktop build.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus

void playerGlBegin(GLenum mode);
void playerGlEnd();
void playerGlVertex2f(GLfloat x, GLfloat y);
void playerGlVertex2i(GLint x, GLint y);
void playerGlVertex3f(GLfloat x, GLfloat y, GLfloat z);
void playerGlColor3f(GLfloat r, GLfloat g, GLfloat b);
void playerGlColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void playerGlColor4fv(const GLfloat* v);
void playerGlTexCoord2f(GLfloat s, GLfloat t);

void playerGlEnable(GLenum cap);
void playerGlDisable(GLenum cap);
GLboolean playerGlIsEnabled(GLenum cap);
void playerGlEnableClientState(GLenum array);
void playerGlDisableClientState(GLenum array);
void playerGlVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void playerGlColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void playerGlTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void playerGlDrawArrays(GLenum mode, GLint first, GLsizei count);
void playerGlDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);

void playerGlLineWidth(GLfloat width);
void playerGlPointSize(GLfloat size);
void playerGlShadeModel(GLenum mode);
void playerGlHint(GLenum target, GLenum mode);
void playerGlFogf(GLenum pname, GLfloat param);
void playerGlFogi(GLenum pname, GLint param);
void playerGlFogfv(GLenum pname, const GLfloat* params);
void playerGlBlendFunc(GLenum sfactor, GLenum dfactor);
void playerGlMatrixMode(GLenum mode);
void playerGlDepthMask(GLboolean flag);
void playerGlDepthFunc(GLenum func);
void playerGlDepthRange(GLclampd nearValue, GLclampd farValue);
void playerGlClearDepth(GLclampd depth);
void playerGlClear(GLbitfield mask);
void playerGlTexEnvf(GLenum target, GLenum pname, GLfloat param);
void playerGlTexEnvi(GLenum target, GLenum pname, GLint param);
void playerGlGetTexEnviv(GLenum target, GLenum pname, GLint* params);
void playerGlTexParameteri(GLenum target, GLenum pname, GLint param);
void playerGlTexParameterf(GLenum target, GLenum pname, GLfloat param);
void playerGlTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                        GLint border, GLenum format, GLenum type, const GLvoid* pixels);
void playerGlGetFloatv(GLenum pname, GLfloat* params);
void playerGlGetIntegerv(GLenum pname, GLint* params);
void playerGlPixelStorei(GLenum pname, GLint param);
void playerGlPushAttrib(GLbitfield mask);
void playerGlPopAttrib();
void playerGlPushClientAttrib(GLbitfield mask);
void playerGlPopClientAttrib();
void playerGlPolygonMode(GLenum face, GLenum mode);
void playerGluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
void playerGluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
                     GLdouble upX, GLdouble upY, GLdouble upZ);
GLint playerGluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                              GLenum type, const void* data);

// For the tests: whether points and wide lines leave out what reaches no pixel and draw the
// stars as a picture (on unless turned off), and how much was so far: `which` 0 points outside
// the clip volume, 1 points hidden by a nearer point of the same draw, 2 wide line segments
// outside, 3 points drawn in a picture.
void playerGlLeaveOutUnseen(bool on);
double playerGlLeftOut(int which);

// The redirection: every file of the browser build calls the layer under GL's own names.
#define glBegin playerGlBegin
#define glEnd playerGlEnd
#define glVertex2f playerGlVertex2f
#define glVertex2i playerGlVertex2i
#define glVertex3f playerGlVertex3f
#define glColor3f playerGlColor3f
#define glColor4f playerGlColor4f
#define glColor4fv playerGlColor4fv
#define glTexCoord2f playerGlTexCoord2f
#define glEnable playerGlEnable
#define glDisable playerGlDisable
#define glIsEnabled playerGlIsEnabled
#define glEnableClientState playerGlEnableClientState
#define glDisableClientState playerGlDisableClientState
#define glVertexPointer playerGlVertexPointer
#define glColorPointer playerGlColorPointer
#define glTexCoordPointer playerGlTexCoordPointer
#define glDrawArrays playerGlDrawArrays
#define glDrawElements playerGlDrawElements
#define glLineWidth playerGlLineWidth
#define glPointSize playerGlPointSize
#define glShadeModel playerGlShadeModel
#define glHint playerGlHint
#define glFogf playerGlFogf
#define glFogi playerGlFogi
#define glFogfv playerGlFogfv
#define glBlendFunc playerGlBlendFunc
#define glMatrixMode playerGlMatrixMode
#define glDepthMask playerGlDepthMask
#define glDepthFunc playerGlDepthFunc
#define glDepthRange playerGlDepthRange
#define glClearDepth playerGlClearDepth
#define glClear playerGlClear
#define glTexEnvf playerGlTexEnvf
#define glTexEnvi playerGlTexEnvi
#define glGetTexEnviv playerGlGetTexEnviv
#define glTexParameteri playerGlTexParameteri
#define glTexParameterf playerGlTexParameterf
#define glTexImage2D playerGlTexImage2D
#define glGetFloatv playerGlGetFloatv
#define glGetIntegerv playerGlGetIntegerv
#define glPixelStorei playerGlPixelStorei
#define glPushAttrib playerGlPushAttrib
#define glPopAttrib playerGlPopAttrib
#define glPushClientAttrib playerGlPushClientAttrib
#define glPopClientAttrib playerGlPopClientAttrib
#define glPolygonMode playerGlPolygonMode
#define gluBuild2DMipmaps playerGluBuild2DMipmaps
#define gluPerspective playerGluPerspective
#define gluLookAt playerGluLookAt

#endif
