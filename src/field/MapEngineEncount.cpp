// The encounter side of the field engine: the step count to the next random battle, the battle
// setting of the hero's area, the enemy group drawn by weight and encounter type, the battle music
// and tint at battle start, the routine that hands the field over to the battle manager, and the
// map music and screen colour given back when the battle has ended.
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/rom/Monster.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/Audio.h"
#include "host/HostUtil.h"
#include "host/adapter/Render.h"
#include "platform/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace Morva::Engine {

using Common::Guid;
using Common::Rom::Map;
using Result = BattleSequenceManager::BattleResultState;

namespace {

// Null when the scene or its owner is missing, so callers need to test only the catalog.
Common::Catalog* catalogOf(const MapScene* scene) {
    return scene && scene->owner ? scene->owner->catalog : nullptr;
}

} // namespace

// ---- Draws ----

std::int64_t MapEngine::drawRange(std::int64_t a, std::int64_t b) {
    // An empty range yields a without using the generator, so a maximum at or below the minimum
    // gives the minimum.
    if (b <= a || !owner) return a;
    // The upper bound is exclusive: drawRange(0, 100) gives 0 to 99.
    if (a >= INT_MIN && b <= INT_MAX) return owner->rnd.range(static_cast<int>(a), static_cast<int>(b));
    // Beyond the 32-bit range (a sum of many large weights): a share of the span.
    const auto span = static_cast<double>(b - a);
    const auto r = a + static_cast<std::int64_t>(owner->rnd.fraction() * span);
    // Keeps the result inside [a, b) even if the floating-point product rounds up to the whole
    // span.
    return std::clamp(r, a, b - 1);
}

void MapEngine::genEncountStep() {
    if (!owner || !owner->battleSetting) return;
    const Map::BattleSetting& s = *owner->battleSetting;
    restStep = static_cast<std::int32_t>(drawRange(s.encountMinSteps, s.encountMaxSteps));
}

// ---- The step's decision ----

bool MapEngine::procEncount() {
    if (!owner || !owner->owner || !owner->owner->data) return false;
    MapScene& scene = *owner;
    const Common::GameData::SystemData* system = scene.owner->data->system.get();
    const Common::DebugSettings* debug = scene.owner->debugSettings.get();
    if (system && system->encountAvailable && !(debug && debug->ignoreBattleEncount)) {
        // Read before updateBattleSetting replaces the setting: this is the entry count of the
        // area being left.
        const std::size_t n = scene.battleSetting ? scene.battleSetting->encounts.size() : 0;
        // The count can stay due and go on falling over many steps, so the decrement stops at
        // INT_MIN instead of overflowing.
        if (restStep > INT_MIN) --restStep;
        if (updateBattleSetting()) {
            // Leaving an area that had encounters never lengthens the count.
            const std::int32_t r = restStep;
            genEncountStep();
            // With 3 steps left, a fresh draw of 10 is cut back to 3, while a draw of 2 stands.
            // When the old setting had no entries (n is 0), the fresh draw is taken as it is.
            if (n > 0 && r < restStep) restStep = r;
        }
    }
    if (restStep > 0) return false;

    Common::Catalog* catalog = catalogOf(owner);
    // Read only now, because updateBattleSetting may just have switched the scene to another
    // setting.
    Map::BattleSetting* setting = scene.battleSetting;
    if (!catalog || !setting) return false;
    // Nothing to meet: no available monster, or weights that can draw none. The count stays due.
    const std::vector<Map::Encount> available = setting->getAvailableEncounts(*catalog);
    if (available.empty() || totalWeight(available) <= 0) return false;

    // The next count is drawn before the percentage roll, so a failed roll also costs a full new
    // interval of steps.
    genEncountStep();
    // With encountPercent 30, draws 0 to 29 start a battle and 30 to 99 do not; 0 rules battles
    // out and 100 makes every roll succeed.
    if (drawRange(0, 100) >= setting->encountPercent) return false;

    if (scene.hero) scene.hero->playMotion("wait", 0.2f);
    // Saved before the tint below overwrites it; endFinishedBattle puts it back.
    nowScreenColor = scene.screenColor;
    // Black with alpha 64, about a quarter opaque, for a 2D battle; fully transparent otherwise.
    scene.screenColor = FieldSeam::Color{0, 0, 0, static_cast<std::uint8_t>(scene.owner->IsBattle2D() ? 64 : 0)};
    PlayBattleBGM(scene.getMapBattleBgm(), scene.getMapBattleBgs());
    nowEnemies = GetEncountMonsters(*setting);
    // The handlers are subscribed before the routine starts, since its first step may already
    // reach BattleStart.
    RegisterBattleEvents();

    // The field as it stands, kept on screen while the battle is prepared.
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::MAP, false);
    if (BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender())
        for (auto& chr : scene.mapCharList)
            chr->draw(*render);
    HostEntry::capture();

    Platform::Log::info("field: an encounter with " + std::to_string(nowEnemies.size()) + " monster(s)");
    // Set before the routine starts: when the background needs no preparing, the routine runs to
    // its end inside startCoroutine and clears the flag there. Setting it afterwards would leave
    // it on.
    scene.isBattleLoading = true;
    // The routine takes the group by value, so its frame keeps its own list across suspensions,
    // whatever happens to nowEnemies.
    HostEntry::startCoroutine(battleStartImpl(nowEnemies));
    return true;
}

