// The field's text-entry screen driven by a script: the string-variable input command shows it at
// its slot with the layout, the length and an empty preset, holds the player while it is up, and
// once the end key is pressed stores the typed text, hides the screen and frees the player.
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "field/MapScene.h"
#include "host/Input.h"
#include "platform/Routine.h"
#include "support/SceneWorld.h"
#include "ui/InputStringWindow.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::Rom::Event;
using Common::Rom::Script;
using Engine::Input;
using Engine::MapScene;
using FuncType = Script::Command::FuncType;

TEST(MapSceneTextEntry, TheStringVariableCommandTypesIntoTheVariable) {
    Input::Initialize(nullptr);
    Engine::GameMain::setElapsedTime(1 / 60.0f);
    SceneWorld w;
    Common::Rom::Map* map = w.addMap("field", 8, 8);
    auto script = std::make_unique<Script>();
    script->trigger = Script::Trigger::AUTO;
    // String variable 3, at most 5 characters, the second slot, one page.
    auto c = script->commands.add(FuncType::CHANGE_STRING_VARIABLE, 0);
    for (std::int32_t v : {3, 5, 1})
        c.pushAttr(v);
    for (const char* layout : {"ab\\e", "", "", ""})
        c.pushAttr(layout);
    auto event = std::make_unique<Event>();
    Event::Sheet sheet;
    sheet.script = script->guId;
    event->sheetList.push_back(std::move(sheet));
    map->addEvent({{1, 1}, event->guId});
    w.catalog.addItem(std::move(script), Common::Catalog::ALWAYS);
    w.catalog.addItem(std::move(event), Common::Catalog::ALWAYS);

    auto scene = std::make_shared<MapScene>(&w.game);
    MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
    p.guid = map->guId;
    p.x = p.y = 4;
    scene->ChangeMap(p);
    for (int i = 0; i < 10 && scene->isLoading; ++i)
        Platform::Scheduler::main().tickFrame(1.0f / 60);
    ASSERT_FALSE(scene->isLoading);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            scene->Update();
    };
    frames(15);
    Engine::InputStringWindow* screen = scene->textEntry;
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->outputStringWindow.windowPos.y, 170) << "slot 1: 100 * 1 + 70";
    EXPECT_EQ(screen->outputStringWindow.windowPos.x, 480);
    EXPECT_EQ(screen->outputStringWindow.stringLength, 5);
    EXPECT_TRUE(scene->playerLocked.isLocked());

    auto decideOn = [&](int column) {
        screen->inputWindow.selectingColumn = column;
        Input::ChangeInput(Input::KeyStates::DECIDE);
        scene->Update();
        Input::ChangeInput(Input::KeyStates::NONE);
        scene->Update();
    };
    decideOn(1);
    decideOn(0);
    EXPECT_EQ(screen->GetInputString(), "ba");
    decideOn(2);
    frames(12);
    EXPECT_EQ(w.game.data->system->StrVariables[3], "ba");
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(scene->playerLocked.isLocked());
    scene->Reset();
    Platform::Scheduler::resetMain();
    Input::reset();
}

} // namespace
} // namespace Morva::Test
