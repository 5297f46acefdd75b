// What the viewer's --watch looks at in a shown file's folder: the file itself and the maps its
// scene names, whatever else the folder holds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "io/directory_watch.h"

namespace player {

// The files of the folder the watch leaves out: all but `file` and the maps named in
// `mapNames` (as the scene names them: a path in either separator, any letter case).
DirectoryWatch::Ignore ignoreAllBut(const std::filesystem::path& file, const std::vector<std::string>& mapNames);

}  // namespace player
