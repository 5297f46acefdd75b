// The browser's GL layer: the points' shortcuts. SwiftShader (a browser without a GPU) spends
// about a microsecond on each point, so many one-pixel points added to the frame are summed per
// pixel and drawn as one point a pixel (or one picture), and many points drawn as they are leave
// out those that reach no pixel, the grey opaque ones sure of their pixel (the stars of the
// trails part) going as one picture with a depth per pixel (depth_picture.h). The frame comes out
// the same.
#include "platform/web/gl_web_layer.h"

#include "platform/web/depth_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

// WebGL's framebuffer objects, which the GL 1.1 header does not declare.
extern "C" {
void glGenFramebuffers(GLsizei n, GLuint* framebuffers);
void glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers);
void glBindFramebuffer(GLenum target, GLuint framebuffer);
void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
GLenum glCheckFramebufferStatus(GLenum target);
}

using player::DepthPicture;
using player::drawDepthPicture;

namespace player::gl_layer {

bool leaveOutUnseen = true;
double pointsOutside = 0.0, pointsHidden = 0.0, segmentsOutside = 0.0, pointsPictured = 0.0;

namespace {

// One-pixel points added to the frame, summed per pixel. SwiftShader (a browser without a GPU)
// spends about a microsecond on each point whatever its size, and a frame of sparks has tens of
// thousands of them, many on the same pixels. Added with GL_ONE, GL_ONE and without depth
// writes, the points of a pixel give the sum of their colours (each clamped, as GL clamps a
// vertex colour, and fogged: fog is a factor on it while the fog colour is black), modulated
// by the texel all of them sample: so one point a pixel with the summed colour, drawn unfogged
// at the pixel's centre, gives the same frame up to the rounding of each addition.
std::vector<int32_t> pixelSlot;  // per pixel of the viewport: 1 + the index of its sum, or 0
std::vector<Vertex> summed;
std::vector<size_t> touched;

}  // namespace

// Whether the state lets points be summed: added, one pixel, no depth writes, and a depth test
// that every point passes (a depth buffer that holds only its clear value of 1), no test or
// clip plane that looks at each point, no lighting (which replaces the colours).
bool pointsAddUp() {
    if (server.pointSize != 1.0f || !enabled(GL_BLEND) || server.blendSource != GL_ONE ||
        server.blendDestination != GL_ONE || server.depthMask)
        return false;
    if (enabled(GL_DEPTH_TEST)) {
        const bool passes = server.depthFunction == GL_ALWAYS || server.depthFunction == GL_LESS ||
                            server.depthFunction == GL_LEQUAL;
        if (!depthClean || server.clearDepth < 1.0f || !passes) return false;
    }
    if (enabled(GL_ALPHA_TEST) || enabled(GL_POINT_SMOOTH) || enabled(GL_CLIP_PLANE0) || enabled(GL_CLIP_PLANE1))
        return false;
    if (enabled(GL_FOG) && (server.fogColor[0] != 0.0f || server.fogColor[1] != 0.0f || server.fogColor[2] != 0.0f))
        return false;
    return glIsEnabled(GL_LIGHTING) == GL_FALSE;
}

namespace {

// The emulation's fog factor at eye distance `distance` (the absolute eye z).
float fogFactor(float distance) {
    float f;
    switch (server.fogMode) {
        case GL_LINEAR: f = (server.fogEnd - distance) / (server.fogEnd - server.fogStart); break;
        case GL_EXP2: f = std::exp(-server.fogDensity * server.fogDensity * distance * distance); break;
        default: f = std::exp(-server.fogDensity * distance); break;
    }
    return std::clamp(f, 0.0f, 1.0f);
}

// Texture sizes by name (level 0), as uploaded through this layer: WebGL cannot be asked.
std::unordered_map<GLint, std::array<GLsizei, 2>> textureSizes;

// The texel the bound texture gives at (s, t) for a point (no minification: the magnification
// filter, nearest or linear, with its wrap modes), as RGBA in 0..1. Read back from the texture
// once and kept until it is uploaded again; none where it cannot be read back.
struct SampledTexel {
    GLint texture = -1;
    float s = 0.0f, t = 0.0f;
    std::optional<std::array<float, 4>> rgba;
};
SampledTexel lastSampled;

std::optional<std::array<float, 4>> sampledTexel(float s, float t) {
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    if (lastSampled.texture == texture && lastSampled.s == s && lastSampled.t == t) return lastSampled.rgba;
    lastSampled = SampledTexel{texture, s, t, std::nullopt};
    const auto size = textureSizes.find(texture);
    if (texture == 0 || size == textureSizes.end()) return std::nullopt;
    const GLsizei width = size->second[0], height = size->second[1];
    GLint filter = GL_LINEAR, wrapS = GL_REPEAT, wrapT = GL_REPEAT;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    const auto wrap = [](int i, int n, GLint mode) {
        if (mode == GL_REPEAT) return ((i % n) + n) % n;
        return std::clamp(i, 0, n - 1);  // clamped to the edge (WebGL has no other clamp)
    };
    // The texels and their weights along one axis.
    struct Axis {
        int at[2];
        float weight[2];
    };
    const auto axis = [&](float coordinate, int n, GLint mode) {
        Axis a{};
        if (filter == GL_NEAREST) {
            a.at[0] = a.at[1] = wrap(static_cast<int>(std::floor(coordinate * float(n))), n, mode);
            a.weight[0] = 1.0f;
            a.weight[1] = 0.0f;
        } else {
            const float u = coordinate * float(n) - 0.5f;
            const float i = std::floor(u);
            a.at[0] = wrap(static_cast<int>(i), n, mode);
            a.at[1] = wrap(static_cast<int>(i) + 1, n, mode);
            a.weight[1] = u - i;
            a.weight[0] = 1.0f - a.weight[1];
        }
        return a;
    };
    const Axis x = axis(s, width, wrapS), y = axis(t, height, wrapT);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(texture), 0);
    std::array<float, 4> rgba{};
    const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (readable) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const float weight = x.weight[i] * y.weight[j];
                if (weight == 0.0f) continue;
                uint8_t texel[4] = {0, 0, 0, 255};
                glReadPixels(x.at[i], y.at[j], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
                for (int c = 0; c < 4; ++c) rgba[size_t(c)] += weight * float(texel[c]) / 255.0f;
            }
        }
        glPixelStorei(GL_PACK_ALIGNMENT, client.packAlignment);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    if (readable) lastSampled.rgba = rgba;
    return lastSampled.rgba;
}

