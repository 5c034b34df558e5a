// The demo game that the build makes: the catalog boots it whole, and what its records name is
// packaged.
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "data/resource/Bgm.h"
#include "data/resource/Face.h"
#include "data/resource/MapChip.h"
#include "data/resource/Se.h"
#include "data/resource/Window.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Effect.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "data/rom/Script.h"
#include "data/rom/Skill.h"
#include "game/Boot.h"
#include "host/Graphics.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace Morva::Host {
namespace {

using Common::Catalog;
using Common::Guid;
namespace Rom = Common::Rom;
namespace Res = Common::Resource;

// Boots the demo's database for each test and checks that it is complete and that its records fit
// together. The first test goes through all resources and the file index; the later ones start
// from the settings, a name or a record list and follow GUIDs to the records and files behind
// them. The resource helper does the typed lookup and reports a bad link with a label, while
// direct catalog lookups serve for the other records. SetUp must have booted the catalog first,
// since the file checks go through the shared Common::Util::file.
const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

class DemoGameTest : public ::testing::Test {
protected:
    // The messages are copied right after the boot, so what a test itself causes to be logged
    // later is not among them. A failed ASSERT here also keeps the test body from running with a
    // null catalog.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets")) << "the build makes the demo in " << kDemo;
        catalog = bootDatabase({kDemo, std::nullopt});
        ASSERT_NE(catalog, nullptr);
        messages = log.messages();
    }

    // The resource the GUID names: loaded, of that kind, and not set aside for a missing file.
    template <class T> T* resource(const Guid& guid, const std::string& what) {
        // These are EXPECTs because the fatal ASSERT macros cannot be used in a function that
        // returns a value. The result may therefore be null, and a caller that goes on to use it
        // has to assert it first. T sets how strict the lookup is: Res::ResourceItem takes a
        // resource of whatever kind, Res::Se only a sound.
        EXPECT_EQ(catalog->getRemovedRomInfo(guid), nullptr) << what;
        T* found = catalog->getItemFromGuid<T>(guid);
        EXPECT_NE(found, nullptr) << what << " " << guid.ToString();
        return found;
    }

    // Comes before catalog so that it is capturing by the time SetUp boots.
    Platform::LogCapture log;
    std::unique_ptr<Catalog> catalog;
    std::vector<std::string> messages;
};

TEST_F(DemoGameTest, EveryFileReadsAndNoRecordIsSetAside) {
    for (const std::string& m : messages) {
        EXPECT_EQ(m.find("not found"), std::string::npos) << m;
        EXPECT_EQ(m.find("could not be read"), std::string::npos) << m;
    }
    // Every resource of the database is here: none was dropped for a missing file.
    for (auto* res : catalog->getFilteredItemList<Res::ResourceItem>()) {
        EXPECT_EQ(catalog->getRemovedRomInfo(res->guId), nullptr) << res->name;
        // Some resources are folders of files, so an existing directory is as good as a file.
        EXPECT_TRUE(Common::Util::file.exists(res->path) || Common::Util::file.dirExists(res->path))
            << res->path;
    }
    // And every file the index lists is packaged.
    for (const Common::AssetEntry entry : Common::FileUtil::entryList) {
        // Entries of another type have no content of their own to open.
        if (entry.t != Common::AssetEntry::EntryType::FILE) continue;
        try {
            // An empty file fails as well as one that cannot be opened.
            EXPECT_GT(Common::Util::file.getFileStream(entry.path).length(), 0u) << entry.path;
        } catch (const std::exception& e) {
            // The failure is not fatal, so one run lists every unreadable file rather than just
            // the first.
            ADD_FAILURE() << entry.path << ": " << e.what();
        }
    }
}

