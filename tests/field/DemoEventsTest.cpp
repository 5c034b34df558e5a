// The demo's events played end to end on its field, booted with "/SkipTitle" as the program boots
// it, with the player's keys pressed through the input devices: the chest and its second page,
// the door's transfer to the cellar, the guide's tale and the story it starts, the credits and
// the return to the title after them, the traveller's trick, and the ripples' loop counting
// while the hero walks.
#include "support/KeyEvents.h"
#include "field/StartMap.h"

#include "data/Guid.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "host/SpriteManager.h"
#include "platform/InputDevices.h"
#include "platform/Random.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"
#include "ui/MessageWindow.h"
#include "ui/TitleDrawer.h"
#include "ui/TitleScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace Morva::Host::Testing {
namespace {

using Engine::MapCharacter;
using Engine::MapScene;
using Scenes = Engine::GameMain::Scenes;

// The demo's GUIDs (tools/demo).
Common::Guid demoId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return *Common::Guid::Parse(text);
}
constexpr int CHEST_OPEN_SHEET = 15, ITEM_HERB = 30, ITEM_KEY = 33, BGM_TITLE = 70, BGM_FIELD = 71,
              MAP_START = 200, MAP_CELLAR = 201, EVENT_CHEST = 310, EVENT_TRAVELLER = 340,
              EVENT_WELCOME = 350;
constexpr int SWITCH_CHEST_OPENED = 0, SWITCH_TALKED_TO_GUIDE = 1, SWITCH_STORY_SEEN = 2,
              VARIABLE_RIPPLES = 0;
// Directions: 0 toward -z (up the screen), 1 toward +z.
constexpr int UP = 0, DOWN = 1;

class DemoEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Random::setDefaultSeed(29);
        field = enterStartMap(game);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->GetHero(), nullptr);
        // The greeting of the lakeside has run.
        game.frames(10);
    }
    void TearDown() override { Platform::InputDevices::reset(); }

    MapCharacter& hero() { return *field->GetHero(); }
    Common::GameData::SystemData& system() { return *game.game()->data->system; }
    Common::GameData::Party& party() { return *game.game()->data->party; }
    MapCharacter* event(int id) { return field->GetMapChr(demoId(id)); }

    // The hero stands on (x, z) facing dir.
    void place(int x, int z, int dir) {
        field->setPosition(&hero(), x, z);
        field->clearPosLogList();
        hero().setDirection(dir, true, true);
        game.frame();
    }
    static void key(const char* name, bool down) { ::Morva::Test::applyKey(name, down); }
    // The key held for `frames` frames, then let go.
    void hold(const char* name, int frames) {
        key(name, true);
        game.frames(frames);
        key(name, false);
        game.frame();
    }
    // Decide pressed, then `after` frames for what it starts.
    void decide(int after = 40) {
        hold("Return", 2);
        game.frames(after);
    }
    // Up to `limit` frames, calling watch after each, until done() holds; whether it came to hold.
    bool until(const std::function<bool()>& done, int limit, const std::function<void()>& watch = {}) {
        for (int i = 0; i < limit && !done(); ++i) {
            game.frame();
            if (watch) watch();
        }
        return done();
    }
    // Decide pressed every 20 frames, as a player reading messages, until done() holds (at most
    // `limit` frames); whether it came to hold.
    bool readUntil(const std::function<bool()>& done, int limit = 400,
                   const std::function<void()>& watch = {}) {
        int frames = 0;
        return until(
            [&] {
                if (++frames % 20 == 0 && !done()) hold("Return", 2);
                return done();
            },
            limit, watch);
    }
    bool messageShown() const { return field->messageWindow->isVisible(); }

    GameHarness game{{"/SkipTitle"}};
    MapScene* field = nullptr;
};

TEST_F(DemoEventsTest, TheChestGivesTheKeyAndTwoHerbsOnceAndThenShowsItsOpenedPage) {
    MapCharacter* chest = event(EVENT_CHEST);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->currentPage, 0);
    place(20, 16, UP);
    decide();
    EXPECT_TRUE(messageShown()) << "the chest tells what it holds";
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_KEY)), 0) << "only once the message is read";
    ASSERT_TRUE(readUntil([&] { return party().GetItemNum(demoId(ITEM_KEY)) > 0; }));
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_KEY)), 1);
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_HERB)), 2) << "a new game carries none";
    EXPECT_TRUE(system().GetSwitch(SWITCH_CHEST_OPENED));
    // Once its switch is on, the opened page shows the open chest.
    ASSERT_TRUE(until([&] { return chest->currentPage == 1; }, 10));
    ASSERT_NE(chest->getGraphic(), nullptr);
    EXPECT_EQ(chest->getGraphic()->guId, demoId(CHEST_OPEN_SHEET));

    // Opened, it only says it is empty.
    game.frames(30);
    decide();
    EXPECT_TRUE(messageShown());
    EXPECT_TRUE(readUntil([&] { return !messageShown(); }));
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_KEY)), 1);
    EXPECT_EQ(party().GetItemNum(demoId(ITEM_HERB)), 2);
}

