// The moment of a started show, kept so that the show can go back to it: everything a frame
// changes (the show state's PartsState, copied whole, and each scene's drawing state) and the
// GL state the parts rely on. Taken right after the start-up, put back it makes the next frame
// the first of a fresh start: a seek to order N then shows what a start at order N shows.
#pragma once

#include <memory>
#include <vector>

#include "render/gl_state_record.h"
#include "scene/material.h"
#include "scene/scene.h"
#include "scene/scene_object.h"
#include "scene/scene_record.h"
#include "show/show_state.h"

namespace player {

class ShowSnapshot {
public:
    // Reads the show and the current GL context. The show's scenes must outlive the snapshot.
    static ShowSnapshot take(const ShowState& show);

    // Puts the show and the GL state back as they were when taken, the viewport included.
    void restore(ShowState& show) const;

    // The GL state as it was when taken.
    const GlStateRecord& glState() const { return gl_; }

private:
    struct SceneMoment {
        Scene* scene = nullptr;
        float currentFrame = 0.0f;
        int32_t framesDrawn = 0;
        int32_t viewportWidth = 0, viewportHeight = 0;
        std::vector<SceneObject> nodes;  // scene->nodes, in order
        std::vector<Material> materials;
        std::vector<Camera> cameras;
        std::vector<Light> lights;
        std::vector<std::vector<Face>> meshFaces;  // scene->meshes, in order
        AmbientLight ambient;
    };

    static SceneMoment takeScene(Scene& scene);
    static void restoreScene(const SceneMoment& moment);

    std::vector<SceneMoment> scenes_;
    PartsState parts_;
    GlStateRecord gl_;
};

}  // namespace player
