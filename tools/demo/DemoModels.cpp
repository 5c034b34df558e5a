/*
 * Builds the demo's models and motions as assimp scenes in memory and returns each as the bytes of
 * an ASCII FBX file. Shapes are lists of boxes that boxMesh turns into meshes; only the sky dome
 * computes its own vertices. Static objects go through meshModel, the hero through heroScene and
 * motions through motionFile, and all end in exportScene, which also frees the scene. Box weights,
 * skeleton nodes and animation channels refer to bones by index in kBones, so its order must stay
 * in step with them. A failed export or an unknown motion name gives an empty vector.
 */
#include "demo/DemoModels.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

namespace Morva::Demo {

namespace {

// The centre is in the model's space, not relative to the bone, and size is the full extent along
// each axis.
struct Box {
    aiVector3D centre, size;
    int bone; // index in the skeleton, -1 for none
};

// Parents must stand before their children in the table, because addSkeleton looks up the parent's
// node while it creates the child.
struct BoneDef {
    const char* name;
    int parent; // -1: under the model's root
    aiVector3D position;
};

// The hero's skeleton in its rest pose, positions relative to the parent.
const BoneDef kBones[] = {
    {"hips", -1, {0, 0.9f, 0}},        {"spine", 0, {0, 0.2f, 0}},     {"head", 1, {0, 0.45f, 0}},
    {"arm_l", 1, {0.3f, 0.4f, 0}},     {"arm_r", 1, {-0.3f, 0.4f, 0}}, {"leg_l", 0, {0.12f, -0.05f, 0}},
    {"leg_r", 0, {-0.12f, -0.05f, 0}},
};
// Must equal the number of entries in kBones; it sizes the node and bone arrays and bounds the
// loops over the table.
constexpr int kBoneCount = 7;

// Adds up the offsets from the bone to the root. The sum is enough because the rest pose has no
// rotations: the head is at 0.45 + 0.2 + 0.9 = 1.55 in y.
aiVector3D restPosition(int bone) {
    aiVector3D p;
    for (int b = bone; b >= 0; b = kBones[b].parent)
        p += kBones[b].position;
    return p;
}

// The caller receives a raw pointer and must hand it to a scene, which then deletes it.
// AddProperty copies the values, so the locals may go out of scope.
aiMaterial* material(const char* name, aiColor4D colour) {
    auto* m = new aiMaterial;
    aiString n(name);
    m->AddProperty(&n, AI_MATKEY_NAME);
    m->AddProperty(&colour, 1, AI_MATKEY_COLOR_DIFFUSE);
    return m;
}

// A material whose colour is multiplied by the picture `texture` (a file beside the model or in
// its "texture" folder).
aiMaterial* texturedMaterial(const char* name, const char* texture) {
    // White leaves the picture's own colours unchanged when the two are multiplied.
    aiMaterial* m = material(name, {1, 1, 1, 1});
    aiString file(texture);
    m->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
    return m;
}

// Boxes as one mesh, 24 vertices a box with flat normals; skinned to their bones when `skinned`.
// With a texture size each face shows that much of the texture (1 x 1: all of it; 0: no
// texture coordinates).
aiMesh* boxMesh(const char* name, const std::vector<Box>& boxes, unsigned materialIndex, bool skinned,
                aiVector2D uvs = {0, 0}) {
    auto* m = new aiMesh;
    m->mName = name;
    m->mMaterialIndex = materialIndex;
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // Corners are not shared between faces, since each face needs its own normal: 6 faces of 4
    // vertices, and two triangles a face make the 12 below. The skin weights rely on this fixed 24
    // per box.
    const unsigned n = static_cast<unsigned>(boxes.size() * 24);
    m->mNumVertices = n;
    m->mVertices = new aiVector3D[n];
    m->mNormals = new aiVector3D[n];
    m->mNumFaces = static_cast<unsigned>(boxes.size() * 12);
    m->mFaces = new aiFace[m->mNumFaces];
    // Only the x part decides whether coordinates are written, so a textured mesh needs uvs.x
    // above 0.
    if (uvs.x > 0) {
        m->mTextureCoords[0] = new aiVector3D[n];
        m->mNumUVComponents[0] = 2;
    }
    const aiVector3D axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    unsigned v = 0, f = 0;
    for (const Box& box : boxes) {
        for (const aiVector3D& nrm : axes) {
            // Two axes across the face, turning counter-clockwise seen from outside.
            aiVector3D u = std::abs(nrm.y) > 0.5f ? aiVector3D(1, 0, 0) : aiVector3D(0, 1, 0);
            // For the +x face, u is +y and w is x × y = +z, and u × w is +x again. That holds for
            // all six normals and keeps the winding outward.
            aiVector3D w = nrm ^ u; // cross product
            const float su[4] = {-1, 1, 1, -1}, sw[4] = {-1, -1, 1, 1};
            unsigned first = v;
            for (int k = 0; k < 4; ++k) {
                // Each component of d is +1 or -1, so half the size times d reaches a corner: a
                // width of 0.4 gives the centre ± 0.2.
                aiVector3D d = nrm + u * su[k] + w * sw[k];
                m->mVertices[v] =
                    box.centre + aiVector3D(d.x * box.size.x, d.y * box.size.y, d.z * box.size.z) * 0.5f;
                m->mNormals[v] = nrm;
                if (uvs.x > 0)
                    m->mTextureCoords[0][v] = {uvs.x * (su[k] + 1) / 2, uvs.y * (sw[k] + 1) / 2, 0};
                ++v;
            }
            // (u × w) = nrm, so 0-1-2 turns counter-clockwise about nrm.
            for (int t = 0; t < 2; ++t) {
                aiFace& face = m->mFaces[f++];
                face.mNumIndices = 3;
                face.mIndices = t == 0 ? new unsigned[3]{first, first + 1, first + 2}
                                       : new unsigned[3]{first, first + 2, first + 3};
            }
        }
    }
    // Every bone of the skeleton is listed in each skinned mesh, even one that moves none of its
    // boxes; such a bone gets zero weights.
    if (skinned) {
        m->mNumBones = kBoneCount;
        m->mBones = new aiBone*[kBoneCount];
        for (int b = 0; b < kBoneCount; ++b) {
            auto* bone = new aiBone;
            bone->mName = kBones[b].name;
            // Takes a vertex from model space into the bone's own space. With no rotation or scale
            // in the rest pose, the inverse is just the negated rest position, (0, -1.55, 0) for
            // the head.
            bone->mOffsetMatrix = aiMatrix4x4(aiVector3D(1, 1, 1), aiQuaternion(), -restPosition(b));
            std::vector<aiVertexWeight> weights;
            // Box i owns vertices i * 24 to i * 24 + 23, and all follow one bone with full weight,
            // so boxes stay rigid and do not bend at joints. A box with bone -1 would get no
            // weight here.
            for (size_t i = 0; i < boxes.size(); ++i)
                if (boxes[i].bone == b)
                    for (unsigned k = 0; k < 24; ++k)
                        weights.push_back({static_cast<unsigned>(i * 24 + k), 1.0f});
            bone->mNumWeights = static_cast<unsigned>(weights.size());
            bone->mWeights = new aiVertexWeight[weights.size() ? weights.size() : 1];
            std::copy(weights.begin(), weights.end(), bone->mWeights);
            m->mBones[b] = bone;
        }
    }
    return m;
}

// Sets only the link up to the parent. The node must also be put in the parent's child list with
// setChildren or addChildren; otherwise it is neither exported nor deleted with the scene.
aiNode* node(const char* name, aiNode* parent, aiVector3D position = {}, aiVector3D scale = {1, 1, 1}) {
    auto* n = new aiNode(name);
    n->mTransformation = aiMatrix4x4(scale, aiQuaternion(), position);
    n->mParent = parent;
    return n;
}

// Replaces the child array without freeing an earlier one or setting the children's parent, so
// gather all children first and call it once for each node.
void setChildren(aiNode* parent, const std::vector<aiNode*>& children) {
    parent->mNumChildren = static_cast<unsigned>(children.size());
    parent->mChildren = new aiNode*[children.size()];
    std::copy(children.begin(), children.end(), parent->mChildren);
}

// The numbers are indices into the scene's mMeshes, which may be filled later but must match by
// the time of export.
void setMeshes(aiNode* n, std::initializer_list<unsigned> meshes) {
    n->mNumMeshes = static_cast<unsigned>(meshes.size());
    n->mMeshes = new unsigned[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), n->mMeshes);
}

// The skeleton below `model`.
void addSkeleton(aiNode* model, std::vector<aiNode*>& modelChildren) {
    // The table is walked twice: first to create the nodes and sort them under their parents, then
    // to store each finished child list. Root bones go to modelChildren instead, so that the
    // caller can add mesh nodes before setting the model's children.
    aiNode* bones[kBoneCount];
    std::vector<std::vector<aiNode*>> children(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b) {
        aiNode* parent = kBones[b].parent < 0 ? model : bones[kBones[b].parent];
        bones[b] = node(kBones[b].name, parent, kBones[b].position);
        if (kBones[b].parent < 0)
            modelChildren.push_back(bones[b]);
        else
            children[static_cast<size_t>(kBones[b].parent)].push_back(bones[b]);
    }
    for (int b = 0; b < kBoneCount; ++b)
        if (!children[static_cast<size_t>(b)].empty())
            setChildren(bones[b], children[static_cast<size_t>(b)]);
}

// Takes the scene over and deletes it on return, with its nodes, meshes, materials and animations.
// An empty result means that the export failed.
std::vector<std::uint8_t> exportScene(std::unique_ptr<aiScene> scene) {
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "fbxa");
    if (!blob) return {};
    // The blob belongs to the exporter and dies with it, so its bytes are copied out before
    // returning.
    const auto* data = static_cast<const std::uint8_t*>(blob->data);
    return {data, data + blob->size};
}

