/*
 * Turns a model file's bytes into a ModelAsset and builds scene objects from it. import() lets
 * assimp parse the file, then flattens the node tree, reads the materials, and converts meshes and
 * clips, mirroring all of them into left-handed space on the way. Bones are tied to nodes by name,
 * so the nodes must be read before the meshes. instantiate() then walks the flat node list twice:
 * once to create the objects, once to attach renderers that share the asset's meshes and
 * materials.
 */
#include "platform/ModelImporter.h"

#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/SceneManager.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <map>

namespace Morva::Platform {

// Model files are right-handed; our space is left-handed. Every position, direction and matrix
// is mirrored in x on the way in, and triangles turn the other way round.
namespace {

Vec3 mirror(const aiVector3D& v) {
    return {-v.x, v.y, v.z};
}
// Mirroring in x keeps the x part of a rotation axis and reverses the turn about y and z. A
// quarter turn about y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), while one about x is
// unchanged.
Quat mirror(const aiQuaternion& q) {
    return Quat{q.x, -q.y, -q.z, q.w}.normalized();
}
Mat4 mirror(const aiMatrix4x4& a) {
    Mat4 m;
    // aiMatrix4x4 is row-major with column vectors: a.b4 is row 1, column 3.
    const float rows[4][4] = {{a.a1, a.a2, a.a3, a.a4},
                              {a.b1, a.b2, a.b3, a.b4},
                              {a.c1, a.c2, a.c3, a.c4},
                              {a.d1, a.d2, a.d3, a.d4}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The sign flips where exactly one of row and column is 0. A translation of (2, 3, 4)
            // in the last column becomes (-2, 3, 4), and the corner element keeps its sign because
            // it is negated twice.
            float sign = ((r == 0) != (c == 0)) ? -1.0f : 1.0f; // S * M * S with S = diag(-1, 1, 1, 1)
            m.at(r, c) = rows[r][c] * sign;
        }
    return m;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Appends the node and then its subtree, depth first, so a parent's index is always lower than its
// children's; instantiate() depends on that order.
void readNodes(const aiNode* node, int parent, ModelAsset& asset, std::map<std::string, int>& byName) {
    // The index is kept rather than a reference, because the recursive calls grow asset.nodes and
    // may move its elements.
    int index = static_cast<int>(asset.nodes.size());
    ModelAsset::Node n;
    n.name = node->mName.C_Str();
    n.parent = parent;
    aiVector3D s, p;
    aiQuaternion r;
    node->mTransformation.Decompose(s, r, p);
    n.position = mirror(p);
    n.rotation = mirror(r);
    // Scale is not mirrored: negating x before and after a scale along the axes cancels out.
    n.scale = {s.x, s.y, s.z};
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
        n.parts.push_back(static_cast<int>(node->mMeshes[i]));
    asset.nodes.push_back(std::move(n));
    // emplace keeps the first entry, so when several nodes share a name, bones bind to the one met
    // first.
    byName.emplace(asset.nodes[static_cast<size_t>(index)].name, index);
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        readNodes(node->mChildren[i], index, asset, byName);
}

std::shared_ptr<Material> readMaterial(const aiMaterial* m, const ModelAsset::Options& options) {
    auto mat = std::make_shared<Material>(options.shader);
    aiString name;
    if (m->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) mat->name = name.C_Str();
    aiColor4D c;
    // The diffuse alpha is ignored; transparency comes from the opacity value alone.
    if (m->Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) mat->color = {c.r, c.g, c.b, 1};
    float opacity = 1;
    // An opacity of 0.5 gives alpha 0.5 with blending and no depth writes, and since renderQueue
    // stays negative the material moves to the transparent queue. At 1 the opaque defaults remain.
    if (m->Get(AI_MATKEY_OPACITY, opacity) == AI_SUCCESS && opacity < 1) {
        mat->color.a = opacity;
        mat->blend = BlendMode::Alpha;
        mat->depthWrite = false;
    }
    aiString tex;
    // The resolver may be unset, and calling an empty std::function would throw, so it is tested
    // first. Without it the material simply has no texture.
    if (options.textures && m->GetTexture(aiTextureType_DIFFUSE, 0, &tex) == AI_SUCCESS && tex.length > 0)
        mat->texture = options.textures(baseName(tex.C_Str()));
    return mat;
}

} // namespace

std::shared_ptr<ModelAsset> ModelAsset::import(std::span<const std::uint8_t> bytes,
                                               std::string_view formatHint, const std::string& name,
                                               const Options& options) {
    // The importer owns the scene and frees it on return, so everything the asset keeps is copied
    // out below.
    Assimp::Importer importer;
    // With pivots not preserved, assimp folds FBX pivot transforms into the nodes instead of
    // adding helper nodes to the tree.
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
    // Four matches the number of slots in BoneWeights.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    const aiScene* scene = importer.ReadFileFromMemory(
        bytes.data(), bytes.size(),
        aiProcess_JoinIdenticalVertices | aiProcess_Triangulate | aiProcess_LimitBoneWeights |
            aiProcess_GenSmoothNormals | aiProcess_FlipUVs | aiProcess_SortByPType,
        std::string(formatHint).c_str());
    // A file without meshes (a motion: a skeleton and its clip) reads as incomplete, and is fine.
    if (!scene || !scene->mRootNode) {
        Log::error("models: " + name + " cannot be read: " + importer.GetErrorString());
        return nullptr;
    }
    auto asset = std::make_shared<ModelAsset>();
    asset->name = name;
    std::map<std::string, int> byName;
    // A file whose top node only wraps one model node (an FBX "RootNode") has that node as root.
    const aiNode* top = scene->mRootNode;
    // Only an identity node without meshes is skipped, so dropping it moves nothing. It does not
    // enter byName either, so a bone or channel with its name finds no node.
    if (top->mNumChildren == 1 && top->mNumMeshes == 0 && top->mTransformation.IsIdentity())
        top = top->mChildren[0];
    readNodes(top, -1, *asset, byName);

