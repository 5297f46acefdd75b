// Names of the timeline's parts, for messages and test output.
#include "show/timeline.h"

namespace player {

const char* demoPartName(DemoPartId part) {
    switch (part) {
        case DemoPartId::Opening: return "opening";
        case DemoPartId::Fog: return "fog";
        case DemoPartId::Slide: return "slide";
        case DemoPartId::Chain: return "chain";
        case DemoPartId::Trails: return "trails";
        case DemoPartId::Sprites: return "sprites";
        case DemoPartId::Credits: return "credits";
        case DemoPartId::ClosingTitles: return "closing titles";
    }
    return "unknown";
}

}  // namespace player
