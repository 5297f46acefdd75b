// Checks of the show's scene files against what the show relies on (named nodes and meshes,
// node layouts, limits), run after loading and before anything is drawn or played. A show that
// fails one is refused with a message naming the file and what it lacks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace player {

class Scene;

struct ShowDataProblem {
    std::string file;     // the scene file, as the show names it ("fold.3ds")
    std::string problem;  // what is missing or wrong
    std::string text() const { return file + ": " + problem; }
};

// The trail store's size: the trails scene may have at most this many object nodes.
constexpr int kMaxTrailNodes = 50;
// The fog part shoots nodes 0..9 of its scene away along their position tracks.
constexpr int kShotNodes = 10;

// A load result: the error table's message for `code`, and the reader's diagnostic if any.
std::optional<ShowDataProblem> checkSceneLoaded(const std::string& file, int32_t code, const Scene& scene);

// "fold.3ds": a node and a mesh named "Sun", at most 50 object nodes.
std::optional<ShowDataProblem> checkTrailsScene(const Scene& fold);
// "test.3ds": nodes "ALKAR", "KEZFEJ", "LABFEJ"; "csajmasik.3ds" has the same node layout, so its
// node list must reach the indices found in "test.3ds".
std::optional<ShowDataProblem> checkFigureScenes(const Scene& test, const Scene& csajmasik);
// "tarcssa.3ds": at least ten nodes, each of nodes 0..9 with a position key.
std::optional<ShowDataProblem> checkFogScene(const Scene& tarcssa);
// "csap.3ds": its first M nodes are the nodes of its M meshes, in mesh order, each with a
// rotation key; and at least M vertices in all, for the rotation delay lines.
std::optional<ShowDataProblem> checkChainScene(const Scene& csap);

}  // namespace player
