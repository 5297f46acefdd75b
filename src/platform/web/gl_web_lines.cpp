// The browser's GL layer: lines wider than one pixel (WebGL draws only one) drawn as quads,
// widened along the minor axis as OpenGL widens aliased lines, leaving out those wholly outside
// the view.
#include "platform/web/gl_web_layer.h"

#include <cmath>

namespace player::gl_layer {

namespace {

Vertex mix(const Vertex& a, const Vertex& b, float t) {
    auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    return Vertex{lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z), lerp(a.r, b.r), lerp(a.g, b.g),
                  lerp(a.b, b.b), lerp(a.a, b.a), lerp(a.s, b.s), lerp(a.t, b.t)};
}

// Line segments (pairs of vertices) wider than a pixel, drawn as two triangles each. Each end
// moves half the width along the minor axis of the line on the screen, as OpenGL widens aliased
// lines. The quads are built in eye space, so depth and fog come out as the line's own.
void drawWideLines(const Vertex* pairs, size_t count) {
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The offsets are made in eye space: that needs a projection whose x and y come from eye x
    // and y alone and whose w does not depend on them (perspective and orthographic do).
    const bool separable = std::fabs(projection[4]) < 1e-6f && std::fabs(projection[1]) < 1e-6f &&
                           std::fabs(projection[3]) < 1e-6f && std::fabs(projection[7]) < 1e-6f &&
                           projection[0] != 0.0f && projection[5] != 0.0f;
    if (!separable || viewport[2] <= 0 || viewport[3] <= 0) {
        drawCollected(GL_LINES, pairs, static_cast<GLsizei>(count & ~size_t(1)));
        return;
    }
    const float halfWidth = server.lineWidth * 0.5f;
    const float marginX = (halfWidth + 1.0f) * 2.0f / float(viewport[2]);
    const float marginY = (halfWidth + 1.0f) * 2.0f / float(viewport[3]);
    drawn.clear();
    for (size_t i = 0; i + 1 < count; i += 2) {
        Vertex ends[2];
        std::array<float, 4> clip[2];
        for (int e = 0; e < 2; ++e) {
            const Vertex& v = pairs[i + size_t(e)];
            const auto eye = transform(modelView, v.x, v.y, v.z, 1.0f);
            ends[e] = v;
            ends[e].x = eye[0];
            ends[e].y = eye[1];
            ends[e].z = eye[2];
            clip[e] = transform(projection, eye[0], eye[1], eye[2], eye[3]);
        }
        // A part behind the eye is cut off where w reaches a small positive value.
        constexpr float kNearW = 1e-5f;
        if (clip[0][3] < kNearW && clip[1][3] < kNearW) continue;
        for (int e = 0; e < 2; ++e) {
            if (clip[e][3] >= kNearW) continue;
            const int o = 1 - e;
            const float t = (kNearW - clip[o][3]) / (clip[e][3] - clip[o][3]);
            ends[e] = mix(ends[o], ends[e], t);
            clip[e] = transform(projection, ends[e].x, ends[e].y, ends[e].z, 1.0f);
        }
        // A segment with both ends beyond one face of the clip volume by more than half the
        // width (and a pixel) gives a quad wholly outside it: nothing to draw.
        const auto beyond = [&](int axis, float margin) {
            const float a = clip[0][axis] / clip[0][3], b = clip[1][axis] / clip[1][3];
            return (a > 1.0f + margin && b > 1.0f + margin) || (a < -1.0f - margin && b < -1.0f - margin);
        };
        if (leaveOutUnseen && (beyond(0, marginX) || beyond(1, marginY) || beyond(2, 1e-3f))) {
            segmentsOutside += 1.0;
            continue;
        }
        const float dx = (clip[1][0] / clip[1][3] - clip[0][0] / clip[0][3]) * float(viewport[2]);
        const float dy = (clip[1][1] / clip[1][3] - clip[0][1] / clip[0][3]) * float(viewport[3]);
        const bool xMajor = std::fabs(dx) >= std::fabs(dy);
        Vertex quad[4];
        for (int e = 0; e < 2; ++e) {
            // Half the width in normalised device units, then in eye units at this end's w.
            const float w = clip[e][3];
            const float ox = xMajor ? 0.0f : 2.0f * halfWidth / float(viewport[2]) * w / projection[0];
            const float oy = xMajor ? 2.0f * halfWidth / float(viewport[3]) * w / projection[5] : 0.0f;
            Vertex minus = ends[e], plus = ends[e];
            minus.x -= ox;
            minus.y -= oy;
            plus.x += ox;
            plus.y += oy;
            quad[e == 0 ? 0 : 3] = minus;
            quad[e == 0 ? 1 : 2] = plus;
        }
        for (int k : {0, 1, 2, 0, 2, 3}) drawn.push_back(quad[k]);
    }
    if (drawn.empty()) return;
    // The quads are in eye space: drawn with an identity model-view.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    drawCollected(GL_TRIANGLES, drawn.data(), static_cast<GLsizei>(drawn.size()));
    glPopMatrix();
    glMatrixMode(server.matrixMode);
}

}  // namespace

// Lines as pairs: a strip becomes its segments.
void drawLines(GLenum mode, const Vertex* vertices, size_t count) {
    if (mode == GL_LINES) {
        drawWideLines(vertices, count);
        return;
    }
    std::vector<Vertex> pairs;
    for (size_t i = 1; i < count; ++i) {
        pairs.push_back(vertices[i - 1]);
        pairs.push_back(vertices[i]);
    }
    if (mode == GL_LINE_LOOP && count > 2) {
        pairs.push_back(vertices[count - 1]);
        pairs.push_back(vertices[0]);
    }
    drawWideLines(pairs.data(), pairs.size());
}

}  // namespace player::gl_layer
