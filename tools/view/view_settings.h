// How the viewer looks at a file: the pose of its meshes, which of the file's axes points up,
// where the free camera starts, the background and the guides drawn with the model. Plain
// values: the command line fills them, the view applies them, the window's keys change them.
#pragma once

#include <optional>
#include <string_view>

namespace player {

// Where the meshes are drawn.
enum class Pose {
    Keyframes,  // placed by the key-frame nodes at the current key frame (the file's animation)
    Modelled,   // as stored in the file, each mesh once, no key-frame placement
};

// The file's axis that points up on screen through the free camera. 3D Studio files are Z-up;
// files converted from other programs are often Y-up.
enum class UpAxis { X, Y, Z };

// The colour every frame is cleared to (0..1 per channel); a transparent background gives a
// still an alpha channel, 0 where nothing was drawn.
struct Background {
    float red = 0.16f, green = 0.17f, blue = 0.19f;
    bool transparent = false;
};

// The free camera's first view: turned `azimuth` degrees about the up axis (0 looks at the
// model's front, 90 from its right), raised `elevation` degrees, at `distance` times the
// distance that frames the whole model.
struct ViewAngles {
    float azimuth = 35.0f;
    float elevation = 25.0f;
    float distance = 1.0f;
};

struct ViewSettings {
    Pose pose = Pose::Keyframes;
    UpAxis up = UpAxis::Z;
    // The view's guess instead of `up` and `pose` (the command line's default, until --up,
    // --pose or a key says otherwise): see SceneView::guessedUp.
    bool guessUp = false;
    bool guessPose = false;
    ViewAngles angles;
    Background background;
    bool grid = false;  // a grid on the ground below the model
    bool axes = false;  // the file's X, Y and Z axes at its origin, red, green and blue
};

// "keyframes" / "modelled", "x" / "y" / "z" (either case); nothing for another word.
std::optional<Pose> parsePose(std::string_view text);
std::optional<UpAxis> parseUpAxis(std::string_view text);
const char* poseName(Pose pose);
const char* upAxisName(UpAxis up);
// "#RRGGBB", "RRGGBB", "#RGB", one of black, white, grey (gray), or "transparent".
std::optional<Background> parseBackground(std::string_view text);

}  // namespace player
