// Render preview: load, prepare, update, draw one frame offscreen and write it as PNG, through
// the capture's offscreen context and frame read-back.
#include "render_preview.h"

#include <GL/gl.h>

#include "capture/frame_readback.h"
#include "image/image_size.h"
#include "io/error_code.h"
#include "platform/offscreen_context.h"
#include "render/scene_preparation.h"
#include "render/scene_renderer.h"
#include "scene/scene.h"

namespace player {

RenderPreviewResult renderScenePreview(const RenderPreviewRequest& request) {
    RenderPreviewResult result;
    // The same bounds as `parseImageSize` are checked again, because this function can be called
    // with any request, not only from main.
    if (request.width < 1 || request.height < 1 || request.width > kMaxImageSide || request.height > kMaxImageSide) {
        result.exitCode = 1;
        result.message = "image size out of range";
        return result;
    }

    Scene scene;
    // The scene is loaded again here, apart from the inspection's own reading of the file.
    const int32_t loaded = scene.load(request.scenePath.string());
    if (loaded != ErrorCode::Ok) {
        result.exitCode = 1;
        result.message = errorMessage(loaded);
        if (!scene.loadDiagnostic.empty()) result.message += " (" + scene.loadDiagnostic.text() + ")";
        return result;
    }

    // The context is opened before `prepareScene`, which makes the textures.
    OffscreenContext context;
    if (!context.open(request.width, request.height)) {
        result.exitCode = 1;
        result.message = "cannot open an offscreen OpenGL context: " + context.error();
        return result;
    }

    const int32_t prepared = prepareScene(scene, request.flags, request.scenePath.parent_path());
    // A preparation error does not stop the draw: `exitCode` stays 0, and only the message records
    // it.
    if (prepared != ErrorCode::Ok)
        result.message = std::string("textures: ") + errorMessage(prepared) + "; drawn with the textures made before it";

    scene.update(request.frame.value_or(static_cast<float>(scene.firstFrame)));

    glViewport(0, 0, request.width, request.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    // `glClear` leaves the depth buffer alone while the depth mask is off, so the mask is turned
    // on first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(scene, true);

    // `writePng` reads the frame back from this context and returns an error text, which is empty
    // on success.
    if (std::string error = FrameReadback(context).writePng(request.outputPath); !error.empty()) {
        result.exitCode = 1;
        result.message = std::move(error);
        return result;
    }
    // A successful result can still carry the texture note set above.
    return result;
}

}  // namespace player
