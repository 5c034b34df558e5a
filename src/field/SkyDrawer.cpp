/*
 * Loads the background model of a map's sky record and turns its materials into a backdrop, then
 * redraws that model around the player. The constructor does the loading and leaves the list empty
 * on any failed check, so drawing then shows nothing. Draw relies on the projection and the player
 * offset having been set on the object beforehand. Reset hands the models back to Graphics, and
 * the destructor goes through it too.
 */
#include "field/SkyDrawer.h"

#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/resource/MapBackground.h"
#include "field/MapData.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"
#include "host/adapter/Render.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"

namespace Morva::Engine {

namespace {

// The sky draws first, writes no depth and takes neither light nor fog.
void makeBackdrop(ModifiedModelInstance& m) {
    // The number of draw infos is not known up front; the first null one ends the loop.
    for (int d = 0;; ++d) {
        BrisalGfx::DrawInfo* di = m.inst->getDrawInfo(d);
        if (!di) break;
        di->setDepthWrite(false);
        di->setCull(BrisalGfx::CULLTYPE::kBACK);
        di->setLayer(-1);
        Platform::MeshRenderer* r = m.inst->meshRendererAt(d);
        if (Platform::Material* own = r ? r->material(0) : nullptr) {
            own->depthWrite = false;
            own->shader = std::string(Platform::Material::SHADER_PARTICLE);
            own->blend = Platform::BlendMode::Opaque;
            own->cull = Platform::CullMode::None;
            own->renderQueue = Platform::Material::OPAQUE_QUEUE - 1000;
        }
        if (!r) break;
    }
}

} // namespace

SkyDrawer::SkyDrawer(MapData* owner) {
    const Common::Rom::Map* map = owner ? owner->mapRom : nullptr;
    Common::Catalog* catalog = owner ? owner->catalogInUse() : nullptr;
    if (!map || !catalog || map->bgType != Common::Rom::Map::BgType::MODEL) return;
    auto* record = catalog->getItemFromGuid<Common::Resource::MapBackground>(map->skyModel);
    if (!record) return;
    Common::FileUtil files;
    if (!files.exists(Common::FileUtil::GetFullPath(record->path))) return;
    auto model = Graphics::LoadModel(record->path);
    if (!model || !model->inst) return;
    makeBackdrop(*model);
    // Reached only with a model that has an instance, which is why Draw dereferences model->inst
    // without a check.
    skyModelList.push_back(std::move(model));
}

SkyDrawer::~SkyDrawer() {
    Reset();
}

void SkyDrawer::Reset() {
    for (auto& model : skyModelList)
        Graphics::UnloadModel(model);
    skyModelList.clear();
}

void SkyDrawer::Draw(BrisalGfx::Render& scn) {
    BrisalMath::Matrix4 keptProj, keptView;
    scn.getViewMatrix(keptProj, keptView);
    // Only the projection is swapped; the view stays the caller's, so the sky turns with the
    // camera.
    scn.setViewMatrix(proj, keptView);
    for (auto& model : skyModelList) {
        Platform::SceneObject* o = model->inst->object();
        if (!o) continue;
        const Platform::SceneObject* t = model->modifiedModel->model->object();
        // The scale is computed from the source model's own scale, not from the instance's current
        // one, so repeated draws do not multiply it up.
        o->setLocalScale((t ? t->localScale() : Platform::Vec3::one()) *
                         BrisalGfx::ModelData::SCALE_FOR_HOST);
        o->setLocalPosition({offset.x, offset.y, offset.z});
        if (BrisalGfx::DrawInfo* di = model->inst->getDrawInfo(0)) scn.draw(*di);
    }
    scn.setViewMatrix(keptProj, keptView);
}

} // namespace Morva::Engine