TEST_F(DemoGameTest, TheSettingsNameAPartyAndTheSystemResources) {
    Rom::GameSettings* settings = catalog->getGameSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->name, "Morva Demo");
    // Three heroes, so that two followers walk behind the leader.
    ASSERT_EQ(settings->party.size(), 3u);
    // The whole party is checked, not only the leader, since each member needs a walking sheet and
    // a face.
    for (const Guid& member : settings->party) {
        const Rom::Hero* hero = catalog->getItemFromGuid<Rom::Hero>(member);
        ASSERT_NE(hero, nullptr);
        resource<Res::ResourceItem>(hero->graphic, "hero sheet");
        auto* face = resource<Res::Face>(hero->face, "hero face");
        ASSERT_NE(face, nullptr);
        // The expression selects the picture by file name, so asking for the smile must lead to a
        // path ending in "smile.png".
        EXPECT_TRUE(face->getFacePath(Res::Face::FaceType::FACE_SMILE).ends_with("smile.png"));
        // The lookup has no type on purpose: it is enough that some record answers to the GUID.
        // The kinds of command are checked in the battle test below.
        for (const Guid& command : hero->battleCommandList)
            EXPECT_NE(catalog->getItemFromGuid(command), nullptr);
    }

    // Pointers to members let one loop check all eleven sound fields of the settings. A new system
    // sound is covered by adding its field to this list.
    const Guid Rom::GameSettings::*sounds[] = {
        &Rom::GameSettings::seBuy,       &Rom::GameSettings::seCancel,    &Rom::GameSettings::seDecide,
        &Rom::GameSettings::seItem,      &Rom::GameSettings::seSelect,    &Rom::GameSettings::seSkill,
        &Rom::GameSettings::seLevelUp,   &Rom::GameSettings::seEscape,    &Rom::GameSettings::seDefeat,
        &Rom::GameSettings::seTextInput, &Rom::GameSettings::seTextDelete};
    for (auto field : sounds) {
        auto* se = resource<Res::Se>(settings->*field, "system sound");
        ASSERT_NE(se, nullptr);
        EXPECT_TRUE(se->isSystemResource()) << se->name;
    }
    for (const Guid& window : {settings->messageWindow, settings->menuWindow, settings->choicesWindow})
        resource<Res::ResourceItem>(window, "window skin");
    resource<Res::ResourceItem>(settings->escapeIcon.guId, "icon sheet");
    // The icon must come from the default sheet itself; another valid sheet would pass the line
    // above but not this one.
    EXPECT_EQ(settings->escapeIcon.guId, Rom::GameSettings::DEFAULT_ICON_SHEET);

    // Looping music carries its loop points in the index.
    for (const Guid& music : {settings->title.bgm, settings->battleBgm}) {
        auto* bgm = resource<Res::Bgm>(music, "music");
        ASSERT_NE(bgm, nullptr);
        auto loop = Common::Util::file.getExtras(bgm->path);
        // Both checks are fatal because the values are indexed next: extras may be absent, or hold
        // another number of values.
        ASSERT_TRUE(loop.has_value()) << bgm->path;
        ASSERT_EQ(loop->size(), 2u);
        // The start must lie strictly before the end, so a pair such as 0 and 0, a loop of no
        // length, fails.
        EXPECT_LT((*loop)[0], (*loop)[1]);
    }
}

TEST_F(DemoGameTest, ItemsMonstersAndEffectsNameWhatIsPackaged) {
    EXPECT_GE(catalog->getFilteredItemList<Rom::Item>().size(), 3u);
    const auto monsters = catalog->getFilteredItemList<Rom::Monster>();
    ASSERT_EQ(monsters.size(), 9u); // the field's two, the battle's six and the battle test's ogre
    for (const Rom::Monster* monster : monsters)
        resource<Res::ResourceItem>(monster->graphic, monster->name);
    for (const Rom::Effect* effect : catalog->getFilteredItemList<Rom::Effect>()) {
        resource<Res::ResourceItem>(effect->graphic, effect->name);
        // A picture alone is not enough for an effect: its timeline needs at least one entry.
        EXPECT_FALSE(effect->timeline.empty());
    }
    // The chips take their flags from their file names.
    const auto* water = catalog->getItemFromName<Res::MapChip>("water");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->category, "terrain");
    EXPECT_FALSE(water->walkable);
    EXPECT_TRUE(water->liquid && water->wave);
    const auto* stairs = catalog->getItemFromName<Res::MapChip>("stairs");
    ASSERT_NE(stairs, nullptr);
    EXPECT_EQ(stairs->type, Res::MapChip::ChipType::STAIR_OR_SLOPE);
}