// While it lives, draws go in window coordinates of the viewport (vx, vy, vw, vh), unfogged
// (`fogged`: the fog is on and goes off meanwhile), with no texture matrix where `ownTexture`
// (a picture's texture coordinates, not the program's).
class WindowCoordinates {
public:
    WindowCoordinates(int vx, int vy, int vw, int vh, bool fogged, bool ownTexture)
        : fogged_(fogged), ownTexture_(ownTexture) {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(vx, vx + vw, vy, vy + vh, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        if (ownTexture_) {
            glMatrixMode(GL_TEXTURE);
            glPushMatrix();
            glLoadIdentity();
        }
        if (fogged_) glDisable(GL_FOG);
    }
    ~WindowCoordinates() {
        if (fogged_) glEnable(GL_FOG);
        if (ownTexture_) {
            glMatrixMode(GL_TEXTURE);
            glPopMatrix();
        }
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(server.matrixMode);
    }
    WindowCoordinates(const WindowCoordinates&) = delete;
    WindowCoordinates& operator=(const WindowCoordinates&) = delete;

private:
    bool fogged_, ownTexture_;
};

// The sums of drawPointsSummed drawn as one picture: each pixel's summed colour times the texel
// the points sample, into a texture the size of the pixels' bounds, added to the frame by one
// quad. SwiftShader's cost per point is then paid once. False (nothing drawn) where the texel
// cannot be known or the texture environment is not the modulation the sums assume.
std::vector<uint8_t> sumPicture;
GLuint sumTexture = 0;

bool drawSumsAsPicture(int vx, int vy, int vw, int vh, bool fogged) {
    const bool textured = enabled(GL_TEXTURE_2D);
    std::array<float, 4> texel{1.0f, 1.0f, 1.0f, 1.0f};
    if (textured) {
        if (server.texEnvMode != GL_MODULATE) return false;
        const auto sampled = sampledTexel(summed[0].s, summed[0].t);
        if (!sampled) return false;
        texel = *sampled;
    }
    int x0 = vx + vw, y0 = vy + vh, x1 = vx, y1 = vy;
    for (const Vertex& p : summed) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x + 1);
        y1 = std::max(y1, y + 1);
    }
    const int w = x1 - x0, h = y1 - y0;
    sumPicture.assign(size_t(w) * size_t(h) * 4, 0);
    const auto level = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (const Vertex& p : summed) {
        uint8_t* out = &sumPicture[(size_t(static_cast<int>(p.y) - y0) * size_t(w) + size_t(static_cast<int>(p.x) - x0)) * 4];
        out[0] = level(p.r * texel[0]);
        out[1] = level(p.g * texel[1]);
        out[2] = level(p.b * texel[2]);
        out[3] = level(p.a * texel[3]);
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (sumTexture == 0) glGenTextures(1, &sumTexture);
    glBindTexture(GL_TEXTURE_2D, sumTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, sumPicture.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, client.unpackAlignment);

    // The quad over the bounds in window coordinates, each pixel's centre on its texel's, white.
    const float l = float(x0), r = float(x1), b = float(y0), t = float(y1);
    const Vertex quad[6] = {
        {l, b, 0, 1, 1, 1, 1, 0, 0}, {r, b, 0, 1, 1, 1, 1, 1, 0}, {r, t, 0, 1, 1, 1, 1, 1, 1},
        {l, b, 0, 1, 1, 1, 1, 0, 0}, {r, t, 0, 1, 1, 1, 1, 1, 1}, {l, t, 0, 1, 1, 1, 1, 0, 1},
    };
    {
        const WindowCoordinates window(vx, vy, vw, vh, fogged, true);
        if (!textured) applyCapability(GL_TEXTURE_2D, true);
        const GLint envMode = server.texEnvMode;
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        drawCollected(GL_TRIANGLES, quad, 6);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        if (!textured) applyCapability(GL_TEXTURE_2D, false);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return true;
}

}  // namespace

