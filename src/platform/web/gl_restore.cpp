// What the program gave the GL, kept for a context that comes back empty (see gl_restore.h).
#include "platform/web/gl_restore.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

// This file calls the layer and the emulation itself.
#undef glTexImage2D
#undef gluBuild2DMipmaps
#undef glTexParameteri
#undef glTexParameterf
#undef glBindTexture
#undef glDeleteTextures
#undef glViewport
#undef glScissor
#undef glClearColor
#undef glColorMask

namespace {

// One upload as it was handed over: a level, or a whole chain made by gluBuild2DMipmaps.
struct Upload {
    // True for a chain made by gluBuild2DMipmaps, which restoring rebuilds with a single call from
    // level 0.
    bool mipmaps = false;
    GLint level = 0;
    GLint internalFormat = GL_RGBA;
    GLsizei width = 0, height = 0;
    GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    // The GL_UNPACK_ALIGNMENT in force at the upload. It is needed both to count the bytes the GL
    // read and to upload them again with the same row padding.
    GLint alignment = 4;
    std::vector<uint8_t> pixels;  // empty for an upload without data
};

struct KeptTexture {
    std::map<GLenum, float> parameters;  // every value fits a float exactly (enums, small counts)
    std::vector<Upload> uploads;         // in order, each level's latest
};

// Keyed by texture name. bound mirrors the GL_TEXTURE_2D binding so each wrapper knows which entry
// to update, and 0 means nothing is kept.
std::unordered_map<GLuint, KeptTexture> kept;
GLuint bound = 0;
std::array<GLint, 4> viewport{0, 0, 0, 0};
// The viewport and the scissor box are sent again only once the program has set them. The clear
// colour and the colour mask start at the GL's defaults, so they can be sent in any case.
bool viewportSet = false;
std::array<GLint, 4> scissorBox{0, 0, 0, 0};
bool scissorSet = false;
std::array<GLclampf, 4> clearColor{0.0f, 0.0f, 0.0f, 0.0f};
std::array<GLboolean, 4> colorMask{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

// The packed 16-bit types take 2 bytes whatever the format. Otherwise the size is the component
// size times the component count, with any unlisted format counted as four: GL_RGB with GL_FLOAT
// gives 12.
size_t bytesPerPixel(GLenum format, GLenum type) {
    switch (type) {
        case GL_UNSIGNED_SHORT_5_6_5:
        case GL_UNSIGNED_SHORT_4_4_4_4:
        case GL_UNSIGNED_SHORT_5_5_5_1: return 2;
        default: break;
    }
    const size_t component = type == GL_FLOAT ? 4 : type == GL_UNSIGNED_SHORT || type == GL_SHORT ? 2 : 1;
    switch (format) {
        case GL_ALPHA: case GL_LUMINANCE: case GL_RED: return component;
        case GL_LUMINANCE_ALPHA: return 2 * component;
        case GL_RGB: case GL_BGR: return 3 * component;
        default: return 4 * component;
    }
}

// The bytes an upload of `width` x `height` reads from the client at `alignment`.
size_t uploadBytes(GLsizei width, GLsizei height, GLenum format, GLenum type, GLint alignment) {
    if (width <= 0 || height <= 0) return 0;
    const size_t row = size_t(width) * bytesPerPixel(format, type);
    const size_t a = size_t(std::max(alignment, 1));
    // Every row but the last is padded to the alignment, matching what the GL reads. For width 3
    // in GL_RGB bytes at alignment 4, a row is 9 and the stride 12, so height 2 reads 12 + 9 = 21
    // bytes.
    const size_t stride = (row + a - 1) / a * a;
    return stride * size_t(height - 1) + row;
}

GLint unpackAlignment() {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);  // answered by the GL layer, no round trip
    return alignment;
}

// The pixels are copied at the call, so the upload can be repeated however the caller's buffer
// changes later. A null pointer keeps an upload without data, which restoring repeats with null.
Upload keepUpload(bool mipmaps, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                  GLenum type, const void* pixels) {
    Upload upload{mipmaps, level, internalFormat, width, height, format, type, unpackAlignment(), {}};
    if (pixels != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(pixels);
        upload.pixels.assign(bytes, bytes + uploadBytes(width, height, format, type, upload.alignment));
    }
    return upload;
}

// The emulation's and the page's JavaScript side: the extensions enabled again, a new WebGL
// texture under each live texture name, and the emulation's shaders, buffers and the GL layer's
// depth picture made anew at their next use.
// clang-format off
EM_JS(void, renewEmulationObjects, (), {
    var context = GL.currentContext;
    if (!context) return;
    if (GL.initExtensions) {
        // Clearing the done flag makes GL.initExtensions enable the extensions again on the new
        // context.
        context.initExtensionsDone = false;
        GL.initExtensions(context);
    }
    for (var i = 1; i < GL.textures.length; i++) {
        // Each live name gets a fresh WebGL texture under the same number, so the program's names
        // stay valid. restoreGlContext then fills those textures.
        if (!GL.textures[i]) continue;
        var texture = GLctx.createTexture();
        texture.name = i;
        GL.textures[i] = texture;
    }
    for (var i = 1; i < GL.framebuffers.length; i++) {
        if (!GL.framebuffers[i]) continue;
        var framebuffer = GLctx.createFramebuffer();
        framebuffer.name = i;
        GL.framebuffers[i] = framebuffer;
    }
    if (typeof GLImmediate !== 'undefined' && GLImmediate.initted) {
        // Dropping the cached renderers and programs makes the emulation build its shaders again
        // at its next draw. generateTempBuffers makes its temporary buffers on the new context.
        GLImmediate.rendererCache = GLImmediate.MapTreeLib.create();
        GLImmediate.currentRenderer = null;
        GLImmediate.lastRenderer = null;
        GLImmediate.lastArrayBuffer = null;
        GLImmediate.lastProgram = null;
        GLImmediate.fixedFunctionProgram = null;
        GL.generateTempBuffers(true, context);
    }
    // What calls made while the context was away raised says nothing of the program.
    if (GL.lastError !== undefined) GL.lastError = 0;
    for (var n = 0; n < 16 && GLctx.getError() !== 0; n++) {}
    GL.currArrayBuffer = 0;
    GL.currElementArrayBuffer = 0;
    delete GLctx.playerDepthPicture;
});
// clang-format on

}  // namespace

void playerKeptTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                          GLint border, GLenum format, GLenum type, const GLvoid* pixels) {
    playerGlTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    if (target != GL_TEXTURE_2D || bound == 0) return;
    // Uploading a level again drops that level's earlier record. A level 0 upload also drops a
    // mipmap chain, while an upload to any other level keeps the chain and is replayed after it.
    std::vector<Upload>& uploads = kept[bound].uploads;
    // A level uploaded again replaces what it held; a chain made whole is replaced by level 0.
    std::erase_if(uploads, [&](const Upload& u) { return u.mipmaps ? level == 0 : u.level == level; });
    uploads.push_back(keepUpload(false, level, internalFormat, width, height, format, type, pixels));
}

GLint playerKeptBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width, GLsizei height, GLenum format,
                               GLenum type, const void* data) {
    // Kept only when the call returns 0. A chain replaces every earlier upload of the texture,
    // since it writes all the levels.
    const GLint result = playerGluBuild2DMipmaps(target, internalFormat, width, height, format, type, data);
    if (result == 0 && target == GL_TEXTURE_2D && bound != 0) {
        std::vector<Upload>& uploads = kept[bound].uploads;
        uploads.clear();
        uploads.push_back(keepUpload(true, 0, internalFormat, width, height, format, type, data));
    }
    return result;
}

void playerKeptTexParameteri(GLenum target, GLenum pname, GLint param) {
    playerGlTexParameteri(target, pname, param);
    // Integer parameters are kept as floats and replayed through glTexParameterf. The map keeps
    // one value per pname, the latest.
    if (target == GL_TEXTURE_2D && bound != 0) kept[bound].parameters[pname] = static_cast<float>(param);
}

void playerKeptTexParameterf(GLenum target, GLenum pname, GLfloat param) {
    playerGlTexParameterf(target, pname, param);
    if (target == GL_TEXTURE_2D && bound != 0) kept[bound].parameters[pname] = param;
}

void playerKeptBindTexture(GLenum target, GLuint texture) {
    // After the #undef this is the layer's own glBindTexture. bound follows only the 2D target.
    glBindTexture(target, texture);
    if (target == GL_TEXTURE_2D) bound = texture;
}

void playerKeptDeleteTextures(GLsizei n, const GLuint* textures) {
    glDeleteTextures(n, textures);
    for (GLsizei i = 0; i < n; ++i) {
        // Deleting the bound texture sets bound to 0, as the GL does. Erasing a name that was
        // never kept changes nothing.
        kept.erase(textures[i]);
        if (textures[i] == bound) bound = 0;
    }
}

void playerKeptViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    glViewport(x, y, width, height);
    viewport = {x, y, width, height};
    viewportSet = true;
}

void playerKeptScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    glScissor(x, y, width, height);
    scissorBox = {x, y, width, height};
    scissorSet = true;
}

void playerKeptClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    glClearColor(r, g, b, a);
    clearColor = {r, g, b, a};
}

void playerKeptColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    glColorMask(r, g, b, a);
    colorMask = {r, g, b, a};
}

namespace player {

// The script objects are made anew first, so each bind below reaches a fresh texture. Each
// texture's parameters go in before its uploads. The alignment and the binding are put back after
// the loop. playerGlSendStateAgain comes before the viewport, scissor, clear colour and mask, so
// these four are sent last.
int restoreGlContext() {
    renewEmulationObjects();
    // The alignment in force now is read before the loop, because each upload sets its own and
    // this value must go back at the end.
    const GLint alignment = unpackAlignment();
    int count = 0;
    for (const auto& [name, texture] : kept) {
        glBindTexture(GL_TEXTURE_2D, name);
        for (const auto& [pname, value] : texture.parameters) playerGlTexParameterf(GL_TEXTURE_2D, pname, value);
        for (const Upload& u : texture.uploads) {
            playerGlPixelStorei(GL_UNPACK_ALIGNMENT, u.alignment);
            const void* pixels = u.pixels.empty() ? nullptr : u.pixels.data();
            if (u.mipmaps)
                playerGluBuild2DMipmaps(GL_TEXTURE_2D, u.internalFormat, u.width, u.height, u.format, u.type, pixels);
            else
                playerGlTexImage2D(GL_TEXTURE_2D, u.level, u.internalFormat, u.width, u.height, 0, u.format, u.type,
                                   pixels);
        }
        // Counts textures, not uploads, including textures that hold only parameters.
        ++count;
    }
    playerGlPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    // The 2D binding goes back to the name the program last bound, which is 0 when none is bound.
    glBindTexture(GL_TEXTURE_2D, bound);
    playerGlSendStateAgain();
    if (viewportSet) glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (scissorSet) glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    return count;
}

// Sums only the kept pixel copies, not the maps and vectors that hold them.
size_t keptTextureBytes() {
    size_t bytes = 0;
    for (const auto& [name, texture] : kept)
        for (const Upload& u : texture.uploads) bytes += u.pixels.size();
    return bytes;
}

}  // namespace player