TEST_F(DemoGameTest, EventPagesRunScriptsOfTheDatabase) {
    const auto events = catalog->getFilteredItemList<Rom::Event>();
    ASSERT_GE(events.size(), 3u);
    const Rom::Event* chest = catalog->getItemFromName<Rom::Event>("Chest");
    ASSERT_NE(chest, nullptr);
    // Fatal because sheetList[1], the page of the opened chest, is read next. The same holds for
    // its condition list.
    ASSERT_EQ(chest->sheetList.size(), 2u);
    // The opened chest's page shows once the switch its first page turns on is on.
    ASSERT_EQ(chest->sheetList[1].condList.size(), 1u);
    // Only the kind of condition is checked here, not which switch it names.
    EXPECT_EQ(chest->sheetList[1].condList[0].type, Rom::Event::Condition::Type::COND_TYPE_SWITCH);
    for (const Rom::Event* event : events)
        for (const auto& page : event->sheetList) {
            const auto* script = catalog->getItemFromGuid<Rom::Script>(page.script);
            ASSERT_NE(script, nullptr) << event->name << " " << page.name;
            // A page that names a script without commands would do nothing when it runs, so an
            // empty script counts as an error.
            EXPECT_FALSE(script->commands.empty());
            // Events that only run scripts show nothing.
            if (!page.graphic.isEmpty()) resource<Res::ResourceItem>(page.graphic, event->name);
        }
    // The guide's choice: three options, its branches (the credits with the return to the title
    // after them, and a farewell) and the block's end.
    const Rom::Event* guide = catalog->getItemFromName<Rom::Event>("Guide");
    ASSERT_NE(guide, nullptr);
    const auto* talk = catalog->getItemFromGuid<Rom::Script>(guide->sheetList[0].script);
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->trigger, Rom::Script::Trigger::TALK);
    using FuncType = Rom::Script::Command::FuncType;
    // The script is reduced to pairs of command type and indent, so one comparison covers order
    // and nesting together. Indent 0 holds the block's own commands and indent 1 the content of an
    // option. The first option's content follows CHOICES directly and each later one is opened by
    // a BRANCH, so three options need just two BRANCH commands before the ENDIF.
    std::vector<std::pair<FuncType, std::int32_t>> shape;
    for (auto command : talk->commands)
        shape.emplace_back(command.type, command.indent);
    EXPECT_EQ(shape, (std::vector<std::pair<FuncType, std::int32_t>>{{FuncType::MESSAGE, 0},
                                                                     {FuncType::CHOICES, 0},
                                                                     {FuncType::MESSAGE, 1},
                                                                     {FuncType::SWITCH, 1},
                                                                     {FuncType::BRANCH, 0},
                                                                     {FuncType::TELOP, 1},
                                                                     {FuncType::EXIT, 1},
                                                                     {FuncType::BRANCH, 0},
                                                                     {FuncType::MESSAGE, 1},
                                                                     {FuncType::ENDIF, 0}}));
    // Command 1 is the CHOICES in the list above, and its first attribute is the number of
    // options.
    EXPECT_EQ(talk->commands[1].attrList[0].GetInt(), 3);
}

TEST_F(DemoGameTest, TheStartMapHoldsItsGroundStairsEventsAndEncounters) {
    const auto maps = catalog->getFilteredItemList<Rom::Map>();
    ASSERT_EQ(maps.size(), 3u);
    const Rom::Map* start = catalog->getItemFromGuid<Rom::Map>(catalog->getGameSettings()->startMap);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->Width(), 32);
    EXPECT_EQ(start->Height(), 32);

    // Every cell's chip is a terrain chip of the database, water among them, and the ground
    // is not flat.
    std::set<std::int32_t> heights;
    bool water = false;
    for (std::int32_t z = 0; z < start->Height(); ++z)
        for (std::int32_t x = 0; x < start->Width(); ++x) {
            // The set keeps each height once, so its size at the end is the number of different
            // levels: a map with only 1 and 2 gives two and fails the check for three.
            heights.insert(start->getTerrainHeight(x, z));
            // A cell holds a number, not a GUID. The map's chipList turns the number into the GUID
            // of a chip, and the catalog turns that into the record; a number unknown to the list
            // gives null.
            const Guid* chip = start->chipList.find(start->getTerrainAttrib(x, z));
            ASSERT_NE(chip, nullptr) << x << "," << z;
            const auto* record = resource<Res::MapChip>(*chip, "terrain chip");
            ASSERT_NE(record, nullptr);
            // Once one liquid chip has been seen the flag stays true for the rest of the map.
            water = water || record->liquid;
        }
    EXPECT_GE(heights.size(), 3u);
    EXPECT_TRUE(water);
    ASSERT_FALSE(start->stairs.empty());
    for (const auto& stair : start->stairs) {
        // Stairs have a list of their own: gfxId is looked up in stairList, not in the chipList
        // used for the ground.
        const Guid* chip = start->stairList.find(stair.gfxId);
        ASSERT_NE(chip, nullptr);
        const auto* record = resource<Res::MapChip>(*chip, "stair chip");
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, Res::MapChip::ChipType::STAIR_OR_SLOPE);
    }

    // At least six events (four to meet, an AUTO and a PARALLEL one; the shopkeeper and the scribe
    // join them), each an event record of the database, and encounters with both monsters.
    ASSERT_GE(start->events.size(), 6u);
    for (const auto& placed : start->events)
        EXPECT_NE(catalog->getItemFromGuid<Rom::Event>(placed.guId), nullptr);
    EXPECT_EQ(start->mapBattleSetting.getAvailableMonsterCount(*catalog), 2);
    resource<Res::Bgm>(start->mapBgm, "field music");

    // The door takes the party to the other map, which has a way back.
    const Rom::Map* cellar = maps[0] == start ? maps[1] : maps[0];
    EXPECT_LT(cellar->Width(), start->Width());
    ASSERT_FALSE(cellar->events.empty());
    const Rom::Event* door = catalog->getItemFromName<Rom::Event>("North door");
    ASSERT_NE(door, nullptr);
    const auto* touch = catalog->getItemFromGuid<Rom::Script>(door->sheetList[0].script);
    ASSERT_NE(touch, nullptr);
    // The command type is tested before the attribute is read, since only a PLMOVE is known to
    // carry the target map's GUID first. One such command leading to the cellar is enough.
    bool transfers = false;
    for (auto command : touch->commands)
        transfers = transfers || (command.type == Rom::Script::Command::FuncType::PLMOVE &&
                                  command.attrList[0].GetGuid() == cellar->guId);
    EXPECT_TRUE(transfers);
}