// Draws `count` points summed per pixel; false (nothing drawn) where the state does not allow it.
bool drawPointsSummed(const Vertex* points, size_t count) {
    if (count < 2 || !pointsAddUp()) return false;
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0) return false;
    const bool textured = enabled(GL_TEXTURE_2D);
    const bool fogged = enabled(GL_FOG);
    // A point on the far plane fails a "less" test against the cleared depth of 1.
    const bool nearerOnly = enabled(GL_DEPTH_TEST) && server.depthFunction == GL_LESS;
    if (pixelSlot.size() != size_t(vw) * size_t(vh)) pixelSlot.assign(size_t(vw) * size_t(vh), 0);
    summed.clear();
    touched.clear();
    const auto forget = [] {
        for (size_t at : touched) pixelSlot[at] = 0;
        touched.clear();
    };
    const auto unit = [](float c) { return std::clamp(c, 0.0f, 1.0f); };
    for (size_t i = 0; i < count; ++i) {
        const Vertex& p = points[i];
        // Every point samples the same texel, or the sum would mix texels.
        if (textured && (p.s != points[0].s || p.t != points[0].t)) {
            forget();
            return false;
        }
        const auto eye = transform(modelView, p.x, p.y, p.z, 1.0f);
        const auto clip = transform(projection, eye[0], eye[1], eye[2], eye[3]);
        const float w = clip[3];
        // A point is drawn when its centre is inside the clip volume.
        if (!(w > 0.0f) || clip[0] < -w || clip[0] > w || clip[1] < -w || clip[1] > w || clip[2] < -w || clip[2] > w)
            continue;
        if (nearerOnly && clip[2] >= w) continue;
        const float xw = static_cast<float>(vx) + (clip[0] / w + 1.0f) * 0.5f * static_cast<float>(vw);
        const float yw = static_cast<float>(vy) + (clip[1] / w + 1.0f) * 0.5f * static_cast<float>(vh);
        const int px = static_cast<int>(std::floor(xw)) - vx, py = static_cast<int>(std::floor(yw)) - vy;
        if (px < 0 || px >= vw || py < 0 || py >= vh) continue;
        const size_t at = size_t(py) * size_t(vw) + size_t(px);
        if (pixelSlot[at] == 0) {
            summed.push_back(Vertex{static_cast<float>(vx + px) + 0.5f, static_cast<float>(vy + py) + 0.5f, 0.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, p.s, p.t});
            pixelSlot[at] = static_cast<int32_t>(summed.size());
            touched.push_back(at);
        }
        Vertex& sum = summed[size_t(pixelSlot[at] - 1)];
        const float f = fogged ? fogFactor(std::fabs(eye[2])) : 1.0f;
        sum.r += unit(p.r) * f;
        sum.g += unit(p.g) * f;
        sum.b += unit(p.b) * f;
        sum.a += unit(p.a);
    }
    forget();
    if (summed.empty()) return true;
    // A picture costs an upload and a quad over the points' bounds: worth it for many points.
    constexpr size_t kPictureFrom = 1024;
    if (summed.size() >= kPictureFrom && drawSumsAsPicture(vx, vy, vw, vh, fogged)) return true;
    // At the pixels' centres in window coordinates, unfogged (the fog is in the sums).
    const WindowCoordinates window(vx, vy, vw, vh, fogged, false);
    drawCollected(GL_POINTS, summed.data(), static_cast<GLsizei>(summed.size()));
    return true;
}

