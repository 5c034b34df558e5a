#include "host/ModifiedModel.h"

namespace Morva::Engine {

void ModifiedModelData::init(std::shared_ptr<BrisalGfx::ModelData> data, const std::string& path) {
    model = std::move(data);
    fullPath = path;
}

void ModifiedModelData::Release() {
    if (batcher) {
        batcher->Release();
        batcher.reset();
    }
}

ModifiedModelInstance::ModifiedModelInstance(std::shared_ptr<ModifiedModelData> data)
    : modifiedModel(std::move(data)), inst(std::make_unique<BrisalGfx::ModelInstance>(modifiedModel->model)) {
    if (Platform::SceneObject* o = inst->object()) {
        auto give = [](Platform::SceneObject* s) {
            if (auto* r = s->getComponent<Platform::MeshRenderer>())
                for (size_t i = 0; i < r->materialCount(); ++i)
                    if (Platform::Material* m = r->material(i)) m->shader = DEFAULT_SHADER;
        };
        give(o);
        for (Platform::SceneObject* d : o->descendants(true))
            give(d);
    }
    for (const auto& motion : modifiedModel->motions)
        inst->addMotion(motion.name, *modifiedModel->model, static_cast<float>(motion.start),
                        static_cast<float>(motion.end), motion.loop);
    if (!modifiedModel->motions.empty()) inst->playMotion(modifiedModel->motions.front().name, 0);
}

void ModifiedModelInstance::Release() {
    if (inst) inst->Release();
}

} // namespace Morva::Engine
