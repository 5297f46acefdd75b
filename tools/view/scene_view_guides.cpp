// SceneView: the guides drawn with the model. A grid on the ground below it, across the up
// axis, and the file's axes at its origin.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "view/scene_view.h"

namespace player {

namespace {

// Lines of the grid across the model's wider side: spacing a power of ten, 5 to 50 of them.
constexpr float kGridLinesAtLeast = 5.0f;
// The grid reaches this far past the model's middle, in widths of the model.
constexpr float kGridReach = 0.75f;
// The axes' length in bounding-sphere radii.
constexpr float kAxisLength = 0.75f;

void line(Vector a, Vector b) {
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
}

}  // namespace

void SceneView::drawGuides() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glMatrixMode(GL_MODELVIEW);
    const Matrix turn = upAxisTurn(settings_.up);
    // The bounds are in the frame the orbit camera sees (turned to the up axis); the scene is
    // drawn unturned through a file's camera.
    const bool drawnTurned = turned() || settings_.up == UpAxis::Z;

    if (settings_.grid) {
        glPushMatrix();
        if (!drawnTurned) glMultMatrixf(turn.rigidInverse().data());
        const float width = std::max({boundsHigh_.x - boundsLow_.x, boundsHigh_.z - boundsLow_.z, 1e-3f});
        const float spacing = std::pow(10.0f, std::floor(std::log10(width / kGridLinesAtLeast)));
        const int half = static_cast<int>(std::ceil(width * kGridReach / spacing));
        const float cx = std::round((boundsLow_.x + boundsHigh_.x) * 0.5f / spacing) * spacing;
        const float cz = std::round((boundsLow_.z + boundsHigh_.z) * 0.5f / spacing) * spacing;
        // Just below the lowest point, so that a floor of the model's own stays in front.
        const float y = boundsLow_.y - boundsRadius_ * 1e-3f;
        const Background& bg = settings_.background;
        const float shift = 0.299f * bg.red + 0.587f * bg.green + 0.114f * bg.blue < 0.5f ? 0.25f : -0.25f;
        glColor3f(std::clamp(bg.red + shift, 0.0f, 1.0f), std::clamp(bg.green + shift, 0.0f, 1.0f),
                  std::clamp(bg.blue + shift, 0.0f, 1.0f));
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        const float reach = static_cast<float>(half) * spacing;
        for (int i = -half; i <= half; ++i) {
            const float offset = static_cast<float>(i) * spacing;
            line(Vector(cx + offset, y, cz - reach), Vector(cx + offset, y, cz + reach));
            line(Vector(cx - reach, y, cz + offset), Vector(cx + reach, y, cz + offset));
        }
        glEnd();
        glPopMatrix();
    }

    if (settings_.axes) {
        // The file's axes, in the program's frame: file X is x, file Y is z, file Z is y.
        glPushMatrix();
        if (turned()) glMultMatrixf(turn.data());
        const float length = kAxisLength * boundsRadius_;
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        glColor3f(0.9f, 0.15f, 0.15f);
        line(Vector(0.0f, 0.0f, 0.0f), Vector(length, 0.0f, 0.0f));
        glColor3f(0.15f, 0.85f, 0.2f);
        line(Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, length));
        glColor3f(0.2f, 0.35f, 1.0f);
        line(Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, length, 0.0f));
        glEnd();
        glLineWidth(1.0f);
        glPopMatrix();
    }
}

}  // namespace player
