// The save and options windows on the demo game's field, as the pause menu places them: a save
// through the slot preview reaches the store and shows in the list and the preview, and a volume
// edited in the options window is heard at once.
#include "../platform/AudioTestSupport.h"
#include "GameHarness.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Map.h"
#include "host/Audio.h"
#include "host/Input.h"
#include "ui/ConfigWindow.h"
#include "ui/SaveDataDetail.h"
#include "ui/SaveFileList.h"
#include "ui/ToastWindow.h"

#include <gtest/gtest.h>

namespace Morva::Host::Testing {
namespace {

using Common::GameData::GameDataManager;
using Engine::GameMain;
using Engine::Input;

// Steps a window until its opening has ended.
void open(Engine::CommonWindow& w) {
    w.Show();
    for (int i = 0; i < 10; ++i)
        w.Update();
}

TEST(DemoSaveWindows, ThePreviewSavesIntoItsSlotAndTheNewSaveShowsAtOnce) {
    GameHarness run({"/SkipTitle"});
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP));
    run.frames(30);
    GameMain& game = *run.game();
    ASSERT_TRUE(game.mapScene && game.mapScene->map);
    Engine::CommonWindow::ParamSet* menu = game.getMenuParamSet();
    ASSERT_NE(menu, nullptr);
    // The glossary the pause menu gives its windows.
    if (!menu->gs) menu->gs = game.catalog->getGameSettings();
    menu->gs->glossary.saved = "Saved.";

    Engine::SaveFileList list;
    list.Initialize(menu, 168, 259, 312, 486);
    Engine::SaveDataDetail detail;
    detail.Initialize(menu, 634, 259, 624, 486);
    open(list);
    open(detail);
    EXPECT_EQ(list.availableDataCount, 0);
    detail.CurrentIndex(3);
    EXPECT_EQ(detail.dataInfo, "-----");

    game.data->party->money = 777;
    ASSERT_TRUE(detail.DoSave());
    EXPECT_TRUE(run.store().has(GameDataManager::GetDataPath(3)));
    EXPECT_TRUE(detail.isExisted());
    const std::string& mapName = game.mapScene->map->name;
    ASSERT_FALSE(mapName.empty());
    EXPECT_EQ(detail.dataInfo.substr(detail.dataInfo.size() - mapName.size()), mapName);
    ASSERT_TRUE(detail.currentData && detail.currentData->party);
    EXPECT_EQ(detail.currentData->party->money, 777);
    EXPECT_EQ(detail.currentData->party->members.size(), game.data->party->members.size());
    ASSERT_TRUE(game.mapScene->toastWindow);
    EXPECT_TRUE(game.mapScene->toastWindow->isVisible());
    EXPECT_EQ(game.mapScene->toastWindow->text, "Saved.");

    list.refreshList();
    EXPECT_EQ(list.availableDataCount, 1);
    EXPECT_FALSE(list.saveDateList[3].empty());
    EXPECT_TRUE(list.saveDateList[2].empty());

    game.data->party->money = 1;
    game.DoLoad(3);
    EXPECT_EQ(game.data->party->money, 777);
}

TEST(DemoSaveWindows, AVolumeEditedInTheOptionsIsHeardAtOnceAndKeptOnlyWhenApplied) {
    GameHarness run({"/SkipTitle"});
    ASSERT_TRUE(run.hasDevice() && run.audio());
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP));
    run.frames(30);
    GameMain& game = *run.game();
    ASSERT_TRUE(Engine::Audio::IsBgmPlaying()) << "the demo's field plays music";
    Common::GameData::SystemData& options = *game.data->system;
    // Sound effects off, so that the select sound of each change is not heard over the music.
    options.bgmVolume = 1;
    options.seVolume = 0;
    Engine::Audio::setMasterVolume(0.01f, 0);
    const int quarter = run.audio()->frequency() / 4;
    const double quiet = Morva::Test::rms(Morva::Test::mix(*run.audio(), quarter).left, 0, quarter);
    ASSERT_GT(quiet, 1e-5);

    Engine::ConfigWindow config;
    config.Initialize(game.getMenuParamSet(), 480, 259, 936, 486);
    open(config);
    ASSERT_EQ(config.settings[0], 1);
    config.selected = 0;
    Input::ChangeInput(Input::KeyStates::LEFT);
    config.Update();
    Input::ChangeInput(Input::KeyStates::NONE);
    EXPECT_EQ(config.settings[0], 0);
    // The mixer eases a gain change over its first few milliseconds.
    const int ease = run.audio()->frequency() / 50;
    EXPECT_LT(Morva::Test::rms(Morva::Test::mix(*run.audio(), quarter).left, ease, quarter), 1e-6)
        << "the music is silent at once, before the options are applied";
    EXPECT_EQ(options.bgmVolume, 1) << "the options change only when applied";

    config.Update();
    Input::ChangeInput(Input::KeyStates::RIGHT);
    config.Update();
    Input::ChangeInput(Input::KeyStates::NONE);
    EXPECT_GT(Morva::Test::rms(Morva::Test::mix(*run.audio(), quarter).left, 0, quarter), 1e-5);
    config.selected = 0;
    Input::ChangeInput(Input::KeyStates::LEFT);
    config.Update();
    Input::ChangeInput(Input::KeyStates::NONE);
    config.Apply();
    EXPECT_EQ(options.bgmVolume, 0);
}

} // namespace
} // namespace Morva::Host::Testing