TEST_F(DemoEventsTest, TheDoorIsLockedWithoutTheKeyAndWithItLeadsToTheCellarWhichFadesIn) {
    place(15, 2, UP);
    hold("Up", 4);
    game.frames(30);
    EXPECT_TRUE(messageShown()) << "the door is locked";
    EXPECT_TRUE(readUntil([&] { return !messageShown(); }));
    EXPECT_EQ(field->map->guId, demoId(MAP_START));

    party().AddItem(demoId(ITEM_KEY), 1);
    place(15, 2, UP);
    hold("Up", 4);
    int darkest = 0;
    const bool arrived =
        until([&] { return field->map && field->map->guId == demoId(MAP_CELLAR) && !field->isLoading; }, 300,
              [&] { darkest = std::max<int>(darkest, field->GetNowScreenColor().a); });
    ASSERT_TRUE(arrived) << "the door's transfer takes the hero to the cellar";
    EXPECT_EQ(darkest, 255) << "the screen went black before the change";
    EXPECT_EQ(std::make_pair(int(hero().x), int(hero().z)), std::make_pair(3, 5));
    // The door's script goes on in the cellar and brings the screen back.
    EXPECT_TRUE(
        until([&] { return field->GetNowScreenColor().a == 0 && !field->playerLocked.isLocked(); }, 120))
        << "the player walks on in the cellar";
    EXPECT_EQ(field->CurrentCameraMode(), Common::Rom::Map::CameraControlMode::VIEW)
        << "seen in first person";
}

TEST_F(DemoEventsTest, TheGuidesTaleStartsTheStoryWhichPlaysOnceWithItsMusicAndComesBackToTheMapsMusic) {
    MapCharacter* welcome = event(EVENT_WELCOME);
    ASSERT_NE(welcome, nullptr);
    place(12, 13, DOWN);
    decide();
    // The greeting read, the choices open over it; the first option is taken.
    ASSERT_TRUE(readUntil([&] { return field->choicesWindow->IsActive(); }));
    game.frames(20);
    decide();
    EXPECT_TRUE(messageShown()) << "the guide tells of the chest and the door";
    EXPECT_FALSE(system().GetSwitch(SWITCH_TALKED_TO_GUIDE));
    EXPECT_TRUE(readUntil([&] { return system().GetSwitch(SWITCH_TALKED_TO_GUIDE); }));

    // The story: the screen fades out and in, the title music plays, two heroes talk, a caption
    // names the chapter; decide goes on whenever a window waits.
    int darkest = 0;
    bool titleMusic = false, speakers = false, caption = false;
    auto watch = [&] {
        darkest = std::max<int>(darkest, field->GetNowScreenColor().a);
        auto now = Engine::Audio::GetNowBgm(false);
        titleMusic = titleMusic || (now && now->romGuid == demoId(BGM_TITLE));
        Engine::SpriteManager& pictures = field->GetSpriteManager();
        speakers = speakers || (pictures.isVisible(Engine::SpriteManager::DIALOGUE_SPRITE_A) &&
                                pictures.isVisible(Engine::SpriteManager::DIALOGUE_SPRITE_B));
        caption = caption || pictures.isVisible(Engine::SpriteManager::TELOP_SPRITE_TEXT);
    };
    ASSERT_TRUE(readUntil([&] { return system().GetSwitch(SWITCH_STORY_SEEN); }, 900, watch));
    EXPECT_EQ(darkest, 255);
    EXPECT_TRUE(titleMusic);
    EXPECT_TRUE(speakers) << "Aldo and Mira both on screen";
    EXPECT_TRUE(caption);
    auto now = Engine::Audio::GetNowBgm(false);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->romGuid, demoId(BGM_FIELD)) << "the lakeside's music again";
    // It does not play again: the third page has taken over.
    game.frames(30);
    EXPECT_EQ(welcome->currentPage, 2);
    EXPECT_EQ(field->GetNowScreenColor().a, 0);
    EXPECT_FALSE(field->playerLocked.isLocked());
}

