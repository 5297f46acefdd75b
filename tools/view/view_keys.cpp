// The viewer's key table and its help text.
#include "view/view_keys.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace player {

namespace {

// Several keys share an action (Plus and Equals, N and PageDown, P and PageUp, H and F1), but each
// key appears once, so the first match in a scan is the only one.
constexpr std::array kBindings = {
    KeyBinding{Key::Space, ViewAction::PlayPause},
    KeyBinding{Key::Right, ViewAction::StepForward},
    KeyBinding{Key::Left, ViewAction::StepBack},
    KeyBinding{Key::Home, ViewAction::FirstFrame},
    KeyBinding{Key::C, ViewAction::NextCamera},
    KeyBinding{Key::M, ViewAction::TogglePose},
    KeyBinding{Key::U, ViewAction::CycleUp},
    KeyBinding{Key::R, ViewAction::ResetView},
    KeyBinding{Key::Plus, ViewAction::Brighter},
    KeyBinding{Key::Equals, ViewAction::Brighter},
    KeyBinding{Key::Minus, ViewAction::Darker},
    KeyBinding{Key::L, ViewAction::ToggleLight},
    KeyBinding{Key::O, ViewAction::ToggleOutline},
    KeyBinding{Key::T, ViewAction::ToggleMaps},
    KeyBinding{Key::G, ViewAction::ToggleGrid},
    KeyBinding{Key::A, ViewAction::ToggleAxes},
    KeyBinding{Key::PageDown, ViewAction::NextFile},
    KeyBinding{Key::N, ViewAction::NextFile},
    KeyBinding{Key::PageUp, ViewAction::PreviousFile},
    KeyBinding{Key::P, ViewAction::PreviousFile},
    KeyBinding{Key::F, ViewAction::ToggleFullscreen},
    KeyBinding{Key::H, ViewAction::ToggleHelp},
    KeyBinding{Key::F1, ViewAction::ToggleHelp},
    KeyBinding{Key::I, ViewAction::ToggleInfo},
    KeyBinding{Key::E, ViewAction::SaveGltf},
    KeyBinding{Key::Escape, ViewAction::Quit},
};

// Escape ends 3ds-view; in a web page, which the browser closes, it closes the files and the
// page asks for others.
#ifdef __EMSCRIPTEN__
constexpr const char* kEscapeDoes = "close the files";
// Builds for the web download the file instead of writing it into a folder.
constexpr const char* kSaveGltfDoes = "save as glTF (download the .glb)";
#else
constexpr const char* kEscapeDoes = "quit";
constexpr const char* kSaveGltfDoes = "save as glTF (NAME.glb in the current folder)";
#endif

// This table is written apart from kBindings: a key added or changed there must be changed here
// too for the help to match. The mouse lines come after the keys.
constexpr std::array kHelp = {
    HelpLine{"Space", "pause and play"},
    HelpLine{"Left Right", "one key frame back or forward (pauses)"},
    HelpLine{"Home", "the first key frame"},
    HelpLine{"C", "next camera (the file's, then orbit)"},
    HelpLine{"M", "modelled pose (as stored) or key frames"},
    HelpLine{"U", "up axis: Z, Y, X"},
    HelpLine{"R", "reset the view"},
    HelpLine{"+ -", "brighter, darker"},
    HelpLine{"L", "the added lights on and off"},
    HelpLine{"O", "outline mode"},
    HelpLine{"T", "maps on and off"},
    HelpLine{"G", "grid"},
    HelpLine{"A", "axes: X red, Y green, Z blue"},
    HelpLine{"N PageDown", "next file"},
    HelpLine{"P PageUp", "previous file"},
    HelpLine{"F", "full screen"},
    HelpLine{"I", "file information"},
    HelpLine{"E", kSaveGltfDoes},
    HelpLine{"H F1", "this help"},
    HelpLine{"Escape", kEscapeDoes},
    HelpLine{"left drag", "turn round the model"},
    HelpLine{"middle drag", "move across (also Shift + left drag)"},
    HelpLine{"wheel", "closer, farther"},
    HelpLine{"drop a file", "open it (a folder: its .3ds files)"},
};

}  // namespace

std::span<const KeyBinding> viewKeyBindings() { return kBindings; }

// A linear scan over the 26 bindings; a key not in the table gives no action.
std::optional<ViewAction> actionForKey(Key key) {
    for (const KeyBinding& b : kBindings)
        if (b.key == key) return b.action;
    return std::nullopt;
}

std::span<const HelpLine> viewHelp() { return kHelp; }

// Pads every key column to the longest keys text plus two spaces. "drop a file" and "middle drag"
// are 11 characters long, so the descriptions start at column 13 and "Space" gets 8 spaces.
std::vector<std::string> helpLines() {
    size_t width = 0;
    for (const HelpLine& h : kHelp) width = std::max(width, std::strlen(h.keys));
    std::vector<std::string> lines;
    for (const HelpLine& h : kHelp) {
        std::string line = h.keys;
        line.resize(width + 2, ' ');
        lines.push_back(line + h.does);
    }
    return lines;
}

}  // namespace player
