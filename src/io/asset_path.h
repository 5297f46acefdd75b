// Asset lookup: turns a file name from the show or from a scene file into a path inside the
// show's data directory. Every loader (scenes, textures, pictures, music) opens files through it.
#pragma once

#include <filesystem>
#include <string_view>

namespace player {

// The last path component of `name`, after the last '/' or '\'. Scene files were written on
// systems with either separator, and a map name such as "C:\MAPS\brick.jpg" means "brick.jpg".
std::string_view assetBaseName(std::string_view name);

// The file to open for `name` inside `dataDir`:
// - only the last path component of `name` is used, so a name can never leave `dataDir`;
// - a regular file of exactly that name wins; otherwise a regular file whose name matches
//   ignoring ASCII letter case (scene files name their maps in upper case, the files on disk
//   are often lower or mixed case); among several such files the smallest name, byte-wise;
// - when nothing matches, the would-be path `dataDir`/component, so that opening it fails as
//   "not found";
// - an empty path when the component is empty, "." or "..", or `name` holds a NUL byte:
//   opening an empty path always fails.
// An empty `dataDir` means the working directory.
std::filesystem::path resolveAsset(const std::filesystem::path& dataDir, std::string_view name);

}  // namespace player
