// The closing titles: the last demo part, whose last frame ends the show.
#include "parts/closing_titles.h"

#include <GL/gl.h>

#include "show/fade.h"
#include "show/show_state.h"

namespace player {

void closingTitles(ShowState& show) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    show.viragPicture.draw();

    if (show.musicOrder >= kTitlesOrder) {
        show.murvandelPicture.place(0.5f, 0.85f, 0.5f, 0.15f);
        show.murvandelPicture.draw();
    }
    if (show.musicOrder >= kSecondTitleOrder) {
        const int32_t d = show.parts.closing.flash.elapsed(show.now);
        show.tessolunePicture.place(0.5f, 0.75f, 0.5f, 0.15f);
        show.tessolunePicture.draw();
        if (d < kTitleFlashMs) {
            show.flashOverlay.opacity = fadeOutOpacity(d, kTitleFlashMs);
            show.flashOverlay.draw();
        }
    }
    if (show.musicOrder == kBeatFlashOrder && show.musicRow >= kBeatFlashRow) {
        // Full brightness on rows 48 and 56, fading out over the seven rows after each.
        show.flashOverlay.opacity = fadeOutOpacity((show.musicRow - kBeatFlashRow) % 8, 7.0f);
        show.flashOverlay.draw();
    }
    if (show.musicOrder == kLastOrder) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        show.flashOverlay.opacity = fadeOutOpacity(show.musicRow, 16.0f);
        show.flashOverlay.draw();
        if (show.musicRow > kLastRow) show.quitRequested = true;
    }
}

}  // namespace player
