#include "field/RunState.h"

#include "field/MapData.h"

namespace Morva::Engine {

void resetFieldRunState() {
    MapData::sInstance = nullptr;
}

} // namespace Morva::Engine
