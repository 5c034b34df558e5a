// Whole headless frames of a battle on the 3D stage of the demo's 3D variant: the 32 x 32 stage
// meadow, four heroes each carrying a sword as the rigged swordsman, six monsters (billboards and
// the golem model), the first hero standing forward on its glowing marker while the command
// window waits, and the overlay of status panels and monster names. The battle waits for the
// command, so every frame shows the same scene.
//
// The counters are CPU time per frame, as bench_game_frame measures it: "ours ms" of the main
// thread with our code alone (the 3D pass walks and sorts without GL calls, the overlay lays out
// its calls without drawing), "whole ms" of the whole process with the GL work, "driver ms" the
// difference.
#include "BenchSupport.h"
#include "DemoFrame.h"
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace Morva;
using Engine::GameMain;
using State = Engine::BattleSequenceManager::BattleState;

// Four members, each with the sword and the swordsman's model; false when the demo lacks them.
bool armParty(GameMain& game) {
    Common::Catalog& catalog = *game.catalog;
    Common::GameData::Party& party = *game.data->party;
    auto* swordsman = catalog.getItemFromName<Common::Resource::Character>("swordsman");
    auto* sword = catalog.getItemFromName<Common::Rom::Item>("Bronze sword");
    auto heroes = catalog.getFilteredItemList<Common::Rom::Hero>();
    if (!swordsman || !sword || heroes.empty()) return false;
    while (party.members.size() < 4)
        party.AddMember(heroes.front());
    for (auto& member : party.members) {
        member->equipments[0] = sword;
        party.AddChangedGraphic(member->rom->guId, member->rom->face, swordsman->guId);
    }
    return true;
}

// Six monsters: the golem first, then the others of the database in order.
std::vector<Common::Guid> sixMonsters(Common::Catalog& catalog) {
    std::vector<Common::Guid> ids;
    if (auto* golem = catalog.getItemFromName<Common::Rom::Monster>("Golem")) ids.push_back(golem->guId);
    for (auto* monster : catalog.getFilteredItemList<Common::Rom::Monster>())
        if (ids.size() < 6 && monster->name != "Golem" && monster->name != "Husk") ids.push_back(monster->guId);
    return ids;
}

void BM_Battle3DFrame(benchmark::State& state) {
    Bench::DemoFrame demo({"/SkipTitle"}, GameMain::Scenes::MAP, std::string(MORVA_BINARY_DIR) + "/demo3d");
    GameMain* game = Engine::HostEntry::game();
    Engine::MapScene* field = game ? game->mapScene.get() : nullptr;
    if (!demo.ready() || !field || !field->mapEngine || !field->battleSequenceManager || !armParty(*game)) {
        state.SkipWithError("no headless graphics device, or the 3D demo did not reach the field");
        return;
    }
    const std::vector<Common::Guid> monsters = sixMonsters(*game->catalog);
    field->mapEngine->RegisterBattleEvents();
    field->isBattleLoading = true;
    Engine::HostEntry::startCoroutine(field->mapEngine->battleStartImpl(monsters));
    // The stage loads, the opening camera swings in, and the first hero steps forward to choose.
    Engine::BattleSequenceManager& battle = *field->battleSequenceManager;
    for (int i = 0; i < 600 && !(field->isBattle && battle.battleState == State::SelectPlayerBattleCommand); ++i)
        demo.frame(true);
    for (int i = 0; i < 180; ++i)
        demo.frame(true);
    if (!field->isBattle || battle.battleState != State::SelectPlayerBattleCommand) {
        state.SkipWithError("the battle did not reach the command selection");
        return;
    }
    demo.paint(state, [] {});
    state.counters["heroes"] = double(game->data->party->members.size());
    state.counters["monsters"] = double(battle.enemyMonsterData.size());
}
BENCHMARK(BM_Battle3DFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
