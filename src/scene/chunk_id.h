// Chunk ids of the 3D Studio format that the reader knows, named after the format.
#pragma once

#include <cstdint>

namespace player {

// The values are the file's raw 16-bit ids. The uint16_t base lets readers cast any id read from a
// chunk header to ChunkId, and chunkName maps ids back to text.
enum class ChunkId : uint16_t {
    ColorF32 = 0x0010,
    Color24 = 0x0011,
    PercentInt = 0x0030,
    PercentF32 = 0x0031,
    AmbientLight = 0x2100,
    EditorData = 0x3D3D,
    NamedObject = 0x4000,
    TriangleMesh = 0x4100,
    VertexList = 0x4110,
    FaceList = 0x4120,
    FaceMaterialGroup = 0x4130,
    TexCoords = 0x4140,
    SmoothingGroups = 0x4150,
    MeshMatrix = 0x4160,
    ProcedureName = 0x4181,
    Light = 0x4600,
    Spotlight = 0x4610,
    // readLightRange handles these two ids inside a light; under a camera the reader skips them by
    // their length.
    LightInnerRange = 0x4659,
    LightOuterRange = 0x465A,
    Camera = 0x4700,
    Main = 0x4D4D,
    MaterialName = 0xA000,
    MaterialAmbient = 0xA010,
    MaterialDiffuse = 0xA020,
    MaterialSpecular = 0xA030,
    MaterialTransparency = 0xA050,
    TextureMap = 0xA200,
    ReflectionMap = 0xA220,
    MapFileName = 0xA300,
    MaterialBlock = 0xAFFF,
    KeyFramer = 0xB000,
    AmbientNode = 0xB001,
    ObjectNode = 0xB002,
    CameraNode = 0xB003,
    TargetNode = 0xB004,
    LightNode = 0xB005,
    LightTargetNode = 0xB006,
    SpotlightNode = 0xB007,
    KeyFrameSegment = 0xB008,
    NodeHeader = 0xB010,
    InstanceName = 0xB011,
    Pivot = 0xB013,
    // countTrackKeys sizes position and scale keys from 12-byte vector values, rotation keys from
    // 16 bytes, colour keys from 12, and field-of-view, roll, hotspot and falloff keys from 4.
    PositionTrack = 0xB020,
    RotationTrack = 0xB021,
    ScaleTrack = 0xB022,
    FovTrack = 0xB023,
    RollTrack = 0xB024,
    ColorTrack = 0xB025,
    HotspotTrack = 0xB027,
    FalloffTrack = 0xB028,
    HideTrack = 0xB029,
    NodeId = 0xB030,
};

// The chunk's name for diagnostics ("face list"), or "unknown chunk".
const char* chunkName(uint16_t id);

}  // namespace player
