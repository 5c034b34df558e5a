#include "field/MapData.h"

namespace Morva::Engine {

MapData::~MapData() {
    if (sInstance == this) sInstance = nullptr;
}

void MapData::Destroy() {
    Reset();
    if (sInstance == this) sInstance = nullptr;
}

} // namespace Morva::Engine
