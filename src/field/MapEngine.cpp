#include "field/MapEngine.h"

#include "field/EffectDrawer.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"

#include <cmath>

namespace Morva::Engine {

MapEngine::MapEngine(MapScene* owner) : owner(owner) {}

MapEngine::~MapEngine() = default;

// ---- The event side the player calls ----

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

MapCharacter* MapEngine::getOtherChacaterFromMap(const MapCharacter* self, int dx, int dz,
                                                 bool ignoreHeight) const {
    if (!owner || !self) return nullptr;
    const int tx = static_cast<int>(self->x) + dx, tz = static_cast<int>(self->z) + dz;
    for (const auto& chr : owner->mapCharList) {
        if (chr.get() == self || static_cast<int>(chr->x) != tx || static_cast<int>(chr->z) != tz) continue;
        if (ignoreHeight || std::fabs(chr->y - self->y) < 1) return chr.get();
    }
    return nullptr;
}

// Touch triggers, talk triggers and encounters come with the event logic; until then a completed
// step only moves the last cell on.
void MapEngine::checkEncountAndRunNotCollidableEvent(bool& isEncount, bool& hitcollisionEvent) {
    isEncount = hitcollisionEvent = false;
    const MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero || hero->IsMoving()) return;
    lastPlayerX = hero->x;
    lastPlayerZ = hero->z;
}

bool MapEngine::runEvent(MapCharacter* /*tgt*/) {
    return false;
}

bool MapEngine::checkAndRunTalkableScript() {
    return false;
}

void MapEngine::updateEventHeightMap() {
    const Common::Rom::Map* map = owner ? owner->map : nullptr;
    if (!map) {
        eventHeightMap.resize(0, 0);
        return;
    }
    eventHeightMap.resize(map->Width(), map->Height());
    for (const auto& chr : owner->mapCharList) {
        if (chr.get() == owner->hero) continue;
        EventHeightMap::Entry e;
        // A body is about one level tall.
        e.h = 1;
        e.collidable = chr->collidable;
        e.chr = chr.get();
        eventHeightMap.add(static_cast<int>(chr->x), static_cast<int>(chr->z), e);
    }
}

} // namespace Morva::Engine
