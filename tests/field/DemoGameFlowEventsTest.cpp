// The demo's game-flow events played on its field, booted with "/SkipTitle", with the player's
// keys pressed through the input devices: the innkeeper's rest and its refusal, the save crystal,
// Old Tusk's battle that a defeat survives, the signpost back to the title, the sponsor's
// rewarded video and the page of each of its outcomes, the rubbish pit, and the shopkeeper's one
// given price, a sword bought and a herb sold there.
#include "field/StartMap.h"
#include "support/KeyEvents.h"

#include "battle/BattleSequenceManager.h"
#include "data/Guid.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Item.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "platform/InputDevices.h"
#include "platform/Random.h"
#include "ui/ChoicesWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"
#include "ui/ShopWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>

namespace Morva::Host::Testing {
namespace {

using Engine::ChoicesWindow;
using Engine::MapScene;
using Scenes = Engine::GameMain::Scenes;
using Result = Engine::BattleSequenceManager::BattleResultState;

Common::Guid demoId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return *Common::Guid::Parse(text);
}
// The demo's ids and cells (tools/demo/DemoGameFlowContent.h).
constexpr int ITEM_HERB = 30, ITEM_SWORD = 31, BGM_FIELD = 71, BGM_INN_JINGLE = 3600, EVENT_SPONSOR = 3650;
constexpr int kInnPrice = 20, kStartMoney = 100;
constexpr int kSwitchVideoWatched = 900, kSwitchVideoFailed = 901, kSwitchVideoNone = 902;
struct Spot {
    int x, z;
    const char* key; // the key that turns the hero from (x, z) to the event
};
// Each event's cell is one step from the spot in the key's direction.
constexpr Spot kTusk{19, 13, "Up"}, kPit{21, 13, "Up"}, kSponsor{22, 13, "Down"}, kInnkeeper{24, 13, "Up"},
    kCrystal{27, 13, "Up"}, kSignpost{28, 13, "Right"}, kShopkeeper{26, 4, "Up"};

class DemoGameFlowEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Random::setDefaultSeed(29);
        field = enterStartMap(game);
        ASSERT_NE(field, nullptr);
        game.frames(10);
    }
    void TearDown() override { Platform::InputDevices::reset(); }

    Common::GameData::Party& party() { return *game.game()->data->party; }
    Common::GameData::SystemData& system() { return *game.game()->data->system; }

    void press(const char* key, int after = 2) {
        ::Morva::Test::applyKey(key, true);
        game.frames(2);
        ::Morva::Test::applyKey(key, false);
        game.frames(after);
    }
    // The hero on the spot, turned to its event, and decide pressed.
    void talkTo(const Spot& spot) {
        field->setPosition(field->GetHero(), spot.x, spot.z);
        field->clearPosLogList();
        game.frame();
        press(spot.key, 10);
        press("Return", 30);
    }
    // Frames until done() holds (at most limit), with decide pressed every `every` frames (0: never)
    // and watch called after each; whether it came to hold.
    bool until(const std::function<bool()>& done, int limit, int every = 0,
               const std::function<void()>& watch = {}) {
        for (int i = 1; i <= limit && !done(); ++i) {
            if (every > 0 && i % every == 0)
                press("Return", 0);
            else
                game.frame();
            if (watch) watch();
        }
        return done();
    }
    // Decide pressed every 20 frames until the choices take keys.
    bool choicesShown() {
        return until(
            [&] { return field->choicesWindow->windowState == ChoicesWindow::WindowState::SHOW_CHOICES; },
            300, 20);
    }
    // The page shown, without the line breaks that pad it to three lines.
    std::string shownText() const {
        if (!field->messageWindow->isVisible()) return {};
        std::string text = field->messageWindow->curMessage.text;
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
    bool idle() const { return !field->playerLocked.isLocked() && !field->messageWindow->isVisible(); }
    std::string nowBgm() const {
        auto now = Engine::Audio::GetNowBgm(false);
        return now ? now->romGuid.ToString() : std::string();
    }

    GameHarness game{{"/SkipTitle"}};
    MapScene* field = nullptr;
};

TEST_F(DemoGameFlowEventsTest, TheInnTakesItsPriceRestsThePartyToItsJingleAndGivesTheMapMusicBack) {
    for (auto& member : party().members)
        member->hitpoint = 1;
    talkTo(kInnkeeper);
    ASSERT_TRUE(choicesShown()) << "stay or leave";
    press("Return");
    int darkest = 0;
    bool jingle = false;
    const bool rested = until([&] { return idle(); }, 900, 20,
                              [&] {
                                  darkest = std::max<int>(darkest, field->GetNowScreenColor().a);
                                  jingle = jingle || nowBgm() == demoId(BGM_INN_JINGLE).ToString();
                              });
    ASSERT_TRUE(rested);
    EXPECT_EQ(darkest, 255) << "the screen faded to black";
    EXPECT_TRUE(jingle);
    EXPECT_EQ(nowBgm(), demoId(BGM_FIELD).ToString()) << "the map's music after the jingle";
    EXPECT_EQ(party().GetMoney(), kStartMoney - kInnPrice);
    for (auto& member : party().members)
        EXPECT_EQ(member->hitpoint, member->maxHitpoint);
    EXPECT_EQ(field->GetNowScreenColor().a, 0);
}

