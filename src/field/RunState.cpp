#include "field/RunState.h"

#include "field/MapData.h"

namespace Morva::Engine {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Morva::Engine::MapData::sInstance
// static: Morva::Engine::MapData::fogColor
// constant: Morva::Engine::MapScene::ChangeMapParams::defaultParams
// clang-format on
void resetFieldRunState() {
    MapData::sInstance = nullptr;
    MapData::fogColor = MapData::fogDisabledColor;
}

} // namespace Morva::Engine
