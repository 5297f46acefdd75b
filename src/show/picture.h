// Picture: a JPEG image as an OpenGL texture drawn as a screen-aligned rectangle, with a
// placement in screen fractions, an opacity and a blend mode. Without an image it draws as a
// flat grey rectangle: the show's fades, flashes and bands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace player {

// What loading pictures needs besides the file names: the show's data directory, where names
// are looked up (see resolveAsset) and "default.jpg" stands in for unreadable pictures, and the
// buffers all pictures share (1024 x 1024 RGBA and 1024 x 1024 grey for decoding, one more for
// the rescaled upload), allocated once here so that loading allocates nothing but the texture.
// One loader serves the whole start-up; pictures are loaded one at a time.
class PictureLoader {
public:
    explicit PictureLoader(std::filesystem::path dataDir);

    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    friend class Picture;
    std::filesystem::path dataDir_;
    std::vector<uint8_t> colourBuffer_;  // 4 bytes a pixel
    // 1 byte a pixel. Keeps its bytes between loads: an alpha image smaller than its colour
    // image takes the rest of its mask from here (zero until a larger one was decoded).
    std::vector<uint8_t> greyBuffer_;
    // The picture rescaled to power-of-two sides for the texture upload.
    std::vector<uint8_t> scaledBuffer_;
};

// A picture's blend mode: how draw() adds its quad to the frame. Any other value keeps the
// blend state as it is.
namespace BlendMode {
constexpr int Opaque = 0;    // replaces what is there
constexpr int Additive = 1;  // GL_ONE, GL_ONE
constexpr int Multiply = 2;  // GL_ZERO, GL_SRC_COLOR
constexpr int Alpha = 3;     // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
}  // namespace BlendMode

class Picture {
public:
    float x = 0.0f;          // left edge, fraction of the screen width from the left
    float y = 0.0f;          // bottom edge, fraction of the screen height from the bottom
    float width = 0.1f;      // fraction of the screen width
    float height = 0.1f;     // fraction of the screen height
    float opacity = 1.0f;    // multiplies the quad's colour: 1 the image as it is, 0 black
    int blendMode = BlendMode::Opaque;  // BlendMode's values; others keep the blend state
    bool hasTexture = false; // the texture object exists
    uint32_t texture = 0;    // GL texture name, meaningful only with hasTexture

    // An untextured overlay at (0, 0), 0.1 x 0.1; load() gives it its picture.
    Picture() = default;

    // Places the picture at (0, 0), 0.5 x 1, opacity 1, blend mode 3 with an alpha file and 0
    // without, then decodes `file` (and `alphaFile`, a grey mask, when it is not empty) from the
    // loader's data directory and makes the texture. A file that cannot be read shows
    // "default.jpg". Returns 0, or the decoder's ErrorCode when the picture stays untextured
    // (a side above 1024, undecodable pixels, also in the alpha image). The GL context must be
    // current.
    int32_t load(PictureLoader& loader, std::string_view file, std::string_view alphaFile = {});

    void place(float x_, float y_, float width_, float height_) {
        x = x_; y = y_; width = width_; height = height_;
    }
    void setPosition(float x_, float y_) { x = x_; y = y_; }

    // Draws the rectangle over the whole frame's coordinate range, ignoring depth. Leaves the
    // matrix mode GL_MODELVIEW (both matrices as they were), depth testing on, face culling off,
    // blending as the blend mode set it, GL_TEXTURE_2D on when textured and off otherwise, and
    // the current colour the picture's.
    void draw() const;
};

}  // namespace player
