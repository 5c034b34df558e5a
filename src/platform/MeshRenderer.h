#pragma once
// Components that show a mesh with one material per sub-mesh at their object's place.
//
// Materials are shared between the renderers of copies of one model until one of them asks for
// its own: material(i) makes, on first access, a copy of shared material i named
// "<name> (Instance)" and keeps it; sharedMaterial(i) never copies.
//
// A SkinnedMeshRenderer bends its mesh by a skeleton of scene objects: bone i of the mesh's bind
// poses follows bones[i] (objects of the same hierarchy); the GPU does the skinning.
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/SceneObject.h"

#include <memory>
#include <vector>

namespace Morva::Platform {

class MeshRenderer : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    // Drawn only while enabled and its object is active in the hierarchy.
    bool enabled = true;

    size_t materialCount() const { return materials_.size(); }
    // Null when there is no material i.
    const std::shared_ptr<Material>& sharedMaterial(size_t i = 0) const;
    void setSharedMaterial(size_t i, std::shared_ptr<Material> material);
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The renderer's own copy of material i (made on first access); null when there is none.
    Material* material(size_t i = 0);

    std::unique_ptr<Component> clone() const override;

protected:
    void copyInto(MeshRenderer& other) const;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> own_;
};

class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<SceneObject*> bones;
    // The object whose space the skinned vertices end up in (the renderer's own object when null).
    SceneObject* rootBone = nullptr;

    std::unique_ptr<Component> clone() const override;
    void remapObjects(const ObjectMap& map) override;
};

} // namespace Morva::Platform