bool MapEngine::updateBattleSetting() {
    if (!owner || !owner->map || !owner->hero) return false;
    Map& map = *owner->map;
    // Truncation goes toward zero, so 5.9 lies in cell 5.
    const auto cx = static_cast<std::int32_t>(std::trunc(owner->hero->x));
    const auto cz = static_cast<std::int32_t>(std::trunc(owner->hero->z));
    Map::BattleSetting* found = &map.mapBattleSetting;
    // Where enabled areas overlap, the first in the list wins; the map's own setting serves cells
    // outside all of them.
    for (Map::AreaBattleSetting& area : map.areaBattleSettings)
        if (area.enable && area.areaRect.Contains(cx, cz)) {
            found = &area;
            break;
        }
    // Walking on within the same area reports no change, so the caller does not draw a new step
    // count.
    if (found == owner->battleSetting) return false;
    // This points into the map's own data, so the map and its area list must stay in place while
    // the setting is current.
    owner->battleSetting = found;
    return true;
}

// ---- The enemy group ----

std::int64_t MapEngine::totalWeight(const std::vector<Map::Encount>& inEncounts) {
    // Summed in 64 bits, so a list of large 32-bit weights does not overflow.
    std::int64_t total = 0;
    for (const Map::Encount& e : inEncounts)
        total += std::max<std::int32_t>(e.weight, 0);
    return total;
}

Guid MapEngine::pickByWeight(const std::vector<Map::Encount>& inEncounts, std::int64_t r) {
    std::int64_t sum = 0;
    for (const Map::Encount& e : inEncounts) {
        // Negative weights are cut to 0 just as in totalWeight; the two must agree, or a draw
        // below the total could match no entry. With weights 3, 0 and 5, r from 0 to 2 picks the
        // first entry and 3 to 7 the third; the second is never picked.
        sum += std::max<std::int32_t>(e.weight, 0);
        if (sum > r) return e.enemy;
    }
    return {};
}

Guid MapEngine::ChoiceMonsterFromWeight(const std::vector<Map::Encount>& inEncounts) {
    const std::int64_t total = totalWeight(inEncounts);
    if (total <= 0) return {};
    return pickByWeight(inEncounts, drawRange(0, total));
}

std::vector<Guid> MapEngine::GetEncountMonsters(const Map::BattleSetting& inBattleSetting) {
    std::vector<Guid> group;
    const Common::Catalog* catalog = catalogOf(owner);
    if (!catalog) return group;
    // A maxMonsters of 4 gives 1 to 4, and 0 or less gives 1. Widening to 64 bits before adding 1
    // avoids overflow at the largest value.
    const std::int64_t k = std::min<std::int64_t>(
        drawRange(1, static_cast<std::int64_t>(inBattleSetting.maxMonsters) + 1), MAX_ENCOUNT_MONSTERS);
    const std::vector<Map::Encount> available = inBattleSetting.getAvailableEncounts(*catalog);
    const Guid leader = ChoiceMonsterFromWeight(available);
    const auto* monster = catalog->getItemFromGuid<Common::Rom::Monster>(leader);
    if (!monster) return group;
    // The leader's type decides the group: 0 is the leader alone, 1 is k copies of it, and 2 is
    // the leader with k - 1 drawn companions.
    switch (monster->encountType) {
    case 0:
        group.push_back(leader);
        break;
    case 1:
        group.assign(static_cast<std::size_t>(k), leader);
        break;
    case 2: {
        group.push_back(leader);
        std::vector<Map::Encount> companions;
        for (const Map::Encount& e : available) {
            const auto* m = catalog->getItemFromGuid<Common::Rom::Monster>(e.enemy);
            // Monsters of type 0 are left out, so one that appears alone as a leader does not join
            // another's group.
            if (m && (m->encountType == 1 || m->encountType == 2)) companions.push_back(e);
        }
        // The leader's own entry is among them, so each draw finds one; k - 1 draws at most.
        for (std::int64_t i = 1; i < k; ++i) {
            const Guid companion = ChoiceMonsterFromWeight(companions);
            if (companion.isEmpty()) break;
            group.push_back(companion);
        }
        break;
    }
    default:
        break;
    }
    return group;
}