TEST_F(DemoGameFlowEventsTest, RefusingTheInnOrLackingItsPriceEndsAtItsElse) {
    for (const bool poor : {false, true}) {
        SCOPED_TRACE(poor ? "too poor" : "refused");
        if (poor) party().AddMoney(-party().GetMoney() + kInnPrice - 1);
        const int money = party().GetMoney();
        talkTo(kInnkeeper);
        ASSERT_TRUE(choicesShown());
        if (!poor) press("Down", 6);
        press("Return");
        std::set<std::string> texts;
        ASSERT_TRUE(until([&] { return idle(); }, 400, 20, [&] { texts.insert(shownText()); }));
        EXPECT_TRUE(texts.count("Come back when you are weary."));
        EXPECT_EQ(texts.count("You do not have enough money."), poor ? 1u : 0u);
        EXPECT_EQ(party().GetMoney(), money);
    }
}

TEST_F(DemoGameFlowEventsTest, TheCrystalOpensTheSaveListWhereDecideWritesTheFirstSlot) {
    ASSERT_TRUE(Common::GameData::GameDataManager::LoadDate(0).empty());
    talkTo(kCrystal);
    ASSERT_TRUE(
        until([&] { return Engine::MenuController::state == Engine::MenuController::State::SAVE_DIRECT; },
              300, 20));
    game.frames(20);
    ASSERT_TRUE(until([&] { return !Common::GameData::GameDataManager::LoadDate(0).empty(); }, 300, 20))
        << "the first slot is written";
    // The list stays for another slot; once its toast has gone, cancel closes it and the player
    // walks on.
    game.frames(120);
    EXPECT_EQ(int(Engine::MenuController::state), int(Engine::MenuController::State::SAVE_DIRECT));
    press("X", 20);
    EXPECT_TRUE(until(
        [&] { return idle() && Engine::MenuController::state == Engine::MenuController::State::HIDE; }, 300));
}

TEST_F(DemoGameFlowEventsTest, OldTuskWinsButTheDefeatEndsAtTheElseAndTheGameGoesOn) {
    // A party on its last legs falls at once.
    for (auto& member : party().members)
        member->hitpoint = 1;
    talkTo(kTusk);
    ASSERT_TRUE(until([&] { return field->isBattle; }, 300, 20));
    std::set<std::string> texts;
    ASSERT_TRUE(until([&] { return !field->isBattle; }, 3000, 15));
    EXPECT_EQ(field->battleSequenceManager->BattleResult, Result::Lose_Continue);
    EXPECT_FALSE(field->isGameOver);
    ASSERT_TRUE(until([&] { return idle(); }, 400, 20, [&] { texts.insert(shownText()); }));
    EXPECT_TRUE(texts.count("You wake on the grass, bruised but alive.\nOld Tusk has lost interest in you."));
    EXPECT_FALSE(texts.count("Old Tusk: Hrmph. You are stronger than you look."));
    EXPECT_EQ(game.game()->getScenes(), Scenes::MAP);
}

TEST_F(DemoGameFlowEventsTest, TheSignpostReturnsToTheTitleOnlyWhenAsked) {
    talkTo(kSignpost);
    ASSERT_TRUE(choicesShown());
    press("Down", 6);
    press("Return");
    std::set<std::string> texts;
    ASSERT_TRUE(until([&] { return idle(); }, 300, 20, [&] { texts.insert(shownText()); }));
    EXPECT_TRUE(texts.count("You stay by the lake."));

    talkTo(kSignpost);
    ASSERT_TRUE(choicesShown());
    press("Return");
    EXPECT_TRUE(until([&] { return game.game()->getScenes() == Scenes::TITLE; }, 300));
}

TEST_F(DemoGameFlowEventsTest, TheSponsorsVideoIsWatchedAndItsRewardPageThanksOnceThenTheOfferStandsAgain) {
    Engine::MapCharacter* sponsor = field->GetMapChr(demoId(EVENT_SPONSOR));
    ASSERT_NE(sponsor, nullptr);
    // The stand-in advertisement provider always has a video, and it is always watched.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        talkTo(kSponsor);
        std::set<std::string> texts;
        bool watched = false;
        ASSERT_TRUE(until([&] { return watched && idle() && sponsor->currentPage == 0; }, 600, 20,
                          [&] {
                              texts.insert(shownText());
                              watched = watched || system().GetSwitch(kSwitchVideoWatched);
                          }));
        EXPECT_TRUE(texts.count("Sponsor: Thank you for watching!\nHere is your reward."));
        EXPECT_FALSE(system().GetSwitch(kSwitchVideoWatched)) << "its page turns it off again";
    }
}

