// Getting the picture back after the browser took the WebGL context away (a GPU process restart,
// a driver reset, a phone reclaiming memory) and gave a fresh one on the same canvas: every
// object the old context held is gone and every state it kept is back to its default.
//
// The textures are the program's only GL objects (besides the emulation's own shaders and
// buffers, and the GL layer's), so what it uploads is kept here, per texture name: the images
// as they were handed over and the parameters set on them. After the loss restoreGlContext()
// gives each live texture name a new WebGL texture and uploads its images again, lets the
// emulation make its shaders and buffers anew, and sends the state the program set (the GL
// layer's shadow, and the viewport, scissor box, clear colour, colour mask and bound texture
// kept here) to the new context. The program then draws its next frame as if nothing happened.
//
// Included after gl_web.h by the browser build's prefix header: the calls below go through
// here first. Nothing here is compiled into the desktop build.
#pragma once

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus

#include <cstddef>

void playerKeptTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                          GLint border, GLenum format, GLenum type, const GLvoid* pixels);
GLint playerKeptBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                               GLenum type, const void* data);
void playerKeptTexParameteri(GLenum target, GLenum pname, GLint param);
void playerKeptTexParameterf(GLenum target, GLenum pname, GLfloat param);
void playerKeptBindTexture(GLenum target, GLuint texture);
void playerKeptDeleteTextures(GLsizei n, const GLuint* textures);
void playerKeptViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void playerKeptScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void playerKeptClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void playerKeptColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
// The GL layer's part (gl_web_state.cpp): the state it shadows, sent to the new context.
void playerGlSendStateAgain();

namespace player {

// After a `webglcontextrestored` event, with the canvas's context current: makes the GL hold
// again what the program gave it. The count of textures uploaded again.
int restoreGlContext();

// The bytes kept for uploading again (all textures' images), for the tests and the console.
std::size_t keptTextureBytes();

}  // namespace player

#undef glTexImage2D
#undef gluBuild2DMipmaps
#undef glTexParameteri
#undef glTexParameterf
#define glTexImage2D playerKeptTexImage2D
#define gluBuild2DMipmaps playerKeptBuild2DMipmaps
#define glTexParameteri playerKeptTexParameteri
#define glTexParameterf playerKeptTexParameterf
#define glBindTexture playerKeptBindTexture
#define glDeleteTextures playerKeptDeleteTextures
#define glViewport playerKeptViewport
#define glScissor playerKeptScissor
#define glClearColor playerKeptClearColor
#define glColorMask playerKeptColorMask

#endif
