// Scene textures: decode each map file into one shared buffer and upload it with mipmaps.
#include "render/scene_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <span>
#include <vector>

#include "platform/jpeg_decoder.h"
#include "scene/error_code.h"
#include "scene/scene.h"

namespace player {

namespace {

// Uploads `size` RGB pixels, top row first, to the texture bound to GL_TEXTURE_2D. The rows are
// tightly packed, so the unpack alignment goes to 1 for the upload: with OpenGL's default of 4 a
// picture whose width times 3 is not a multiple of 4 would be read skewed.
void uploadPicture(std::span<const uint8_t> pixels, JpegSize size) {
    if (size.width <= 0 || size.height <= 0) return;  // nothing decoded: no usable image
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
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

    // The default texture keeps OpenGL's default filters.
    JpegSize size;
    const int32_t defaultResult = decodeJpegFile(dataDir, kDefaultPictureName, JpegPixelFormat::Rgb, buffer, size);
    glBindTexture(GL_TEXTURE_2D, defaultTextureName);
    if (defaultResult == ErrorCode::Ok) uploadPicture(buffer, size);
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
            scene.textureCount = 0;
            return result;
        }
        glBindTexture(GL_TEXTURE_2D, entry->textureName);
        uploadPicture(buffer, entrySize);
        setCommonParameters();
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        setPriorityAndEnvironment();
    }
    return ErrorCode::Ok;
}

}  // namespace player
