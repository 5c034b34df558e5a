/*
 * Hides the group at start, then decides its visibility again only when the current map's guId
 * differs from the one last handled, so an unchanged map costs one comparison per frame.
 */
#include "host/LUMOActivator.h"

#include "data/rom/Map.h"

namespace Morva::Common {

bool LUMOActivator::matches(const Rom::Map& map) const {
    bool found = false;
    for (const std::string& name : activeMapNameList)
        if (forwardMatch ? map.name.starts_with(name) : map.name == name) {
            found = true;
            break;
        }
    // Unequal works as exclusive or: a hit with invertFlag set gives false, and an empty list
    // gives invertFlag itself.
    return found != invertFlag;
}

void LUMOActivator::setDescendantsActive(bool active) {
    // Inactive ones too: the group is hidden as a whole and shown as a whole.
    for (Platform::SceneObject* o : object()->descendants(true))
        o->setActive(active);
}

void LUMOActivator::start() {
    setDescendantsActive(false);
    if (!entry) object()->setActive(false);
}

void LUMOActivator::update(float) {
    if (!entry) return;
    const Rom::Map* map = entry();
    if (!map || map->guId == currentMapGuid) return;
    currentMapGuid = map->guId;
    setDescendantsActive(matches(*map));
}

} // namespace Morva::Common
