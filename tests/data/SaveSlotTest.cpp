// The saved game state as a whole and its slots: a new game, the slot keys and format, the
// round trip of every field, damaged slots, failed saves and a save cut short by a kill.
#include "support/ChildProcess.h"
#include "support/FixedClock.h"
#include "support/TestFolder.h"
#include "SavedStateWorld.h"

#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "platform/Base64.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace Morva::Test {
namespace {

namespace fs = std::filesystem;
using Common::BinaryWriter;
using Common::Guid;
using Common::GameData::CameraSettings;
using Common::GameData::Event;
using Common::GameData::Followers;
using Common::GameData::GameDataManager;
using Common::GameData::GameOverSettings;
using Common::GameData::Hero;
using Common::GameData::Party;
using Common::GameData::Sprite;
using Common::GameData::StartSettings;
using Common::GameData::SystemData;
using Platform::KeyValueStore;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// ---- Field-for-field comparison ----

void expectSameHero(const Hero& a, const Hero& b) {
    // The rom is compared as a pointer, so both heroes must come from the same catalog; a state
    // loaded against another catalog would differ here even with equal contents.
    EXPECT_EQ(a.rom, b.rom);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.maxHitpoint, b.maxHitpoint);
    EXPECT_EQ(a.maxMagicpoint, b.maxMagicpoint);
    EXPECT_EQ(a.hitpoint, b.hitpoint);
    EXPECT_EQ(a.magicpoint, b.magicpoint);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.vitality, b.vitality);
    EXPECT_EQ(a.magic, b.magic);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.exp, b.exp);
    EXPECT_EQ(a.statusAilments, b.statusAilments);
    EXPECT_EQ(a.equipments, b.equipments);
    EXPECT_EQ(a.skills, b.skills);
    EXPECT_EQ(a.equipmentEffect, b.equipmentEffect);
}

// Copies a map into a vector of key and value pairs in the map's own iteration order. Two maps
// with equal pairs in a different order therefore compare as different, which makes the order part
// of what the round trip must keep. The decay drops the const from the key type so that the vector
// can hold it.
template <class Map> auto entries(const Map& m) {
    using Entry = std::pair<std::decay_t<decltype(m.begin()->first)>, std::decay_t<decltype(m.begin()->second)>>;
    std::vector<Entry> out;
    for (const auto& [k, v] : m)
        out.emplace_back(k, v);
    return out;
}

void expectSameParty(const Party& a, const Party& b) {
    // The sizes are asserted before the loops index both lists with one counter. A failed ASSERT
    // leaves only this helper, so the caller goes on to compare the other parts of the state.
    ASSERT_EQ(a.members.size(), b.members.size());
    for (std::size_t i = 0; i < a.members.size(); ++i)
        expectSameHero(*a.members[i], *b.members[i]);
    ASSERT_EQ(a.others.size(), b.others.size());
    for (std::size_t i = 0; i < a.others.size(); ++i)
        expectSameHero(*a.others[i], *b.others[i]);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].item, b.items[i].item);
        EXPECT_EQ(a.items[i].num, b.items[i].num);
    }
    EXPECT_EQ(a.money, b.money);
    // Compared through entries, so the tally must come back in the same order as well as with the
    // same numbers.
    EXPECT_EQ(entries(a.itemDict), entries(b.itemDict));
    EXPECT_EQ(entries(a.changedHeroGraphic), entries(b.changedHeroGraphic));
    EXPECT_EQ(entries(a.changedHeroName), entries(b.changedHeroName));
    EXPECT_EQ(a.inventoryMax, b.inventoryMax);
}

void expectSameSystem(const SystemData& a, const SystemData& b) {
    EXPECT_EQ(entries(a.LocalSwitches), entries(b.LocalSwitches));
    EXPECT_EQ(entries(a.LocalVariables), entries(b.LocalVariables));
    EXPECT_EQ(a.Switches, b.Switches);
    EXPECT_EQ(a.Variables, b.Variables);
    // The loop takes its bound from the first state and indexes the second with it.
    for (std::size_t i = 0; i < a.StrVariables.size(); ++i) // an unset one comes back empty
        EXPECT_EQ(a.StrVariables[i].value_or(""), b.StrVariables[i].value_or("")) << "string variable " << i;
    EXPECT_EQ(a.menuAvailable, b.menuAvailable);
    EXPECT_EQ(a.encountAvailable, b.encountAvailable);
    EXPECT_EQ(a.saveAvailable, b.saveAvailable);
    EXPECT_EQ(a.dashAvailable, b.dashAvailable);
    EXPECT_EQ(a.bgmVolume, b.bgmVolume);
    EXPECT_EQ(a.seVolume, b.seVolume);
    // Both times are narrowed to float first, so a difference too small for a float passes. The
    // 3725.25 seconds of playedGame are exact in a float and lose nothing.
    EXPECT_EQ(static_cast<float>(a.playTime), static_cast<float>(b.playTime));
    EXPECT_EQ(a.messageSpeed, b.messageSpeed);
    EXPECT_EQ(a.cursorPosition, b.cursorPosition);
    EXPECT_EQ(a.controlType, b.controlType);
    EXPECT_EQ(a.moveSpeed, b.moveSpeed);
}

void expectSameEvent(const Event& a, const Event& b) {
    EXPECT_EQ(a.guId, b.guId);
    EXPECT_EQ(a.graphic, b.graphic);
    EXPECT_EQ(a.motion, b.motion);
    EXPECT_EQ(a.dir, b.dir);
    // Positions are compared exactly, without a tolerance. That works because the test values,
    // such as 1.5, -2 and 7.25, have exact binary forms; a value like 0.1 held in wider precision
    // on one side could fail.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.scriptRunning, b.scriptRunning);
    EXPECT_EQ(a.scriptState, b.scriptState);
    EXPECT_EQ(a.scriptStack, b.scriptStack);
    EXPECT_EQ(a.scriptCur, b.scriptCur);
}

void expectSameSprite(const Sprite& a, const Sprite& b) {
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.guid, b.guid);
    EXPECT_EQ(a.zoom, b.zoom);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.centerBase, b.centerBase);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.faceType, b.faceType);
}

