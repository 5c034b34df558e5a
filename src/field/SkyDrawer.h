#pragma once
// The sky of a built map: the background models of the map's sky record, drawn behind everything
// around the player with a projection of their own.
#include "host/adapter/BrisalMath.h"

#include <memory>
#include <vector>

namespace BrisalGfx {
class Render;
}

namespace Morva::Engine {

class MapData;
class ModifiedModelInstance;

class SkyDrawer {
public:
    // Loads the model of the map's sky record when the map's background is a model; a record
    // that is missing, of another kind or whose model does not load gives no sky.
    explicit SkyDrawer(MapData* owner);
    ~SkyDrawer();
    SkyDrawer(const SkyDrawer&) = delete;
    SkyDrawer& operator=(const SkyDrawer&) = delete;

    // Releases every model.
    void Reset();
    // Draws the sky models at the offset with the sky's projection; the render's matrices are
    // put back afterwards.
    void Draw(BrisalGfx::Render& scn);
    // The player's position in map space; the sky follows it (scene coordinates mirror x).
    void setPlayerOffset(const BrisalMath::Vector3& po) { offset = {-po.x, 0, po.z}; }
    void setProj(const BrisalMath::Matrix4& p) { proj = p; }

    std::vector<std::shared_ptr<ModifiedModelInstance>> skyModelList;
    BrisalMath::Matrix4 proj;
    BrisalMath::Vector3 offset;
};

} // namespace Morva::Engine
