#include "field/MapEngine.h"

#include "field/EffectDrawer.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"

namespace Morva::Engine {

MapEngine::MapEngine(MapScene* owner) : owner(owner) {}

MapEngine::~MapEngine() = default;

// ---- The event side the player calls ----

MapCharacter* MapEngine::checkCharCollision(const MapCharacter* self, int dx, int dz) const {
    return getOtherChacaterFromMap(self, dx, dz, false);
}

MapCharacter* MapEngine::getOtherChacaterFromMap(const MapCharacter* self, int dx, int dz,
                                                 bool ignoreHeight) const {
    if (!self || !self->collidable) return nullptr;
    const int tx = static_cast<int>(self->x) + dx, tz = static_cast<int>(self->z) + dz;
    if (!eventHeightMap.inside(tx, tz)) return nullptr;
    for (const EventHeightMap::Entry& e : eventHeightMap.get(tx, tz)) {
        if (!e.chr || e.chr == self) continue;
        // Only a collidable body blocks: followers and page-less events stand aside.
        if (ignoreHeight || (self->y + 1 > e.chr->y && self->y < e.chr->y + e.h))
            return const_cast<MapCharacter*>(e.chr);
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
    const int w = map ? map->Width() : 0, d = map ? map->Height() : 0;
    if (eventHeightMap.width() != w || eventHeightMap.depth() != d)
        eventHeightMap.resize(w, d);
    else
        eventHeightMap.clear();
    if (!map) return;
    for (const auto& chr : owner->mapCharList) {
        EventHeightMap::Entry e;
        // A collidable body blocks two levels.
        e.h = chr->collidable ? 2.0f : 0.0f;
        e.collidable = chr->collidable;
        e.chr = chr.get();
        eventHeightMap.add(static_cast<int>(chr->x), static_cast<int>(chr->z), e);
    }
}

} // namespace Morva::Engine
