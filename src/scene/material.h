// Materials and the texture table entries they share.
#pragma once

#include <cstdint>
#include <string>

#include "math/fcol.h"

namespace player {

// One entry of a scene's texture table: every material naming the same map file (byte for
// byte) shares it, and so one OpenGL texture object.
struct TextureEntry {
    int32_t index = 0;         // position in the scene's textures table
    uint32_t textureName = 0;  // OpenGL texture object; 0 until the scene's textures are created
    std::string fileName;      // the map file as the material names it; empty for outline entries
};

struct Material {
    std::string name;
    TextureEntry* textureMap = nullptr;     // none until a texture map chunk sets it
    TextureEntry* reflectionMap = nullptr;  // none until a reflection map chunk sets it
    Fcol ambientColor{0.0f, 0.0f, 0.0f};
    Fcol diffuseColor{0.0f, 0.0f, 0.0f};
    Fcol specularColor{0.0f, 0.0f, 0.0f};
    float transparency = 0.0f;  // percentage as read, 0..100; 0 = opaque, else drawn additively
};

}  // namespace player
