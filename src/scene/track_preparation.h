// Track preparation: the GL-free part of readying a loaded scene for animation. Scene
// preparation does it before drawing; tools and the fuzzer that only animate call it alone.
#pragma once

namespace player {

class Scene;
struct SceneObject;

// Prepares every track of the node that has keys, each at most once: a second call leaves the
// tracks as they are, so relative rotation keys are never accumulated twice.
void prepareTracks(SceneObject& node);

// For every node: its matrix becomes the identity and its tracks are prepared (above). After
// this the scene can be updated for any frame. The scene's load must have returned 0.
void prepareTracks(Scene& scene);

}  // namespace player