// Gives back a scene whose root has the single child `model`. That node belongs to the scene, so
// the pointer is valid only as long as the scene lives, and its children are still to be set.
std::unique_ptr<aiScene> newScene(const char* modelName, aiNode*& model) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("RootNode");
    model = node(modelName, scene->mRootNode, {}, {0.01f, 0.01f, 0.01f});
    setChildren(scene->mRootNode, {model});
    return scene;
}

// A positive angle turns +y towards +z, and so a hanging limb (-y) towards -z. The hero faces +z,
// so an arm at -90 points straight ahead while a spine at +8 leans forward.
aiQuaternion turnX(float degrees) {
    return aiQuaternion(aiVector3D(1, 0, 0), degrees * std::numbers::pi_v<float> / 180.0f);
}

// A model without a skeleton: one node per mesh, named as the mesh, under the model's root.
std::vector<std::uint8_t> meshModel(const char* modelName, std::vector<aiMaterial*> materials,
                                    std::vector<aiMesh*> meshes) {
    // The scene takes over the materials and meshes passed in. Each mesh's material index counts
    // within `materials`, so the order of that list matters.
    aiNode* model = nullptr;
    auto scene = newScene(modelName, model);
    std::vector<aiNode*> children;
    for (unsigned i = 0; i < meshes.size(); ++i) {
        aiNode* n = node(meshes[i]->mName.C_Str(), model);
        setMeshes(n, {i});
        children.push_back(n);
    }
    setChildren(model, children);
    scene->mNumMaterials = static_cast<unsigned>(materials.size());
    scene->mMaterials = new aiMaterial*[materials.size()];
    std::copy(materials.begin(), materials.end(), scene->mMaterials);
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
    return exportScene(std::move(scene));
}

} // namespace

