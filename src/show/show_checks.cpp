// What the show's parts assume of their scene files, checked once after loading.
#include "show/show_checks.h"

#include "io/error_code.h"
#include "scene/scene.h"

namespace player {

namespace {
// Bundles the file name and the message. Each check returns the first problem it finds and does
// not report later ones.
ShowDataProblem problem(const std::string& file, std::string what) { return {file, std::move(what)}; }
}  // namespace

std::optional<ShowDataProblem> checkSceneLoaded(const std::string& file, int32_t code, const Scene& scene) {
    // A code of Ok means the file loaded, so there is nothing to report and the diagnostic is not
    // read.
    if (code == ErrorCode::Ok) return std::nullopt;
    // The reader's diagnostic says why a file could not be read (missing, a directory, ...).
    std::string what = errorMessage(code);
    const std::string diagnostic = scene.loadDiagnostic.text();
    // The reader's diagnostic is added in parentheses only when it is present and says something
    // other than the code's own message, so the same text never appears twice.
    if (!diagnostic.empty() && diagnostic != errorMessage(code)) what += " (" + diagnostic + ")";
    return problem(file, what);
}

std::optional<ShowDataProblem> checkTrailsScene(const Scene& fold) {
    const std::string file = "fold.3ds";
    // "Sun" is looked up separately as a node and as a mesh. Both lookups give a negative index
    // when the name is missing.
    if (findNodeByName(fold, "Sun") < 0) return problem(file, "no node named \"Sun\"");
    if (findMeshByName(fold, "Sun") < 0) return problem(file, "no mesh named \"Sun\"");
    // Exactly kMaxTrailNodes object nodes is still accepted. Only a count above that limit fails.
    if (fold.objectNodes.size() > static_cast<size_t>(kMaxTrailNodes)) {
        return problem(file, std::to_string(fold.objectNodes.size()) + " object nodes, more than the " +
                                 std::to_string(kMaxTrailNodes) + " trails the show keeps");
    }
    return std::nullopt;
}

std::optional<ShowDataProblem> checkFigureScenes(const Scene& test, const Scene& csajmasik) {
    size_t deepest = 0;
    // The names are looked up in test.3ds, but the largest index found is then checked against
    // csajmasik.3ds, because both figures are indexed by the same node positions.
    for (const char* name : {"ALKAR", "KEZFEJ", "LABFEJ"}) {
        const int32_t index = findNodeByName(test, name);
        if (index < 0) return problem("test.3ds", std::string("no node named \"") + name + "\"");
        if (static_cast<size_t>(index) > deepest) deepest = static_cast<size_t>(index);
    }
    // A size equal to the deepest index also fails. For example, a deepest index of 17 needs at
    // least 18 nodes.
    if (csajmasik.nodes.size() <= deepest) {
        return problem("csajmasik.3ds",
                       std::to_string(csajmasik.nodes.size()) + " nodes, fewer than the " +
                           std::to_string(deepest + 1) +
                           " that test.3ds's ALKAR, KEZFEJ and LABFEJ nodes need (the two figures share "
                           "one node layout)");
    }
    return std::nullopt;
}

std::optional<ShowDataProblem> checkFogScene(const Scene& tarcssa) {
    const std::string file = "tarcssa.3ds";
    // The size is checked first so that the loop below only indexes nodes that exist.
    if (tarcssa.nodes.size() < static_cast<size_t>(kShotNodes)) {
        return problem(file, std::to_string(tarcssa.nodes.size()) + " nodes, fewer than the " +
                                 std::to_string(kShotNodes) + " the fog part shoots away");
    }
    for (int i = 0; i < kShotNodes; ++i) {
        // Each of the first kShotNodes nodes needs at least one position key. The first node
        // without one is reported by its index and name.
        if (tarcssa.nodes[i]->positionTrack.keyCount < 1) {
            return problem(file, "node " + std::to_string(i) + " (\"" + tarcssa.nodes[i]->name +
                                     "\") has no position key");
        }
    }
    return std::nullopt;
}

std::optional<ShowDataProblem> checkChainScene(const Scene& csap) {
    const std::string file = "csap.3ds";
    const size_t meshCount = csap.meshes.size();
    // The count is compared before the loop so that nodes[i] stays within range for every mesh
    // index.
    if (csap.nodes.size() < meshCount) {
        return problem(file, std::to_string(csap.nodes.size()) + " nodes for " + std::to_string(meshCount) +
                                 " meshes; the first nodes must be the meshes' nodes in mesh order");
    }
    for (size_t i = 0; i < meshCount; ++i) {
        const SceneObject& node = *csap.nodes[i];
        // Nodes are matched to meshes by position, and comparing record pointers ties node i to
        // exactly mesh i.
        if (node.record != csap.meshes[i]) {
            return problem(file, "node " + std::to_string(i) + " (\"" + node.name + "\") is not the node of mesh " +
                                     std::to_string(i) + " (\"" + csap.meshes[i]->name +
                                     "\"); the first nodes must be the meshes' nodes in mesh order");
        }
        // A node that is in the right place but has no rotation key is reported as well.
        if (node.rotationTrack.keyCount < 1) {
            return problem(file, "node " + std::to_string(i) + " (\"" + node.name + "\") has no rotation key");
        }
    }
    // The delay lines have one entry per vertex of all meshes, and each mesh reads one of them.
    size_t vertexTotal = 0;
    for (const Mesh* mesh : csap.meshes) vertexTotal += static_cast<size_t>(mesh->vertexCount);
    // A mesh with zero vertices can be covered by vertices of other meshes. For example, three
    // meshes with 1, 0 and 1 vertices total 2, which is fewer than 3, and this fails.
    if (vertexTotal < meshCount) {
        return problem(file, std::to_string(vertexTotal) + " vertices in " + std::to_string(meshCount) +
                                 " meshes: the rotation delay lines, one entry per vertex, need an entry for every mesh");
    }
    return std::nullopt;
}

}  // namespace player
