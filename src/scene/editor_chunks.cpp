// Filling-pass handlers of the editor data: colours and percentages, the ambient light, named
// objects with their meshes, lights and cameras, and material blocks with their maps.
#include <algorithm>
#include <string>

#include "scene/camera_lens.h"
#include "scene/file_values.h"
#include "scene/scene_reader.h"

namespace player {

bool SceneReader::readColorF32(Chunk& c) {
    Fcol color;
    if (!readColor(c.body, color)) return fail(c, "colour cut short");
    scratchColor_ = color;
    return true;
}

// 255 gives 0.99609375, not 1.
bool SceneReader::readColor24(Chunk& c) {
    uint8_t r, g, b;
    if (!c.body.readU8(r) || !c.body.readU8(g) || !c.body.readU8(b)) return fail(c, "colour cut short");
    scratchColor_ = Fcol(r / 256.0f, g / 256.0f, b / 256.0f);
    return true;
}

// Only the low byte of the 2-byte percentage is read, as a signed 8-bit value: 0 to 100 for
// valid files.
bool SceneReader::readPercentInt(Chunk& c) {
    uint8_t low;
    if (!c.body.readU8(low)) return fail(c, "percentage cut short");
    scratchPercent_ = static_cast<float>(static_cast<int8_t>(low));
    return true;
}

bool SceneReader::readPercentF32(Chunk& c) {
    float percent;
    if (!c.body.readF32(percent)) return fail(c, "percentage cut short");
    scratchPercent_ = percent;
    return true;
}

// The scene's ambient light becomes a fixed grey whatever the chunk holds; the record made
// here is the one an ambient node animates.
bool SceneReader::readAmbientLight(Chunk& c) {
    scene_.ambient->color = Fcol(0.4f, 0.4f, 0.4f);
    scene_.ambientStore.push_back(std::make_unique<AmbientLight>());
    if (!put(c, scene_.records, fill_.records, static_cast<SceneRecord*>(scene_.ambientStore.back().get()),
             "records"))
        return false;
    recordNames_.add(scene_.records[fill_.records]->name, fill_.records);
    ++fill_.records;
    return true;
}

// The mesh, light or camera handler of the body puts its record at the records fill counter
// without advancing it; the named object names it and moves on.
bool SceneReader::readNamedObject(Chunk& c) {
    std::string name = c.body.readName(kMaxNameBytes);
    pendingName_ = name;
    if (!walkBody(c, Pass::Fill)) {
        if (failedAtCut_) keepMeshAtCut(name);
        return false;
    }
    SceneRecord* record = current(scene_.records, fill_.records);
    // The cut ran through the object without a handler failing (it fell between two of its
    // chunks): the same rule, a mesh with faces or nothing.
    if (partialAndCut(c)) {
        const Mesh* mesh = recordAs<Mesh>(record);
        if (mesh == nullptr || mesh->faces.empty()) return fail(c, "object \"" + name + "\": the file ends inside it");
    }
    if (record == nullptr) return fail(c, "named object \"" + name + "\" holds no mesh, light or camera");
    record->name = std::move(name);
    recordNames_.add(record->name, fill_.records);
    ++fill_.records;
    return true;
}

bool SceneReader::readTriangleMesh(Chunk& c) {
    // The inner mesh would take the outer one's slot.
    if (current(scene_.meshes, fill_.meshes) != nullptr) return fail(c, "triangle mesh inside another mesh");
    scene_.meshStore.push_back(std::make_unique<Mesh>());
    Mesh* mesh = scene_.meshStore.back().get();
    if (!put(c, scene_.records, fill_.records, static_cast<SceneRecord*>(mesh), "records") ||
        !put(c, scene_.meshes, fill_.meshes, mesh, "meshes") || !walkBody(c, Pass::Fill))
        return false;
    std::string problem = indexProblem(*mesh);
    if (!problem.empty()) return fail(c, std::move(problem));
    ++fill_.meshes;
    return true;
}

// Whatever order the mesh's chunks came in, the renderer indexes vertices and texture
// coordinates by the faces' vertex indices.
std::string SceneReader::indexProblem(const Mesh& mesh) {
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Face& f = mesh.faces[i];
        const int32_t highest = std::max({f.vertexA, f.vertexB, f.vertexC});
        if (highest >= mesh.vertexCount)
            return "face list (0x4120): face " + std::to_string(i) + " names vertex " + std::to_string(highest) +
                   " of a mesh with " + std::to_string(mesh.vertexCount) + " vertices";
    }
    if (mesh.texCoordCount != 0 && mesh.texCoordCount < mesh.vertexCount)
        return "texture coordinates (0x4140): " + std::to_string(mesh.texCoordCount) + " pairs for " +
               std::to_string(mesh.vertexCount) + " vertices";
    return {};
}

// The cut ran through the named object being read. Its mesh is kept when the vertex and face
// lists were read whole (what may be missing then is some of its material and smoothing groups,
// which follow the faces); a light or camera is left out.
void SceneReader::keepMeshAtCut(const std::string& name) {
    Mesh* mesh = recordAs<Mesh>(current(scene_.records, fill_.records));
    if (mesh == nullptr || mesh->faces.empty() || !indexProblem(*mesh).empty()) return;
    if (current(scene_.meshes, fill_.meshes) == mesh) ++fill_.meshes;
    mesh->name = name;
    recordNames_.add(mesh->name, fill_.records);
    ++fill_.records;
    keptAtCut_ = name;
}

