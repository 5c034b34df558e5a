#include "field/RunState.h"

#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "field/MapSceneComponents.h"

namespace Morva::Engine {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Morva::Engine::MapData::sInstance
// static: Morva::Engine::MapData::fogColor
// static: Morva::Engine::MapData::fognear
// static: Morva::Engine::MapData::fogfar
// static: Morva::Engine::MapData::pickupscene
// static: BillBoard::sRotation
// static: Morva::Engine::MapScene::sLoadClock
// constant: Morva::Engine::MapScene::ChangeMapParams::defaultParams
// constant: Morva::Engine::MapCharacter::DO_SUBMERGE_2D_MOTION_NAME
// constant: Morva::Engine::EventHeightMap::get()::none
// clang-format on
void resetFieldRunState() {
    MapData::sInstance = nullptr;
    MapData::fogColor = MapData::fogDisabledColor;
    MapData::fognear = 1;
    MapData::fogfar = 1;
    MapData::pickupscene = nullptr;
    BillBoard::sRotation = Platform::Quat::identity();
    MapScene::sLoadClock = nullptr;
}

} // namespace Morva::Engine
