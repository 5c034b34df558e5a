/*
 * Manages each renderer's material slots and the copying of renderers between object hierarchies.
 * The flags in own_ run parallel to materials_ and mark slots already holding a private copy,
 * which is what makes copying on first access happen once.
 */
#include "platform/MeshRenderer.h"

namespace Morva::Platform {

const std::shared_ptr<Material>& MeshRenderer::sharedMaterial(size_t i) const {
    static const std::shared_ptr<Material> none;
    return i < materials_.size() ? materials_[i] : none;
}

void MeshRenderer::setSharedMaterial(size_t i, std::shared_ptr<Material> material) {
    // Growing fills the gap with null: setting slot 2 of an empty list leaves slots 0 and 1
    // without a material.
    if (i >= materials_.size()) {
        materials_.resize(i + 1);
        own_.resize(i + 1, false);
    }
    materials_[i] = std::move(material);
    own_[i] = false;
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    own_.assign(materials_.size(), false);
}

Material* MeshRenderer::material(size_t i) {
    if (i >= materials_.size() || !materials_[i]) return nullptr;
    // Later calls return the same copy, so changes persist and the name gets its suffix once.
    if (!own_[i]) {
        auto copy = materials_[i]->clone();
        copy->name += " (Instance)";
        materials_[i] = std::move(copy);
        own_[i] = true;
    }
    return materials_[i].get();
}

void MeshRenderer::copyInto(MeshRenderer& other) const {
    other.mesh = mesh;
    other.enabled = enabled;
    // A copy shares the materials it was made with; its own copies come on its first access.
    other.materials_.clear();
    // Private copies are cloned again so that the two renderers never edit one material; shared
    // ones stay shared.
    for (size_t i = 0; i < materials_.size(); ++i)
        other.materials_.push_back(own_[i] && materials_[i] ? materials_[i]->clone() : materials_[i]);
    other.own_ = own_;
}

std::unique_ptr<Component> MeshRenderer::clone() const {
    auto r = std::make_unique<MeshRenderer>();
    copyInto(*r);
    return r;
}

// bones and rootBone still point into the source hierarchy until remapObjects() runs.
std::unique_ptr<Component> SkinnedMeshRenderer::clone() const {
    auto r = std::make_unique<SkinnedMeshRenderer>();
    copyInto(*r);
    r->bones = bones;
    r->rootBone = rootBone;
    return r;
}

// Objects absent from the map keep their old pointer.
void SkinnedMeshRenderer::remapObjects(const ObjectMap& map) {
    for (auto& b : bones) {
        auto it = map.find(b);
        if (it != map.end()) b = it->second;
    }
    if (auto it = map.find(rootBone); rootBone && it != map.end()) rootBone = it->second;
}

} // namespace Morva::Platform
