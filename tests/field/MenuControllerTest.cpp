// The pause menu on a real field scene, driven by the keys a player presses: opening and every
// way out, saving with the overwrite question and the interstitial, the hero change on the
// equipment screen, the equipment exchange's room rule and the skill target rules.
#include "WalkWorld.h"

#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "publisher/GameAdManager.h"
#include "ui/DetailWindow.h"
#include "ui/EquipWindow.h"
#include "ui/ItemNumWindow.h"
#include "ui/MainMenu.h"
#include "ui/MenuController.h"
#include "ui/SaveFileList.h"
#include "ui/SelectWindow.h"
#include "ui/StatusDigest.h"
#include "ui/StatusWindow.h"
#include "ui/ToastWindow.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace Morva::Test {
namespace {

using Engine::MainMenu;
using Engine::MenuController;
using State = MenuController::State;
using Common::GameData::GameDataManager;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;

// The count belongs to a singleton that lives through the whole test run, so its absolute value
// depends on earlier tests. Take a reading first and compare the difference.
std::int64_t interstitials() {
    return com::varnok::playforge::GameAdManager::Instance().interstitialCount();
}

// A walking field whose game saves into a store file of its own, with the field as the game's
// scene (saving records it) and the heroes standing with full HP.
struct MenuWorld : WalkWorld {
    MenuWorld() {
        // The process id keeps parallel runs apart and the counter keeps the worlds of one run
        // apart, so no world sees the saves of another.
        storeFile = std::filesystem::temp_directory_path() /
                    ("morva-menu-" + std::to_string(::getpid()) + "-" + std::to_string(++sRuns) + ".db");
        // Process ids come round again, and a file left under the same name could fill a slot that
        // a test expects to be empty.
        std::filesystem::remove(storeFile);
        store.open(storeFile.string());
        // The manager is given the address of a member of this world, so the destructor has to
        // take it away before the store closes.
        GameDataManager::setKeyValueStore(&store);
        game.mapScene = scene;
        for (auto& member : party().members) {
            member->maxHitpoint = member->hitpoint = 100;
            member->maxMagicpoint = member->magicpoint = 50;
            member->statusAilments = Common::GameData::Hero::StatusAilments::NONE;
        }
        frames(2);
    }
    ~MenuWorld() {
        frames(1);
        // The menu state is static and outlasts the scene. Without this reset, a test that ends
        // with a menu open would hand that state to the next world.
        MenuController::state = State::HIDE;
        game.mapScene.reset();
        GameDataManager::setKeyValueStore(nullptr);
        store.close();
        // The empty suffix is the store file itself; the other two are the side files SQLite keeps
        // next to a database in write-ahead mode.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(storeFile.string() + suffix);
    }

    MenuController& menu() { return *scene->menuWindow; }
    // This is the raw lock value, so it covers the locks of every holder, such as a script and the
    // menu together, and not the menu's share alone.
    int locks() const { return scene->playerLocked.value(); }

    // One frame with the key down, one with it up: a single trigger (and a single repeat).
    void press(const std::string& key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // The key has to come up before the next round, because a key held down over both
            // rounds would not count as a second trigger.
            frames(1, {key});
            frames(1);
        }
    }
    // Long enough for every window's 8-frame animation.
    void settle() { frames(12); }
    // X is also the key that cancels, so call this only while the menu is hidden; on an open main
    // menu it would close it.
    void openMenu() {
        press("X");
        settle();
    }
    // Moves down to the main menu's entry and decides it.
    void choose(int entry) {
        // The entry number is used as the count of Down presses, so the cursor must stand on entry
        // 0, as it does in a menu just opened for the first time. Entry 0 needs no Down at all.
        press("Down", entry);
        press("Z");
        settle();
    }
    // Asks the store itself and not the manager, so it is true only once the save has really been
    // written.
    bool slotWritten(int slot) const { return store.has(GameDataManager::GetDataPath(slot)); }

    static inline int sRuns = 0;
    std::filesystem::path storeFile;
    Platform::KeyValueStore store;
};

