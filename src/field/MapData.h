#pragma once
// The loaded map as the field draws it. Nothing is built yet: the field draws its cell grid
// from the map record.
#include "host/adapter/DrawInfo.h"

namespace Morva::Engine {

class MapData {
public:
    // Cells along one side of a terrain cluster.
    static constexpr int TIPS_IN_CLUSTER = BrisalGfx::TerrainMesh::TIPS_IN_CLUSTER;

    // The map drawing of the current field scene; none when there is none.
    static inline MapData* sInstance = nullptr;

    MapData() { sInstance = this; }
    ~MapData();
    MapData(const MapData&) = delete;
    MapData& operator=(const MapData&) = delete;

    // Releases the drawing's resources and clears sInstance when it is this one.
    void Destroy();
    // Forgets the loaded map.
    void Reset() {}

    // The field's first-person view asks for the wider view range.
    bool isExpandViewRange = false;
};

} // namespace Morva::Engine