namespace {

// The hero: its skeleton and two skinned meshes, "body" and "face".
std::unique_ptr<aiScene> heroScene() {
    aiNode* model = nullptr;
    auto scene = newScene("hero", model);
    std::vector<aiNode*> children;
    addSkeleton(model, children);
    // The mesh nodes are siblings of the skeleton and stay at the model's origin, because the
    // boxes are already given in model space.
    aiNode* body = node("body", model);
    setMeshes(body, {0});
    aiNode* face = node("face", model);
    setMeshes(face, {1});
    children.push_back(body);
    children.push_back(face);
    setChildren(model, children);

    scene->mNumMaterials = 2;
    // The order matches the material indices given to boxMesh below: 0 for the cloth, 1 for the
    // skin.
    scene->mMaterials = new aiMaterial* [2] {
        material("cloth", {0.25f, 0.35f, 0.85f, 1}), material("skin", {0.95f, 0.78f, 0.62f, 1})
    };
    // Each limb's box starts at its joint, so it swings from there: the arms reach from 1.5, the
    // height of the arm bones, down to 1.22 - 0.28 = 0.94.
    const std::vector<Box> cloth = {
        {{0, 0.95f, 0}, {0.4f, 0.22f, 0.24f}, 0},      {{0, 1.3f, 0}, {0.46f, 0.55f, 0.26f}, 1},
        {{0.3f, 1.22f, 0}, {0.12f, 0.56f, 0.12f}, 3},  {{-0.3f, 1.22f, 0}, {0.12f, 0.56f, 0.12f}, 4},
        {{0.12f, 0.42f, 0}, {0.16f, 0.86f, 0.16f}, 5}, {{-0.12f, 0.42f, 0}, {0.16f, 0.86f, 0.16f}, 6},
    };
    // The small second box juts out of the head's front, to z 0.19 against 0.15, and shows which
    // way the hero faces.
    const std::vector<Box> skin = {{{0, 1.75f, 0}, {0.3f, 0.32f, 0.3f}, 2},
                                   {{0, 1.72f, 0.16f}, {0.08f, 0.08f, 0.06f}, 2}};
    scene->mNumMeshes = 2;
    scene->mMeshes = new aiMesh* [2] { boxMesh("body", cloth, 0, true), boxMesh("face", skin, 1, true) };
    return scene;
}

// One bone's keys in a clip: a position and a rotation at each time.
struct BoneKeys {
    int bone;
    // The three lists run in parallel and must be equally long; motionFile takes the key count
    // from the times alone.
    std::vector<float> times;
    std::vector<aiVector3D> positions;
    std::vector<aiQuaternion> rotations;
};

// A motion file of the hero's skeleton with one clip of `duration` seconds (keys in seconds).
std::vector<std::uint8_t> motionFile(const std::string& name, float duration, const std::vector<BoneKeys>& channels) {
    aiNode* model = nullptr;
    auto scene = newScene(name.c_str(), model);
    std::vector<aiNode*> children;
    addSkeleton(model, children);
    setChildren(model, children);

    auto* anim = new aiAnimation;
    anim->mName = name;
    // One tick a second makes the key times and the duration plain seconds.
    anim->mTicksPerSecond = 1;
    anim->mDuration = duration;
    anim->mNumChannels = static_cast<unsigned>(channels.size());
    anim->mChannels = new aiNodeAnim*[channels.size()];
    for (size_t c = 0; c < channels.size(); ++c) {
        const BoneKeys& keys = channels[c];
        auto* ch = new aiNodeAnim;
        // A channel finds its node by name, so the motion file repeats the skeleton under the same
        // bone names. Bones without a channel, such as the head, keep their rest transform.
        ch->mNodeName = kBones[keys.bone].name;
        const unsigned n = static_cast<unsigned>(keys.times.size());
        ch->mNumPositionKeys = ch->mNumRotationKeys = ch->mNumScalingKeys = n;
        ch->mPositionKeys = new aiVectorKey[n];
        ch->mRotationKeys = new aiQuatKey[n];
        ch->mScalingKeys = new aiVectorKey[n];
        for (unsigned k = 0; k < n; ++k) {
            // A key replaces the node's whole local position and is not added to it, so callers
            // start from the bone's offset in kBones.
            ch->mPositionKeys[k] = aiVectorKey(keys.times[k], keys.positions[k]);
            ch->mRotationKeys[k] = aiQuatKey(keys.times[k], keys.rotations[k]);
            ch->mScalingKeys[k] = aiVectorKey(keys.times[k], aiVector3D(1, 1, 1));
        }
        anim->mChannels[c] = ch;
    }
    scene->mNumAnimations = 1;
    scene->mAnimations = new aiAnimation* [1] { anim };
    // The exporter writes no file without a material.
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial* [1] { material("none", {1, 1, 1, 1}) };
    return exportScene(std::move(scene));
}

} // namespace

