// Names of the known chunk ids, for load diagnostics.
#include "scene/chunk_id.h"

namespace player {

// Any 16-bit id may be passed. The enum fixes its underlying type, so casting any uint16_t to
// ChunkId is defined, and an id the enum does not list simply matches no case. For example, 0x4120
// gives "face list" and 0x4200 gives "unknown chunk".
const char* chunkName(uint16_t id) {
    // The switch has one case for each enumerator and no default. An enumerator added without a
    // case therefore falls through to the final return instead of failing to compile; compilers
    // that check enum switches warn about it.
    switch (static_cast<ChunkId>(id)) {
        // The colour and percentage ids are sub-chunks that the material colour and transparency
        // handlers walk into, so their names say nothing of the chunk that owns them.
        case ChunkId::ColorF32: return "float colour";
        case ChunkId::Color24: return "24-bit colour";
        case ChunkId::PercentInt: return "integer percentage";
        case ChunkId::PercentF32: return "float percentage";
        case ChunkId::AmbientLight: return "ambient light";
        case ChunkId::EditorData: return "editor data";
        case ChunkId::NamedObject: return "named object";
        case ChunkId::TriangleMesh: return "triangle mesh";
        case ChunkId::VertexList: return "vertex list";
        case ChunkId::FaceList: return "face list";
        case ChunkId::FaceMaterialGroup: return "face material group";
        case ChunkId::TexCoords: return "texture coordinates";
        case ChunkId::SmoothingGroups: return "smoothing groups";
        case ChunkId::MeshMatrix: return "mesh matrix";
        case ChunkId::ProcedureName: return "procedure name";
        case ChunkId::Light: return "light";
        case ChunkId::Spotlight: return "spotlight";
        case ChunkId::LightInnerRange: return "light inner range";
        case ChunkId::LightOuterRange: return "light outer range";
        case ChunkId::Camera: return "camera";
        case ChunkId::Main: return "main chunk";
        case ChunkId::MaterialName: return "material name";
        case ChunkId::MaterialAmbient: return "material ambient colour";
        case ChunkId::MaterialDiffuse: return "material diffuse colour";
        case ChunkId::MaterialSpecular: return "material specular colour";
        case ChunkId::MaterialTransparency: return "material transparency";
        case ChunkId::TextureMap: return "texture map";
        case ChunkId::ReflectionMap: return "reflection map";
        case ChunkId::MapFileName: return "map file name";
        case ChunkId::MaterialBlock: return "material block";
        case ChunkId::KeyFramer: return "key-frame data";
        case ChunkId::AmbientNode: return "ambient node";
        case ChunkId::ObjectNode: return "object node";
        case ChunkId::CameraNode: return "camera node";
        case ChunkId::TargetNode: return "camera target node";
        case ChunkId::LightNode: return "light node";
        case ChunkId::LightTargetNode: return "light target node";
        case ChunkId::SpotlightNode: return "spotlight node";
        case ChunkId::KeyFrameSegment: return "key-frame segment";
        case ChunkId::NodeHeader: return "node header";
        case ChunkId::InstanceName: return "instance name";
        case ChunkId::Pivot: return "pivot";
        case ChunkId::PositionTrack: return "position track";
        case ChunkId::RotationTrack: return "rotation track";
        case ChunkId::ScaleTrack: return "scale track";
        case ChunkId::FovTrack: return "field-of-view track";
        case ChunkId::RollTrack: return "roll track";
        case ChunkId::ColorTrack: return "colour track";
        case ChunkId::HotspotTrack: return "hotspot track";
        case ChunkId::FalloffTrack: return "falloff track";
        case ChunkId::HideTrack: return "hide track";
        case ChunkId::NodeId: return "node id";
    }
    // This is reached only when no case matched, that is, for ids outside the enum. Every returned
    // text is a string literal, so the pointer stays valid for the whole run of the program.
    return "unknown chunk";
}

}  // namespace player
