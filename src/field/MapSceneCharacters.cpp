// The field scene's character graphics, transfers and effects as scripts ask for them: the map a
// transfer goes to, a character's graphic, the hero's line rebuilt after a party change, the
// positions of pictures and the effect players drawn in this frame.
#include "data/Catalog.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "field/EffectDrawer.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "script/ScriptRunner.h"
#include "ui/MenuController.h"

#include <algorithm>

namespace Morva::Engine {

// Finds the destination of a transfer: the map named by guid, or else the map that contains the
// character's event. The result is empty when neither can be found.
Common::Guid MapScene::transferMapGuid(const Common::Guid& guid, const MapCharacter* chr) {
    const Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    if (!catalog) return {};
    // A guid that names no map in the catalog is not an error here; the search goes on with the
    // character's event.
    if (!guid.isEmpty())
        if (const auto* target = catalog->getItemFromGuid<Common::Rom::Map>(guid)) return target->guId;
    const Common::Guid event = eventGuidOf(chr);
    if (event.isEmpty()) return {};
    const Common::Rom::Map* containing = Common::Util::searchEventContainsMap(*catalog, event);
    return containing ? containing->guId : Common::Guid{};
}

// Does nothing when the character already has this graphic, so repeated requests cost no reload.
// An empty guid passes a null resource on.
void MapScene::ChangeGraphic(MapCharacter* chr, const Common::Guid& guid) {
    if (!chr || graphicGuidOf(chr) == guid) return;
    const Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    Common::Resource::ResourceItem* resource =
        catalog && !guid.isEmpty() ? catalog->getItemFromGuid<Common::Resource::ResourceItem>(guid) : nullptr;
    chr->ChangeGraphic(resource, mapDrawer.get());
}

Common::Guid MapScene::graphicGuidOf(const MapCharacter* chr) {
    return chr && chr->getGraphic() ? chr->getGraphic()->guId : Common::Guid{};
}

// Tells whether a script runner still points at the character, as its own or as the one it
// follows.
bool MapScene::isNamedByRunner(const MapCharacter* chr) const {
    return std::any_of(runnerDic.getList().begin(), runnerDic.getList().end(),
                       [chr](const ScriptRunner* r) { return r->mapChr == chr || r->followChr == chr; });
}

// Replaces the hero's character with a new one at the same place, facing and hide value. These are
// copied before Reset, and pointers to the former hero no longer refer to the current one.
void MapScene::RefreshHeroMapChr() {
    if (!hero) return;
    RefreshPartyChr();
    MapCharacter* old = hero;
    const float x = old->x - 0.5f, z = old->z - 0.5f, height = old->y;
    const int dir = old->getDirection();
    const std::int32_t hide = old->hide;
    old->Reset(false);
    // Kept aside, not drawn, until the next map change: a running command may still name it.
    auto it = std::find_if(mapCharList.begin(), mapCharList.end(),
                           [old](const std::unique_ptr<MapCharacter>& c) { return c.get() == old; });
    if (it != mapCharList.end()) {
        // Ownership moves before the erase, which then removes an empty slot; erasing first would
        // destroy the character while old is still in use elsewhere.
        detachedCharacters.push_back(std::move(*it));
        mapCharList.erase(it);
    }
    // Cleared so that the test after CreateHeroChr shows whether a new hero was really made.
    hero = nullptr;
    mapEngine->CreateHeroChr(x, z, mapDrawer.get(), height);
    if (!hero) return;
    hero->setDirection(dir, true, false);
    hero->hide = hide;
}

void MapScene::RefreshPartyChr() {
    if (menuWindow) menuWindow->RefreshPartyChr();
}

bool MapScene::GetSpritePos(int spriteid, int& x, int& y) {
    return spManager->GetPosition(spriteid, x, y);
}

// Null drawers are dropped here because drawEffectEntries calls each entry without a test. Entries
// last for one frame, since Draw empties the queue even when the map is not shown.
void MapScene::PushEffectDrawEntry(std::shared_ptr<EffectDrawer> efDrawer, int x, int y) {
    if (efDrawer) effectDrawEntries.push_back({std::move(efDrawer), x, y});
}

void MapScene::drawEffectEntries() {
    // Entries are taken from the back, so the last one queued is drawn first: A, B, C come out as
    // C, B, A. Each is removed before its draw call, and the local copy keeps its drawer alive.
    while (!effectDrawEntries.empty()) {
        const EffectDrawEntry e = std::move(effectDrawEntries.back());
        effectDrawEntries.pop_back();
        e.efDrawer->draw(e.x, e.y, true);
    }
}

// Turning the override off clears the flag and leaves the colour last set; the color argument is
// then ignored.
void MapScene::setOverrideColor(MapCharacter* chr, bool use, Color color) {
    if (!chr) return;
    chr->useOverrideColor = use;
    if (use) chr->ChangeColor(color.r, color.g, color.b, color.a);
}

void MapScene::setMapHeroSymbol(MapCharacter* chr, bool on) {
    if (chr) chr->mapHeroSymbol = on;
}

} // namespace Morva::Engine