std::vector<std::uint8_t> heroModel() {
    return exportScene(heroScene());
}

// Samples a sine into nine poses and then turns every pose into one key for each moving bone.
std::vector<std::uint8_t> heroMotion(const std::string& name) {
    struct Pose {
        float time;
        float legs, arms, bob;
    };
    std::vector<Pose> poses;
    float duration = 0;
    if (name == "walk") {
        duration = 1;
        // The ninth pose falls at the clip's end and repeats the first, so the loop closes without
        // a jump.
        for (int k = 0; k <= 8; ++k) {
            float t = k / 8.0f, s = std::sin(t * 2 * std::numbers::pi_v<float>);
            // At a quarter second s is 1: the left leg is at 30, the left arm at -25 and the hips
            // are at their lowest. At t = 0 the legs pass each other and the hips are 0.03 up, so
            // the body rises twice in a cycle.
            poses.push_back(
                {t, 30 * s, -25 * s, 0.03f * std::abs(std::cos(t * 2 * std::numbers::pi_v<float>))});
        }
    } else if (name == "idle") {
        duration = 2;
        for (int k = 0; k <= 8; ++k) {
            // Times run from 0 to 2 in quarter seconds, and the sine makes one full turn over
            // them: the hips are 0.01 up at 0.5 s and 0.01 down at 1.5 s.
            float t = k / 4.0f, s = std::sin(t * std::numbers::pi_v<float>);
            poses.push_back({t, 0, 4 * s, 0.01f * s});
        }
    } else {
        return {};
    }
    // Hips bob; legs and arms swing about x, each side against the other.
    struct Channel {
        int bone;
        std::function<float(const Pose&)> angle;
    };
    const std::vector<Channel> channels = {
        {0, [](const Pose&) { return 0.0f; }},      {3, [](const Pose& p) { return p.arms; }},
        {4, [](const Pose& p) { return -p.arms; }}, {5, [](const Pose& p) { return p.legs; }},
        {6, [](const Pose& p) { return -p.legs; }},
    };
    std::vector<BoneKeys> keys;
    for (const Channel& channel : channels) {
        BoneKeys& k = keys.emplace_back(BoneKeys{channel.bone, {}, {}, {}});
        for (const Pose& p : poses) {
            aiVector3D pos = kBones[channel.bone].position;
            if (channel.bone == 0) pos.y += p.bob;
            k.times.push_back(p.time);
            k.positions.push_back(pos);
            k.rotations.push_back(turnX(channel.angle(p)));
        }
    }
    return motionFile(name, duration, keys);
}

