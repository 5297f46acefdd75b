// WebGL has no glDrawPixels: the still goes back as a texture on a quad over the viewport.
#include "platform/web/held_still.h"

#include <GL/gl.h>

namespace player {

// The size is stored first so that draw() sets the same viewport. The buffer holds 4 bytes per
// pixel, so 640x480 takes 1,228,800 bytes. With keep(0, 0) the buffer is empty and draw() returns
// false.
void HeldStill::keep(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // A pack alignment of 1 leaves no padding between rows. The push and pop put back the caller's
    // alignment.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glPopClientAttrib();
}

bool HeldStill::draw() const {
    if (pixels_.empty()) return false;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // With identity matrices, the quad's corners at -1 and 1 fall exactly on the viewport's edges.
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, width_, height_);
    // Each of these could discard the still's pixels or change them.
    for (GLenum off : {GL_DEPTH_TEST, GL_FOG, GL_BLEND, GL_LIGHTING, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_CULL_FACE})
        glDisable(off);
    // The texture is made for this one draw and deleted after it, so nothing stays alive between
    // draws.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // This matches the tight packing that keep() read with.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glEnable(GL_TEXTURE_2D);
    // REPLACE with white draws each texel's colour unchanged.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Row 0 of the still is the bottom row, as texture row 0 is.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    glDeleteTextures(1, &texture);
    // The matrices are popped in the reverse order of their pushes. The attribute pop comes last.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    return true;
}

}  // namespace player