TEST_F(DemoGameFlowEventsTest, EachOutcomeOfTheVideoHasTheSponsorsPageThatTellsIt) {
    Engine::MapCharacter* sponsor = field->GetMapChr(demoId(EVENT_SPONSOR));
    ASSERT_NE(sponsor, nullptr);
    const struct {
        int sw, page;
        const char* text;
    } outcomes[] = {
        {kSwitchVideoWatched, 1, "Sponsor: Thank you for watching!\nHere is your reward."},
        {kSwitchVideoFailed, 2, "Sponsor: Oh dear, the video failed to play."},
        {kSwitchVideoNone, 3, "Sponsor: Sorry, I have no video for you right now."},
    };
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.sw);
        // As the advertisement policy's answer would turn it on.
        system().SetSwitch(outcome.sw, true);
        ASSERT_TRUE(until([&] { return sponsor->currentPage == outcome.page; }, 30));
        ASSERT_TRUE(until([&] { return shownText() == outcome.text; }, 120));
        EXPECT_TRUE(until([&] { return idle() && sponsor->currentPage == 0; }, 200, 20));
        EXPECT_FALSE(system().GetSwitch(outcome.sw));
    }
}

TEST_F(DemoGameFlowEventsTest, ThePitOpensTheDiscardListWhileThePartyHoldsSomething) {
    party().AddItem(demoId(ITEM_HERB), 3);
    talkTo(kPit);
    ASSERT_TRUE(until([&] { return field->IsTrashVisible(); }, 200, 20));
    // The herbs chosen, and the question (on no) answered yes.
    game.frames(20);
    press("Return", 20);
    press("Left", 10);
    press("Return", 20);
    EXPECT_TRUE(until([&] { return idle(); }, 200));
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_HERB)), 0) << "thrown away";

    party().items.clear();
    talkTo(kPit);
    EXPECT_TRUE(until([&] { return idle(); }, 200, 20));
    EXPECT_FALSE(field->IsTrashVisible()) << "nothing to throw away";
}

TEST_F(DemoGameFlowEventsTest, TheShopkeeperGivesTheHerbsPriceAndLeavesTheOthersAtTheirOwn) {
    talkTo(kShopkeeper);
    ASSERT_TRUE(until([&] { return field->IsShopVisible(); }, 200, 20));
    const std::vector<int>& prices = field->shopWindow->buyPriceList;
    ASSERT_GE(prices.size(), 2u);
    EXPECT_EQ(prices[0], 8) << "the herb at the command's price";
    EXPECT_EQ(prices[1], 80) << "the sword at the database's";
}

// The player's visit: the bronze sword bought for its 80 G, then one of the chest's two herbs
// sold back for half its database price, by keys.
TEST_F(DemoGameFlowEventsTest, AtTheShopkeeperTheSwordIsBoughtAndAHerbSoldByKeys) {
    using State = Engine::ShopWindow::WindowState;
    party().AddItem(demoId(ITEM_HERB), 2);
    talkTo(kShopkeeper);
    ASSERT_TRUE(choicesShown()) << "Buy, Sell, Leave";
    Engine::ShopWindow& shop = *field->shopWindow;
    // The shop waits while its toast ("You bought ...") shows.
    auto listShown = [&] { return until([&] { return shop.getWndowState() == State::SHOW_WINDOW; }, 300); };
    auto menuShown = [&] {
        return until(
            [&] { return field->choicesWindow->windowState == ChoicesWindow::WindowState::SHOW_CHOICES; },
            60);
    };
    auto confirmShown = [&] {
        return until([&] { return shop.getWndowState() == State::SHOW_CONFIRM_WINDOW; }, 60);
    };
    press("Return", 2);
    ASSERT_TRUE(listShown());
    press("Down", 4); // the herb, then the sword
    press("Return", 2);
    ASSERT_TRUE(confirmShown());
    EXPECT_EQ(shop.confirmNum, 1) << "buying starts at one";
    press("Return", 2);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(party().GetMoney(), kStartMoney - 80);
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_SWORD)), 1);

    press("Escape", 2); // back to Buy, Sell, Leave
    ASSERT_TRUE(menuShown());
    press("Down", 6);
    press("Return", 2);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(shop.type, Engine::ShopWindow::ShopType::SELL);
    ASSERT_EQ(shop.itemList->items.size(), 2u);
    EXPECT_EQ(shop.itemList->items[0].item->guId, demoId(ITEM_HERB)) << "the stacks as the party holds them";
    // The cursor stays on the row it had in the goods list (the sword's); Up goes to the herbs.
    press("Up", 4);
    EXPECT_EQ(shop.itemList->selected, 0);
    press("Return", 2);
    ASSERT_TRUE(confirmShown());
    EXPECT_EQ(shop.confirmNum, 0) << "selling starts at none";
    press("Up", 4);
    press("Return", 2);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(party().GetMoney(), kStartMoney - 80 + 5) << "half the herb's 10 G";
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_HERB)), 1);

    // Leaving thanks the buyer.
    press("Escape", 2);
    ASSERT_TRUE(menuShown());
    press("Escape", 2);
    std::set<std::string> texts;
    ASSERT_TRUE(until([&] { return idle(); }, 400, 20, [&] { texts.insert(shownText()); }));
    EXPECT_TRUE(texts.count("Thank you kindly! Come back soon."));
}

} // namespace
} // namespace Morva::Host::Testing
