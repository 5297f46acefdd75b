/*
 * Copies, and later puts back, everything a started show changes from frame to frame. take()
 * visits each scene slot in showSceneFiles() that holds a scene and stores value copies of its
 * frame counters, viewport, nodes, materials, cameras, lights, mesh faces and ambient light, then
 * copies the PartsState and reads the GL state. restore() writes each copy back through the Scene
 * pointer it kept, puts the parts back, clears any quit request and applies the GL state last.
 * Restoring matches by index, so each scene must keep the lists it had when taken.
 */
#include "run/show_snapshot.h"

#include "run/show_assets.h"

namespace player {

ShowSnapshot::SceneMoment ShowSnapshot::takeScene(Scene& scene) {
    SceneMoment m;
    m.scene = &scene;
    m.currentFrame = scene.currentFrame;
    m.framesDrawn = scene.framesDrawn;
    m.viewportWidth = scene.viewportWidth;
    m.viewportHeight = scene.viewportHeight;
    // The objects are copied by value: later frames change the scene's own objects, not these
    // copies.
    for (const SceneObject* node : scene.nodes) m.nodes.push_back(*node);
    for (const Material* material : scene.materials) m.materials.push_back(*material);
    for (const Camera* camera : scene.cameras) m.cameras.push_back(*camera);
    for (const Light* light : scene.lights) m.lights.push_back(*light);
    for (const Mesh* mesh : scene.meshes) m.meshFaces.push_back(mesh->faces);
    if (scene.ambient != nullptr) m.ambient = *scene.ambient;
    return m;
}

void ShowSnapshot::restoreScene(const SceneMoment& m) {
    Scene& scene = *m.scene;
    scene.currentFrame = m.currentFrame;
    scene.framesDrawn = m.framesDrawn;
    scene.viewportWidth = m.viewportWidth;
    scene.viewportHeight = m.viewportHeight;
    // Each copy goes back into the object at the same index, so a list that grew or shrank since
    // take() breaks the match.
    for (size_t i = 0; i < m.nodes.size(); ++i) *scene.nodes[i] = m.nodes[i];
    for (size_t i = 0; i < m.materials.size(); ++i) *scene.materials[i] = m.materials[i];
    for (size_t i = 0; i < m.cameras.size(); ++i) *scene.cameras[i] = m.cameras[i];
    for (size_t i = 0; i < m.lights.size(); ++i) *scene.lights[i] = m.lights[i];
    for (size_t i = 0; i < m.meshFaces.size(); ++i) scene.meshes[i]->faces = m.meshFaces[i];
    // The ambient light is written only when the scene has one now; without one at take() the copy
    // stays default-built.
    if (scene.ambient != nullptr) *scene.ambient = m.ambient;
}

ShowSnapshot ShowSnapshot::take(const ShowState& show) {
    ShowSnapshot s;
    for (const ShowSceneFile& f : showSceneFiles()) {
        if (const std::unique_ptr<Scene>& scene = show.*f.scene) s.scenes_.push_back(takeScene(*scene));
    }
    s.parts_ = show.parts;
    s.gl_ = GlStateRecord::read();
    return s;
}

void ShowSnapshot::restore(ShowState& show) const {
    for (const SceneMoment& moment : scenes_) restoreScene(moment);
    show.parts = parts_;
    // A quit asked for since the snapshot would end the restarted show at once, so it is cleared.
    show.quitRequested = false;
    gl_.apply();
}

}  // namespace player
