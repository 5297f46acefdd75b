/*
 * GlStateRecord::read takes a snapshot of a fixed list of fixed-function states from the current
 * context, and apply writes that same list back. The list covers the capability flags, client
 * arrays, blend and depth settings, fog, colours, line and point size, texture environment and
 * binding, hints, shade model, viewport and three matrices. The two tables below fix which entry
 * of the enabled and clientArrays fields each flag lands in, so read and apply must index them the
 * same way. apply ends by selecting the recorded matrix mode again, because loading each matrix
 * moves the mode.
 */
#include "render/gl_state_record.h"

#include <GL/gl.h>

#include <cstddef>

namespace player {

namespace {

// The position in this table is the index into GlStateRecord::enabled, which has 12 entries.
// Reordering it or changing its size changes what a saved record means.
constexpr std::array<GLenum, 12> kCapabilities = {
    GL_BLEND,      GL_TEXTURE_2D,  GL_DEPTH_TEST,   GL_FOG,        GL_COLOR_MATERIAL, GL_CULL_FACE,
    GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_LIGHTING,    GL_ALPHA_TEST, GL_NORMALIZE,      GL_POINT_SMOOTH,
};
// The same rule holds for GlStateRecord::clientArrays and its 3 entries.
constexpr std::array<GLenum, 3> kClientArrays = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};

// The value starts at 0, so a query that GL rejects without writing anything still returns 0.
int integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

float real(GLenum name) {
    GLfloat value = 0.0f;
    glGetFloatv(name, &value);
    return value;
}

void setCapability(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

GlStateRecord GlStateRecord::read() {
    GlStateRecord r;
    for (std::size_t i = 0; i < kCapabilities.size(); ++i) r.enabled[i] = glIsEnabled(kCapabilities[i]) ? 1 : 0;
    // glIsEnabled also accepts the client array names, so both tables are read the same way.
    for (std::size_t i = 0; i < kClientArrays.size(); ++i) r.clientArrays[i] = glIsEnabled(kClientArrays[i]) ? 1 : 0;
    r.blendSource = integer(GL_BLEND_SRC);
    r.blendDestination = integer(GL_BLEND_DST);
    r.depthMask = integer(GL_DEPTH_WRITEMASK);
    r.depthFunction = integer(GL_DEPTH_FUNC);
    r.fogMode = integer(GL_FOG_MODE);
    r.fogDensity = real(GL_FOG_DENSITY);
    r.fogStart = real(GL_FOG_START);
    r.fogEnd = real(GL_FOG_END);
    glGetFloatv(GL_FOG_COLOR, r.fogColor.data());
    glGetFloatv(GL_COLOR_CLEAR_VALUE, r.clearColor.data());
    glGetFloatv(GL_CURRENT_COLOR, r.currentColor.data());
    r.lineWidth = real(GL_LINE_WIDTH);
    r.pointSize = real(GL_POINT_SIZE);
    GLint envMode = 0;
    // The texture environment mode is not a glGet value, so it is read through glGetTexEnviv.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    r.textureEnvMode = envMode;
    r.boundTexture = integer(GL_TEXTURE_BINDING_2D);
    r.fogHint = integer(GL_FOG_HINT);
    r.perspectiveHint = integer(GL_PERSPECTIVE_CORRECTION_HINT);
    r.shadeModel = integer(GL_SHADE_MODEL);
    glGetIntegerv(GL_VIEWPORT, r.viewport.data());
    // The matrix mode is read before the matrices. Reading them does not change the mode, but
    // loading them in apply does.
    r.matrixMode = integer(GL_MATRIX_MODE);
    glGetFloatv(GL_PROJECTION_MATRIX, r.projection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, r.modelView.data());
    glGetFloatv(GL_TEXTURE_MATRIX, r.texture.data());
    return r;
}

void GlStateRecord::apply() const {
    for (std::size_t i = 0; i < kCapabilities.size(); ++i) setCapability(kCapabilities[i], enabled[i] != 0);
    for (std::size_t i = 0; i < kClientArrays.size(); ++i) {
        if (clientArrays[i] != 0)
            glEnableClientState(kClientArrays[i]);
        else
            glDisableClientState(kClientArrays[i]);
    }
    // The integers are cast back to GLenum. A default-constructed record holds 0 for these, so it
    // is only meaningful after read.
    glBlendFunc(static_cast<GLenum>(blendSource), static_cast<GLenum>(blendDestination));
    glDepthMask(depthMask != 0 ? GL_TRUE : GL_FALSE);
    glDepthFunc(static_cast<GLenum>(depthFunction));
    glFogi(GL_FOG_MODE, fogMode);
    glFogf(GL_FOG_DENSITY, fogDensity);
    glFogf(GL_FOG_START, fogStart);
    glFogf(GL_FOG_END, fogEnd);
    glFogfv(GL_FOG_COLOR, fogColor.data());
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glColor4fv(currentColor.data());
    glLineWidth(lineWidth);
    glPointSize(pointSize);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, textureEnvMode);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
    glHint(GL_FOG_HINT, static_cast<GLenum>(fogHint));
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, static_cast<GLenum>(perspectiveHint));
    glShadeModel(static_cast<GLenum>(shadeModel));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Each matrix can only be loaded into the mode it belongs to. The final glMatrixMode then puts
    // back the mode that was current when the record was read.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.data());
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(texture.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.data());
    glMatrixMode(static_cast<GLenum>(matrixMode));
}

}  // namespace player