namespace {

// Many points drawn as they are (not summed): those that cannot reach a pixel are left out
// before the emulation copies them (SwiftShader spends about a microsecond on each point, drawn
// or not), which changes no pixel. Left out are the points outside the clip volume (a point is
// drawn only when its centre is inside it), and, among opaque points of one size that write the
// depth under a "less" test, those that a nearer point of the same draw hides on the same pixel
// (whatever the order, a pixel ends with the nearest point that passes, the first of equals).
// Only the sure cases count: points near the clip volume's faces, near a pixel's edge or near
// another point's depth are always kept, for the rasteriser's own rounding to decide.
struct KeptPoint {
    size_t index;
    size_t pixel;  // its pixel where that is sure, else SIZE_MAX
    float depth;   // window depth
};
std::vector<KeptPoint> kept;
std::vector<size_t> nearestAt;  // per pixel of the viewport: 1 + the index in `kept` of its nearest sure point, or 0

// Whether each pixel of a draw of points ends with the nearest of its points (the first of
// equals): opaque one-pixel points that write the depth under a "less" test.
bool nearestPointWins() {
    return server.pointSize == 1.0f && enabled(GL_DEPTH_TEST) && server.depthMask && server.depthFunction == GL_LESS &&
           !enabled(GL_BLEND) && !enabled(GL_ALPHA_TEST) && !enabled(GL_POINT_SMOOTH);
}

// The points of a draw that may reach a pixel into `kept` (in their order), from `count`
// positions given by `position(i)` (x, y, z). False where the viewport is empty (keep all).
template <typename Position>
bool selectVisiblePoints(size_t count, Position position) {
    Matrix4 modelView{}, projection{};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
    glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0) return false;
    // Model-view and projection in one (rounded apart from the rasteriser's: the margins cover it).
    Matrix4 m{};
    for (int c = 0; c < 4; ++c) {
        const auto column = transform(projection, modelView[size_t(4 * c)], modelView[size_t(4 * c + 1)],
                                      modelView[size_t(4 * c + 2)], modelView[size_t(4 * c + 3)]);
        for (int r = 0; r < 4; ++r) m[size_t(4 * c + r)] = column[size_t(r)];
    }
    // Margins: a point's half size and a pixel more in x and y; a little in depth.
    const float marginX = (server.pointSize * 0.5f + 1.0f) * 2.0f / float(vw);
    const float marginY = (server.pointSize * 0.5f + 1.0f) * 2.0f / float(vh);
    constexpr float kMarginZ = 1e-3f;
    // Window depths closer than a few steps of the depth buffer, or than the rounding of the
    // transformation here and in the rasteriser, may come out equal or in the other order.
    static float depthApart = 0.0f;
    if (depthApart == 0.0f) {
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        depthApart = std::max(8.0f / float(1u << std::clamp(bits, 8, 24)), 1e-5f);
    }
    // A point's pixel is sure away from the pixel's edges: rasterisers snap positions to a grid
    // of at least 1/16 pixel (Vulkan's least sub-pixel precision, under WebGL in Chromium), so
    // half a grid step and the rounding here apart.
    constexpr float kPixelEdge = 1.0f / 32.0f + 1.0f / 256.0f;
    const bool nearestOnly = nearestPointWins();
    if (nearestOnly && nearestAt.size() != size_t(vw) * size_t(vh)) nearestAt.assign(size_t(vw) * size_t(vh), 0);
    constexpr float kHidden = 2.0f;  // beyond every window depth
    kept.clear();
    for (size_t i = 0; i < count; ++i) {
        const std::array<float, 3> p = position(i);
        // Most points of a star field are out of a narrow view: x, y and w first, undivided.
        const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        if (!(w > 0.0f) || std::fabs(cx) > (1.0f + marginX) * w || std::fabs(cy) > (1.0f + marginY) * w) {
            pointsOutside += 1.0;  // no point with w <= 0 is inside the clip volume
            continue;
        }
        const float cz = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        const float x = cx / w, y = cy / w, z = cz / w;
        if (std::fabs(x) > 1.0f + marginX || std::fabs(y) > 1.0f + marginY || std::fabs(z) > 1.0f + kMarginZ) {
            pointsOutside += 1.0;
            continue;
        }
        size_t pixel = SIZE_MAX;
        const float depth = z * 0.5f + 0.5f;
        if (nearestOnly && std::fabs(x) < 1.0f - marginX && std::fabs(y) < 1.0f - marginY &&
            std::fabs(z) < 1.0f - kMarginZ) {
            const float xw = (x + 1.0f) * 0.5f * float(vw), yw = (y + 1.0f) * 0.5f * float(vh);
            const float fx = xw - std::floor(xw), fy = yw - std::floor(yw);
            if (fx > kPixelEdge && fx < 1.0f - kPixelEdge && fy > kPixelEdge && fy < 1.0f - kPixelEdge) {
                const int px = static_cast<int>(xw), py = static_cast<int>(yw);
                if (px >= 0 && px < vw && py >= 0 && py < vh) pixel = size_t(py) * size_t(vw) + size_t(px);
            }
        }
        if (pixel != SIZE_MAX) {
            size_t& nearest = nearestAt[pixel];
            if (nearest != 0 && kept[nearest - 1].depth + depthApart < depth) {
                pointsHidden += 1.0;
                continue;
            }
            if (nearest == 0 || depth < kept[nearest - 1].depth) nearest = kept.size() + 1;
        }
        kept.push_back(KeptPoint{i, pixel, depth});
    }
    // Points kept before a nearer one came to their pixel are hidden as well.
    for (KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX && kept[nearestAt[k.pixel] - 1].depth + depthApart < k.depth) k.depth = kHidden;
    for (const KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX) nearestAt[k.pixel] = 0;
    const size_t before = kept.size();
    std::erase_if(kept, [](const KeptPoint& k) { return k.depth == kHidden; });
    pointsHidden += double(before - kept.size());
    return true;
}

