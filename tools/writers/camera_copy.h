// Camera copies: most real scene files have no camera, and the show's reader refuses them
// after its counting pass. Timing the whole load, or viewing such a file, needs a copy that has one.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace player {

// The file with a camera object named `name` appended to its editor chunk (0x3D3D); the main and
// editor chunks grow by its length, every other byte stays. None when the file has no main
// chunk holding an editor chunk that ends within the file.
std::optional<std::vector<uint8_t>> withAddedCamera(const std::vector<uint8_t>& file, std::string_view name);

}  // namespace player