// The parts overlap a little so that no gap shows: the trunk ends at 1.2 and the crown starts at
// 1.15, with its upper box starting at 1.95, inside the lower one that ends at 2.05.
std::vector<std::uint8_t> treeModel() {
    return meshModel(
        "tree", {material("bark", {0.45f, 0.3f, 0.18f, 1}), material("leaves", {0.2f, 0.6f, 0.25f, 1})},
        {boxMesh("trunk", {{{0, 0.6f, 0}, {0.25f, 1.2f, 0.25f}, -1}}, 0, false),
         boxMesh("crown", {{{0, 1.6f, 0}, {1.1f, 0.9f, 1.1f}, -1}, {{0, 2.2f, 0}, {0.7f, 0.5f, 0.7f}, -1}}, 1,
                 false)});
}

// The walls are 2.9 wide, just inside the three cells, while the lower roof box spans 3.2 and
// forms the eaves. The boxes stack exactly: walls to 2.2, roof to 2.8, ridge to 3.1.
std::vector<std::uint8_t> houseModel() {
    return meshModel(
        "house", {material("plaster", {0.9f, 0.85f, 0.75f, 1}), material("tiles", {0.6f, 0.2f, 0.15f, 1})},
        {boxMesh("walls", {{{0, 1.1f, 0}, {2.9f, 2.2f, 2.9f}, -1}}, 0, false),
         boxMesh("roof", {{{0, 2.5f, 0}, {3.2f, 0.6f, 3.2f}, -1}, {{0, 2.95f, 0}, {2.0f, 0.3f, 2.0f}, -1}}, 1,
                 false)});
}

// The box is off centre on purpose of its footprint: x and z run from -0.5 to 1.5 and y from 0 to
// 1, so the origin lies half a unit in from the low corner.
std::vector<std::uint8_t> platformModel() {
    return meshModel("platform", {material("wood", {0.55f, 0.4f, 0.25f, 1})},
                     {boxMesh("deck", {{{0.5f, 0.5f, 0.5f}, {2.0f, 1.0f, 2.0f}, -1}}, 0, false)});
}

// Two basin walls take the full 0.96 and the other two, 0.72 long, fit between them without
// overlapping. The water reaches 0.01 into the walls and stays below the rim, at 0.32 against 0.4.
// The lamp's coordinates 0.25 x 0.5 cover one frame of a 4 x 2 grid.
std::vector<std::uint8_t> fountainModel() {
    return meshModel(
        "fountain",
        {material("stone", {0.62f, 0.62f, 0.66f, 1}), texturedMaterial("water", "fountain_water.png"),
         texturedMaterial("lamp", "fountain_lamp.png")},
        {boxMesh("basin",
                 {{{0, 0.2f, 0.42f}, {0.96f, 0.4f, 0.12f}, -1},
                  {{0, 0.2f, -0.42f}, {0.96f, 0.4f, 0.12f}, -1},
                  {{0.42f, 0.2f, 0}, {0.12f, 0.4f, 0.72f}, -1},
                  {{-0.42f, 0.2f, 0}, {0.12f, 0.4f, 0.72f}, -1},
                  {{0, 0.9f, 0}, {0.14f, 1.4f, 0.14f}, -1}},
                 0, false),
         boxMesh("water", {{{0, 0.3f, 0}, {0.74f, 0.04f, 0.74f}, -1}}, 1, false, {1, 1}),
         boxMesh("lamp", {{{0, 1.75f, 0}, {0.36f, 0.36f, 0.36f}, -1}}, 2, false, {0.25f, 0.5f})});
}

// The board's front is at z 0.08 and the post's at 0.05, so the board covers the post's top when
// seen from +z.
std::vector<std::uint8_t> signModel() {
    return meshModel("sign",
                     {material("post", {0.4f, 0.28f, 0.16f, 1}), texturedMaterial("board", "sign_board.png")},
                     {boxMesh("post", {{{0, 0.5f, 0}, {0.1f, 1.0f, 0.1f}, -1}}, 0, false),
                      boxMesh("board", {{{0, 1.05f, 0.06f}, {0.9f, 0.5f, 0.04f}, -1}}, 1, false, {1, 1})});
}

