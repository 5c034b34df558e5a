#include "field/MapEngine.h"

namespace Morva::Engine {

void MapEngine::UpdatePlayer(MapData* /*mapDrawer*/, float /*angle*/) {
    // The player's control comes with its own capability; until then the hero stands.
}

} // namespace Morva::Engine
