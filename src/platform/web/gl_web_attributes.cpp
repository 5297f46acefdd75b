// The browser's GL layer: glPushAttrib/glPopAttrib and glPushClientAttrib/glPopClientAttrib for
// the state the program changes (the emulation has neither), from the shadowed state and what
// WebGL keeps itself.
#include "platform/web/gl_web_layer.h"

using namespace player::gl_layer;

namespace {

// What glPushAttrib keeps beyond the shadowed state: read back from WebGL, which keeps it.
struct SavedAttributes {
    // The bits given to glPushAttrib: every group is read at push, but pop restores only the
    // groups whose bit is set here.
    GLbitfield mask = 0;
    // A copy of the whole shadowed state at push; pop takes from it only what the mask names.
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

// Neither stack has a depth limit, and popping an empty one returns without effect.
std::vector<SavedAttributes> attributeStack;
std::vector<SavedClient> clientStack;

}  // namespace

// The state WebGL keeps is read back here because the shadowed state does not hold it; the
// read-backs run whatever the mask, so a narrow mask costs the same as a wide one.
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
    // Copied before pop_back, since a reference to the back element would dangle once it is
    // removed.
    const SavedAttributes saved = attributeStack.back();
    attributeStack.pop_back();
    const GLbitfield m = saved.mask;
    const ServerState& s = saved.state;
    // A capability is only applied when its current shadowed value differs from the saved one, so
    // unchanged capabilities make no call.
    auto restoreCapability = [&](GLenum cap) {
        const bool was = s.enabled[size_t(capabilityIndex(cap))];
        if (was != enabled(cap)) applyCapability(cap, was);
    };
    // GL_ENABLE_BIT restores every capability in the list; otherwise each group brings back only
    // its own enable, e.g. GL_COLOR_BUFFER_BIT | GL_FOG_BIT restores GL_BLEND and GL_FOG and
    // nothing else.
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
        // Shadowed values go back through the layer's own functions so the shadow and WebGL change
        // together; clear colour and colour mask go straight to GL, as they were read from it.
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
    // setColor also sends the colour to GL when no glBegin is open; the texture coordinate is kept
    // only in the shadow.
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
    // Line width, shade model and hints are written only to the shadow, with no GL call.
    if (m & GL_LINE_BIT) server.lineWidth = s.lineWidth;
    if (m & GL_POINT_BIT) playerGlPointSize(s.pointSize);
    if (m & GL_LIGHTING_BIT) server.shadeModel = s.shadeModel;
    if (m & GL_HINT_BIT) server.hints = s.hints;
    if (m & GL_TRANSFORM_BIT) playerGlMatrixMode(s.matrixMode);
}

// The whole client state is copied; the mask only limits what pop restores.
void playerGlPushClientAttrib(GLbitfield mask) { clientStack.push_back(SavedClient{mask, client}); }

void playerGlPopClientAttrib() {
    if (clientStack.empty()) return;
    const SavedClient saved = clientStack.back();
    clientStack.pop_back();
    // The three array pointers come back with their enabled flags, as ArrayPointer carries them.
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
