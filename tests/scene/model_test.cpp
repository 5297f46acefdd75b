// Scene model: a fresh scene's defaults, the name searches and the hierarchy links.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/scene.h"

namespace player {
namespace {

TEST(SceneModel, FreshSceneDefaults) {
    Scene scene;
    EXPECT_TRUE(scene.records.empty());
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_EQ(scene.currentFrame, 0.0f);
    EXPECT_EQ(scene.nearDistance, 1.0f);
    EXPECT_EQ(scene.farDistance, 10000.0f);
    ASSERT_NE(scene.ambient, nullptr);
    EXPECT_EQ(scene.ambient->color, Fcol(0, 0, 0));
    EXPECT_EQ(scene.activeCamera, nullptr);
    EXPECT_EQ(scene.root.id, 0xFFFF);
    EXPECT_EQ(scene.root.matrix, identityMatrix());
    EXPECT_EQ(scene.root.firstChild, nullptr);
}

TEST(SceneModel, NodeDefaults) {
    SceneObject node;
    EXPECT_EQ(node.id, 0xFFFF);
    EXPECT_EQ(node.lit, 1);
    EXPECT_EQ(node.hidden, 0);
    EXPECT_EQ(node.outlined, 0);
    EXPECT_EQ(node.frameOffset, 0.0f);
    EXPECT_EQ(node.pivot, Vector(0, 0, 0));
    // Empty tracks leave a node where it is, at its own size, without rotation.
    EXPECT_EQ(node.scaleTrack.evaluate(3.0f), Vector(1, 1, 1));
    EXPECT_EQ(node.positionTrack.evaluate(3.0f), Vector(0, 0, 0));
    EXPECT_EQ(node.rotationTrack.evaluate(3.0f), identityMatrix());
    EXPECT_FALSE(node.hideTrack.evaluate(3.0f));
}

TEST(SceneModel, RecordAsChecksTheKind) {
    Mesh mesh;
    Camera camera;
    SceneRecord* asRecord = &mesh;
    EXPECT_EQ(recordAs<Mesh>(asRecord), &mesh);
    EXPECT_EQ(recordAs<Camera>(asRecord), nullptr);
    EXPECT_EQ(recordAs<Camera>(static_cast<SceneRecord*>(&camera)), &camera);
    EXPECT_EQ(recordAs<Light>(static_cast<SceneRecord*>(nullptr)), nullptr);
    EXPECT_EQ(mesh.meshMatrix[15], 0.0f);  // all zeros until a mesh matrix chunk
}

// Nodes owned by the test, listed in scene.nodes as the reader would list them.
struct NodeSet {
    Scene scene;
    std::vector<std::unique_ptr<SceneObject>> owned;
    SceneObject* add(const char* name, int32_t id, int32_t parentId, NodeKind kind = NodeKind::Object) {
        owned.push_back(std::make_unique<SceneObject>());
        SceneObject* n = owned.back().get();
        n->name = name;
        n->id = id;
        n->parentId = parentId;
        n->kind = kind;
        scene.nodes.push_back(n);
        return n;
    }
    std::vector<const SceneObject*> children(const SceneObject& parent) const {
        std::vector<const SceneObject*> out;
        for (const SceneObject* c = parent.firstChild; c != nullptr; c = c->nextSibling) out.push_back(c);
        return out;
    }
};

TEST(SceneModel, NameSearchesFindTheFirstNameContainingTheText) {
    NodeSet set;
    set.add("LeftArm", 0, 0xFFFF);
    set.add("ArmRest", 1, 0xFFFF);
    set.add("Arm", 2, 0xFFFF);
    EXPECT_EQ(findNodeByName(set.scene, "Arm"), 0);
    EXPECT_EQ(findNodeByName(set.scene, "Rest"), 1);
    EXPECT_EQ(findNodeByName(set.scene, "arm"), -1);  // case-sensitive
    EXPECT_EQ(findNodeByName(set.scene, "Leg"), -1);

    Mesh a, b;
    a.name = "KEZFEJ01";
    b.name = "KEZ";
    set.scene.meshes = {&a, &b};
    EXPECT_EQ(findMeshByName(set.scene, "KEZ"), 0);
    EXPECT_EQ(findMeshByName(set.scene, "FEJ"), 0);
    EXPECT_EQ(findMeshByName(set.scene, "LAB"), -1);
}

TEST(SceneModel, SiblingsKeepFileOrderAndOnlyTreeKindsAreLinked) {
    NodeSet set;
    SceneObject* top = set.add("Top", 0, 0xFFFF);
    SceneObject* a = set.add("A", 1, 0);
    SceneObject* ambient = set.add("$AMBIENT$", 2, 0, NodeKind::Ambient);
    SceneObject* spot = set.add("Spot", 3, 0, NodeKind::Spotlight);
    SceneObject* b = set.add("B", 4, 0, NodeKind::Camera);
    SceneObject* c = set.add("C", 5, 1, NodeKind::Light);
    ASSERT_TRUE(set.scene.linkHierarchy(set.scene.root));
    EXPECT_EQ(set.children(set.scene.root), (std::vector<const SceneObject*>{top}));
    EXPECT_EQ(set.children(*top), (std::vector<const SceneObject*>{a, b}));
    EXPECT_EQ(b->previousSibling, a);
    EXPECT_EQ(set.children(*a), (std::vector<const SceneObject*>{c}));
    EXPECT_EQ(ambient->previousSibling, nullptr);
    EXPECT_EQ(spot->nextSibling, nullptr);
}

TEST(SceneModel, LinkingSurvivesOwnIdsRepeatsCyclesAndMissingIds) {
    NodeSet set;
    SceneObject* self = set.add("Self", 7, 7);       // names itself as parent: linked nowhere
    SceneObject* p = set.add("P", 1, 0xFFFF);
    SceneObject* q = set.add("Q", 1, 0xFFFF);        // repeats P's id
    SceneObject* child = set.add("Child", 2, 1);     // under the first node with id 1 only
    SceneObject* x = set.add("X", 10, 11);           // X and Y name each other: a cycle
    SceneObject* y = set.add("Y", 11, 10);
    SceneObject* noId1 = set.add("NoId1", 0xFFFF, 0xFFFF);  // no id chunk: the root's id
    SceneObject* noId2 = set.add("NoId2", 0xFFFF, 0xFFFF);
    ASSERT_TRUE(set.scene.linkHierarchy(set.scene.root));
    EXPECT_EQ(set.children(set.scene.root), (std::vector<const SceneObject*>{p, q, noId1, noId2}));
    EXPECT_EQ(set.children(*p), (std::vector<const SceneObject*>{child}));
    EXPECT_EQ(q->firstChild, nullptr);
    EXPECT_EQ(self->firstChild, nullptr);
    EXPECT_EQ(noId1->firstChild, nullptr);
    EXPECT_EQ(x->firstChild, nullptr);
    EXPECT_EQ(y->firstChild, nullptr);
    // The walk over the tree then ends and visits each linked node once.
    set.scene.composeHierarchy(set.scene.root);
}

}  // namespace
}  // namespace player