    // Built once and in file order, so that mMaterialIndex can index the list and meshes with the
    // same index share one Material.
    std::vector<std::shared_ptr<Material>> materials;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        materials.push_back(readMaterial(scene->mMaterials[i], options));

    for (unsigned mi = 0; mi < scene->mNumMeshes; ++mi) {
        const aiMesh* am = scene->mMeshes[mi];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = am->mName.C_Str();
        Part part;
        mesh->positions.reserve(am->mNumVertices);
        for (unsigned v = 0; v < am->mNumVertices; ++v)
            mesh->positions.push_back(mirror(am->mVertices[v]));
        if (am->HasNormals())
            for (unsigned v = 0; v < am->mNumVertices; ++v)
                mesh->normals.push_back(mirror(am->mNormals[v]));
        if (am->HasTextureCoords(0))
            for (unsigned v = 0; v < am->mNumVertices; ++v)
                mesh->uvs.push_back({am->mTextureCoords[0][v].x, am->mTextureCoords[0][v].y});
        if (am->HasVertexColors(0))
            for (unsigned v = 0; v < am->mNumVertices; ++v) {
                const aiColor4D& c = am->mColors[0][v];
                mesh->colors.push_back({c.r, c.g, c.b, c.a});
            }
        // SortByPType has split mixed meshes by primitive type, so one topology serves the whole
        // mesh.
        bool lines =
            (am->mPrimitiveTypes & aiPrimitiveType_LINE) && !(am->mPrimitiveTypes & aiPrimitiveType_TRIANGLE);
        mesh->topology = lines ? Mesh::Topology::Lines : Mesh::Topology::Triangles;
        for (unsigned f = 0; f < am->mNumFaces; ++f) {
            const aiFace& face = am->mFaces[f];
            // Mirroring reverses a triangle's winding, so the last two corners are swapped: 0, 1,
            // 2 is stored as 0, 2, 1 and still faces the same side. Line segments have no facing
            // and keep their order; faces of other sizes are dropped.
            if (face.mNumIndices == 3) {
                mesh->indices.push_back(face.mIndices[0]);
                mesh->indices.push_back(face.mIndices[2]);
                mesh->indices.push_back(face.mIndices[1]);
            } else if (lines && face.mNumIndices == 2) {
                mesh->indices.push_back(face.mIndices[0]);
                mesh->indices.push_back(face.mIndices[1]);
            }
        }
        if (am->HasBones()) {
            mesh->boneWeights.assign(am->mNumVertices, {});
            // Counts the slots filled for each vertex, since the file lists weights by bone while
            // the mesh stores them by vertex.
            std::vector<int> used(am->mNumVertices, 0);
            for (unsigned b = 0; b < am->mNumBones; ++b) {
                const aiBone* bone = am->mBones[b];
                auto it = byName.find(bone->mName.C_Str());
                // A bone without a node still gets an entry, -1, so that part.bones, bindPoses and
                // the bone numbers in the weights stay aligned.
                part.bones.push_back(it != byName.end() ? it->second : -1);
                mesh->bindPoses.push_back(mirror(bone->mOffsetMatrix));
                for (unsigned w = 0; w < bone->mNumWeights; ++w) {
                    const aiVertexWeight& vw = bone->mWeights[w];
                    // Ids outside the mesh would write past the array, and a vertex's fifth weight
                    // has no slot; both are skipped.
                    if (vw.mVertexId >= am->mNumVertices || used[vw.mVertexId] >= 4) continue;
                    auto& slot = mesh->boneWeights[vw.mVertexId];
                    int k = used[vw.mVertexId]++;
                    slot.bone[static_cast<size_t>(k)] = static_cast<std::uint16_t>(b);
                    slot.weight[static_cast<size_t>(k)] = vw.mWeight;
                }
            }
        }
        // The bounds are derived from the positions, so this comes after they are filled. The
        // version needs no bump: a new mesh starts at 1 with 0 uploaded.
        mesh->recalculateBounds();
        part.mesh = std::move(mesh);
        // An index outside the list gets a plain material with the caller's shader, so each part
        // still has exactly one material for its single sub-mesh.
        if (am->mMaterialIndex < materials.size())
            part.materials.push_back(materials[am->mMaterialIndex]);
        else
            part.materials.push_back(std::make_shared<Material>(options.shader));
        asset->parts.push_back(std::move(part));
    }

