#include "game/StateDump.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "game/GameMain.h"

#include <sstream>

namespace Morva::Game {
namespace {

using Common::GameData::GameDataManager;
using Common::GameData::Hero;
using Common::GameData::Party;
using Common::GameData::SystemData;

const char* sceneName(Engine::GameMain::Scenes scene) {
    switch (scene) {
    case Engine::GameMain::Scenes::NONE: return "NONE";
    case Engine::GameMain::Scenes::LOGO: return "LOGO";
    case Engine::GameMain::Scenes::TITLE: return "TITLE";
    case Engine::GameMain::Scenes::MAP: return "MAP";
    case Engine::GameMain::Scenes::BATTLE_TEST: return "BATTLE_TEST";
    }
    return "UNKNOWN";
}

void describeParty(std::ostream& out, const Party& party) {
    out << "party members: " << party.members.size() << "\n";
    for (const auto& hero : party.members) {
        const std::string name = hero->rom ? party.getHeroName(hero->rom->guId) : std::string();
        out << "member: " << name << " level " << hero->level << " exp " << hero->exp << " hp "
            << hero->hitpoint << "/" << hero->maxHitpoint << " mp " << hero->magicpoint << "/"
            << hero->maxMagicpoint << "\n";
    }
    for (const Party::ItemStack& stack : party.items)
        if (stack.item) out << "item: " << stack.item->name << " x" << stack.num << "\n";
    out << "money: " << party.money << "\n";
}

void describeSystem(std::ostream& out, const SystemData& system) {
    for (int i = 0; i < SystemData::MAX_SWITCH; ++i)
        if (system.Switches[i]) out << "switch on: " << i << "\n";
    for (int i = 0; i < SystemData::MAX_VARIABLE; ++i)
        if (system.Variables[i] != 0) out << "variable: " << i << " = " << system.Variables[i] << "\n";
    out << "play time: " << system.GetPlayTime() << "\n";
}

} // namespace

std::string describeState(const Engine::GameMain& game) {
    std::ostringstream out;
    out << "scene: " << sceneName(game.getScenes()) << "\n";
    const GameDataManager* data = game.data.get();
    if (!data || !data->party || !data->system) {
        out << "game state: none\n";
        return out.str();
    }
    describeParty(out, *data->party);
    describeSystem(out, *data->system);
    return out.str();
}

} // namespace Morva::Game