TEST_F(DemoEventsTest, TheGuidesSecondOptionRollsTheCreditsUpTheScreenOverThePictureAndEndsAtTheTitle) {
    // A journey written down before, so that the title offers to go on with it.
    ASSERT_TRUE(Common::GameData::GameDataManager::Save(*game.game()->data, 0));
    place(12, 13, DOWN);
    decide();
    ASSERT_TRUE(readUntil([&] { return field->choicesWindow->IsActive(); }));
    game.frames(20);
    hold("Down", 2);
    game.frames(6);
    decide(2);

    // The text climbs from below the screen to above it over the picture; decide held speeds it.
    Engine::SpriteManager& pictures = field->GetSpriteManager();
    bool picture = false;
    int firstY = -1, highestY = 10000;
    auto watch = [&] {
        picture = picture || pictures.isVisible(Engine::SpriteManager::TELOP_SPRITE_BG);
        int x = 0, y = 0;
        if (!pictures.isVisible(Engine::SpriteManager::TELOP_SPRITE_TEXT) ||
            !pictures.GetPosition(Engine::SpriteManager::TELOP_SPRITE_TEXT, x, y))
            return;
        if (firstY < 0) firstY = y;
        highestY = std::min(highestY, y);
    };
    key("Return", true);
    bool wholeCredits = false;
    const bool ended =
        until([&] { return game.game()->getScenes() == Scenes::TITLE; }, 1200,
              [&] {
                  if (game.game()->getScenes() != Scenes::MAP) return;
                  watch();
                  wholeCredits =
                      wholeCredits || (firstY >= 0 && highestY < 0 &&
                                       !pictures.isVisible(Engine::SpriteManager::TELOP_SPRITE_TEXT));
              });
    key("Return", false);
    ASSERT_TRUE(ended) << "the credits end at the title";
    EXPECT_TRUE(wholeCredits) << "the credits rolled whole before the game left the field";
    EXPECT_TRUE(picture) << "the splash picture behind the credits";
    EXPECT_GT(firstY, 540) << "from below the screen";
    EXPECT_LT(highestY, 0) << "to above it";
    EXPECT_FALSE(system().GetSwitch(SWITCH_TALKED_TO_GUIDE)) << "that was the other option";
    // The title offers the saved journey.
    game.frames(400);
    EXPECT_EQ(game.game()->titleScene->titleDrawer.CurrentSelectItemKind(),
              Engine::TitleDrawer::SelectItemKind::Continue);
}

TEST_F(DemoEventsTest, TheTravellersTrickWalksTurnsTheCameraShakesFlashesShowsAPictureAndABurst) {
    MapCharacter* traveller = event(EVENT_TRAVELLER);
    ASSERT_NE(traveller, nullptr);
    const float yaw = field->yangle;
    place(10, 13, UP);
    decide();
    ASSERT_TRUE(messageShown());
    Engine::ScriptRunner* trick = field->GetScriptRunner(traveller);
    ASSERT_NE(trick, nullptr);
    ASSERT_EQ(trick->state, Engine::ScriptRunner::ScriptState::Running);

    bool walked = false, turned = false, shook = false, flashed = false, picture = false, burst = false;
    auto watch = [&] {
        walked = walked || int(traveller->x) == 9;
        turned = turned || std::fabs(std::remainder(field->yangle - (yaw + 90), 360.0f)) < 1;
        shook = shook || field->mShakeVal.x != 0 || field->mShakeVal.y != 0;
        const auto c = field->GetNowScreenColor();
        flashed = flashed || (c.r == 255 && c.g == 255 && c.b == 255 && c.a > 200);
        picture = picture || field->GetSpriteManager().isVisible(1);
        burst = burst || trick->efDrawer;
    };
    ASSERT_TRUE(
        readUntil([&] { return trick->state != Engine::ScriptRunner::ScriptState::Running; }, 900, watch))
        << "the trick ends";
    EXPECT_TRUE(walked);
    EXPECT_TRUE(turned) << "a quarter turn round";
    EXPECT_TRUE(shook);
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(picture);
    EXPECT_TRUE(burst);
    EXPECT_TRUE(until([&] { return !field->playerLocked.isLocked(); }, 60)) << "the player walks on";
    // Everything is back as it was.
    EXPECT_EQ(std::make_pair(int(traveller->x), int(traveller->z)), std::make_pair(10, 12));
    EXPECT_NEAR(std::remainder(field->yangle - yaw, 360.0f), 0, 0.01);
    EXPECT_FALSE(field->GetSpriteManager().isVisible(1));
    EXPECT_EQ(field->GetNowScreenColor().a, 0);
}

TEST_F(DemoEventsTest, TheRipplesLoopCountsOnceASecondWhileTheHeroWalks) {
    place(8, 11, DOWN);
    const int before = system().GetVariable(VARIABLE_RIPPLES);
    const float x = hero().x;
    key("Right", true);
    game.frames(120);
    const int after = system().GetVariable(VARIABLE_RIPPLES);
    key("Right", false);
    EXPECT_GE(hero().x - x, 5) << "the hero walked on meanwhile";
    EXPECT_EQ(after - before, 2);
}

} // namespace
} // namespace Morva::Host::Testing