std::vector<std::uint8_t> skyDomeModel() {
    // A sphere of 24 x 12 quads, its colour by height: pale grey at the horizon, a dull blue at
    // the top and a darker grey below.
    constexpr int kAround = 24, kRings = 12;
    constexpr float kRadius = 300;
    const float pi = std::numbers::pi_v<float>;
    // `up` is the y of the unit direction, from -1 to 1. Straight up gives (0.40, 0.50, 0.68) and
    // straight down (0.42, 0.44, 0.48).
    auto colourAt = [](float up) -> aiColor4D {
        if (up >= 0) return {0.78f - 0.38f * up, 0.8f - 0.3f * up, 0.84f - 0.16f * up, 1};
        return {0.6f + 0.18f * up, 0.62f + 0.18f * up, 0.66f + 0.18f * up, 1};
    };
    auto* m = new aiMesh;
    m->mName = "dome";
    m->mMaterialIndex = 0;
    m->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // One extra column repeats the first at the full turn, and rings count both poles, which makes
    // 25 * 13 = 325 vertices. Every quad can then use a + 1 and r + 1 without wrapping round.
    const unsigned n = (kAround + 1) * (kRings + 1);
    m->mNumVertices = n;
    m->mVertices = new aiVector3D[n];
    m->mNormals = new aiVector3D[n];
    m->mColors[0] = new aiColor4D[n];
    for (int r = 0; r <= kRings; ++r)
        for (int a = 0; a <= kAround; ++a) {
            const float polar = pi * static_cast<float>(r) / kRings;
            const float turn = 2 * pi * static_cast<float>(a) / kAround;
            const aiVector3D d{std::sin(polar) * std::cos(turn), std::cos(polar),
                               std::sin(polar) * std::sin(turn)};
            const unsigned i = static_cast<unsigned>(r * (kAround + 1) + a);
            m->mVertices[i] = d * kRadius;
            // Normals point to the centre, towards a viewer inside.
            m->mNormals[i] = -d;
            m->mColors[0][i] = colourAt(d.y);
        }
    m->mNumFaces = kAround * kRings * 2;
    m->mFaces = new aiFace[m->mNumFaces];
    unsigned f = 0;
    for (int r = 0; r < kRings; ++r)
        for (int a = 0; a < kAround; ++a) {
            // j is the vertex on the next ring below i: for the first quad i is 0 and j is 25. In
            // the rings at the poles one triangle of each quad shrinks to nothing.
            const unsigned i = static_cast<unsigned>(r * (kAround + 1) + a), j = i + kAround + 1;
            for (int t = 0; t < 2; ++t) {
                aiFace& face = m->mFaces[f++];
                face.mNumIndices = 3;
                // Turning clockwise seen from outside: the inside is the front.
                face.mIndices = t == 0 ? new unsigned[3]{i, i + 1, j} : new unsigned[3]{i + 1, j + 1, j};
            }
        }
    // The white material lets the vertex colours stand as they are.
    return meshModel("sky", {material("sky", {1, 1, 1, 1})}, {m});
}

// ---- The 3D battle's models ----