void expectSameStart(const StartSettings& a, const StartSettings& b) {
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.dir, b.dir);
    // Presence is settled first, so the branch below may dereference both optionals after testing
    // only one. heightAvailable is not compared in this helper: a load sets it, while a state
    // built by hand leaves it false.
    ASSERT_EQ(a.events.has_value(), b.events.has_value());
    if (a.events) {
        ASSERT_EQ(a.events->size(), b.events->size());
        for (std::size_t i = 0; i < a.events->size(); ++i)
            expectSameEvent((*a.events)[i], (*b.events)[i]);
    }
    // A state without a camera fails here after a round trip, because loading gives it a default
    // one. Compare states that have had their camera filled in, as playedGame does.
    ASSERT_EQ(a.camera.has_value(), b.camera.has_value());
    if (a.camera) {
        const CameraSettings &ca = *a.camera, &cb = *b.camera;
        EXPECT_EQ(ca.cameraControlMode, cb.cameraControlMode);
        EXPECT_EQ(ca.xangle, cb.xangle);
        EXPECT_EQ(ca.yangle, cb.yangle);
        EXPECT_EQ(ca.fovy, cb.fovy);
        EXPECT_EQ(ca.dist, cb.dist);
        EXPECT_EQ(ca.eyeHeight, cb.eyeHeight);
        EXPECT_EQ(ca.lookAtTarget, cb.lookAtTarget);
        EXPECT_EQ(ca.useLookAtTargetPos, cb.useLookAtTargetPos);
    }
    ASSERT_EQ(a.sprites.has_value(), b.sprites.has_value());
    if (a.sprites) {
        ASSERT_EQ(a.sprites->size(), b.sprites->size());
        for (std::size_t i = 0; i < a.sprites->size(); ++i)
            expectSameSprite((*a.sprites)[i], (*b.sprites)[i]);
    }
    EXPECT_EQ(a.followers.visible, b.followers.visible);
    // Followers are a plain list rather than an optional, so only its length needs asserting
    // before the entries are compared.
    ASSERT_EQ(a.followers.list.size(), b.followers.list.size());
    for (std::size_t i = 0; i < a.followers.list.size(); ++i) {
        EXPECT_EQ(a.followers.list[i].graphic, b.followers.list[i].graphic);
        EXPECT_EQ(a.followers.list[i].type, b.followers.list[i].type);
        EXPECT_EQ(a.followers.list[i].partyIndex, b.followers.list[i].partyIndex);
    }
    const GameOverSettings &ga = a.gameOverSettings, &gb = b.gameOverSettings;
    EXPECT_EQ(ga.gameOverType, gb.gameOverType);
    EXPECT_EQ(ga.mapGuid, gb.mapGuid);
    EXPECT_EQ(ga.x, gb.x);
    EXPECT_EQ(ga.y, gb.y);
    EXPECT_EQ(ga.rivivalType, gb.rivivalType);
    EXPECT_EQ(ga.rivivalHp, gb.rivivalHp);
    EXPECT_EQ(ga.rivivalMp, gb.rivivalMp);
    EXPECT_EQ(ga.eventGuid, gb.eventGuid);
    EXPECT_EQ(a.plLock, b.plLock);
    EXPECT_EQ(a.camLockedByEvent, b.camLockedByEvent);
    EXPECT_EQ(a.camLock, b.camLock);
    EXPECT_EQ(a.camModeLock, b.camModeLock);
}

void expectSameState(const GameDataManager& a, const GameDataManager& b) {
    // The three parts are null until a game is initialized or loaded, so this must hold before
    // they are dereferenced below. The blocks that follow end each trace before the next begins,
    // so a failure names one part only.
    ASSERT_TRUE(a.party && b.party && a.system && b.system && a.start && b.start);
    {
        SCOPED_TRACE("party");
        expectSameParty(*a.party, *b.party);
    }
    {
        SCOPED_TRACE("system data");
        expectSameSystem(*a.system, *b.system);
    }
    {
        SCOPED_TRACE("start settings");
        expectSameStart(*a.start, *b.start);
    }
}

// ---- The fixture ----

class SaveSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::Morva::Test::freshTestFolder("morva-slots");
        file = (dir / "prefs.db").string();
        // The store must be open before the tests save through it. The manager is given a pointer
        // to this fixture's store, so saves, loads and direct reads in a test all meet in the same
        // entries.
        ASSERT_TRUE(store.open(file));
        GameDataManager::setKeyValueStore(&store);

        aldo = world.hero("Aldo", 3);
        bea = world.hero("Bea", 1, 0);
        // The middle GUID belongs to no hero, so a new game has two members out of three entries,
        // with Bea at index 1.
        world.settings->party = {aldo->guId, Guid::NewGuid(), bea->guId};
        // More than a party may hold: a new game starts with 9999999, and the tests use that
        // number to recognise a fresh state. playedGame sets 123456 instead.
        world.settings->money = 20000000;
        world.settings->startMap = Guid::NewGuid();
        world.settings->startX = 4;
        world.settings->startY = 9;
        world.settings->inventoryMax = 40;
    }
    void TearDown() override {
        // The manager lets go of the store before it is closed, and the folder is removed last,
        // once the store has closed its file there.
        GameDataManager::setKeyValueStore(nullptr);
        store.close();
        fs::remove_all(dir);
    }

    // Gives a state built from the world's game settings. Its heroes point to entries of the
    // world's catalog, so the state must not be used beyond the fixture's world.
    std::unique_ptr<GameDataManager> newGame() {
        auto state = std::make_unique<GameDataManager>();
        state->inititalize(world.catalog);
        return state;
    }

    // A state with every part filled and away from its defaults.
    std::unique_ptr<GameDataManager> playedGame() {
        auto state = newGame();
        Party& p = *state->party;
        auto* sword = world.weapon("sword", 14);
        auto* cap = world.armor("cap", Common::Rom::ItemType::HEAD);
        cap->equipable->hitpoint = 20;
        auto* fire = world.skill("fire");
        // The equipment goes in before the refresh, which works out the equipment effect from what
        // the hero wears at that moment.
        p.members[0]->equipments[0] = sword;
        p.members[0]->equipments[2] = cap;
        p.members[0]->refreshEquipmentEffect(true, world.catalog);
        p.members[0]->skills.push_back(fire);
        p.members[0]->equipmentEffect.hitpoint = 3; // stored though never computed
        p.members[1]->statusAilments = Hero::StatusAilments::POISON | Hero::StatusAilments::SLEEP;
        p.members[1]->AddExp(500, world.catalog);
        p.AddMember(world.hero("Cid", 7));
        // The new game has two members, so index 2 is the hero just added; after the removal the
        // party is back to two.
        p.RemoveMember(p.members[2]->rom->guId);
        // Adds item0 to item4 in the amounts 3 to 7, so that a mixed-up order or amount shows in
        // the comparison.
        for (int i = 0; i < 5; ++i)
            p.AddItem(world.item("item" + std::to_string(i))->guId, 3 + i);
        // The GUID names no item of the catalog: the tally of obtained items must survive a load
        // without one.
        p.AddItemToDict(Guid::NewGuid(), 4);
        p.SetMoney(123456);
        p.setHeroName(aldo->guId, "Al");
        p.AddChangedGraphic(bea->guId, Guid::NewGuid(), Guid::NewGuid());
        // Differs from the 40 in the game settings, which lets a test tell a stored limit from one
        // that fell back to the default.
        p.inventoryMax = 77;

        SystemData& s = *state->system;
        for (int i = 0; i < SystemData::MAX_SWITCH; i += 7)
            s.SetSwitch(i, true);
        // Sets every third variable to its index times 1000 less 77: variable 0 holds -77 and
        // variable 3 holds 2923. A shifted read would give a wrong number rather than another
        // plausible one.
        for (int i = 0; i < SystemData::MAX_VARIABLE; i += 3)
            s.SetVariable(i, i * 1000 - 77);
        // Entry 255 has bytes outside ASCII to take through the round trip. Entry 9 is set but
        // empty, while most others stay unset; both kinds come back as empty text.
        s.StrVariables[0] = "first";
        s.StrVariables[255] = "last \xe6\x97\xa5";
        s.StrVariables[9] = "";
        const Guid ev1 = Guid::NewGuid(), ev2 = Guid::NewGuid();
        // Indexes 65536 to 65545 are local: their values are kept under the GUID passed along,
        // here those of the two events below. Lower indexes from 0 to 999 are shared by the whole
        // game.
        s.SetSwitch(65536, true, ev1);
        s.SetSwitch(65545, false, ev2);
        s.SetVariable(65537, -9, ev1);
        s.menuAvailable = false;
        s.dashAvailable = false;
        s.bgmVolume = 30;
        s.seVolume = 45;
        s.messageSpeed = SystemData::MessageSpeed::SLOW;
        s.cursorPosition = SystemData::CursorPosition::NOT_KEEP;
        s.controlType = SystemData::ControlType::MOUSE_TOUCH;
        s.moveSpeed = 3;
        // 3725.25 seconds are 1 hour, 2 minutes and 5.25 seconds, which reads as 01:02:05.
        s.update(3725.25);

        StartSettings& st = *state->start;
        st.height = 1.5f;
        st.dir = 2;
        st.events.emplace();
        Event running;
        running.guId = ev1;
        running.graphic = Guid::NewGuid();
        running.motion = "walk";
        running.dir = 3;
        running.x = 1.5f;
        running.y = -2;
        running.z = 7.25f;
        // The script must count as running, or its stack and position would not be stored and the
        // values set below would not come back.
        running.scriptRunning = true;
        running.scriptState = 2;
        running.scriptStack = {5, 8, 12};
        running.scriptCur = 17;
        st.events->push_back(running);
        // The second event keeps its defaults apart from its GUID, so the list holds both a
        // running and an idle script.
        Event idle;
        idle.guId = ev2;
        st.events->push_back(idle);
        st.camera.emplace();
        st.camera->cameraControlMode = CameraSettings::VIEW;
        st.camera->xangle = 10;
        st.camera->yangle = 20;
        st.camera->fovy = 45;
        st.camera->dist = 8;
        st.camera->eyeHeight = 1.25f;
        st.camera->lookAtTarget = {1, 2, 3};
        st.camera->useLookAtTargetPos = true;
        st.sprites.emplace();
        Sprite pic;
        pic.index = 4;
        pic.type = Sprite::SpriteType::TEXT;
        pic.guid = Guid::NewGuid();
        pic.zoom = 150;
        pic.color = {10, 20, 30, 255};
        pic.centerBase = true;
        pic.x = -5;
        pic.y = 300;
        pic.visible = false;
        pic.faceType = 2;
        st.sprites->push_back(pic);
        st.followers.visible = true;
        // One follower is named by its place in the party and keeps the default type, the other by
        // a graphic, so both kinds of entry go through the slot.
        Followers::Entry member;
        member.partyIndex = 1;
        Followers::Entry graphic;
        graphic.type = Followers::Entry::FollowerType::GRAPHIC;
        graphic.graphic = Guid::NewGuid();
        st.followers.list = {member, graphic};
        st.gameOverSettings.gameOverType = GameOverSettings::GameOverType::ADVANCED_RIVIVAL;
        st.gameOverSettings.mapGuid = Guid::NewGuid();
        st.gameOverSettings.x = 3;
        st.gameOverSettings.y = 4;
        st.gameOverSettings.rivivalType = GameOverSettings::RivivalType::ALL;
        st.gameOverSettings.rivivalHp = 50;
        st.gameOverSettings.rivivalMp = 0;
        st.gameOverSettings.eventGuid = Guid::NewGuid();
        st.plLock = st.camLock = true;
        return state;
    }

    // Puts raw slot bytes into slot 1 and loads them, going around Save. That allows contents Save
    // would not write, such as an older version number. Slot 1 is overwritten and its date entry
    // is not touched.
    std::unique_ptr<GameDataManager> loadBytes(const Bytes& bytes) {
        store.set(GameDataManager::GetDataPath(1), Platform::Base64::encode(bytes));
        return GameDataManager::Load(world.catalog, 1);
    }

    SavedStateWorld world;
    // Both point to heroes the world made; the fixture never frees them.
    Common::Rom::Hero* aldo = nullptr;
    Common::Rom::Hero* bea = nullptr;
    fs::path dir;
    std::string file;
    // Its address is handed to the manager, so closing and reopening it within a test needs no
    // second setKeyValueStore.
    KeyValueStore store;
};

// ---- A new game ----