// The points of `kept` that are sure of their pixel and alone on it, drawn as one picture with
// a depth per pixel (see depth_picture.h) where that is cheaper than drawing them and the state
// lets a picture stand for them: grey opaque points, the nearest of a pixel's points winning,
// untextured, unlit and unclipped, fog (if on) of a grey colour. The rest stay in `kept`, to be
// drawn as points. `vertexAt(i)` gives point i of the draw.
DepthPicture starPicture;
std::vector<uint8_t> starLevels;  // the grey level of each point of `kept`, while it is made

template <typename VertexAt>
void drawKeptAsPicture(VertexAt vertexAt) {
    if (!leaveOutUnseen || !nearestPointWins() || enabled(GL_TEXTURE_2D) || enabled(GL_CLIP_PLANE0) ||
        enabled(GL_CLIP_PLANE1) || glIsEnabled(GL_LIGHTING) != GL_FALSE)
        return;
    const bool fogged = enabled(GL_FOG);
    if (fogged && (server.fogColor[0] != server.fogColor[1] || server.fogColor[0] != server.fogColor[2])) return;
    if (server.depthRange[0] != 0.0f || server.depthRange[1] != 1.0f) return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    if (vw <= 0 || vh <= 0 || nearestAt.size() != size_t(vw) * size_t(vh)) return;
    Matrix4 modelView{};
    if (fogged) glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());

    // Each point's grey level as the frame would get it; points of other colours keep all as points.
    const auto level = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    starLevels.resize(kept.size());
    size_t alone = 0;
    bool grey = true;
    int x0 = vw, y0 = vh, x1 = 0, y1 = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const Vertex v = vertexAt(kept[i].index);
        float r = std::clamp(v.r, 0.0f, 1.0f), g = std::clamp(v.g, 0.0f, 1.0f), b = std::clamp(v.b, 0.0f, 1.0f);
        if (fogged) {
            const float f = fogFactor(std::fabs(transform(modelView, v.x, v.y, v.z, 1.0f)[2]));
            r = server.fogColor[0] + (r - server.fogColor[0]) * f;
            g = server.fogColor[1] + (g - server.fogColor[1]) * f;
            b = server.fogColor[2] + (b - server.fogColor[2]) * f;
        }
        starLevels[i] = level(r);
        if (level(g) != starLevels[i] || level(b) != starLevels[i] || level(v.a) != 255) {
            grey = false;
            break;
        }
        // Count the sure points of each pixel (in nearestAt, clear again below).
        const size_t pixel = kept[i].pixel;
        if (pixel == SIZE_MAX) continue;
        if (++nearestAt[pixel] == 1) {
            ++alone;
            const int px = int(pixel % size_t(vw)), py = int(pixel / size_t(vw));
            x0 = std::min(x0, px);
            y0 = std::min(y0, py);
            x1 = std::max(x1, px + 1);
            y1 = std::max(y1, py + 1);
        }
    }
    // A point costs SwiftShader about a microsecond, a picture about 11 ns a pixel of its bounds.
    constexpr size_t kPixelsPerPoint = 80;
    const bool worth = grey && alone > 0 && alone * kPixelsPerPoint > size_t(x1 - x0) * size_t(y1 - y0);
    if (worth) starPicture.reset(vx + x0, vy + y0, x1 - x0, y1 - y0);
    size_t pictured = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const size_t pixel = kept[i].pixel;
        if (pixel == SIZE_MAX) continue;
        if (worth && nearestAt[pixel] == 1) {
            starPicture.set(vx + int(pixel % size_t(vw)), vy + int(pixel / size_t(vw)), starLevels[i], kept[i].depth);
            kept[i].depth = -1.0f;  // pictured
            ++pictured;
        }
    }
    for (const KeptPoint& k : kept)
        if (k.pixel != SIZE_MAX) nearestAt[k.pixel] = 0;
    if (!worth) return;
    if (!drawDepthPicture(starPicture, vx, vy, vw, vh)) {
        // No picture in this browser: every point is drawn after all.
        for (size_t i = 0; i < kept.size(); ++i)
            if (kept[i].depth == -1.0f) kept[i].depth = 0.0f;
        return;
    }
    depthClean = false;
    pointsPictured += double(pictured);
    std::erase_if(kept, [](const KeptPoint& k) { return k.depth == -1.0f; });
}

