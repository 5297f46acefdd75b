// The viewer's watch: the shown file and its maps.
#include "view/view_watch.h"

#include <cctype>
#include <set>

#include "io/asset_path.h"

namespace player {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

DirectoryWatch::Ignore ignoreAllBut(const std::filesystem::path& file, const std::vector<std::string>& mapNames) {
    // Letter case aside: scene files name their maps in upper case, the files on disk are
    // often lower or mixed case (as resolveAsset finds them).
    std::set<std::string> names{lower(file.filename().string())};
    for (const std::string& map : mapNames) names.insert(lower(std::string(assetBaseName(map))));
    return [names](const std::string& relative) { return names.count(lower(relative)) == 0; };
}

}  // namespace player
