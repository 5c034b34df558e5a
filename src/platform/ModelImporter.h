#pragma once
// Models read by assimp (FBX and the other formats it knows) into our own form: a tree of nodes
// with meshes, materials, a skeleton and clips, from which instantiate() builds scene objects.
//
// Import joins identical vertices, triangulates, and reads clip times with the file's own ticks
// per second (a file that gives none counts 25 a second). Skinned meshes become
// SkinnedMeshRenderers whose bones are the node objects of the skeleton; each material keeps the
// file's material name and gets the shader given by the caller. Textures are asked for by the
// file name the material names (without folders) through the resolver.
#include "platform/Animation.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/SceneObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {

class ModelAsset {
public:
    struct Node {
        std::string name;
        int parent = -1; // index in nodes; -1 for the root
        Vec3 position;
        Quat rotation;
        Vec3 scale = Vec3::one();
        std::vector<int> parts; // indexes in parts
    };
    struct Part {
        std::shared_ptr<Mesh> mesh;
        std::vector<std::shared_ptr<Material>> materials; // one per sub-mesh
        std::vector<int> bones;                           // node indexes, skinned meshes only
    };
    struct Options {
        std::string shader = std::string(Material::SHADER_STANDARD);
        std::function<std::shared_ptr<Texture>(const std::string& fileName)> textures;
    };

    // Null (and a logged error naming `name`) when the bytes are not a model assimp reads.
    // `formatHint` is the file's extension ("fbx").
    static std::shared_ptr<ModelAsset> import(std::span<const std::uint8_t> bytes,
                                              std::string_view formatHint, const std::string& name,
                                              const Options& options);
    static std::shared_ptr<ModelAsset> import(std::span<const std::uint8_t> bytes,
                                              std::string_view formatHint, const std::string& name);

    std::string name;
    std::vector<Node> nodes; // parents before children; node 0 is the root
    std::vector<Part> parts;
    std::vector<std::shared_ptr<AnimationClip>> clips;

    // A new hierarchy under `parent` (top level of the active scene for null): the root object is
    // named `objectName`, its descendants after the nodes. Meshes, materials and clips are shared
    // with the asset; no Animator is added (whoever plays clips adds one).
    SceneObject* instantiate(SceneObject* parent, const std::string& objectName) const;
};

} // namespace Morva::Platform