TEST(MenuControllerTest, OpensOnCancelHoldsTheFieldAndEveryWayOutGivesItBack) {
    struct Case {
        const char* name;
        int entry; // the main menu entry decided, or -1 to cancel the main menu
        std::vector<std::string> keys;
    };
    // In the last row a single Z answers no, so the exit question starts on no, unlike the
    // overwrite question, which starts on yes. The X then cancels the main menu that comes back.
    const Case cases[] = {
        {"cancel on the main menu", -1, {"X"}},
        {"the close entry", MainMenu::CLOSE, {}},
        {"the exit question answered no, then cancel", MainMenu::EXIT, {"Z", "X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        w.openMenu();
        ASSERT_EQ(MenuController::state, State::MAIN);
        EXPECT_EQ(w.locks(), 1);
        EXPECT_EQ(w.scene->exclusiveRunner, w.scene->dummyRunner.get()) << "every runner is held";
        if (c.entry >= 0) w.choose(c.entry);
        for (const std::string& key : c.keys) {
            w.press(key);
            w.settle();
        }
        EXPECT_EQ(MenuController::state, State::HIDE);
        EXPECT_EQ(w.locks(), 0);
        EXPECT_EQ(w.scene->exclusiveRunner, nullptr);
        // A yes to the exit question would have reserved another scene, so this tells the refused
        // exit from an accepted one.
        EXPECT_EQ(w.scene->reservedScene, Engine::GameMain::Scenes::NONE);
        // Once the main menu has closed, the same key opens it again.
        w.openMenu();
        EXPECT_EQ(MenuController::state, State::MAIN);
    }
}

TEST(MenuControllerTest, TheDetailLineShowsTheMapAndKeepsMoneyAndPlayTimeCurrent) {
    MenuWorld w;
    Common::Rom::Glossary& g = w.settings->glossary;
    g.money = "Money";
    g.moneyName = "G";
    g.playTime = "Time";
    w.party().SetMoney(120);
    w.openMenu();
    const Engine::DetailWindow& detail = *w.menu().detail;
    EXPECT_EQ(detail.detail, "flat");
    EXPECT_EQ(detail.detail_right, "Money : 120G\nTime " + w.game.data->system->GetPlayTime());
    w.party().SetMoney(95);
    w.frames(1);
    // Thirteen characters reach just past the line break, to the first letter of the time line.
    // The time itself is left out because it may have moved on during the frame.
    EXPECT_EQ(detail.detail_right.value_or("").substr(0, 13), "Money : 95G\nT");
}

TEST(MenuControllerTest, ASaveScreenFromAScriptClosesTheMenuAndFromTheMainMenuReturnsToIt) {
    struct Case {
        const char* name;
        bool direct;
        State afterCancel;
        int locksAfter;
    };
    const Case cases[] = {
        // The script's runner holds a lock of its own while its save command waits.
        {"opened by a script", true, State::HIDE, 1},
        {"opened from the main menu", false, State::MAIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        if (c.direct) {
            // Stands in for the lock of the waiting script, which the menu must neither count as
            // its own nor release. The value goes from 1 to 2 while the save screen is up and back
            // to 1 after the cancel.
            w.scene->LockControl();
            w.menu().ShowSaveScreen();
            w.settle();
            EXPECT_EQ(MenuController::state, State::SAVE_DIRECT);
        } else {
            w.openMenu();
            w.choose(MainMenu::SAVE);
            EXPECT_EQ(MenuController::state, State::SAVE);
        }
        EXPECT_EQ(w.locks(), c.direct ? 2 : 1) << "the menu adds one lock";
        EXPECT_TRUE(w.menu().saveList->isVisible());
        w.press("X");
        w.settle();
        EXPECT_EQ(MenuController::state, c.afterCancel);
        // Both cases end at 1 for different reasons: after a script's save screen the script's own
        // lock is left, while after the main menu's it is the menu's lock, since that menu is
        // still open.
        EXPECT_EQ(w.locks(), c.locksAfter);
        EXPECT_FALSE(w.menu().saveList->isVisible());
        // The runners are freed only when the whole menu closes, so they stay held when the cancel
        // leads back to the main menu.
        EXPECT_EQ(w.scene->exclusiveRunner != nullptr, !c.direct);
    }
}

TEST(MenuControllerTest, AForbiddenSaveEntryIsRefusedAndTheMainMenuStays) {
    MenuWorld w;
    w.game.data->system->saveAvailable = false;
    w.openMenu();
    EXPECT_FALSE(w.menu().mainMenu->flags[MainMenu::SAVE]) << "drawn grey";
    w.choose(MainMenu::SAVE);
    EXPECT_EQ(MenuController::state, State::MAIN);
    EXPECT_FALSE(w.menu().saveList->isVisible());
    // The result has to return to -1 after a refusal, so that the next decision is seen as a new
    // one.
    EXPECT_EQ(w.menu().mainMenu->result, -1) << "re-armed";
    // The entry below still answers.
    w.press("Down");
    // A single Down leads from the refused save entry to the exit entry, so the refusal left the
    // cursor where it was.
    w.press("Z");
    w.settle();
    EXPECT_EQ(MenuController::state, State::EXIT);
}

TEST(MenuControllerTest, TheInterstitialFollowsAWriteIntoAnEmptySlotAndAnOverwriteOnlyAfterYes) {
    MenuWorld w;
    // What the store holds when the advertisement is asked for: it must come after the write.
    std::vector<bool> writtenAtAd;
    // The search text drops the first letter of the word so that it matches with a capital or a
    // small one. Each match records whether slot 1 was already in the store at that moment.
    Platform::Log::setSink([&](Platform::LogLevel, std::string_view message) {
        // Before the boot object initialised it, the policy only logs that it was asked.
        if (message.find("nterstitial") != std::string_view::npos ||
            message.find("GameAdManager is not init") != std::string_view::npos)
            writtenAtAd.push_back(w.slotWritten(1));
    });
    w.openMenu();
    w.choose(MainMenu::SAVE);
    w.press("Down"); // slot 1
    w.settle();
    const std::int64_t before = interstitials();
    // No settling follows, so the write, the advertisement request and the toast must all come
    // within the two frames of this key press.
    w.press("Z");
    EXPECT_TRUE(w.slotWritten(1));
    EXPECT_EQ(interstitials(), before + 1) << "one, for the empty slot";
    // A single true means exactly one request was logged, and the save was in the store before it.
    EXPECT_EQ(writtenAtAd, std::vector<bool>{true});
    EXPECT_TRUE(w.scene->toastWindow->isVisible()) << "the saved toast";
    EXPECT_EQ(MenuController::state, State::SAVE);
    w.frames(200); // the toast goes; the menu held still under it

    struct Answer {
        const char* name;
        std::vector<std::string> keys;
        int adsAfter;
    };
    // The rows share one world and depend on their order. Slot 1 is already filled, and the
    // question remembers its cursor: the first row leaves it on no, the cancel does not move it,
    // and so the last row needs Left to reach yes.
    const Answer answers[] = {
        {"no", {"Right", "Z"}, 0}, // the question starts on yes
        {"cancel", {"X"}, 0},      // the cursor stays on no
        {"yes", {"Left", "Z"}, 1},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        const std::int64_t start = interstitials();
        w.press("Z");
        w.settle();
        ASSERT_EQ(MenuController::state, State::ASKSAVE) << "the slot holds a save";
        EXPECT_EQ(interstitials(), start) << "nothing before the answer";
        for (const std::string& key : a.keys)
            w.press(key);
        w.settle();
        EXPECT_EQ(interstitials(), start + a.adsAfter);
        EXPECT_EQ(MenuController::state, State::SAVE);
        EXPECT_FALSE(w.menu().saveList->locked);
        // Gives the toast of an accepted overwrite time to go, so that the next round would start
        // with the menu taking keys again.
        w.frames(200);
    }
    // The sink refers to locals of this test, so it is removed before they are destroyed; a later
    // message would otherwise use them after their end.
    Platform::Log::setSink({});
}

TEST(MenuControllerTest, TheEquipmentScreenChangesHeroWithWrapAround) {
    MenuWorld w;
    // The wrap-around steps below are worked out for three heroes and would be wrong for any other
    // number.
    ASSERT_EQ(w.party().members.size(), 3u);
    w.openMenu();
    w.choose(MainMenu::EQUIPMENT);
    ASSERT_EQ(MenuController::state, State::EQUIP);
    w.press("Z");
    w.settle();
    ASSERT_EQ(MenuController::state, State::EQUIPLIST);
    struct Step {
        const char* key;
        int hero;
    };
    // One continuous walk from hero 0: Left wraps to 2 and then goes to 1, and Right goes to 2,
    // wraps to 0 and ends on 1. Each step starts where the one before it stopped.
    const Step steps[] = {{"Left", 2}, {"Left", 1}, {"Right", 2}, {"Right", 0}, {"Right", 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " to " + std::to_string(s.hero));
        w.press(s.key);
        EXPECT_EQ(w.menu().equip->heroIndex, s.hero);
        EXPECT_EQ(w.menu().itemNum->statusIndex, s.hero) << "the info window follows at once";
        EXPECT_EQ(MenuController::state, State::EQUIPLIST);
    }
    w.press("X");
    w.settle();
    EXPECT_EQ(MenuController::state, State::EQUIP);
}

TEST(MenuControllerTest, TheEquipmentExchangeNeedsRoomForTheRemovedItem) {
    struct Case {
        const char* name;
        int maxNum;       // of the worn sword
        int swordsHeld;   // in the inventory
        int freePlaces;   // the inventory limit less its stacks (may be negative)
        bool chooseSword; // the candidate is another sword, else the remove row
        bool allowed;
    };
    // A removed item needs a free place or a stack with space left. The full stack is refused even
    // with three free places, because an item at its maximum does not start a second stack.
    // Swapping a sword for its like passes with no room at all, since one goes out as one comes
    // in.
    const Case cases[] = {
        {"remove with no room and no copy", 99, 0, 0, false, false},
        {"remove over the limit and no copy", 99, 0, -1, false, false},
        {"remove into a free place", 99, 0, 1, false, true},
        {"remove onto a stack below its maximum", 99, 1, 0, false, true},
        {"remove onto a full stack", 1, 1, 3, false, false},
        {"a sword for another sword", 1, 1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld w;
        auto swordRecord = std::make_unique<Item>();
        swordRecord->name = "sword";
        swordRecord->type = ItemType::WEAPON;
        swordRecord->maxNum = c.maxNum;
        swordRecord->equipable = std::make_unique<Item::Equipable>();
        swordRecord->weapon = std::make_unique<Item::Weapon>();
        // The catalog takes over the record on the next line, so the pointer is kept here to
        // compare the worn item later.
        Item* sword = swordRecord.get();
        w.catalog.addItem(std::move(swordRecord), Common::Catalog::ALWAYS);
        auto stoneRecord = std::make_unique<Item>();
        stoneRecord->name = "stone";
        Item* stone = stoneRecord.get();
        w.catalog.addItem(std::move(stoneRecord), Common::Catalog::ALWAYS);

        Common::GameData::Party& party = w.party();
        party.items.clear();
        if (c.swordsHeld > 0) party.items.push_back({sword, c.swordsHeld});
        party.items.push_back({stone, 1});
        // The stone makes sure that there is at least one stack. With no sword held, -1 free
        // places gives a limit of 0 for one stack, an inventory already over its limit.
        party.inventoryMax = int(party.items.size()) + c.freePlaces;
        // The worn sword is put straight into the slot and is not part of the item list, so with
        // one held the count is 1 before the removal and 2 after it.
        party.members[0]->equipments[Engine::EquipWindow::WEAPON] = sword;

        w.openMenu();
        w.choose(MainMenu::EQUIPMENT);
        w.press("Z"); // the first hero
        w.settle();
        w.press("Z"); // the weapon slot
        w.settle();
        ASSERT_EQ(MenuController::state, State::EQUIPITEMLIST);
        // The list starts on the remove row, so one Right moves on to the sword held in the
        // inventory.
        if (c.chooseSword) w.press("Right");
        w.press("Z");
        w.settle();
        // The screen returns to the slot list whether the exchange was made or refused; only the
        // slot, the count and the toast tell the two apart.
        EXPECT_EQ(MenuController::state, State::EQUIPLIST);
        const Item* worn = party.members[0]->equipments[Engine::EquipWindow::WEAPON];
        if (c.allowed) {
            EXPECT_EQ(worn, c.chooseSword ? sword : nullptr);
            EXPECT_EQ(party.GetItemNum(sword->guId), c.chooseSword ? c.swordsHeld : c.swordsHeld + 1);
            EXPECT_FALSE(w.scene->toastWindow->isVisible());
        } else {
            EXPECT_EQ(worn, sword) << "the slot is unchanged";
            EXPECT_EQ(party.GetItemNum(sword->guId), c.swordsHeld);
            EXPECT_TRUE(w.scene->toastWindow->isVisible()) << "the inventory-full toast";
        }
    }
}

TEST(MenuControllerTest, TheSkillTargetFollowsTheSkillsTargetType) {
    struct Case {
        TargetType target;
        bool allSelect;
        std::array<bool, 4> selectable; // the user is the second member
    };
    // Only PARTY_ONE and ENEMY_ALL leave allSelect off. For the rest the flags narrow the choice:
    // SELF keeps index 1, the user, and OTHERS drops just that one. The fourth flag has no member
    // behind it in a party of three, yet it follows the rule for everyone but the user.
    const Case cases[] = {
        {TargetType::PARTY_ONE, false, {true, true, true, true}},
        {TargetType::PARTY_ALL, true, {true, true, true, true}},
        {TargetType::ENEMY_ALL, false, {true, true, true, true}},
        {TargetType::SELF, true, {false, true, false, false}},
        {TargetType::SELF_ENEMY_ONE, true, {false, true, false, false}},
        {TargetType::OTHERS, true, {true, false, true, true}},
        {TargetType::OTHERS_ALL, true, {true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.target));
        MenuWorld w;
        auto record = std::make_unique<Skill>();
        record->name = "heal";
        record->option.availableInField = true;
        record->option.target = c.target;
        record->friendEffect = std::make_unique<Skill::SkillEffect>();
        record->friendEffect->hitpoint = 10;
        Skill* skill = record.get();
        w.catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        // Replaces the whole list with this one skill, so the first Z on the skill list is sure to
        // pick it.
        w.party().members[1]->skills = {skill};

        w.openMenu();
        w.choose(MainMenu::SKILL);
        ASSERT_EQ(MenuController::state, State::SKILL);
        w.press("Right"); // the second member
        w.press("Z");
        w.settle();
        ASSERT_EQ(MenuController::state, State::SKILLLIST);
        w.press("Z");
        w.settle();
        ASSERT_EQ(MenuController::state, State::SKILLTARGET);
        EXPECT_EQ(w.menu().digest->allSelect, c.allSelect);
        EXPECT_EQ(w.menu().digest->selectableStates, c.selectable);
        // Back out to the skill list, and the info window forgets the skill.
        w.press("X");
        w.settle();
        EXPECT_EQ(MenuController::state, State::SKILLLIST);
        EXPECT_EQ(w.menu().itemNum->skill, nullptr);
    }
}

TEST(MenuControllerTest, TheReturnToTheTitleClosesAnOpenMenuAndGivesTheLockBack) {
    MenuWorld w;
    w.openMenu();
    w.choose(MainMenu::STATUS);
    w.press("Z");
    w.settle();
    ASSERT_EQ(MenuController::state, State::STATUSLIST);
    ASSERT_EQ(w.locks(), 1);
    // Called directly, with no key and no frame in between: the state, the lock and the runners
    // must be given back inside the call, while the windows get the following frames to finish
    // closing.
    w.menu().goToClose();
    EXPECT_EQ(MenuController::state, State::HIDE);
    EXPECT_EQ(w.locks(), 0);
    EXPECT_EQ(w.scene->exclusiveRunner, nullptr);
    w.settle();
    EXPECT_FALSE(w.menu().status->isVisible()) << "every menu window is hidden, not only the main ones";
    EXPECT_FALSE(w.menu().mainMenu->isVisible());
    // A second close finds nothing to give back.
    w.menu().goToClose();
    // A lock given back twice could free one that belongs to another holder, such as a waiting
    // script.
    EXPECT_EQ(w.locks(), 0);
}

} // namespace
} // namespace Morva::Test