bool SceneReader::readVertexList(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    uint16_t count = 0;
    RecordList<12> list;
    if (!c.body.readU16(count) || !c.body.takeRecords(count, list))
        return fail(c, "vertex list cut short: " + std::to_string(count) + " vertices announced, " +
                           std::to_string(c.body.remaining()) + " bytes left");
    mesh->vertexCount = count;
    mesh->normals.assign(count, Vector(0.0f, 0.0f, 0.0f));
    // Large meshes make this list the bulk of a file: checked as a whole, read in one pass.
    mesh->vertices.clear();
    mesh->vertices.reserve(count);
    list.forEach([&](Record<12> r) { mesh->vertices.push_back(recordPoint(r)); });
    return true;
}

bool SceneReader::readFaceList(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    uint16_t count = 0;
    RecordList<8> list;
    if (!c.body.readU16(count) || !c.body.takeRecords(count, list))
        return fail(c, "face list cut short: " + std::to_string(count) + " faces announced, " +
                           std::to_string(c.body.remaining()) + " bytes left");
    mesh->faceCount = count;
    // Each face is made and filled in one pass (faces are large: the renderer's data rides along).
    mesh->faces.clear();
    mesh->faces.reserve(count);
    list.forEach([&](Record<8> r) {
        Face& f = mesh->faces.emplace_back();
        f.vertexA = r.u16<0>();
        f.vertexB = r.u16<2>();
        f.vertexC = r.u16<4>();
        f.faceFlags = r.u16<6>();
    });
    // Material groups and smoothing groups follow the faces.
    return walkBody(c, Pass::Fill);
}

bool SceneReader::readFaceMaterialGroup(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    const std::string name = c.body.readName(kMaxNameBytes);
    // The first material of the name among those read so far.
    const int32_t found = materialNames_.find(name);
    Material* material = found >= 0 ? scene_.materials[found] : nullptr;
    // A name that matches no material read so far leaves the mesh and its faces as they were.
    if (material != nullptr) mesh->material = material;
    uint16_t count = 0;
    RecordList<2> list;
    if (!c.body.readU16(count) || !c.body.takeRecords(count, list))
        return fail(c, "face material group \"" + name + "\" cut short");
    for (size_t i = 0; i < list.size(); ++i) {
        const uint16_t face = list[i].u16<0>();
        if (face >= mesh->faceCount)
            return fail(c, "face material group \"" + name + "\" names face " + std::to_string(face) +
                               " of a mesh with " + std::to_string(mesh->faceCount) + " faces");
        if (material != nullptr) mesh->faces[face].material = material;
    }
    return true;
}

bool SceneReader::readTexCoords(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    uint16_t count = 0;
    RecordList<8> list;
    if (!c.body.readU16(count) || !c.body.takeRecords(count, list)) return fail(c, "texture coordinates cut short");
    mesh->texCoordCount = count;
    mesh->texCoords.clear();
    mesh->texCoords.reserve(count);
    list.forEach([&](Record<8> r) { mesh->texCoords.push_back(TexCoord{r.f32<0>(), -r.f32<4>()}); });
    return true;
}

bool SceneReader::readSmoothingGroups(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    RecordList<4> list;
    if (!c.body.takeRecords(mesh->faces.size(), list))
        return fail(c, "smoothing groups cut short: " + std::to_string(mesh->faceCount) + " faces, " +
                           std::to_string(c.body.remaining()) + " bytes");
    for (size_t i = 0; i < list.size(); ++i) mesh->faces[i].smoothingGroup = list[i].u32<0>();
    return true;
}

// The file matrix with Y and Z swapped in both rows and columns; translation in m12 to m14.
bool SceneReader::readMeshMatrix(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    Vector x, y, z, o;
    if (!readPoint(c.body, x) || !readPoint(c.body, y) || !readPoint(c.body, z) || !readPoint(c.body, o))
        return fail(c, "mesh matrix cut short");
    Matrix& m = mesh->meshMatrix;
    m.row[0] = Wector(x.x, x.y, x.z, 0.0f);
    m.row[1] = Wector(z.x, z.y, z.z, 0.0f);
    m.row[2] = Wector(y.x, y.y, y.z, 0.0f);
    m.row[3] = Wector(o.x, o.y, o.z, 1.0f);
    return true;
}

bool SceneReader::readProcedureName(Chunk& c) {
    Mesh* mesh = currentMesh(c);
    if (mesh == nullptr) return false;
    mesh->procedureName = c.body.readName(kMaxNameBytes);
    return true;
}

