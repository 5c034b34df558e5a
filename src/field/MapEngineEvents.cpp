// The event side of the field engine: the occupancy grid, the loading of placed and common
// events as characters, each event's active page and its runners, the talk and touch triggers,
// the collision queries and the scripted step.
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/MapObject.h"
#include "data/rom/Event.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapObjectFootprint.h"
#include "field/MapScene.h"
#include "script/ScriptRunner.h"

#include <array>
#include <cmath>
#include <memory>

namespace Morva::Engine {

using Common::Rom::Event;
using Common::Rom::Script;
using Trigger = Script::Trigger;
using ConditionType = Script::Command::ConditionType;
using State = ScriptRunner::ScriptState;
using RemoveTrigger = ScriptRunner::RemoveTrigger;

namespace {

// Null also for a character with any other graphic; callers then treat it as a body on a single
// cell.
const Common::Resource::MapObject* mapObjectOf(const MapCharacter* c) {
    return c ? dynamic_cast<const Common::Resource::MapObject*>(c->character) : nullptr;
}

// The quarter turns of a map object's footprint for a facing.
int quarterTurns(int dir) {
    // Facing 1 (+Z) uses the footprint unturned, facing 0 gets a half turn, 2 three quarter turns
    // and 3 one. An invalid facing counts as unturned.
    static constexpr std::array<int, 4> TURNS = {2, 0, 3, 1};
    return dir >= 0 && dir < 4 ? TURNS[static_cast<std::size_t>(dir)] : 0;
}

int cellOf(float v) {
    // The cast drops the fraction toward zero: 3.7 gives 3, and -0.5 gives 0 rather than -1.
    return static_cast<int>(v);
}

Common::Catalog* catalogOf(const MapScene* scene) {
    return scene && scene->owner ? scene->owner->catalog : nullptr;
}

// The cell step of each facing: 0 toward -Z, 1 +Z, 2 -X, 3 +X.
constexpr std::array<std::array<int, 2>, 4> STEP = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

bool ignoresEvents(const MapScene* scene) {
    return scene && scene->owner && scene->owner->debugSettings && scene->owner->debugSettings->ignoreEvent;
}

// These triggers start as soon as their page's runner is registered; the others wait to be talked
// to, touched or otherwise started.
bool runsAtOnce(Trigger t) {
    return t == Trigger::AUTO || t == Trigger::AUTO_REPEAT || t == Trigger::PARALLEL ||
           t == Trigger::PARALLEL_MV;
}

} // namespace

// ---- Loading events ----

MapData::LoadSteps MapEngine::LoadMapCharacter() {
    genEncountStep();
    Common::Catalog* catalog = catalogOf(owner);
    // The catalog and map are read once and used across every yield, so both must stay valid until
    // the routine has finished.
    Common::Rom::Map* map = owner ? owner->map : nullptr;
    if (catalog && map) {
        for (std::int32_t idx = 0;; ++idx) {
            const Common::Rom::Map::EventRef* r = map->getEvent(idx);
            Event* ev = r ? catalog->getItemFromGuid<Event>(r->guId) : nullptr;
            if (!ev) break;
            // The reference's y is the map's second ground axis, which the field uses as z.
            const float x = static_cast<float>(r->x), z = static_cast<float>(r->y);
            auto chr = std::make_unique<MapCharacter>(ev);
            MapCharacter* raw = chr.get();
            chr->setPosition(x, z);
            // Listed before its page is chosen, because checkAllSheet can run a script at once and
            // that script may look for the character. The raw pointer stays good, as moving the
            // unique_ptr does not move the character.
            owner->mapCharList.push_back(std::move(chr));
            checkAllSheet(raw, true);
            co_yield 0;
        }
    }
    // Done once at the end, since each added character could only make an earlier rebuild stale.
    updateEventHeightMap();
}

void MapEngine::LoadCommonEvents() {
    Common::Catalog* catalog = catalogOf(owner);
    Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    if (!gs) return;
    for (const Common::Guid& guid : gs->commonEvents) {
        Event* ev = catalog->getItemFromGuid<Event>(guid);
        if (!ev) break;
        auto chr = std::make_unique<MapCharacter>(ev);
        chr->setPosition(-1, -1);
        chr->collidable = false;
        chr->setHide(MapCharacter::BY_EVENT);
        chr->isCommonEvent = true;
        // A common event is never drawn and never talked to.
        for (Event::Sheet& sheet : ev->sheetList) {
            // This edits the event's own record, not a copy, so the change outlasts the character.
            // It must come before checkAllSheet, which reads the graphic and the trigger.
            sheet.graphic = Common::Guid{};
            if (Script* s = catalog->getItemFromGuid<Script>(sheet.script); s && s->trigger == Trigger::TALK)
                s->trigger = Trigger::NONE;
        }
        MapCharacter* raw = chr.get();
        owner->mapCharList.push_back(std::move(chr));
        checkAllSheet(raw, true);
    }
}

// ---- Pages ----

bool MapEngine::checkCondition(int a, int b, ConditionType cond) {
    // a is the game's current value and b the page's operand: with 500 money and an operand of
    // 300, EQUAL_GREATER holds and LOWER does not.
    switch (cond) {
    case ConditionType::EQUAL:
        return a == b;
    case ConditionType::NOT_EQUAL:
        return a != b;
    case ConditionType::EQUAL_GREATER:
        return a >= b;
    case ConditionType::EQUAL_LOWER:
        return a <= b;
    case ConditionType::GREATER:
        return a > b;
    case ConditionType::LOWER:
        return a < b;
    default:
        return false;
    }
}

namespace {

bool conditionHolds(MapScene& scene, const Event& ev, const Event::Condition& c) {
    Common::GameData::SystemData& system = scene.systemData();
    Common::GameData::Party& party = scene.party();
    using Type = Event::Condition::Type;
    switch (c.type) {
    case Type::COND_TYPE_SWITCH:
        // Option 0 asks for the switch to be on, any other option for it to be off; the member
        // condition below reads its option the same way.
        return system.GetSwitch(c.index, ev.guId) == (c.option == 0);
    case Type::COND_TYPE_VARIABLE:
        return MapEngine::checkCondition(system.GetVariable(c.index, ev.guId), c.option, c.cond);
    case Type::COND_TYPE_MONEY:
        return MapEngine::checkCondition(party.GetMoney(), c.option, c.cond);
    case Type::COND_TYPE_ITEM:
        return MapEngine::checkCondition(party.GetItemNum(c.refGuid, false), c.option, c.cond);
    case Type::COND_TYPE_HERO:
        return party.ExistMember(c.refGuid) == (c.option == 0);
    case Type::COND_TYPE_ITEM_WITH_EQUIPMENT:
        return MapEngine::checkCondition(party.GetItemNum(c.refGuid, true), c.option, c.cond);
    default:
        // A condition of an unknown type does not hold a page back, whereas an unknown comparison
        // rule in checkCondition fails.
        return true;
    }
}

// The old page's runner: a running one ends later by its remove trigger, any other goes now.
void retirePageRunner(MapScene& scene, const Common::Guid& scriptGuid, bool toNoPage) {
    ScriptRunner* r = scene.runnerDic[scriptGuid];
    if (!r) return;
    if (r->state == State::Running) {
        const Trigger t = r->Trigger();
        // A running PARALLEL script is marked to end after its current line; PARALLEL_MV only when
        // the event is left without a page. Every other running script is marked to play to its
        // exit. All of them stay in the dictionary for now.
        const bool atOnce = t == Trigger::PARALLEL || (toNoPage && t == Trigger::PARALLEL_MV);
        r->removeTrigger = atOnce ? RemoveTrigger::ON_COMPLETE_CURRENT_LINE : RemoveTrigger::ON_EXIT;
        return;
    }
    // Finalized while the dictionary still holds the runner, then removed.
    r->finalize();
    scene.runnerDic.Remove(scriptGuid);
}

} // namespace

void MapEngine::checkAllSheet(MapCharacter* mapChr, bool inInitialize) {
    // Characters without an event record have no pages and are left alone.
    if (!owner || !mapChr || !mapChr->rom) return;
    MapScene& scene = *owner;
    Event& ev = *mapChr->rom;
    Common::Catalog* catalog = catalogOf(owner);

    // Stays -1 when no page qualifies. A page without conditions always qualifies.
    int active = -1;
    for (std::size_t i = 0; i < ev.sheetList.size(); ++i) {
        bool holds = true;
        for (const Event::Condition& c : ev.sheetList[i].condList)
            holds = holds && conditionHolds(scene, ev, c);
        // No break here, so a later page overrides an earlier one: if pages 0 and 2 hold and page
        // 1 does not, page 2 becomes active.
        if (holds) active = static_cast<int>(i);
    }
    // An unchanged page is left untouched, so repeated checks do not restart its scripts, motion
    // or facing.
    if (active == mapChr->currentPage) return;

    // The old page's script GUID, read before the pages could change.
    Common::Guid oldScript;
    // The range check covers an event with no current page yet, leaving oldScript empty.
    if (mapChr->currentPage >= 0 && mapChr->currentPage < static_cast<int>(ev.sheetList.size()))
        oldScript = ev.sheetList[static_cast<std::size_t>(mapChr->currentPage)].script;
    const bool hadPage = mapChr->currentPage >= 0;

    // No page applies: the character stays in the list but loses its graphic, its blocking and its
    // runners, and a later check can bring it back.
    if (active < 0) {
        changeCharacterGraphic(mapChr, nullptr);
        mapChr->collidable = false;
        mapChr->expand = false;
        if (hadPage) retirePageRunner(scene, oldScript, true);
        if (!mapChr->moveScript.isEmpty()) {
            // The runner goes before the script it was built on, since moveScripts owns that
            // script and the runner was given only a plain pointer.
            scene.runnerDic.Remove(mapChr->moveScript);
            moveScripts.erase(mapChr->moveScript);
            mapChr->moveScript = Common::Guid{};
        }
        mapChr->currentPage = -1;
        return;
    }

    const Event::Sheet& page = ev.sheetList[static_cast<std::size_t>(active)];
    changeCharacterGraphic(
        mapChr, catalog ? catalog->getItemFromGuid<Common::Resource::ResourceItem>(page.graphic) : nullptr);
    // Played after the graphic change so that it applies to the new graphic; at load it starts
    // without the 0.2 blend.
    mapChr->playMotion(page.graphicMotion, inInitialize ? 0.0f : 0.2f, false);
    mapChr->collidable = page.collidable;
    // The direction lock is lifted while the new page's facing is set, so a lock left by the old
    // page cannot interfere; the new page's own lock follows.
    mapChr->fixDirection = false;
    // The second argument is true only when the event had no page before, which is one reason
    // currentPage is updated last.
    mapChr->setDirection(page.direction, mapChr->currentPage < 0, false);
    mapChr->fixDirection = page.fixDirection;
    mapChr->ChangeSpeed(page.moveSpeed);

    // Retired before the new runner is registered: if both pages share a script, an idle old
    // runner is removed here and only a running one is left for the rekey below.
    if (hadPage) retirePageRunner(scene, oldScript, false);

    if (Script* script = catalog ? catalog->getItemFromGuid<Script>(page.script) : nullptr) {
        mapChr->expand = script->expandArea;
        if (!script->commands.empty()) {
            // A runner of the same script that still runs keeps running under a key of its own.
            if (scene.runnerDic.ContainsKey(script->guId))
                scene.runnerDic.rekey(script->guId, Common::Guid::NewGuid());
            auto runner = std::make_unique<ScriptRunner>(&scene, mapChr, script);
            ScriptRunner* raw = runner.get();
            // The raw pointer is used only after registration succeeds, because ownership has
            // already passed on by then. Scripts with other triggers are registered but not run.
            if (scene.registerScriptRunner(script->guId, std::move(runner)) && runsAtOnce(script->trigger))
                raw->Run();
        }
    }

    // Unlike the page's script, the old movement runner is ended at once even when it is running,
    // so two movement scripts do not steer one character.
    if (!mapChr->moveScript.isEmpty()) {
        if (ScriptRunner* r = scene.runnerDic[mapChr->moveScript]) r->finalize();
        scene.runnerDic.Remove(mapChr->moveScript);
        moveScripts.erase(mapChr->moveScript);
        mapChr->moveScript = Common::Guid{};
    }

    if (page.moveType != Event::MoveType::NONE) {
        const std::array<std::int32_t, 4> lim = page.getMovingLimits();
        const int cx = cellOf(mapChr->x), cz = cellOf(mapChr->z);
        // The order is highest x, lowest x, lowest z, highest z. From cell (10, 5) with limits 2,
        // 3, 1, 4 this gives 12, 7, 4, 9.
        const std::array<std::int32_t, 4> cells = {cx + lim[0], cx - lim[1], cz - lim[2], cz + lim[3]};
        std::unique_ptr<Script> move =
            Common::Util::createMoveScript(page.moveType, page.moveTiming, cells, page.graphicMotion);
        const Common::Guid guid = move->guId;
        auto runner = std::make_unique<ScriptRunner>(&scene, mapChr, move.get());
        ScriptRunner* raw = runner.get();
        // The runner already holds the script's address; moving the unique_ptr into the map keeps
        // that address valid, and the entry must live as long as the runner.
        moveScripts[guid] = std::move(move);
        if (scene.registerScriptRunner(guid, std::move(runner))) {
            mapChr->moveScript = guid;
            raw->Run();
        } else {
            // A refused registration leaves no owner-less entry behind, and the character's
            // moveScript stays empty.
            moveScripts.erase(guid);
        }
    }
    // Set last, since the steps above still need the old page number.
    mapChr->currentPage = active;
}

void MapEngine::checkAllEvent() {
    if (!owner) return;
    // A page's runner may add characters' runners but never characters.
    for (std::size_t i = 0; i < owner->mapCharList.size(); ++i) {
        MapCharacter* chr = owner->mapCharList[i].get();
        if (chr->rom) checkAllSheet(chr, false);
    }
}

void MapEngine::changeCharacterGraphic(MapCharacter* mapChr, Common::Resource::ResourceItem* image) {
    // Setting the same graphic again does nothing; a null image is passed on and takes the present
    // graphic away.
    if (!mapChr || mapChr->character == image) return;
    mapChr->ChangeGraphic(image, owner ? owner->mapDrawer.get() : nullptr);
}

// ---- Occupancy and collisions ----

void MapEngine::updateEventHeightMap() {
    if (!owner || !owner->map) return;
    const int w = owner->map->Width(), d = owner->map->Height();
    // The cells are allocated again only when the map's size differs; otherwise the old grid is
    // emptied and reused.
    if (eventHeightMap.width() != w || eventHeightMap.height() != d) eventHeightMap.init(w, d, 2);
    eventHeightMap.clear();
    for (const auto& p : owner->mapCharList) {
        const MapCharacter* chr = p.get();
        // A common event stands nowhere: entered at its cell (-1, -1), which truncates to (0, 0),
        // it would be touched and listed there.
        if (chr->isCommonEvent) continue;
        const int x = cellOf(chr->x), z = cellOf(chr->z);
        const Common::Resource::MapObject* mo = mapObjectOf(chr);
        if (!mo || !owner->mapDrawer) {
            // An ordinary character fills one cell with a height of 2. A non-blocking one is
            // entered too, with height 0, so that touch and talk lookups can find it.
            eventHeightMap.add(chr, chr->collidable, chr->collidable ? 2.0f : 0.0f, x, z, chr->expand);
            continue;
        }
        const HeightMapResult r = owner->mapDrawer->heightMapRotate(*mo, quarterTurns(chr->getDirection()));
        const int s = mo->heightMapHalfSize;
        for (const auto& [dx, dz] : getPoints(chr)) {
            // Offsets run from -s to s - 1 around the object's cell, so adding s gives the table
            // index: with s = 2, -2 to 1 become 0 to 3.
            Common::Resource::MapObject::CollisionInfo e = r.get(s + dx, s + dz);
            // The object's own cell counts as at least 1 high, so an object whose footprint is
            // empty still occupies the cell that getPoints falls back to.
            if (dx == 0 && dz == 0 && e.height == 0) e.height = 1;
            // Roof parts take no cell, so characters can pass beneath, and parts beyond the map's
            // edge are dropped.
            if (e.height == 0 || e.isRoof || !eventHeightMap.inside(x + dx, z + dz)) continue;
            eventHeightMap.add(chr, chr->collidable, chr->collidable ? static_cast<float>(e.height) : 0.0f,
                               x + dx, z + dz, chr->expand);
        }
    }
}

std::vector<std::pair<int, int>> MapEngine::getPoints(const MapCharacter* ev) const {
    std::vector<std::pair<int, int>> points;
    const Common::Resource::MapObject* mo = mapObjectOf(ev);
    if (mo && owner && owner->mapDrawer) {
        const HeightMapResult r = owner->mapDrawer->heightMapRotate(*mo, quarterTurns(ev->getDirection()));
        const int s = mo->heightMapHalfSize;
        for (int i = -s; i < s; ++i)
            for (int j = 0; j < 2 * s; ++j) {
                const Common::Resource::MapObject::CollisionInfo e = r.get(s + i, j);
                // Only solid, non-roof cells count. i is the x offset, and j is shifted by s to
                // give the z offset.
                if (e.height > 0 && !e.isRoof) points.emplace_back(i, j - s);
            }
    }
    if (points.empty()) points.emplace_back(0, 0);
    return points;
}

MapCharacter* MapEngine::getOtherChacaterFromMap(const MapCharacter* self, int dx, int dz,
                                                 bool ignoreHeight) const {
    if (!self || !owner) return nullptr;
    const int tx = cellOf(self->x) + dx, tz = cellOf(self->z) + dz;
    if (!eventHeightMap.inside(tx, tz) || !self->collidable) return nullptr;
    // The height self would have at the centre of the target cell, not its present one, so steps
    // and slopes are taken into account.
    const float y = self->getAdjustedYPosition(owner->mapDrawer.get(), static_cast<float>(tx) + 0.5f, self->y,
                                               static_cast<float>(tz) + 0.5f);
    for (const EventHeightMap::Entry& e : eventHeightMap.get(tx, tz)) {
        if (!e.chr || e.chr == self) continue;
        if (ignoreHeight) return const_cast<MapCharacter*>(e.chr);
        // Self counts as 1 high and the occupant as e.h. Against a body at y 0 with height 2, self
        // at y 1.5 is blocked, while self at y 2 passes over it; an occupant at y 1 does not block
        // self at y 0.
        if (e.collidable && y + 1 > e.chr->y && y < e.chr->y + e.h) return const_cast<MapCharacter*>(e.chr);
    }
    return nullptr;
}

MapCharacter* MapEngine::checkCharCollision(const MapCharacter* self, int dx, int dz) const {
    if (!owner || !self) return nullptr;
    // A size mismatch means the grid has not been built for this map yet.
    const bool gridReady = owner->map && eventHeightMap.width() == owner->map->Width() &&
                           eventHeightMap.height() == owner->map->Height();
    if (!gridReady) {
        // Before the first rebuild: the characters standing on the cell, by their bodies.
        const int tx = cellOf(self->x) + dx, tz = cellOf(self->z) + dz;
        for (const auto& chr : owner->mapCharList) {
            if (chr.get() == self || cellOf(chr->x) != tx || cellOf(chr->z) != tz) continue;
            // Here both bodies count as 1 high, and neither collidable flag is consulted.
            if (chr->y < self->y + 1 && self->y < chr->y + 1) return chr.get();
        }
        return nullptr;
    }
    if (!mapObjectOf(self)) return getOtherChacaterFromMap(self, dx, dz, false);
    if (!self->collidable) return nullptr;
    // Every cell of the object's footprint is tested after the step. Its own grid entries are
    // skipped by the lookup, so it can move onto cells it already covers.
    for (const auto& [a, b] : getPoints(self))
        if (MapCharacter* c = getOtherChacaterFromMap(self, dx + a, dz + b, false); c && c->collidable)
            return c;
    return nullptr;
}

std::vector<MapCharacter*> MapEngine::findEventCharacter(int direction) const {
    std::vector<MapCharacter*> found;
    const MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return found;
    int x = cellOf(hero->x), z = cellOf(hero->z);
    if (direction >= 0 && direction < 4) {
        x += STEP[static_cast<std::size_t>(direction)][0];
        z += STEP[static_cast<std::size_t>(direction)][1];
    }
    // A hero that does not collide finds nobody, so the touch and talk triggers that rely on this
    // list stay silent for it.
    if (!eventHeightMap.inside(x, z) || !hero->collidable) return found;
    for (const EventHeightMap::Entry& e : eventHeightMap.get(x, z))
        if (e.chr && e.chr->rom) found.push_back(const_cast<MapCharacter*>(e.chr));
    return found;
}

bool MapEngine::checkHeightDiff(const MapCharacter* a, const MapCharacter* b) {
    // Heights 0 and 0.9 count as level, 0 and 1 do not; a null on either side fails the test.
    return a && b && std::fabs(a->y - b->y) < 0.95f;
}

// ---- Triggers ----

namespace {

bool heightRulePasses(const ScriptRunner& r, const MapCharacter* hero) {
    // A script that ignores height passes at any difference; the others need the hero level with
    // the runner's character.
    return (r.script && r.script->ignoreHeight) || MapEngine::checkHeightDiff(hero, r.mapChr);
}

} // namespace

bool MapEngine::runEvent(MapCharacter* tgt) {
    if (!owner || !tgt) return false;
    // A local list, so runners registered or removed while the script runs do not disturb the
    // loop.
    const std::vector<ScriptRunner*> runners = owner->runnerDic.getList();
    for (ScriptRunner* r : runners) {
        const Trigger t = r->Trigger();
        if (r->mapChr != tgt || (t != Trigger::HIT && t != Trigger::HIT_FROM_EV) ||
            !heightRulePasses(*r, owner->hero))
            continue;
        r->Run();
        const bool ended = r->Update();
        if (!ended) return true;
        // The script finished within its first update and may have changed what page conditions
        // depend on, so pages are checked now. The result is then true only if the player is still
        // locked; otherwise the caller goes on as if nothing had started.
        checkAllEvent();
        return owner->playerLocked.value() > 0;
    }
    return false;
}

bool MapEngine::checkAndRunTalkableScript() {
    if (!owner) return false;
    // The hero's own cell comes first in the list, so an event underfoot takes precedence over one
    // ahead.
    std::vector<MapCharacter*> listed = findEventCharacter(-1);
    if (owner->hero)
        for (MapCharacter* c : findEventCharacter(owner->hero->getDirection()))
            listed.push_back(c);
    if (listed.empty()) return false;
    const std::vector<ScriptRunner*> runners = owner->runnerDic.getList();
    for (MapCharacter* chr : listed) {
        std::vector<ScriptRunner*> group;
        for (ScriptRunner* r : runners)
            if (r->mapChr == chr && r->Trigger() == Trigger::TALK && heightRulePasses(*r, owner->hero))
                group.push_back(r);
        // A character without a fitting TALK runner does not end the search; the next one listed
        // gets its turn.
        if (group.empty()) continue;
        for (ScriptRunner* r : group)
            r->Run();
        return true;
    }
    return false;
}

bool MapEngine::checkAndRunCollisionScript(bool /*addPos*/) {
    const std::vector<MapCharacter*> here = findEventCharacter(-1);
    // This also covers a missing owner or hero, for which the list is empty, before owner is used
    // below.
    if (here.empty()) return false;
    MapCharacter* target = here.front();
    for (MapCharacter* c : here)
        if (checkHeightDiff(owner->hero, c) && (!c->collidable || c->expand)) {
            target = c;
            break;
        }
    return runEvent(target);
}

void MapEngine::checkEncountAndRunNotCollidableEvent(bool& isEncount, bool& hitcollisionEvent) {
    const MapCharacter* hero = owner ? owner->hero : nullptr;
    // Returning here leaves the last cell as it was, so the step is judged once the hero has come
    // to rest.
    if (!hero || hero->IsMoving()) return;
    const float cx = static_cast<float>(cellOf(hero->x)) + 0.5f,
                cz = static_cast<float>(cellOf(hero->z)) + 0.5f;
    // Exact comparison works because both sides are a whole cell plus 0.5: 3.2 and 3.9 both become
    // 3.5.
    const bool moved = cx != lastPlayerX || cz != lastPlayerZ;
    // A jump of two cells or more is no step.
    if (moved && std::fabs(cx - lastPlayerX) <= 1.5f && std::fabs(cz - lastPlayerZ) <= 1.5f) {
        if (!ignoresEvents(owner) && checkAndRunCollisionScript(false))
            hitcollisionEvent = true;
        else
            isEncount = procEncount();
    }
    // Recorded after a jump too, so the next step is measured from the landing cell.
    lastPlayerX = cx;
    lastPlayerZ = cz;
}

bool MapEngine::checkAndRunCollisionScriptFromEvent(MapCharacter* self, int selfDir) {
    if (!self || !self->rom) return false;
    // selfDir points from the hero to the event; outside 0 to 3 it means the hero's own cell. The
    // event must really stand there before its touch script runs.
    for (MapCharacter* c : findEventCharacter(selfDir))
        if (c == self) return runEvent(self);
    return false;
}

// ---- Scripted moves ----

bool MapEngine::MoveCharacter(MapCharacter* chr, int dir, MapData* map, bool runHit2Script,
                              bool ignoreHeight) {
    // A character still in motion refuses the move, so the caller has to ask again later.
    if (!chr || dir < 0 || dir > 3 || chr->IsMoving()) return false;
    const int dx = STEP[static_cast<std::size_t>(dir)][0], dz = STEP[static_cast<std::size_t>(dir)][1];
    MapCharacter* blocker = checkCharCollision(chr, dx, dz);
    bool moved = false;
    int touchDir = -1;
    if (blocker) {
        if (!chr->fixDirection) chr->setDirection(dir, false, false);
        // The trigger lookup starts at the hero, so the direction is reversed: an event pushing
        // toward +X (3) is found on the hero's -X side (2).
        touchDir = Common::Util::getReverseDir(dir);
    } else {
        moved = chr->Walk(dx, dz, !chr->fixDirection, map, &eventHeightMap, ignoreHeight, chr->collidable);
        if (moved) applyCharacterMoveToEventHeightMap(chr, dir);
    }
    // The touch check follows a completed start of a move, with touchDir -1 to test the hero's own
    // cell, or a bump into the hero. Being blocked by anyone else triggers nothing.
    if (runHit2Script && !ignoresEvents(owner) && (moved || (blocker && owner && blocker == owner->hero)))
        checkAndRunCollisionScriptFromEvent(chr, touchDir);
    return moved;
}

void MapEngine::applyCharacterMoveToEventHeightMap(MapCharacter* chr, int moveDir) {
    if (!chr) return;
    // Objects and expanded characters can cover several cells, so the whole grid is rebuilt
    // instead of shifting one entry.
    if (mapObjectOf(chr) || chr->expand) {
        updateEventHeightMap();
        return;
    }
    // The position is taken as the cell already moved to: at x 6 after a move toward +X, the entry
    // leaves cell 5 and is added to cell 6.
    const int x = cellOf(chr->x), z = cellOf(chr->z);
    if (moveDir >= 0 && moveDir < 4)
        eventHeightMap.remove(x - STEP[static_cast<std::size_t>(moveDir)][0],
                              z - STEP[static_cast<std::size_t>(moveDir)][1], chr);
    // Uses the same heights as updateEventHeightMap, so a shifted entry matches a rebuilt one;
    // expand is known to be false here.
    eventHeightMap.add(chr, chr->collidable, chr->collidable ? 2.0f : 0.0f, x, z, false);
}

MapCharacter* MapEngine::GetMapChr(const Common::Guid& guid) const {
    if (!owner) return nullptr;
    // When several characters share one event record, the first in the list is returned.
    for (const auto& chr : owner->mapCharList)
        if (chr->rom && chr->rom->guId == guid) return chr.get();
    return nullptr;
}

} // namespace Morva::Engine
