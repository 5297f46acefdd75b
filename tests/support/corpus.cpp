// Where the shared corpus is, and its scene files.
#include "support/corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

namespace player::test {

// Builds corpus paths from PLAYER_CORPUS_DIR when the environment sets it, else from the
// configured path, and lists the "3ds" folder's scene files.
std::filesystem::path corpusDir(std::string_view kind) {
    const char* elsewhere = std::getenv("PLAYER_CORPUS_DIR");
    return std::filesystem::path(elsewhere != nullptr ? elsewhere : PLAYER_CORPUS_DIR) / kind;
}

std::vector<std::filesystem::path> corpusSceneFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // The error_code overload yields no entries for a missing folder instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(corpusDir("3ds"), ec)) {
        std::string ext = entry.path().extension().string();
        // Lowercasing the extension lets ".3DS" match.
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (entry.is_regular_file() && ext == ".3ds") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace player::test
