// Whole headless frames of the demo's start map with the player in control: the hero alone at
// yaw 0 with the poison effect over its head, and the last frame of the recorded walk
// (tools/demo/lakeside_walk.txt) with the followers trailing; compared with their committed
// images (MORVA_UPDATE_GOLDEN=1 writes them anew).
#include "field/StartMap.h"
#include "support/GoldenFrame.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "field/EffectDrawer.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Morva::Host::Testing {
namespace {

using Ailments = Common::GameData::Hero::StatusAilments;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kWalk = std::string(MORVA_SOURCE_DIR) + "/tools/demo/lakeside_walk.txt";

// The last frame as the player sees it: the 3D pass with the overlay painted over it.
Platform::Image paintedFrame(GameHarness& game) {
    Platform::OverlayRenderer overlay;
    overlay.draw(game.lastOverlay, game.device()->frame());
    return game.device()->readFrame();
}

TEST(PlayerFrame, TheHeroAtYawZeroWithThePoisonOnItsHead) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game({"/SkipTitle"});
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    Engine::MapScene* field = enterStartMap(game);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetHero(), nullptr);
    game.game()->data->party->members[0]->statusAilments = Ailments::POISON;
    field->yangle = 0;
    // Two thirds through the effect: the bubbles have risen over the head and not faded yet.
    game.frames(26);
    ASSERT_NE(field->mapEngine->poisonEffect, nullptr);
    EXPECT_NE(field->mapEngine->poisonEffect->rom, nullptr) << "the demo's \"Poison\" effect";
    int x = 0, y = 0;
    field->GetCharacterScreenPos(field->GetHero(), x, y, Engine::MapScene::EffectPosType::Body);
    EXPECT_NEAR(x, 480, 2) << "the hero stands in the middle";
    EXPECT_NEAR(y, 270, 2);
    MORVA_EXPECT_GOLDEN_FRAME(paintedFrame(game), kGoldenDir + "hero_poison.png", "hero_poison");
}

struct WalkRun {
    Platform::Image frame;
    int x = -1, z = -1;
    float highest = 0;
    bool poisoned = false;
};

// The recorded walk from boot to its last frame, as `morva --input` plays it; the followers are
// switched on once the field stands, as a script's command would.
WalkRun replayWalk(int frames) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    WalkRun run;
    if (!game.hasDevice()) return run;
    std::string error;
    auto events = Platform::InputRecording::load(kWalk, error);
    EXPECT_TRUE(events) << error;
    if (!events) return run;
    Platform::InputReplay replay(std::move(*events));
    bool followersOn = false;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::MapScene* field = game.game() ? game.game()->mapScene.get() : nullptr;
        Engine::MapCharacter* hero = field ? field->GetHero() : nullptr;
        if (!hero) continue;
        if (!followersOn) field->mapEngine->setFollowersVisible(true, true, false);
        followersOn = true;
        run.highest = std::max(run.highest, hero->y);
        run.x = static_cast<int>(hero->x);
        run.z = static_cast<int>(hero->z);
    }
    run.frame = paintedFrame(game);
    const auto& members = game.game()->data->party->members;
    run.poisoned = std::all_of(members.begin(), members.end(), [](const auto& m) {
        return (m->statusAilments & Ailments::POISON) == Ailments::POISON;
    });
    Platform::InputDevices::reset();
    return run;
}

TEST(PlayerFrame, TheRecordedWalkRepeatsAndEndsInTheMarshWithTheFollowersBehind) {
    const WalkRun first = replayWalk(1300);
    if (first.x < 0) GTEST_SKIP() << "no graphics device";
    const WalkRun again = replayWalk(1300);
    EXPECT_EQ(first.frame.pixels(), again.frame.pixels())
        << "one recording and one seed give the same frames";
    EXPECT_EQ(std::make_pair(first.x, first.z), std::make_pair(again.x, again.z));
    EXPECT_EQ(std::make_pair(first.x, first.z), std::make_pair(11, 25)) << "in the marsh";
    EXPECT_GE(first.highest, 2) << "up the stairs onto the terrace";
    EXPECT_TRUE(first.poisoned);
    MORVA_EXPECT_GOLDEN_FRAME(first.frame, kGoldenDir + "recorded_walk.png", "recorded_walk");
}

} // namespace
} // namespace Morva::Host::Testing
