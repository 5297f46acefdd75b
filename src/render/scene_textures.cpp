// Scene textures: decode each map file into one shared buffer and upload it with mipmaps.
#include "render/scene_textures.h"

#include <GL/gl.h>

#include <span>
#include <vector>

#include "io/error_code.h"
#include "platform/codecs/jpeg_decoder.h"
#include "render/mipmap_upload.h"
#include "scene/scene.h"

namespace player {

namespace {

// Uploads `size` RGB pixels, top row first, to the texture bound to GL_TEXTURE_2D, with every
// mipmap level. Sides that are not powers of two are rounded the way gluBuild2DMipmaps rounds
// them, but by our own area-averaging rescale: GLU's would blacken the last row of a picture
// whose width alone needs it. Tightly packed rows of any width are read straight.
void uploadPicture(std::span<const uint8_t> pixels, JpegSize size, std::span<uint8_t> scratch) {
    if (size.width <= 0 || size.height <= 0) return;  // nothing decoded: no usable image
    uploadMipmaps(3, size.width, size.height, pixels.data(), scratch);
}

void setCommonParameters() {
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void setPriorityAndEnvironment() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_PRIORITY, 1);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

}  // namespace

int32_t createSceneTextures(Scene& scene, uint32_t defaultTextureName, const std::filesystem::path& dataDir) {
    std::vector<uint8_t> buffer(jpegBufferSize(JpegPixelFormat::Rgb));
    std::vector<uint8_t> scaled(kMipmapScratchBytes);

    // The default texture keeps OpenGL's default filters.
    JpegSize size;
    const int32_t defaultResult = decodeJpegFile(dataDir, kDefaultPictureName, JpegPixelFormat::Rgb, buffer, size);
    glBindTexture(GL_TEXTURE_2D, defaultTextureName);
    if (defaultResult == ErrorCode::Ok) uploadPicture(buffer, size, scaled);
    setCommonParameters();
    setPriorityAndEnvironment();

    const size_t count = scene.textures.size();
    std::vector<GLuint> names(count, 0);
    if (count != 0) glGenTextures(static_cast<GLsizei>(count), names.data());

    for (size_t i = 0; i < count; ++i) {
        TextureEntry* entry = scene.textures[i];
        entry->textureName = names[i];
        JpegSize entrySize;
        const int32_t result = decodeJpegFile(dataDir, entry->fileName, JpegPixelFormat::Rgb, buffer, entrySize);
        if (result != ErrorCode::Ok) {
            // Names reserved for the entries that now stay untextured go back unused.
            if (i + 1 < count) glDeleteTextures(static_cast<GLsizei>(count - i - 1), names.data() + i + 1);
            scene.textures.clear();
            return result;
        }
        uploadMapTexture(entry->textureName, 3, entrySize.width, entrySize.height, buffer.data(), scaled);
    }
    return ErrorCode::Ok;
}

void uploadMapTexture(uint32_t textureName, int channels, int width, int height, const uint8_t* pixels,
                      std::span<uint8_t> scratch) {
    glBindTexture(GL_TEXTURE_2D, textureName);
    if (width > 0 && height > 0) uploadMipmaps(channels, width, height, pixels, scratch);
    setCommonParameters();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    setPriorityAndEnvironment();
}

}  // namespace player
