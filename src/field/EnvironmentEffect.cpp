/*
 * Picks a particle definition by the map's envEffect number, loads it once at construction and
 * draws it wherever the caller asks. Any step of the loading that finds nothing returns early and
 * leaves env null. Draw and Reset test env first, so a map without weather needs no special case.
 */
#include "field/EnvironmentEffect.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "field/MapData.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/adapter/ParticleRoot.h"
#include "host/adapter/Shader.h"

namespace Morva::Engine {

std::optional<std::string> EnvironmentEffect::definitionOf(int envEffect) {
    switch (envEffect) {
    case 1:
        return "res\\character\\3D\\particle\\ef001_Rain.ptcl";
    case 2:
        return "res\\character\\3D\\particle\\ef002_Snow.ptcl";
    case 3:
        return "res\\character\\3D\\particle\\ef010_Storm.ptcl";
    case 4:
        return "res\\character\\3D\\particle\\ef014_Mist.ptcl";
    case 5:
        return "res\\character\\3D\\particle\\ef015_ColdWind.ptcl";
    case 6:
        return "res\\character\\3D\\particle\\ef012_Paper.ptcl";
    default:
        return std::nullopt;
    }
}

EnvironmentEffect::EnvironmentEffect(MapData* owner) {
    const Common::Rom::Map* map = owner ? owner->mapRom : nullptr;
    if (!map) return;
    const std::optional<std::string> file = definitionOf(static_cast<int>(map->envEffect));
    if (!file) return;
    const std::string path = Common::CatalogDirs::sCommonResourceDir.value_or("") + *file;
    Common::FileUtil files;
    if (!files.exists(Common::FileUtil::GetFullPath(path))) return;
    env = Graphics::LoadParticle(path);
    if (!env) return;
    // Starts at the origin; Draw supplies the real position. The shader is set once here, while
    // the fog is set again on each Draw.
    env->start(BrisalMath::Matrix4::identity());
    auto particle = BrisalGfx::Shader::load("particle");
    for (BrisalGfx::DrawInfo* di : env->getDrawInfo())
        di->setShader(particle);
}

EnvironmentEffect::~EnvironmentEffect() {
    Reset();
}

void EnvironmentEffect::Reset() {
    // Unloading takes the pointer, so it must come before the reset. The null test lets the
    // destructor follow an explicit Reset harmlessly.
    if (env) Graphics::UnloadParticle(env);
    env.reset();
}

void EnvironmentEffect::Draw(BrisalGfx::Render& scn, const BrisalMath::Vector3& pos) {
    if (!env) return;
    // The effect is given elapsed time only here, so it does not advance while it is not drawn.
    env->update(GameMain::getElapsedTime(), BrisalMath::Matrix4::translate(pos.x, pos.y, pos.z));
    for (BrisalGfx::DrawInfo* di : env->getDrawInfo())
        MapData::setFogParam(*di);
    env->draw(&scn);
}

} // namespace Morva::Engine