TEST_F(SaveSlotTest, ANewGameHasTheStartState) {
    auto state = newGame();
    const Party& p = *state->party;
    ASSERT_EQ(p.members.size(), 2u); // the GUID that names no hero is passed over
    EXPECT_EQ(p.members[0]->rom, aldo);
    EXPECT_EQ(p.members[0]->level, 3);
    EXPECT_EQ(p.members[0]->hitpoint, p.members[0]->maxHitpoint);
    EXPECT_EQ(p.members[1]->rom, bea);
    EXPECT_TRUE(p.others.empty() && p.items.empty());
    // The settings ask for 20000000, and the party's limit cuts that to 9999999.
    EXPECT_EQ(p.GetMoney(), 9999999);
    EXPECT_EQ(p.inventoryMax, 40);

    const SystemData& s = *state->system;
    // Runs over the shared switches and variables, which have the indexes 0 to 999.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(s.GetSwitch(i));
        EXPECT_EQ(s.GetVariable(i), 0);
    }
    for (const auto& text : s.StrVariables)
        EXPECT_FALSE(text.has_value());
    EXPECT_TRUE(s.menuAvailable && s.encountAvailable && s.saveAvailable && s.dashAvailable);
    // Compared with the static default instead of a number, since a game may change that default
    // before a state is made.
    EXPECT_EQ(s.bgmVolume, SystemData::sDefaultBgmVolume);
    EXPECT_EQ(s.messageSpeed, SystemData::MessageSpeed::FAST);
    EXPECT_EQ(s.cursorPosition, SystemData::CursorPosition::KEEP);
    EXPECT_EQ(s.controlType, SystemData::ControlType::KEYBOARD_AND_GAMEPAD);
    EXPECT_EQ(s.moveSpeed, -1);
    EXPECT_EQ(s.GetPlayTime(), "00:00:00");

    const StartSettings& st = *state->start;
    EXPECT_EQ(st.map, world.settings->startMap);
    EXPECT_EQ(st.x, 4);
    EXPECT_EQ(st.y, 9);
    EXPECT_EQ(st.dir, -1);
    EXPECT_FALSE(st.heightAvailable);
    // Events, camera and sprites stay absent rather than empty, so code that reads a new game's
    // start settings must test for them first.
    EXPECT_FALSE(st.events || st.camera || st.sprites);
    EXPECT_EQ(st.gameOverSettings.rivivalHp, -1);

    // Without game settings nothing is made.
    Common::Catalog empty;
    // The catalog here has no game settings. The three parts then stay null, so they must be
    // checked before use after such a call.
    GameDataManager none;
    none.inititalize(empty);
    EXPECT_FALSE(none.party || none.system || none.start);
}

TEST_F(SaveSlotTest, ANewGameKeepsThePlayersOptionsAndNothingElse) {
    auto state = playedGame();
    // Initializes the same object a second time. The options are carried over from the system data
    // it already holds, so a fresh object would not show this.
    state->inititalize(world.catalog);
    const SystemData& s = *state->system;
    EXPECT_EQ(s.bgmVolume, 30);
    EXPECT_EQ(s.seVolume, 45);
    EXPECT_EQ(s.messageSpeed, SystemData::MessageSpeed::SLOW);
    EXPECT_EQ(s.cursorPosition, SystemData::CursorPosition::NOT_KEEP);
    EXPECT_EQ(s.controlType, SystemData::ControlType::MOUSE_TOUCH);
    EXPECT_FALSE(s.GetSwitch(0));
    EXPECT_TRUE(s.menuAvailable);
    // The move speed was set to 3 but goes back to -1: it belongs to the game in progress and not
    // to the player's options.
    EXPECT_EQ(s.moveSpeed, -1);
    EXPECT_EQ(s.playTime, 0);
    EXPECT_EQ(state->party->GetMoney(), 9999999);
}

// ---- The slot ----

TEST_F(SaveSlotTest, SlotKeys) {
    // The slot number is padded to two digits and grows beyond that when needed: 7 gives 07 and
    // 100 stays 100. Passing true leaves out the savedata folder.
    EXPECT_EQ(GameDataManager::GetDataPath(7), "savedata/Save_07.lms");
    EXPECT_EQ(GameDataManager::GetDataPath(3), "savedata/Save_03.lms");
    EXPECT_EQ(GameDataManager::GetDataPath(100), "savedata/Save_100.lms");
    EXPECT_EQ(GameDataManager::GetDataPath(7, true), "Save_07.lms");
    GameDataManager::dataPath = "p/";
    EXPECT_EQ(GameDataManager::GetDataPath(12), "p/savedata/Save_12.lms");
    // dataPath is static and goes into each key, so it has to be empty again before the save below
    // is looked up by its plain key.
    GameDataManager::dataPath.clear();

    // One save writes two entries, the slot itself and its date under the same key with .date
    // added.
    ASSERT_TRUE(GameDataManager::Save(*newGame(), 7));
    EXPECT_TRUE(store.has("savedata/Save_07.lms"));
    EXPECT_TRUE(store.has("savedata/Save_07.lms.date"));
}

TEST_F(SaveSlotTest, ASavedGameLoadsFieldForFieldAndSavesAgainByteForByte) {
    auto state = playedGame();
    ASSERT_TRUE(GameDataManager::Save(*state, 7));
    const std::string text = *store.get("savedata/Save_07.lms");
    auto bytes = Platform::Base64::decode(text);
    ASSERT_TRUE(bytes);
    // The header is 8 signature bytes and the version as a 32-bit number, lowest byte first. The
    // length 12 is passed to the string because the text contains zero bytes and would otherwise
    // end at the first one.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 12), std::string("MORVDATA\x01\0\0\0", 12));

    // What a later session reads from the file.
    store.close();
    // Reopening the same object keeps the manager's pointer valid, while the contents now have to
    // come from the file.
    ASSERT_TRUE(store.open(file));
    auto loaded = GameDataManager::Load(world.catalog, 7);
    expectSameState(*state, *loaded);
    EXPECT_EQ(GameDataManager::sRecentDataVersion, 1);
    EXPECT_TRUE(loaded->start->heightAvailable);
    EXPECT_EQ(loaded->system->StrVariables[1], ""); // unset, saved as empty
    EXPECT_EQ(loaded->system->GetPlayTime(), "01:02:05");
    EXPECT_EQ(loaded->party->members[0]->equipmentEffect.hitpoint, 3);

    // Saving the loaded state must give the same text, which also catches stored values that the
    // field comparison passes over. The slot number is not part of the bytes, so slots 7 and 8 can
    // be equal.
    ASSERT_TRUE(GameDataManager::Save(*loaded, 8));
    EXPECT_EQ(*store.get("savedata/Save_08.lms"), text);
}

