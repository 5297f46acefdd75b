// Per-frame scene update: tracks evaluated, local matrices composed into world matrices down
// the node tree, animated camera, target and light positions carried into world space.
#include "scene/scene.h"

namespace player {

namespace {

bool takesPartInHierarchy(NodeKind kind) {
    const int32_t k = static_cast<int32_t>(kind);
    return k >= 1 && k <= 4;
}

// Object and dummy nodes: scale, then rotate, then move, at the node's own frame.
void placeObjectNode(SceneObject& node, float frame) {
    const float own = frame - node.frameOffset;
    node.hidden = node.hideTrack.evaluate(own) ? 1 : 0;
    node.matrix = node.rotationTrack.evaluate(own);
    node.matrix.setTranslation(node.positionTrack.evaluate(own));
    node.matrix.scaleRows(node.scaleTrack.evaluate(own));
}

}  // namespace

void Scene::update(float frame) {
    currentFrame = frame;

    for (SceneObject* node : nodes) {
        SceneRecord* record = node->record;
        if (record != nullptr &&
            (record->kind == RecordKind::Mesh || record->kind == RecordKind::Dummy)) {
            placeObjectNode(*node, frame);
            continue;
        }
        // A tree node that nothing below animates passes its parent's matrix on unchanged;
        // leaving its matrix alone would multiply the parent in again every frame.
        if (takesPartInHierarchy(node->kind)) node->matrix.identity();
        if (record == nullptr) continue;

        switch (node->kind) {
            case NodeKind::Camera:
                if (Camera* camera = recordAs<Camera>(record)) {
                    camera->position = node->positionTrack.evaluate(frame);
                    camera->roll = node->rollTrack.evaluate(frame);
                    camera->fieldOfView = node->fovTrack.evaluate(frame);
                }
                break;
            case NodeKind::Target:
                if (Camera* camera = recordAs<Camera>(record))
                    camera->target = node->positionTrack.evaluate(frame);
                break;
            case NodeKind::Light:
                if (Light* light = recordAs<Light>(record)) {
                    light->position = node->positionTrack.evaluate(frame);
                    light->color = node->colorTrack.evaluate(frame);
                }
                break;
            case NodeKind::Ambient:
                if (AmbientLight* light = recordAs<AmbientLight>(record))
                    light->color = node->colorTrack.evaluate(frame);
                break;
            default:
                // Spotlights and light targets are not animated: their lights keep the file's values.
                break;
        }
    }

    composeHierarchy(root);

    for (SceneObject* node : cameraNodes)
        if (Camera* camera = recordAs<Camera>(node->record))
            camera->position = node->matrix.transformPoint(camera->position);
    for (SceneObject* node : targetNodes)
        if (Camera* camera = recordAs<Camera>(node->record))
            camera->target = node->matrix.transformPoint(camera->target);
    for (SceneObject* node : lightNodes)
        if (Light* light = recordAs<Light>(node->record))
            light->position = node->matrix.transformPoint(light->position);
}

// Pre-order, so a parent's matrix is a world matrix before its children use it. The depth is
// bounded by linkHierarchy.
void Scene::composeHierarchy(SceneObject& parent) {
    for (SceneObject* child = parent.firstChild; child != nullptr; child = child->nextSibling) {
        child->matrix = child->matrix * parent.matrix;
        if (child->firstChild != nullptr) composeHierarchy(*child);
    }
}

}  // namespace player
