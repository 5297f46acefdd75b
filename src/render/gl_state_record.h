// The fixed-function GL state the show's parts change and rely on, read once and put back later:
// what lets a driver return to the state of a moment (the start of the show) without tearing
// the context down.
#pragma once

#include <array>
#include <cstdint>

namespace player {

struct GlStateRecord {
    // Read from the current context.
    static GlStateRecord read();
    // Makes the current context hold this state again.
    void apply() const;

    bool operator==(const GlStateRecord&) const = default;

    std::array<uint8_t, 12> enabled{};      // the capabilities of kCapabilities, on or off
    std::array<uint8_t, 3> clientArrays{};  // vertex, colour, texture-coordinate arrays
    int blendSource = 0, blendDestination = 0;
    int depthMask = 1;
    int depthFunction = 0;
    int fogMode = 0;
    float fogDensity = 1.0f, fogStart = 0.0f, fogEnd = 1.0f;
    std::array<float, 4> fogColor{};
    std::array<float, 4> clearColor{};
    std::array<float, 4> currentColor{};
    float lineWidth = 1.0f;
    float pointSize = 1.0f;
    int textureEnvMode = 0;
    int boundTexture = 0;
    int fogHint = 0, perspectiveHint = 0;
    int shadeModel = 0;
    std::array<int, 4> viewport{};
    int matrixMode = 0;
    std::array<float, 16> projection{}, modelView{}, texture{};
};

}  // namespace player
