// A whole headless frame of the demo's start map, drawn by the field: terrain with its stairs and
// the lake, the sea beyond the edge, the sky dome, the placed objects (the fountain's water
// scrolling and its lamp stepping), the hero's sheet and the traveller's model, rain and the fog
// in the distance; compared with its committed image (MORVA_UPDATE_GOLDEN=1 writes it anew).
#include "field/StartMap.h"
#include "support/GoldenFrame.h"

#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <string>

namespace Morva::Host::Testing {
namespace {

const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/start_map.png";

TEST(MapFrame, TheStartMapInTheRain) {
    // The same rain on every run.
    Platform::Random::setDefaultSeed(27);
    GameHarness game({"/SkipTitle"});
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    Engine::MapScene* field = enterStartMap(game);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetHero(), nullptr);
    // A lower camera than the map's own, so that the sky and the distance show.
    field->xangle = -13;
    field->yangle = 32;
    // Long enough for the rain to fill the view and the lamp to step.
    game.frames(90);
    const Platform::Image frame = game.device()->readFrame();

    const Engine::MapData* map = field->mapDrawer.get();
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->GetSkyDrawer(), nullptr);
    EXPECT_NE(map->GetEnvironmentEffect(), nullptr);
    MORVA_EXPECT_GOLDEN_FRAME(frame, kGolden, "start_map");
}

} // namespace
} // namespace Morva::Host::Testing