// The first sub-chunk is taken to be a float colour without looking at its id. A light too
// short to hold one keeps black.
bool SceneReader::readLight(Chunk& c) {
    if (current(scene_.lights, fill_.lights) != nullptr) return fail(c, "light inside another light");
    scene_.lightStore.push_back(std::make_unique<Light>());
    Light* light = scene_.lightStore.back().get();
    if (!put(c, scene_.records, fill_.records, static_cast<SceneRecord*>(light), "records") ||
        !put(c, scene_.lights, fill_.lights, light, "lights"))
        return false;
    if (!readPoint(c.body, light->position)) return fail(c, "light cut short");
    if (c.body.canRead(6 + 12)) {
        c.body.skip(6);
        readColor(c.body, light->color);
    }
    if (!walkBody(c, Pass::Fill)) return false;
    ++fill_.lights;
    return true;
}

bool SceneReader::readSpotlight(Chunk& c) {
    Light* light = current(scene_.lights, fill_.lights);
    if (light == nullptr) return fail(c, "spotlight outside a light");
    if (!readPoint(c.body, light->spotTarget) || !c.body.readF32(light->hotspot) ||
        !c.body.readF32(light->falloff))
        return fail(c, "spotlight cut short");
    return walkBody(c, Pass::Fill);
}

bool SceneReader::readLightRange(Chunk& c, bool outer) {
    Light* light = current(scene_.lights, fill_.lights);
    if (light == nullptr) return fail(c, "light range outside a light");
    if (!c.body.readF32(outer ? light->outerRange : light->innerRange)) return fail(c, "light range cut short");
    return walkBody(c, Pass::Fill);
}

// The camera fill counter moves on before the sub-chunks are walked; none of them is handled
// (the range chunks among them are skipped by their length).
bool SceneReader::readCamera(Chunk& c) {
    scene_.cameraStore.push_back(std::make_unique<Camera>());
    Camera* camera = scene_.cameraStore.back().get();
    if (!put(c, scene_.records, fill_.records, static_cast<SceneRecord*>(camera), "records") ||
        !put(c, scene_.cameras, fill_.cameras, camera, "cameras"))
        return false;
    if (!readPoint(c.body, camera->position) || !readPoint(c.body, camera->target) ||
        !c.body.readF32(camera->roll) || !c.body.readF32(camera->lens))
        return fail(c, "camera cut short");
    camera->fieldOfView = lensToFieldOfView(camera->lens);
    ++fill_.cameras;
    return walkBody(c, Pass::Fill);
}

bool SceneReader::readMaterialBlock(Chunk& c) {
    if (!walkBody(c, Pass::Fill)) return false;
    if (partialAndCut(c)) return fail(c, "the file ends inside it");
    const Material* material = current(scene_.materials, fill_.materials);
    if (material == nullptr) return fail(c, "material block without a material name chunk");
    materialNames_.add(material->name, fill_.materials);
    ++fill_.materials;
    return true;
}

bool SceneReader::readMaterialName(Chunk& c) {
    scene_.materialStore.push_back(std::make_unique<Material>());
    Material* material = scene_.materialStore.back().get();
    if (!put(c, scene_.materials, fill_.materials, material, "materials")) return false;
    material->name = c.body.readName(kMaxNameBytes);
    return true;
}

// The colour sub-chunk sets the scratch colour, which is then copied: a colour chunk without
// a recognised sub-chunk takes whatever colour was read before.
bool SceneReader::readMaterialColor(Chunk& c, Fcol Material::*field) {
    if (!walkBody(c, Pass::Fill)) return false;
    Material* material = currentMaterial(c);
    if (material == nullptr) return false;
    material->*field = scratchColor_;
    return true;
}

bool SceneReader::readMaterialTransparency(Chunk& c) {
    if (!walkBody(c, Pass::Fill)) return false;
    Material* material = currentMaterial(c);
    if (material == nullptr) return false;
    material->transparency = scratchPercent_;
    return true;
}

// The map file name sub-chunk writes the entry's index through mapIndexTarget; a map without
// one stays unset.
bool SceneReader::readMap(Chunk& c, TextureEntry* Material::*field) {
    Material* material = currentMaterial(c);
    if (material == nullptr) return false;
    int32_t index = -1;
    int32_t* const outer = mapIndexTarget_;
    mapIndexTarget_ = &index;
    const bool ok = walkBody(c, Pass::Fill);
    mapIndexTarget_ = outer;
    if (!ok) return false;
    if (index >= 0) material->*field = scene_.textures[index];
    return true;
}

// Equal names (byte for byte, so case matters) share one entry.
bool SceneReader::readMapFileName(Chunk& c) {
    std::string name = c.body.readName(kMaxNameBytes);
    int32_t index = mapFileNames_.find(name);
    if (index < 0) {
        scene_.textureStore.push_back(std::make_unique<TextureEntry>());
        TextureEntry* entry = scene_.textureStore.back().get();
        entry->index = fill_.textures;
        entry->fileName = std::move(name);
        if (!put(c, scene_.textures, fill_.textures, entry, "map file names")) return false;
        mapFileNames_.add(entry->fileName, fill_.textures);
        index = fill_.textures++;
    }
    // Outside a map chunk the entry is registered and no material takes it.
    if (mapIndexTarget_ != nullptr) *mapIndexTarget_ = index;
    return walkBody(c, Pass::Fill);
}

}  // namespace player