TEST_F(SaveSlotTest, TheScriptStackIsStoredFromTheTopDown) {
    Event e;
    e.scriptRunning = true;
    e.scriptStack = {5, 12}; // 12 on top
    BinaryWriter w;
    e.save(w);
    const Bytes& b = w.stream().buffer();
    // GUIDs, an empty motion, dir, x, y, z, running, state, depth, then the values.
    const std::size_t values = 16 + 16 + 1 + 4 + 12 + 1 + 4 + 4;
    // The fixed part is 58 bytes: two GUIDs of 16, then 1, 4, 12, 1, 4 and 4. Two stack values add
    // 8 and the script position 4, which makes 70.
    ASSERT_EQ(b.size(), values + 8 + 4);
    std::int32_t top, next;
    // Offset 58 is not a multiple of 4, so the values are copied out with memcpy instead of being
    // read through a cast pointer.
    std::memcpy(&top, b.data() + values, 4);
    std::memcpy(&next, b.data() + values + 4, 4);
    EXPECT_EQ(top, 12);
    EXPECT_EQ(next, 5);

    Event back;
    // The value already on the stack shows that loading replaces the stack and does not add to it.
    back.scriptStack = {99};
    Common::BinaryReader r{std::span<const std::uint8_t>(b)};
    back.load(world.catalog, r);
    // Stored as 12 then 5, the values are turned round on load so that the top of the stack is at
    // the back again.
    EXPECT_EQ(back.scriptStack, (std::vector<std::int32_t>{5, 12}));

    // A script that was not running loads with an empty stack and its other values untouched.
    Event idle;
    // scriptRunning is false here, so the reader finds no stack or position to take over. The
    // stack is emptied even so, while scriptCur keeps the 4 it had.
    BinaryWriter wi;
    idle.save(wi);
    Event into;
    into.scriptStack = {1};
    into.scriptCur = 4;
    Common::BinaryReader ri{std::span<const std::uint8_t>(wi.stream().buffer())};
    into.load(world.catalog, ri);
    EXPECT_TRUE(into.scriptStack.empty());
    EXPECT_EQ(into.scriptCur, 4);
}

TEST_F(SaveSlotTest, RecordsOfDeletedHeroesAndItemsAreDroppedOnLoad) {
    auto state = newGame();
    auto* gone = world.item("gone");
    auto* kept = world.item("kept");
    state->party->AddItem(gone->guId, 2);
    state->party->AddItem(kept->guId, 4);
    state->party->AddChangedGraphic(aldo->guId, Guid::NewGuid(), Guid::NewGuid());
    // The save has to come before the deletions: the slot then still names a hero and an item that
    // the catalog no longer knows when it is loaded.
    ASSERT_TRUE(GameDataManager::Save(*state, 2));
    world.catalog.deleteItem(aldo->guId);
    world.catalog.deleteItem(gone->guId);

    auto loaded = GameDataManager::Load(world.catalog, 2);
    const Party& p = *loaded->party;
    // Bea moves up from index 1 to 0; no empty place is left for the dropped hero. The same holds
    // for the items below.
    ASSERT_EQ(p.members.size(), 1u);
    EXPECT_EQ(p.members[0]->rom, bea);
    ASSERT_EQ(p.items.size(), 1u);
    EXPECT_EQ(p.items[0].item, kept);
    EXPECT_EQ(p.items[0].num, 4);
    EXPECT_TRUE(p.changedHeroGraphic.empty());
    EXPECT_TRUE(p.itemDict.contains(gone->guId)); // the tally keeps what was obtained
}

// ---- Switches, variables and play time ----

TEST(SystemDataTest, IndexesOutsideBothStoresReadNothingAndIgnoreWrites) {
    SystemData s;
    const Guid a = Guid::NewGuid(), b = Guid::NewGuid();
    // These lie just outside the two ranges: 1000 follows the last shared index 999, and 65535 and
    // 65546 stand on either side of the local range 65536 to 65545. -1 covers negative numbers.
    for (int index : {1000, -1, 65535, 65546}) {
        s.SetSwitch(index, true, a);
        s.SetVariable(index, 5, a);
        EXPECT_FALSE(s.GetSwitch(index, a)) << index;
        EXPECT_EQ(s.GetVariable(index, a), 0) << index;
    }
    // An ignored write must not even leave an entry for the GUID, or it would end up in the saved
    // slot.
    EXPECT_TRUE(s.LocalSwitches.empty());
    // The same local index holds separate values for the two GUIDs, so neither write may change
    // the other's.
    s.SetVariable(65536, 1, a);
    s.SetVariable(65536, 2, b);
    s.SetSwitch(65545, true, b);
    EXPECT_EQ(s.GetVariable(65536, a), 1);
    EXPECT_EQ(s.GetVariable(65536, b), 2);
    EXPECT_TRUE(s.GetSwitch(65545, b));
    EXPECT_FALSE(s.GetSwitch(65545, a));
    s.SetSwitch(999, true);
    EXPECT_TRUE(s.GetSwitch(999));
    s.SetVariable(0, -7);
    EXPECT_EQ(s.GetVariable(0, a), -7);
}

TEST(SystemDataTest, PlayTimeReadsInHoursMinutesAndSecondsAndKeepsCountingAfterDays) {
    struct Case {
        double seconds;
        const char* text;
        int h, m, s;
    };
    // Fractions are cut off and not rounded, so 59.99 stays at 59 seconds. Hours are not turned
    // into days: 360000 seconds read as 100 hours, with three digits.
    for (const Case& c : {Case{59.99, "00:00:59", 0, 0, 59}, Case{3725.9, "01:02:05", 1, 2, 5},
                          Case{360000, "100:00:00", 100, 0, 0}}) {
        SystemData s;
        s.update(c.seconds);
        EXPECT_EQ(s.GetPlayTime(), c.text);
        EXPECT_EQ(s.getHour(), c.h);
        EXPECT_EQ(s.getMinute(), c.m);
        EXPECT_EQ(s.getSecond(), c.s);
    }
    // A week in, a second and a half of 60-fps frames still counts (a float sum would stay put).
    SystemData s;
    // 600000 seconds are 166 hours and 40 minutes. Floats of that size are 1/16 second apart, so
    // adding 1/60 would round back to the same number. Ninety such frames make 1.5 seconds, hence
    // 01 at the end.
    s.update(600000);
    for (int i = 0; i < 90; ++i)
        s.update(1.0f / 60);
    EXPECT_EQ(s.GetPlayTime(), "166:40:01");
}

