// Placeholders for the show parts that are not written yet: a black frame, presented.
#include <GL/gl.h>

#include "effects/show_parts.h"
#include "runtime/show_state.h"

namespace player {
namespace {
void blankFrame(ShowState& show) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    show.present();
}
}  // namespace

void openingPart(ShowState& show) { blankFrame(show); }
void fogPart(ShowState& show) { blankFrame(show); }
void slidePart(ShowState& show) { blankFrame(show); }
void chainPart(ShowState& show, bool drawing) {
    if (drawing) blankFrame(show);
}
void spritesPart(ShowState& show) { blankFrame(show); }
void creditsPart(ShowState& show) { blankFrame(show); }

}  // namespace player