namespace {

// A pose of the armed hero: the swing of the legs (each against the other), the arms' and the
// spine's pitch and the hips' (negative: forward; the hips at -90 lie on the back), all in
// degrees, and the hips raised by `bob` and lowered by `drop`.
struct BattlePose {
    float time;
    // The defaults are the fighting stance, with the hips slightly lowered.
    float legs = 0, armR = -40, armL = -15, spine = 8, hips = 0, bob = 0, drop = 0.05f;
};

// Poses are in order of time, from 0 to exactly `duration`, and motionFile relies on the table for
// this without checking it.
struct BattleClip {
    const char* name;
    float duration;
    bool once;
    std::vector<BattlePose> poses;
};

// Legs, hips and bob keep their default of 0; callers that need them set them on the result.
BattlePose pose(float time, float armR, float armL, float spine, float drop = 0.05f) {
    BattlePose p{time};
    p.armR = armR;
    p.armL = armL;
    p.spine = spine;
    p.drop = drop;
    return p;
}

// A stride of `duration` seconds: legs and the free arm swing by `swing` degrees, the sword arm
// less, the body leaning by `lean`.
std::vector<BattlePose> stride(float duration, float swing, float lean) {
    std::vector<BattlePose> poses;
    for (int k = 0; k <= 8; ++k) {
        const float t = k / 8.0f, s = std::sin(t * 2 * std::numbers::pi_v<float>);
        // With duration 0.6 and swing 45, the pose at a quarter of the way has time 0.15, the left
        // leg at 45, the left arm at -36 and the sword arm at -44.
        BattlePose p = pose(t * duration, -35 - 0.2f * swing * s, -0.8f * swing * s, lean, 0);
        p.legs = swing * s;
        p.bob = 0.03f * std::abs(std::cos(t * 2 * std::numbers::pi_v<float>));
        poses.push_back(p);
    }
    return poses;
}

// The drop of 0.77 leaves the hips at 0.9 - 0.77 = 0.13, half the torso's depth, so the back rests
// on the ground.
BattlePose lying(float time) {
    BattlePose p = pose(time, -170, -170, 0, 0.77f);
    p.hips = -90;
    return p;
}

// The one table behind the names, the play-once flags and the motion files. It is built at the
// first call and never changed, so pointers into it stay valid.
const std::vector<BattleClip>& battleClips() {
    static const std::vector<BattleClip> clips = [] {
        const BattlePose stance = pose(0, -40, -15, 8);
        BattlePose crouch = pose(0, -60, -60, 10, 0.15f), leap = pose(0.3f, -150, -150, -5, 0);
        // No argument of pose sets bob, so it is added here: the hips rise to 0.9 + 0.4 = 1.3 at
        // the top of the jump.
        leap.bob = 0.4f;
        BattlePose falling = pose(0.4f, -90, -90, 20, 0.4f);
        falling.hips = -40;
        // Apart from "jump", the clips not marked as once end in the pose they began with, so they
        // repeat smoothly. "KO" ends in the lying pose that "keepdown" holds, so one can follow
        // the other without a jump.
        std::vector<BattleClip> c = {
            {"wait", 2, false, {pose(0, 0, 0, 0, 0), pose(1, -4, -4, 0, 0), pose(2, 0, 0, 0, 0)}},
            {"wait2", 1.5f, false, {stance, pose(0.75f, -45, -18, 8, 0.08f), pose(1.5f, -40, -15, 8)}},
            {"walk", 1, false, stride(1, 30, 5)},
            {"run", 0.6f, false, stride(0.6f, 45, 15)},
            {"escape", 0.6f, false, stride(0.6f, 50, 20)},
            {"attack", 0.8f, true, {stance, pose(0.25f, -160, -20, -10), pose(0.45f, -20, -10, 20, 0.1f),
                                    pose(0.8f, -40, -15, 8)}},
            {"slash", 0.8f, true, {stance, pose(0.2f, -120, -30, -5), pose(0.4f, 10, -10, 25, 0.15f),
                                   pose(0.8f, -40, -15, 8)}},
            {"damage", 0.5f, true, {stance, pose(0.1f, -10, 20, -25, 0.05f), pose(0.5f, -40, -15, 8)}},
            {"guard", 1, false, {pose(0, -70, -90, 15, 0.15f), pose(0.5f, -72, -92, 15, 0.17f),
                                 pose(1, -70, -90, 15, 0.15f)}},
            {"charge", 1, false, {pose(0, -20, -20, 25, 0.2f), pose(0.5f, -25, -25, 28, 0.24f),
                                  pose(1, -20, -20, 25, 0.2f)}},
            {"skill", 1, true, {stance, pose(0.3f, -170, -170, -10), pose(0.7f, -170, -170, -10),
                                pose(1, -40, -15, 8)}},
            {"item", 0.8f, true, {stance, pose(0.3f, -40, -90, 5), pose(0.6f, -40, -90, 5), pose(0.8f, -40, -15, 8)}},
            {"happy", 1, false, {pose(0, -150, -150, -5), pose(0.5f, -120, -120, -5, 0), pose(1, -150, -150, -5)}},
            {"disappointed", 2, false, {pose(0, 0, 0, 30, 0.05f), pose(1, -5, -5, 35, 0.08f), pose(2, 0, 0, 30, 0.05f)}},
            {"KO", 0.8f, true, {stance, falling, lying(0.8f)}},
            {"keepdown", 1, false, {lying(0), lying(1)}},
            {"win", 1.2f, false, {pose(0, -170, -10, 0, 0), pose(0.6f, -160, -20, 0, 0), pose(1.2f, -170, -10, 0, 0)}},
            {"jump", 0.8f, false, {crouch, leap, pose(0.6f, -60, -60, 10, 0.15f), pose(0.8f, -40, -15, 8)}},
        };
        return c;
    }();
    return clips;
}

// Compares the exact name, case included, and returns null for an unknown one.
const BattleClip* battleClip(const std::string& name) {
    for (const BattleClip& clip : battleClips())
        if (name == clip.name) return &clip;
    return nullptr;
}

} // namespace

