// Credits part: the second figure, two credits with portrait and caption, and the closing fade.
#include "parts/credits_part.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>

#include "parts/limb_trigger.h"
#include "render/scene_renderer.h"
#include "show/fade.h"
#include "show/show_state.h"

namespace player {

CreditLook creditLook(int32_t ms) {
    if (ms < kCreditSlideInMs) {
        const float o = fadeInOpacity(ms, kCreditSlideInMs);
        return {o, static_cast<float>(1.0 - std::sin(static_cast<double>(o) * (std::numbers::pi / 2.0)))};
    }
    if (ms < kCreditMs - kCreditFadeOutMs) return {1.0f, 0.0f};
    return {fadeOutOpacity(ms - (kCreditMs - kCreditFadeOutMs), kCreditFadeOutMs), 0.0f};
}

void creditsPart(ShowState& show) {
    Scene& figure = *show.csajmasikScene;
    const int32_t t = show.parts.credits.clock.elapsed(show.now);

    glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float frame = sceneFrame(static_cast<double>(t) / kFigureMsPerFrame, figure);
    limbTrigger(show, figure, frame);
    figure.update(frame);
    drawScene(figure, true);

    if (t < kCredits * kCreditMs) {
        const bool first = t < kCreditMs;
        Picture& portrait = first ? show.quistanPicture : show.velmoroPicture;
        Picture& caption = first ? show.cred2Picture : show.cred1Picture;
        const CreditLook look = creditLook(first ? t : t - kCreditMs);
        portrait.opacity = look.opacity;
        caption.opacity = look.opacity;
        // Placed whole in every step, so a credit whose slide-in no frame saw (a stalled
        // frame) still shows its caption as a strip rather than at its loaded size.
        caption.place(look.captionX, kCaptionY, kCaptionWidth, kCaptionHeight);
        portrait.draw();
        caption.draw();
    }

    if (show.musicOrder == kCreditsFadeOrder && show.musicRow > kCreditsFadeAfterRow) {
        show.fadeOverlay.opacity = creditsFadeOpacity(show.musicRow);
        show.fadeOverlay.draw();
    }
}

}  // namespace player
