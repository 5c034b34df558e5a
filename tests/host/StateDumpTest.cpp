// The state text of the checkpoints: a known state reads as its facts, and the same state saved
// to a slot and loaded back reads the same.
#include "GameHarness.h"

#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "game/StateDump.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace Morva::Host::Testing {
namespace {

using Common::GameData::Hero;
using Common::GameData::SystemData;
using Engine::GameMain;

// A new game on the start map, the field ready for the hero to walk.
struct Field {
    GameHarness run{{"/SkipLogo", "/SkipTitle"}};
    GameMain* game = nullptr;
    Engine::MapScene* field = nullptr;

    bool start() {
        if (!run.runUntil(GameMain::Scenes::MAP, 900)) return false;
        run.frames(30);
        game = run.game();
        field = game->mapScene.get();
        return field && field->GetHero() && !field->isLoading;
    }
    // The renamed hero, equipment, items, money, switches, variables and a place of its own.
    std::string eventGuid;
    void setKnownState() {
        Common::Catalog& catalog = *game->catalog;
        Common::GameData::Party& party = *game->data->party;
        SystemData& system = *game->data->system;
        party.setHeroName(party.members[0]->rom->guId, "Kestrel");
        auto* sword = catalog.getItemFromName<Common::Rom::Item>("Bronze sword");
        auto* herb = catalog.getItemFromName<Common::Rom::Item>("Herb");
        ASSERT_TRUE(sword && herb);
        party.members[1]->equipments[0] = sword;
        party.members[2]->statusAilments = Hero::StatusAilments::POISON | Hero::StatusAilments::SLEEP;
        party.members[2]->hitpoint = 5;
        party.AddItem(herb->guId, 3);
        party.SetMoney(4321);
        system.SetSwitch(0, true);
        system.SetSwitch(7, true);
        system.SetVariable(12, -5);
        system.StrVariables[2] = "north";
        const std::vector<Common::Rom::Event*> events = catalog.getFilteredItemList<Common::Rom::Event>();
        ASSERT_FALSE(events.empty());
        eventGuid = events.front()->guId.ToString();
        system.SetSwitch(SystemData::LOCAL_BASE + 1, true, events.front()->guId);
        system.SetVariable(SystemData::LOCAL_BASE + 3, 9, events.front()->guId);
        field->GetHero()->x = 4.5f;
        field->GetHero()->z = 6.5f;
        field->GetHero()->setDirection(2, true, true);
    }
};

// The text without the lines that time moves on its own: the play time and the demo's ripples,
// which a parallel event counts in variable 0 once a second.
std::string withoutClockLines(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (!line.starts_with("play time: ") && !line.starts_with("variable 0: ")) kept += line + "\n";
    return kept;
}

TEST(StateDumpTest, AKnownStateReadsAsItsFactsOneALine) {
    Field f;
    ASSERT_TRUE(f.start());
    f.setKnownState();
    const std::string text = Game::describeState(*f.game);

    for (const char* line : {
             "scene: MAP\nmenu: closed\nmap: Lakeside {",
             "hero cell: 4, 6 facing left\n",
             "party: 3 members, 0 in reserve\nmember 1: Kestrel\n  level 1, exp 0\n",
             "member 2: Mira\n",
             "  ailments: poison, sleep\n",
             "  hp 5/32, ",
             "item: Herb x3\n",
             "money: 4321\n",
             "switch 0 \"chest opened\": on\nswitch 7: on\n",
             "variable 12: -5\n",
             "string 2: \"north\"\n",
             "switch 1: on\n",
             "variable 3: 9\n",
             "play time: 00:00:",
         })
        EXPECT_NE(text.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << text;
    EXPECT_NE(text.find("{" + f.eventGuid + "} switch 1: on\n"), std::string::npos) << text;
    EXPECT_NE(text.find("{" + f.eventGuid + "} variable 3: 9\n"), std::string::npos) << text;
    // The sword is worn by the first member as the demo starts, and now by the second.
    size_t swords = 0;
    for (size_t at = text.find("  weapon: Bronze sword\n"); at != std::string::npos;
         at = text.find("  weapon: Bronze sword\n", at + 1))
        ++swords;
    EXPECT_EQ(swords, 2u) << text;
    EXPECT_EQ(text.find("0x"), std::string::npos) << "no addresses";
    EXPECT_EQ(text, Game::describeState(*f.game)) << "reading the state changes nothing";
    EXPECT_TRUE(text.ends_with("\n"));
}

TEST(StateDumpTest, TheStateSavedToASlotAndLoadedBackReadsTheSame) {
    Field f;
    ASSERT_TRUE(f.start());
    f.setKnownState();
    Common::Catalog& catalog = *f.game->catalog;

    // Through the slot's bytes: every fact the slot holds, the play time too.
    std::string why;
    const auto copy = Common::GameDataManager::readSlotBytes(
        catalog, Common::GameDataManager::writeSlotBytes(*f.game->data), why);
    ASSERT_TRUE(copy) << why;
    EXPECT_EQ(Game::describeGameData(*copy, catalog), Game::describeGameData(*f.game->data, catalog));

    // Through the game's own save and load: the field comes back at the hero's cell and facing.
    const std::string before = Game::describeState(*f.game);
    ASSERT_TRUE(f.game->DoSave(1));
    f.game->data->party->SetMoney(1);
    f.game->data->system->SetSwitch(7, false);
    f.game->DoLoad(1);
    ASSERT_TRUE(f.run.runUntil(GameMain::Scenes::MAP));
    f.run.frames(60);
    ASSERT_TRUE(f.game->mapScene && f.game->mapScene->GetHero() && !f.game->mapScene->isLoading);
    EXPECT_EQ(withoutClockLines(Game::describeState(*f.game)), withoutClockLines(before));
}

} // namespace
} // namespace Morva::Host::Testing
