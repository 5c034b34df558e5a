#include "field/MapEngine.h"

#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"

namespace Morva::Engine {

MapCharacter* MapEngine::checkCharCollision(const MapCharacter* self, int dx, int dz) const {
    if (!owner || !self) return nullptr;
    const int tx = static_cast<int>(self->x) + dx, tz = static_cast<int>(self->z) + dz;
    for (const auto& chr : owner->mapCharList) {
        if (chr.get() == self || static_cast<int>(chr->x) != tx || static_cast<int>(chr->z) != tz) continue;
        // A body is about one level tall.
        if (chr->y < self->y + 1 && self->y < chr->y + 1) return chr.get();
    }
    return nullptr;
}

} // namespace Morva::Engine
