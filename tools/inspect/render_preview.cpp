// Render preview: load, prepare, update, draw one frame offscreen and write it as PNG.
#include "render_preview.h"

#include <GL/gl.h>

// Private to this file, so another user of the same header cannot clash with it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <vector>

#include "image/image_size.h"
#include "platform/offscreen_context.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "scene/error_code.h"
#include "scene/scene.h"

namespace player {

RenderPreviewResult renderScenePreview(const RenderPreviewRequest& request) {
    RenderPreviewResult result;
    if (request.width < 1 || request.height < 1 || request.width > kMaxImageSide || request.height > kMaxImageSide) {
        result.exitCode = 1;
        result.message = "image size out of range";
        return result;
    }

    Scene scene;
    const int32_t loaded = scene.load(request.scenePath.string());
    if (loaded != ErrorCode::Ok) {
        result.exitCode = 1;
        result.message = errorMessage(loaded);
        if (!scene.loadDiagnostic.empty()) result.message += " (" + scene.loadDiagnostic.text() + ")";
        return result;
    }

    OffscreenContext context;
    if (!context.open(request.width, request.height)) {
        result.exitCode = 1;
        result.message = "cannot open an offscreen OpenGL context: " + context.error();
        return result;
    }

    const int32_t prepared = prepareScene(scene, request.flags, request.scenePath.parent_path());
    if (prepared != ErrorCode::Ok)
        result.message = std::string("textures: ") + errorMessage(prepared) + "; drawn with the textures made before it";

    scene.update(request.frame.value_or(static_cast<float>(scene.firstFrame)));

    glViewport(0, 0, request.width, request.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(scene, true);
    glFinish();

    std::vector<uint8_t> rgba;
    context.readPixels(rgba);
    std::vector<uint8_t> rgb(static_cast<size_t>(request.width) * request.height * 3);
    for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    if (stbi_write_png(request.outputPath.string().c_str(), request.width, request.height, 3, rgb.data(),
                       request.width * 3) == 0) {
        result.exitCode = 1;
        result.message = "cannot write " + request.outputPath.string();
        return result;
    }
    return result;
}

}  // namespace player
