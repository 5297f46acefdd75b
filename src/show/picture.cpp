// Picture loading (JPEG colour image, optional grey alpha image) and drawing.
#include "show/picture.h"

#include <GL/gl.h>

#include <utility>

#include "io/error_code.h"
#include "platform/codecs/jpeg_decoder.h"
#include "render/mipmap_upload.h"

namespace player {

// The three buffers are sized once for the largest decode of each format and for the mipmap
// scratch space. Every load reuses them.
PictureLoader::PictureLoader(std::filesystem::path dataDir)
    : dataDir_(std::move(dataDir)),
      colourBuffer_(jpegBufferSize(JpegPixelFormat::Rgba)),
      greyBuffer_(jpegBufferSize(JpegPixelFormat::Grey)),
      scaledBuffer_(kMipmapScratchBytes) {}

int32_t Picture::load(PictureLoader& loader, std::string_view file, std::string_view alphaFile) {
    const bool withAlpha = !alphaFile.empty();
    // Placement, opacity and blend mode are set before anything is decoded, so a failed load still
    // leaves a placed, untextured picture with these values.
    place(0.0f, 0.0f, 0.5f, 1.0f);
    opacity = 1.0f;
    blendMode = withAlpha ? BlendMode::Alpha : BlendMode::Opaque;
    hasTexture = false;

    // The alpha case decodes four bytes a pixel so that every fourth byte can take the mask.
    // Without an alpha file the picture is decoded as three-byte RGB into the same buffer.
    const JpegPixelFormat format = withAlpha ? JpegPixelFormat::Rgba : JpegPixelFormat::Rgb;
    JpegSize size;
    int32_t code = decodeJpegFile(loader.dataDir_, file, format, loader.colourBuffer_, size);
    // Returning here comes before any texture is made, so hasTexture stays false and draw() gives
    // a flat grey rectangle.
    if (code != ErrorCode::Ok) return code;

    if (withAlpha) {
        JpegSize alphaSize;
        code = decodeJpegFile(loader.dataDir_, alphaFile, JpegPixelFormat::Grey, loader.greyBuffer_, alphaSize);
        if (code != ErrorCode::Ok) return code;
        // The mask's bytes in file order, whatever its own size: a smaller mask leaves the rest
        // of the picture to the grey buffer's older bytes.
        const size_t pixels = size_t(size.width) * size_t(size.height);
        // The mask byte for pixel i goes to byte 4i + 3 of the colour buffer. For example, grey
        // byte 5 becomes byte 23.
        for (size_t i = 0; i < pixels; ++i) loader.colourBuffer_[4 * i + 3] = loader.greyBuffer_[i];
    }

    GLuint name = 0;
    glGenTextures(1, &name);
    // The texture name is stored before the upload and is marked usable only once hasTexture is
    // set at the end.
    texture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    // The component count, 4 or 3, matches the format the colour image was decoded in.
    uploadMipmaps(withAlpha ? 4 : 3, size.width, size.height, loader.colourBuffer_.data(), loader.scaledBuffer_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The mipmap levels exist but minification reads the full-size image only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, 1.0f);
    // MODULATE makes the colour set in draw() multiply the texels, which is how opacity darkens or
    // fades the image.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    hasTexture = true;
    return ErrorCode::Ok;
}

void Picture::draw() const {
    // Identity matrices: the screen spans -1..1 both ways.
    glMatrixMode(GL_MODELVIEW);
    // Both matrices are pushed here and popped at the end, so the caller's transforms come back
    // unchanged.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);

    switch (blendMode) {
        case BlendMode::Opaque:
            glDisable(GL_BLEND);
            break;
        case BlendMode::Additive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            break;
        case BlendMode::Multiply:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            break;
        case BlendMode::Alpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        default:
            break;
    }

    // Screen fractions are mapped onto -1..1. For example, x = 0.25 and width = 0.5 give x0 = -0.5
    // and x1 = 0.5.
    const float x0 = 2.0f * x - 1.0f;
    const float x1 = x0 + 2.0f * width;
    const float y0 = 2.0f * y - 1.0f;
    const float y1 = y0 + 2.0f * height;
    if (hasTexture) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Alpha is set to the opacity too, so with alpha blending the texel's alpha is scaled by
        // it as well.
        glColor4f(opacity, opacity, opacity, opacity);
        // The image's first row (its top) goes to the top edge.
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(x0, y0);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(x0, y1);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(x1, y1);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(x1, y0);
        glEnd();
    } else {
        glDisable(GL_TEXTURE_2D);
        // Without a texture the rectangle is a flat grey whose level is the opacity: 1 gives white
        // and 0 gives black.
        glColor3f(opacity, opacity, opacity);
        glBegin(GL_QUADS);
        glVertex2f(x0, y0);
        glVertex2f(x0, y1);
        glVertex2f(x1, y1);
        glVertex2f(x1, y0);
        glEnd();
    }

    // Depth testing is turned back on whatever it was before. Face culling stays off.
    glEnable(GL_DEPTH_TEST);
    // The projection matrix is popped first because it is the current mode. Switching to the
    // modelview matrix for the second pop leaves that mode current.
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

}  // namespace player