// ---- The battle's content (tools/demo/DemoBattleContent.cpp) ----

TEST_F(DemoGameTest, TheBattleFindsItsSkinsMonstersCommandsAndTexts) {
    for (const char* skin :
         {"battle_message", "battle_skilllist", "battle_command", "battle_selected", "battle_unselected"})
        EXPECT_NE(catalog->getItemFromName<Res::Window>(skin), nullptr) << skin;
    // These pictures are not records of the database, so they are checked by path, resolved
    // through getAvailablePath.
    for (const char* picture :
         {"battle_status_bg", "status_bar_panel", "status_bar", "battle_status_bg_effect"})
        EXPECT_TRUE(Common::Util::file.exists(
            Engine::Graphics::getAvailablePath(std::string("./res/battle/") + picture + ".png")))
            << picture;

    const auto* husk = catalog->getItemFromName<Rom::Monster>("Husk");
    ASSERT_NE(husk, nullptr);
    // Zero hit points are intended for this monster.
    EXPECT_EQ(husk->hitpoint, 0);
    std::set<Rom::Monster::AIPattern> minds;
    bool flees = false;
    for (const Rom::Monster* monster : catalog->getFilteredItemList<Rom::Monster>()) {
        minds.insert(monster->aiPattern);
        for (const auto& rule : monster->actionList) {
            flees |= rule.action == Rom::Monster::ActionType::ESCAPE;
            // refByAction is looked up as a skill only for SKILL actions; for other actions
            // nothing is expected of it here.
            if (rule.action == Rom::Monster::ActionType::SKILL) {
                EXPECT_NE(catalog->getItemFromGuid<Rom::Skill>(rule.refByAction), nullptr) << monster->name;
            }
        }
    }
    // Each AI pattern is kept once, however many monsters share it, so nine monsters must still
    // show exactly three patterns.
    EXPECT_EQ(minds.size(), 3u) << "plain, clever and tricky monsters";
    EXPECT_TRUE(flees);

    // Every kind of battle command on the party, and one hero without any.
    std::set<Rom::BattleCommand::CommandType> kinds;
    int withNone = 0;
    for (const Guid& member : catalog->getGameSettings()->party) {
        const Rom::Hero* hero = catalog->getItemFromGuid<Rom::Hero>(member);
        ASSERT_NE(hero, nullptr);
        // empty() adds 1 for a hero without commands and 0 otherwise.
        withNone += hero->battleCommandList.empty();
        // GUIDs that name no battle command are passed over. The set counts each type once, so
        // eight different types must be spread over the party, whichever hero holds them.
        for (const Guid& guid : hero->battleCommandList)
            if (const auto* command = catalog->getItemFromGuid<Rom::BattleCommand>(guid))
                kinds.insert(command->type);
    }
    EXPECT_EQ(kinds.size(), 8u);
    EXPECT_EQ(withNone, 1);

    const Rom::Glossary& glossary = catalog->getGameSettings()->glossary;
    // Each of these texts must contain the slot "{0}", which is filled in when the message is
    // shown. The labels checked after them take no argument and only have to be set.
    for (const std::string* text : {&glossary.battle_attack, &glossary.battle_wait, &glossary.battle_skill,
                                    &glossary.battle_poison, &glossary.battle_enemy_escape})
        EXPECT_NE(text->find("{0}"), std::string::npos) << *text;
    EXPECT_FALSE(glossary.battle_target.empty());
    EXPECT_FALSE(glossary.battle_back.empty());
}

} // namespace
} // namespace Morva::Host