    for (unsigned ai = 0; ai < scene->mNumAnimations; ++ai) {
        const aiAnimation* an = scene->mAnimations[ai];
        // Times in the file are ticks; a file that gives no rate counts 25 ticks a second.
        double ticks = an->mTicksPerSecond > 0 ? an->mTicksPerSecond : 25.0;
        auto clip = std::make_shared<AnimationClip>();
        clip->name = an->mName.C_Str();
        // Drops the prefix up to the first bar: "Armature|Walk" becomes "Walk", and "A|B|C"
        // becomes "B|C".
        if (auto bar = clip->name.find('|'); bar != std::string::npos)
            clip->name = clip->name.substr(bar + 1);
        // Ticks become seconds here and in each key below, all with the same rate: 50 ticks in a
        // file without one last 2 seconds.
        clip->duration = static_cast<float>(an->mDuration / ticks);
        for (unsigned c = 0; c < an->mNumChannels; ++c) {
            const aiNodeAnim* na = an->mChannels[c];
            AnimationClip::Channel ch;
            // Channels keep the node's name, not an index, so a file holding only a motion can be
            // read without the model it moves.
            ch.node = na->mNodeName.C_Str();
            for (unsigned k = 0; k < na->mNumPositionKeys; ++k)
                ch.positions.push_back({static_cast<float>(na->mPositionKeys[k].mTime / ticks),
                                        mirror(na->mPositionKeys[k].mValue)});
            for (unsigned k = 0; k < na->mNumRotationKeys; ++k)
                ch.rotations.push_back({static_cast<float>(na->mRotationKeys[k].mTime / ticks),
                                        mirror(na->mRotationKeys[k].mValue)});
            for (unsigned k = 0; k < na->mNumScalingKeys; ++k) {
                const aiVector3D& s = na->mScalingKeys[k].mValue;
                ch.scales.push_back(
                    {static_cast<float>(na->mScalingKeys[k].mTime / ticks), Vec3{s.x, s.y, s.z}});
            }
            clip->channels.push_back(std::move(ch));
        }
        asset->clips.push_back(std::move(clip));
    }
    return asset;
}

// Default options mean the standard shader and no texture resolver, so the materials come out
// untextured.
std::shared_ptr<ModelAsset> ModelAsset::import(std::span<const std::uint8_t> bytes,
                                               std::string_view formatHint, const std::string& name) {
    return import(bytes, formatHint, name, Options{});
}

SceneObject* ModelAsset::instantiate(SceneObject* parent, const std::string& objectName) const {
    if (nodes.empty()) return nullptr;
    std::vector<SceneObject*> objects(nodes.size(), nullptr);
    // One pass is enough because parents precede children: objects[n.parent] is already set when a
    // child asks for it.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        SceneObject* o;
        if (n.parent < 0) {
            o = parent ? parent->createChild(objectName) : SceneManager::main().createObject(objectName);
        } else {
            o = objects[static_cast<size_t>(n.parent)]->createChild(n.name);
        }
        o->setLocalPosition(n.position);
        o->setLocalRotation(n.rotation);
        o->setLocalScale(n.scale);
        objects[i] = o;
    }
    // Renderers wait for a second pass because a bone may refer to any node, including one later
    // in the list than the node carrying the mesh.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        for (size_t k = 0; k < n.parts.size(); ++k) {
            // Part numbers come straight from the file's nodes, so those outside the list are
            // passed over.
            if (n.parts[k] < 0 || static_cast<size_t>(n.parts[k]) >= parts.size()) continue;
            const Part& part = parts[static_cast<size_t>(n.parts[k])];
            // A node with several meshes carries them on children of its own, one each.
            SceneObject* holder = n.parts.size() == 1 ? objects[i] : objects[i]->createChild(part.mesh->name);
            MeshRenderer* r;
            if (!part.bones.empty()) {
                auto* s = holder->addComponent<SkinnedMeshRenderer>();
                // Order is kept, with null for a bone that had no node, because bones[i] must
                // match bind pose i.
                for (int b : part.bones)
                    s->bones.push_back(b >= 0 ? objects[static_cast<size_t>(b)] : nullptr);
                r = s;
            } else {
                r = holder->addComponent<MeshRenderer>();
            }
            r->mesh = part.mesh;
            // Marks the materials as shared, so instances of the model use the same ones until a
            // renderer calls material().
            r->setSharedMaterials(part.materials);
        }
    }
    return objects[0];
}

} // namespace Morva::Platform