TEST(SystemDataTest, OptionsResetAndOldSlotVolumesAreHeldToTheDefaults) {
    // The static defaults are set before the object is made, because its volumes are taken from
    // them on construction.
    SystemData::sDefaultBgmVolume = 60;
    SystemData::sDefaultSeVolume = 40;
    SystemData s;
    EXPECT_EQ(s.bgmVolume, 60);
    s.bgmVolume = 90;
    s.seVolume = 10;
    s.messageSpeed = SystemData::MessageSpeed::IMMEDIATE;
    // Only lowers volumes: the 90 comes down to the default 60, while the 10 is under its default
    // 40 and stays. restoreDefaults, by contrast, brings it up to 40.
    s.adjustVolume();
    EXPECT_EQ(s.bgmVolume, 60);
    EXPECT_EQ(s.seVolume, 10);
    s.restoreDefaults();
    EXPECT_EQ(s.seVolume, 40);
    EXPECT_EQ(s.messageSpeed, SystemData::MessageSpeed::FAST);
}

TEST_F(SaveSlotTest, AVersionZeroSlotLoadsWithItsVolumesHeldToTheDefaults) {
    SystemData::sDefaultBgmVolume = 50;
    auto state = newGame();
    state->system->bgmVolume = 80;
    Bytes bytes = GameDataManager::writeSlotBytes(*state);
    EXPECT_EQ(loadBytes(bytes)->system->bgmVolume, 80);
    // The version follows the 8 signature bytes, so byte 8 is its lowest byte and the other three
    // are already zero. The same bytes as version 1 kept the volume of 80 just above.
    bytes[8] = 0; // version 0
    EXPECT_EQ(loadBytes(bytes)->system->bgmVolume, 50);
    EXPECT_EQ(GameDataManager::sRecentDataVersion, 0);
}

// ---- Damaged slots ----

// Slot bytes whose party chunk is replaced by the given payload.
Bytes slotWithParty(const GameDataManager& state, const Bytes& party, std::int32_t claimed) {
    BinaryWriter w;
    w.WriteBytes(GameDataManager::SIGNATURE.data(), 8);
    w.WriteInt32(1);
    // The length is given by the caller and need not match the payload, so a test can claim a
    // negative or overlong chunk. The system and start chunks after it are written the normal way.
    w.WriteInt32(claimed);
    w.WriteBytes(party);
    GameDataManager::saveChunk(*state.system, w);
    GameDataManager::saveChunk(*state.start, w);
    return w.stream().buffer();
}

// Gives a record's payload alone, without the length that goes before it in a slot.
Bytes recordBytes(const Common::GameData::IGameDataItem& record) {
    BinaryWriter w;
    record.save(w);
    return w.stream().buffer();
}

TEST_F(SaveSlotTest, ARecordThatEndsEarlyKeepsItsDefaultsAndTheNextChunksAreRead) {
    auto state = playedGame();
    Bytes party = recordBytes(*state->party);
    // The inventory limit is the last value of the party record and takes 4 bytes. The chunk
    // length passed below is that of the shortened payload, so the next chunk is still found where
    // it begins.
    party.resize(party.size() - 4); // written before the inventory limit was stored
    LogCapture log;
    auto loaded = loadBytes(slotWithParty(*state, party, static_cast<std::int32_t>(party.size())));
    // 40 comes from the game settings and not from the played game, which had 77. The values read
    // before the record ended are kept, such as the money.
    EXPECT_EQ(loaded->party->inventoryMax, 40);
    EXPECT_EQ(loaded->party->GetMoney(), 123456);
    EXPECT_EQ(loaded->system->GetVariable(3), 2923);
    EXPECT_EQ(loaded->start->dir, 2);
    EXPECT_TRUE(log.contains("ends early"));
}