// Draws the points selectVisiblePoints kept: those it can as a picture, the rest as points.
template <typename VertexAt>
void drawKept(VertexAt vertexAt) {
    drawKeptAsPicture(vertexAt);
    drawn.clear();
    for (const KeptPoint& k : kept) drawn.push_back(vertexAt(k.index));
    drawCollected(GL_POINTS, drawn.data(), static_cast<GLsizei>(drawn.size()));
}

}  // namespace

void drawPointsCulled(const Vertex* points, size_t count) {
    if (!leaveOutUnseen || !selectVisiblePoints(count, [points](size_t i) {
            return std::array<float, 3>{points[i].x, points[i].y, points[i].z};
        })) {
        drawCollected(GL_POINTS, points, static_cast<GLsizei>(count));
        return;
    }
    drawKept([points](size_t i) { return points[i]; });
}

// A new upload: its size noted, the texel sampled from it before forgotten.
void noteTextureUpload(GLint level, GLsizei width, GLsizei height) {
    if (level != 0) return;
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    textureSizes[texture] = {width, height};
    if (lastSampled.texture == texture) lastSampled = SampledTexel{};
}

bool drawArrayPointsCulled(GLint first, GLsizei count) {
    const ArrayPointer& v = client.vertex;
    if (size_t(count) < kCulledFrom || !leaveOutUnseen || pointsAddUp() || !v.enabled || v.pointer == nullptr ||
        v.type != GL_FLOAT || v.size < 3)
        return false;
    const size_t stride = v.stride != 0 ? size_t(v.stride) : size_t(v.size) * sizeof(float);
    const auto* base = static_cast<const uint8_t*>(v.pointer) + size_t(first) * stride;
    const bool selected = selectVisiblePoints(size_t(count), [base, stride](size_t i) {
        std::array<float, 3> p;
        std::memcpy(p.data(), base + i * stride, sizeof(p));
        return p;
    });
    if (!selected) return false;
    drawKept([first](size_t i) { return programVertex(size_t(first) + i); });
    sendCurrentColor();
    return true;
}

}  // namespace player::gl_layer

using namespace player::gl_layer;

void playerGlLeaveOutUnseen(bool on) { leaveOutUnseen = on; }
double playerGlLeftOut(int which) {
    switch (which) {
        case 0: return pointsOutside;
        case 1: return pointsHidden;
        case 2: return segmentsOutside;
        default: return pointsPictured;
    }
}
