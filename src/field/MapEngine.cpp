/*
 * Builds and destroys the engine where the poison effect's type is complete, as destroying its
 * owning pointer requires.
 */
#include "field/MapEngine.h"

#include "field/EffectDrawer.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"

namespace Morva::Engine {

MapEngine::MapEngine(MapScene* owner) : owner(owner) {}

MapEngine::~MapEngine() = default;

} // namespace Morva::Engine