TEST_F(SaveSlotTest, ADamagedSlotStartsANewGameAndIsLeftAsItIs) {
    auto state = playedGame();
    const Bytes good = GameDataManager::writeSlotBytes(*state);
    const std::string goodText = Platform::Base64::encode(good);
    const Bytes party = recordBytes(*state->party);
    Bytes manySwitches;
    {
        BinaryWriter w;
        // One more than the 1000 switches there are. The count has to be refused before the values
        // are read into the switches.
        w.WriteInt32(1001);
        for (int i = 0; i < 1001; ++i)
            w.WriteBoolean(true);
        manySwitches = w.stream().buffer();
    }
    // Builds a slot with sound party and start chunks around the given system payload, so that the
    // damage lies in the middle chunk only.
    auto withSystem = [&](const Bytes& system) {
        BinaryWriter w;
        w.WriteBytes(GameDataManager::SIGNATURE.data(), 8);
        w.WriteInt32(1);
        GameDataManager::saveChunk(*state->party, w);
        w.WriteInt32(static_cast<std::int32_t>(system.size()));
        w.WriteBytes(system);
        GameDataManager::saveChunk(*state->start, w);
        return Platform::Base64::encode(w.stream().buffer());
    };
    Bytes badSignature = good;
    // One changed byte within the signature is enough; the rest of the slot stays readable.
    badSignature[4] = 'X';

    struct Case {
        const char* what;
        std::string text;
        const char* logged;
    };
    // Each case pairs a damaged text with a piece of the message it must log, which proves that
    // the intended check refused it. The space and the asterisk replace a character, so the length
    // stays right and only the alphabet gives them away. The overlong chunk claims the size of a
    // whole slot, more than is left after the header.
    const Case cases[] = {
        {"a line break", goodText + "\n", "not Base64"},
        {"a space inside", goodText.substr(0, 8) + " " + goodText.substr(9), "not Base64"},
        {"short padding", goodText.substr(0, goodText.size() - 1), "not Base64"},
        {"a character outside the alphabet", "*" + goodText.substr(1), "not Base64"},
        {"a wrong signature", Platform::Base64::encode(badSignature), "signature"},
        {"no signature at all", "", "signature"},
        {"no chunks", Platform::Base64::encode(Bytes(good.begin(), good.begin() + 12)), "three parts"},
        {"a negative chunk", Platform::Base64::encode(slotWithParty(*state, party, -4)), "negative"},
        {"an overlong chunk",
         Platform::Base64::encode(slotWithParty(*state, party, static_cast<std::int32_t>(good.size()))),
         "remain"},
        {"too many switches", withSystem(manySwitches), "1001 switches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.set("savedata/Save_05.lms", c.text));
        // Made anew for each case, so a message from an earlier case cannot satisfy this one.
        LogCapture log;
        auto loaded = GameDataManager::Load(world.catalog, 5);
        EXPECT_TRUE(log.contains(c.logged));
        ASSERT_TRUE(loaded->party);
        // The money shows that nothing is taken over piecemeal: in the case with too many switches
        // the party chunk is intact and holds 123456, yet the result is a new game.
        EXPECT_EQ(loaded->party->GetMoney(), 9999999);
        EXPECT_EQ(loaded->start->map, world.settings->startMap);
        EXPECT_EQ(loaded->system->bgmVolume, SystemData::sDefaultBgmVolume);
        // Loading never writes, so the damaged text is still there for whoever wants to recover
        // it.
        EXPECT_EQ(store.get("savedata/Save_05.lms"), c.text);
    }

    // A slot never written is a new game, quietly.
    LogCapture log;
    auto fresh = GameDataManager::Load(world.catalog, 39);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(fresh->party->members.size(), 2u);
    EXPECT_FALSE(store.has("savedata/Save_39.lms"));
}

// ---- Saving ----

TEST_F(SaveSlotTest, ANewGameSavesWithTheDefaultCamera) {
    ASSERT_TRUE(GameDataManager::Save(*newGame(), 1));
    auto loaded = GameDataManager::Load(world.catalog, 1);
    // A new game has no camera, but the saved record always holds one, so it comes back present
    // with its default values.
    ASSERT_TRUE(loaded->start->camera);
    EXPECT_EQ(loaded->start->camera->cameraControlMode, CameraSettings::NORMAL);
    EXPECT_EQ(loaded->start->camera->dist, 0);
}

TEST_F(SaveSlotTest, AFailedSaveIsReportedAndTheSlotKeepsWhatItHeld) {
    auto state = playedGame();
    GameDataManager incomplete;
    // Only the party is made; without system data and start settings a save is refused before a
    // slot is written.
    incomplete.party = std::make_unique<Party>(world.catalog);
    {
        LogCapture log;
        EXPECT_FALSE(GameDataManager::Save(incomplete, 1));
        // With no store set, a save fails, the date is empty and a load gives a new game, so
        // callers get an answer in place of a crash.
        GameDataManager::setKeyValueStore(nullptr);
        EXPECT_FALSE(GameDataManager::Save(*state, 1));
        EXPECT_EQ(GameDataManager::LoadDate(1), "");
        EXPECT_EQ(GameDataManager::Load(world.catalog, 1)->party->GetMoney(), 9999999);
    }

    // A store that cannot reach its file keeps nothing: the save says so and undoes its writes.
    fs::path junk = dir / "junk.db";
    {
        std::ofstream out(junk, std::ios::binary);
        // Fills the file with bytes that are no database, so the store cannot use it and works
        // from memory alone.
        out << std::string(4096, 'j');
    }
    KeyValueStore memoryOnly;
    {
        LogCapture log;
        memoryOnly.open(junk.string());
    }
    ASSERT_FALSE(memoryOnly.isPersistent());
    // The store still takes values in memory. This one stands for an earlier save, to see whether
    // the failed save puts it back.
    memoryOnly.set("savedata/Save_01.lms", "earlier");
    GameDataManager::setKeyValueStore(&memoryOnly);
    LogCapture log;
    EXPECT_FALSE(GameDataManager::Save(*state, 1));
    EXPECT_TRUE(log.contains("keeps what it held"));
    EXPECT_EQ(memoryOnly.get("savedata/Save_01.lms"), "earlier");
    // There was no date before, so undoing the save means removing the entry and not leaving an
    // empty one.
    EXPECT_FALSE(memoryOnly.has("savedata/Save_01.lms.date"));
}

TEST_F(SaveSlotTest, TheSaveDateReadsByTheLanguage) {
    using Common::GameData::formatSaveDate;
    // The first flag puts date and time on separate lines, the second puts the year first.
    EXPECT_EQ(formatSaveDate("2024-03-15 18:07:09", false, false), "03/15/24 18:07:09");
    EXPECT_EQ(formatSaveDate("2024-03-15 18:07:09", true, false), "03/15/24\n18:07:09");
    EXPECT_EQ(formatSaveDate("2024-03-15 18:07:09", false, true), "24/03/15 18:07:09");
    {
        LogCapture log;
        // Text that is not a date comes back unchanged, so a menu still has something to show.
        EXPECT_EQ(formatSaveDate("yesterday", false, false), "yesterday");
    }

    EXPECT_EQ(Common::Util::getSaveDate(3, false), "");
    ASSERT_TRUE(GameDataManager::Save(*newGame(), 3));
    const std::string date = GameDataManager::LoadDate(3);
    EXPECT_EQ(date, *store.get("savedata/Save_03.lms.date"));
    // The language is static and read when the date is asked for, so the same saved entry now
    // shows with the year first.
    GameDataManager::sSystemLanguage = "Japanese";
    EXPECT_EQ(Common::Util::getSaveDate(3, false), formatSaveDate(date, false, true));
    // A slot without its date entry shows the time now.
    store.remove("savedata/Save_03.lms.date");
    // The time now cannot be known beforehand, so only the length is compared, which is the same
    // for dates in this format.
    EXPECT_EQ(GameDataManager::LoadDate(3).size(), date.size());
}

// The slot's date is the clock's local time in digits, whatever the locale; a test may fix it.
TEST_F(SaveSlotTest, ASaveIsDatedByTheClockInTheLocalTimeZone) {
    constexpr std::time_t kSunday = 1798415106; // 2026-12-27 23:45:06 UTC
    {
        // The fixed clock lasts until the end of its block, so the two clocks never overlap.
        FixedClock clock(kSunday, "UTC");
        ASSERT_TRUE(GameDataManager::Save(*newGame(), 1));
        EXPECT_EQ(store.get("savedata/Save_01.lms.date"), "2026-12-27 23:45:06");
        EXPECT_EQ(Common::Util::getSaveDate(1, true), "12/27/26\n23:45:06");
    }
    {
        // In this notation the sign is reversed: JST-9 is nine hours ahead of UTC. With the 60
        // seconds added, 23:46:06 becomes 08:46:06 on the next day.
        FixedClock clock(kSunday + 60, "JST-9");
        ASSERT_TRUE(GameDataManager::Save(*newGame(), 1));
        EXPECT_EQ(GameDataManager::LoadDate(1), "2026-12-28 08:46:06");
    }
}

// A save cut short by a killed process leaves the slot as the last finished save wrote it.
TEST_F(SaveSlotTest, AKilledSaveLeavesThePreviousSlotIntact) {
    auto first = playedGame();
    auto second = newGame();
    second->system->SetVariable(1, 2);
    // The two texts are made in advance, since a slot found after a kill is judged by comparing it
    // with them.
    const std::string firstText = GameDataManager::writeSlotText(*first);
    const std::string secondText = GameDataManager::writeSlotText(*second);
    ASSERT_TRUE(GameDataManager::Save(*first, 7));
    const std::string firstDate = *store.get("savedata/Save_07.lms.date");
    // The child and the blocker open stores of their own on this file; the fixture's is opened
    // again only to read the result.
    store.close();

    // Held in the middle of its save: another writer holds the store's write lock.
    auto killDuringSave = [&](bool holdLock, int delayMs) {
        // Lives until the lambda returns, which is after the child has died, so a lock it holds
        // lasts for the child's whole run.
        KeyValueStore blocker;
        ASSERT_TRUE(blocker.open(file));
        if (holdLock) {
            ASSERT_TRUE(blocker.set("lock", "held"));
        }
        pid_t child = forkUntilReady([&](auto ready) {
            // Silences the child, whose waiting or failing saves would otherwise write into the
            // test's output.
            Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
            KeyValueStore mine;
            if (!mine.open(file)) return 2;
            GameDataManager::setKeyValueStore(&mine);
            // Reported only once the child's store is open and in use, so the delay below is spent
            // on saves and not on starting up.
            ready();
            // Runs until the kill. The two different states take turns, so a slot put together
            // from two saves would match neither text.
            for (;;) {
                GameDataManager::Save(*second, 7);
                GameDataManager::Save(*first, 7);
            }
        });
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        // Collects the dead child. WIFSIGNALED then tells a kill from an early return, such as the
        // 2 for a store that did not open.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
    };

    // With the lock held no save of the child can finish, so the slot and its date must be exactly
    // those of the first save.
    killDuringSave(true, 200);
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.get("savedata/Save_07.lms"), firstText);
    EXPECT_EQ(store.get("savedata/Save_07.lms.date"), firstDate);
    store.close();

    // Killed at some point of a run of saves: the slot is one whole save, never a mix.
    for (int delay : {1, 3, 7, 15}) {
        SCOPED_TRACE("killed after " + std::to_string(delay) + " ms");
        killDuringSave(false, delay);
        ASSERT_TRUE(store.open(file));
        const auto text = store.get("savedata/Save_07.lms");
        ASSERT_TRUE(text);
        EXPECT_TRUE(*text == firstText || *text == secondText);
        EXPECT_TRUE(store.has("savedata/Save_07.lms.date"));
        std::string why;
        // Besides matching a known text, the slot must also be readable; the reason is printed if
        // it is not.
        EXPECT_TRUE(GameDataManager::readSlotText(world.catalog, *text, why)) << why;
        store.close();
    }
}