// ---- Music and the battle's handlers ----

void MapEngine::PlayBattleBGM(Common::Resource::Bgm* bgm, Common::Resource::Bgs* bgs) {
    // Both sounds are taken before the calls below replace them. The cast leaves null when what is
    // playing is not a Bgs.
    nowBgmSound = Audio::GetNowBgm(true);
    nowBgsSound = dynamic_cast<Common::Resource::Bgs*>(Audio::GetNowBgs());
    if (bgm)
        Audio::PlayBgm(bgm, 1, 1);
    else
        Audio::StopBgm();
    if (bgs)
        Audio::PlayBgs(bgs);
    else
        Audio::StopBgs();
}

void MapEngine::RegisterBattleEvents() {
    if (!owner || !owner->battleSequenceManager) return;
    BattleSequenceManager& battle = *owner->battleSequenceManager;
    // The handlers capture plain pointers to the scene and to this engine, so both must outlive
    // the subscriptions.
    MapScene* scene = owner;
    battle.BattleStartEvents.subscribe([scene] { scene->ShowBattleStartMessage(); });
    battle.BattleResultWinEvents.subscribe([this] { PlayBattleWinBGM(); });
    battle.BattleResultEscapeEvents.subscribe([scene] { scene->ShowBattleEscapeMessage(); });
}

void MapEngine::PlayBattleWinBGM() {
    Common::Catalog* catalog = catalogOf(owner);
    const Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    if (auto* win = gs ? catalog->getItemFromGuid<Common::Resource::Bgm>(gs->battleWinBgm) : nullptr) {
        Audio::PlayBgm(win, 1, 1);
        return;
    }
    // Reached when the catalog, the settings or the victory track is missing. nowBgmSound is kept,
    // so ResumeMapBGM can tell that this sound is already in the slot.
    Audio::SwapBgm(nowBgmSound);
}

void MapEngine::ResumeMapBGM() {
    // Without a battle manager the result counts as Standby, which takes the default branch: only
    // the background sound stops.
    const Result result = owner && owner->battleSequenceManager ? owner->battleSequenceManager->BattleResult
                                                                : Result::Standby;
    Audio::StopBgs();
    switch (result) {
    case Result::Win:
    case Result::Lose_Continue:
    case Result::Escape:
    case Result::Lose_Advanced_GameOver:
        // Without victory music the map music is back in its slot already; swapping it in again
        // would release the sound that is playing.
        if (Audio::GetNowBgm(false) != nowBgmSound) Audio::SwapBgm(nowBgmSound);
        if (nowBgsSound) Audio::PlayBgs(nowBgsSound);
        // Drops the engine's hold on the sounds once they are handed back; PlayBattleBGM fills
        // both fields again at the next battle.
        nowBgmSound = nullptr;
        nowBgsSound = nullptr;
        break;
    default:
        break;
    }
}

// ---- The battle start and end ----

Platform::Routine MapEngine::battleStartImpl(std::vector<Guid> enemies) {
    MapScene* scene = owner;
    if (!scene || !scene->battleSequenceManager) co_return;
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::BATTLE, false);
    BattleSequenceManager& battle = *scene->battleSequenceManager;
    Common::Catalog* catalog = catalogOf(scene);
    Guid bg;
    if (catalog && catalog->getGameSettings() && scene->battleSetting)
        bg = Map::getBattleBg(*catalog, *scene->battleSetting);
    // The only suspension point: preparation is awaited when the wanted background differs from
    // the present one, otherwise the routine finishes in a single step.
    if (battle.isWrongFromCurrentBg(bg)) co_await battle.prepare(bg);

    Common::GameData::Party* party =
        scene->owner && scene->owner->data ? scene->owner->data->party.get() : nullptr;
    battle.BattleStart(party, enemies, scene->battleSetting, true, true, nullptr);
    scene->StartBattleMode(nullptr);
    // Cleared only after battle mode has begun, so no frame lies between loading and battle with
    // neither flag showing it.
    scene->isBattleLoading = false;
    HostEntry::reserveClearFB();
}

void MapEngine::endFinishedBattle() {
    if (!owner || !owner->isBattle || !owner->battleSequenceManager) return;
    const BattleSequenceManager& battle = *owner->battleSequenceManager;
    // The field waits for both a result and the end of the battle's effects, so the music and
    // colour do not change under the closing scene.
    if (battle.BattleResult == Result::NonFinish || battle.IsPlayingBattleEffect) return;
    // The music follows BattleResult, so it is settled before battle mode is ended.
    ResumeMapBGM();
    owner->screenColor = nowScreenColor;
    owner->EndBattleMode(0);
}

} // namespace Morva::Engine
