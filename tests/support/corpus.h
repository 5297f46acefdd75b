// The shared corpus of other people's sample files (scenes, pictures, music), which tests read
// when it is there and skip without. PLAYER_CORPUS_DIR in the environment points a checkout
// elsewhere at it; otherwise it is the folder the build was configured with.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace player::test {

// The corpus folder of one kind of file: "3ds", "jpg", ...
std::filesystem::path corpusDir(std::string_view kind);

// The corpus' scene files (.3ds in any letter case), in name order; none without the corpus.
std::vector<std::filesystem::path> corpusSceneFiles();

}  // namespace player::test
