#pragma once
// A model template without a file whose meshes carry materials named "m00", "m01", ...: for the
// material look-ups of model definitions. Needs the scene bridge's roots (BridgeRoots.h).
#include "host/adapter/Model.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"

#include <cstdio>
#include <memory>

namespace Morva::Test {

inline std::shared_ptr<BrisalGfx::ModelData> modelOfMaterials(int n) {
    auto model = BrisalGfx::ModelData::load("res/test/materials.fbx");
    Platform::SceneObject* root = model->object();
    if (!root) return model;
    for (int i = 0; i < n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "m%02d", i);
        auto* r = root->createChild(name)->addComponent<Platform::MeshRenderer>();
        auto material = std::make_shared<Platform::Material>();
        material->name = name;
        r->setSharedMaterials({material});
    }
    return model;
}

} // namespace Morva::Test