std::vector<std::uint8_t> armedHeroModel() {
    std::unique_ptr<aiScene> scene = heroScene();
    // The hooks sit at the hands, the ends of the arm boxes.
    for (const auto& [arm, hook] : {std::pair{"arm_r", "R_itemhook"}, std::pair{"arm_l", "L_itemhook"}}) {
        aiNode* parent = scene->mRootNode->FindNode(arm);
        if (!parent) return {};
        // The hook hangs 0.56 below the arm bone, the length of the arm box, and as the bone's
        // child it follows every swing. It is not in kBones, so it has no skin weights and no
        // keys.
        aiNode* child = node(hook, parent, {0, -0.56f, 0});
        // The scene is already built, so the child is appended with addChildren, which keeps the
        // node's child count and array in step.
        parent->addChildren(1, &child);
    }
    return exportScene(std::move(scene));
}

// Derived from the clip table and in its order, so a clip added there appears here as well.
const std::vector<std::string>& battleMotionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const BattleClip& clip : battleClips())
            all.emplace_back(clip.name);
        return all;
    }();
    return names;
}

// An unknown name gives false, the same answer as for a looping motion.
bool battleMotionPlaysOnce(const std::string& name) {
    const BattleClip* clip = battleClip(name);
    return clip && clip->once;
}

std::vector<std::uint8_t> battleMotion(const std::string& name) {
    const BattleClip* clip = battleClip(name);
    if (!clip) return {};
    // Bones: hips, spine, the left and the right arm, the legs.
    const int bones[] = {0, 1, 3, 4, 5, 6};
    std::vector<BoneKeys> keys;
    for (int bone : bones) {
        BoneKeys& k = keys.emplace_back(BoneKeys{bone, {}, {}, {}});
        for (const BattlePose& p : clip->poses) {
            aiVector3D position = kBones[bone].position;
            float angle = 0;
            switch (bone) {
            case 0:
                // Only the hips move from their rest position, carrying the whole body: "falling"
                // puts them at 0.9 - 0.4 = 0.5.
                position.y += p.bob - p.drop;
                angle = p.hips;
                break;
            case 1: angle = p.spine; break;
            case 3: angle = p.armL; break;
            case 4: angle = p.armR; break;
            case 5: angle = p.legs; break;
            // This is the right leg, bone 6, mirroring the left. Another bone added to the list
            // needs a case of its own, or it would swing like this leg.
            default: angle = -p.legs; break;
            }
            k.times.push_back(p.time);
            k.positions.push_back(position);
            k.rotations.push_back(turnX(angle));
        }
    }
    return motionFile(name, clip->duration, keys);
}

// The origin lies inside the grip, which runs from z -0.11 to 0.07, so the sword sits in the hand
// when placed at a hook without an offset. The blade runs from 0.1 to 0.9.
std::vector<std::uint8_t> swordModel() {
    return meshModel(
        "sword", {material("steel", {0.82f, 0.85f, 0.9f, 1}), material("hilt", {0.5f, 0.32f, 0.12f, 1})},
        {boxMesh("blade", {{{0, 0, 0.5f}, {0.04f, 0.1f, 0.8f}, -1}}, 0, false),
         boxMesh("grip", {{{0, 0, 0.08f}, {0.3f, 0.05f, 0.05f}, -1}, {{0, 0, -0.02f}, {0.05f, 0.05f, 0.18f}, -1}},
                 1, false)});
}

// A rigid model without bones. The head's top is at 1.6 + 0.175 = 1.775, and the eyes start at the
// head's front, z 0.25, and stand out by 0.02 so that they stay visible.
std::vector<std::uint8_t> golemModel() {
    return meshModel("golem", {material("rock", {0.5f, 0.47f, 0.42f, 1}), material("eyes", {1, 0.55f, 0.1f, 1})},
                     {boxMesh("body",
                              {{{-0.25f, 0.35f, 0}, {0.3f, 0.7f, 0.35f}, -1},
                               {{0.25f, 0.35f, 0}, {0.3f, 0.7f, 0.35f}, -1},
                               {{0, 1.05f, 0}, {0.9f, 0.75f, 0.6f}, -1},
                               {{0, 1.6f, 0.05f}, {0.45f, 0.35f, 0.4f}, -1},
                               {{-0.6f, 0.95f, 0.05f}, {0.28f, 0.9f, 0.3f}, -1},
                               {{0.6f, 0.95f, 0.05f}, {0.28f, 0.9f, 0.3f}, -1}},
                              0, false),
                      boxMesh("eyes", {{{-0.1f, 1.65f, 0.26f}, {0.08f, 0.06f, 0.02f}, -1},
                                       {{0.1f, 1.65f, 0.26f}, {0.08f, 0.06f, 0.02f}, -1}},
                              1, false)});
}

} // namespace Morva::Demo