// Two copies of the game save into one store, each showing the slot's date before it saves as the
// save menu does: a save waits for the other copy's and none fails. The slot holds the save made last.
TEST_F(SaveSlotTest, TwoCopiesOfTheGameSavingIntoOneStoreWaitForEachOther) {
    store.close();
    struct Copy {
        pid_t pid = -1;
        int results = -1; // the copy's counts of saves and of failed saves
        int go = -1;      // a byte here makes its last save
    };
    auto start = [&](int n) {
        Copy copy;
        // The first pipe carries the counts from the child to the test, the second carries the
        // signal for the last save the other way. Each side closes the ends it does not use.
        int results[2], go[2];
        if (::pipe(results) != 0 || ::pipe(go) != 0) return copy;
        copy.pid = ::fork();
        // The child leaves through _exit on each path. A normal return would run on into the test
        // and its TearDown, which deletes the folder the other copy is using.
        if (copy.pid == 0) {
            ::close(results[0]);
            ::close(go[1]);
            Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
            KeyValueStore mine;
            if (!mine.open(file)) ::_exit(2);
            GameDataManager::setKeyValueStore(&mine);
            auto state = newGame();
            int counts[2] = {0, 0};
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (std::chrono::steady_clock::now() < until) {
                GameDataManager::LoadDate(7);
                // The number tells who saved: copy 1 writes from 1000000 up and copy 2 from
                // 2000000 up.
                state->system->SetVariable(1, n * 1000000 + counts[0]);
                // Slot 0 of the counts takes the saves that worked and slot 1 those that failed.
                counts[GameDataManager::Save(*state, 7) ? 0 : 1]++;
            }
            char byte = 0;
            // After sending its counts the child blocks here until the test sends a byte, so no
            // copy saves while the other makes its last save.
            if (::write(results[1], counts, sizeof counts) != sizeof counts || ::read(go[0], &byte, 1) != 1)
                ::_exit(3);
            // Marks the last save: 1999999 for copy 1 and 2999999 for copy 2.
            state->system->SetVariable(1, n * 1000000 + 999999);
            ::_exit(GameDataManager::Save(*state, 7) ? 0 : 4);
        }
        ::close(results[1]);
        ::close(go[0]);
        copy.results = results[0];
        copy.go = go[1];
        return copy;
    };
    // Both children are started before either is waited for, so their two seconds of saving
    // overlap.
    Copy copies[] = {start(1), start(2)};
    for (const Copy& copy : copies) {
        ASSERT_GT(copy.pid, 0);
        int counts[2] = {0, 0};
        // Blocks until the child has finished its run. If it died early, its end of the pipe is
        // closed and the read returns 0, which fails here instead of hanging.
        ASSERT_EQ(::read(copy.results, counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
        EXPECT_GT(counts[0], 0) << "saves";
        EXPECT_EQ(counts[1], 0) << "failed saves";
    }
    // In turns at the end: the second copy saves last.
    for (const Copy& copy : copies) {
        const char byte = 1;
        ASSERT_EQ(::write(copy.go, &byte, 1), 1);
        int status = 0;
        // Waiting for the exit before the next byte is sent fixes the order of the last saves. The
        // exit code tells a failure apart: 2 for the store, 3 for the pipes and 4 for the save.
        ASSERT_EQ(::waitpid(copy.pid, &status, 0), copy.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last save";
        ::close(copy.results);
        ::close(copy.go);
    }
    ASSERT_TRUE(store.open(file));
    auto loaded = GameDataManager::Load(world.catalog, 7);
    // 2 times 1000000 plus 999999: the last save of the second copy, which also shows that the
    // first copy's earlier one did not outlast it.
    EXPECT_EQ(loaded->system->GetVariable(1), 2999999);
}

} // namespace
} // namespace Morva::Test
