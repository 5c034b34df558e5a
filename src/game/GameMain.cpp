/*
 * Runs the game as one state machine: update feeds time and input in, steps the current scene,
 * runs queued tasks and draws, all in one call. Startup passes through the NONE scene, which shows
 * the loading text once before the scenes are built and test-play arguments applied. ChangeScene
 * switches scenes and immediately runs a nested update of zero length, so code that calls it must
 * expect re-entry. DoReset rebuilds the field from the game data, and saving and loading work
 * through that same data. The rest serves scenes, windows and the host with settings, sounds and
 * expanded text placeholders.
 */
#include "game/GameMain.h"

#include "battle/BattleTestScene.h"
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Se.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "host/Entry.h"
#include "host/Graphics.h"
#include "host/HostResolution.h"
#include "host/Input.h"
#include "host/TestPlayArguments.h"
#include "host/adapter/Controller.h"
#include "host/adapter/ResourceManager.h"
#include "host/adapter/Font.h"
#include "host/adapter/Render.h"
#include "platform/Log.h"
#include "ui/CommonWindow.h"
#include "ui/LogoScene.h"
#include "ui/MenuController.h"
#include "ui/TitleScene.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace BrisalBase {

void Task::shutdown() {
    throw std::logic_error("Task.shutdown is not implemented on this platform");
}

// Removing the game leads back to the title instead of ending the program. A task that is not a
// GameMain fails the cast and is ignored.
void Task::removeTask(Task* game) {
    if (auto* main = dynamic_cast<Morva::Engine::GameMain*>(game))
        main->ChangeScene(Morva::Engine::GameMain::Scenes::TITLE);
}

} // namespace BrisalBase

namespace Morva::Engine {

using Common::Catalog;
using Common::GameData::GameDataManager;
using Platform::Log;
namespace Rom = Common::Rom;

const BrisalMath::Vector2 GameMain::halfOffset{0.5f, 0.5f};

namespace {

constexpr const char* LOADING_TEXT = "Now Loading ...";

const char* sceneName(GameMain::Scenes scene) {
    switch (scene) {
    case GameMain::Scenes::NONE: return "NONE";
    case GameMain::Scenes::LOGO: return "LOGO";
    case GameMain::Scenes::TITLE: return "TITLE";
    case GameMain::Scenes::MAP: return "MAP";
    case GameMain::Scenes::BATTLE_TEST: return "BATTLE_TEST";
    }
    return "?";
}

// The keyboard names the desktop and test-play keys are asked by, with their key codes.
struct KeyName {
    const char* name;
    int code;
};
constexpr KeyName KEY_NAMES[] = {
    {"F1", 112},         {"F2", 113},         {"F3", 114},    {"F4", 115},
    {"F5", 116},         {"ReturnTitle", 67}, {"ControlLeft", 162},
    {"ControlRight", 163}, {"Enter", 13},     {"AltLeft", 164}, {"AltRight", 165},
};

} // namespace

// Has to be called before startState runs, because the arguments are parsed there.
void GameMain::setProcessArguments(std::vector<std::string> arguments) {
    sProcessArguments = std::move(arguments);
}

// Keys are registered by name here, so a name that update asks for must also stand in KEY_NAMES.
GameMain::GameMain() : controller(std::make_unique<BrisalIO::Controller>()) {
    controller->setGameMain(this);
    for (const KeyName& key : KEY_NAMES) controller->addInput(key.name, key.code);
}

GameMain::~GameMain() = default;

// ---- The frame ----

void GameMain::initialize() {
    // May be null; the code below then goes on without settings, system sounds or initial game
    // data.
    catalog = Catalog::sInstance;
    data = std::make_unique<GameDataManager>();
    data->InititalizeAccount();

    Rom::GameSettings* settings = catalog ? catalog->getGameSettings() : nullptr;
    Graphics::Initialize(settings ? settings->gameFont : std::string(), false,
                         settings && settings->gameFontUseOldMethod);
    ResourceManager::Image::initialize();
    Audio::Initialize();
    // Settings hold percentages and the mixer takes fractions: 80 becomes 0.8.
    if (settings)
        Audio::setMasterVolume(settings->defaultBgmVolume / 100.0f, settings->defaultSeVolume / 100.0f);
    Input::Initialize(this);
    Touch::Initialize(this);
    refreshResourcePath();

    // Needs Audio::Initialize to have run. A sound that is not set or not found leaves its id at
    // -1.
    if (settings) {
        loadSe(se.decide, settings->seDecide);
        loadSe(se.cancel, settings->seCancel);
        loadSe(se.select, settings->seSelect);
        loadSe(se.buy, settings->seBuy);
        loadSe(se.item, settings->seItem);
        loadSe(se.levelup, settings->seLevelUp);
        loadSe(se.escape, settings->seEscape);
        loadSe(se.defeat, settings->seDefeat);
        loadSe(se.skill, settings->seSkill);
        loadSe(se.textInput, settings->seTextInput);
        loadSe(se.textDelete, settings->seTextDelete);
    }

    loadingFont = Graphics::createFont(16);
    debugSettings = std::make_unique<Common::DebugSettings>();
    if (catalog) data->inititalize(*catalog);
    logoScene = std::make_shared<LogoScene>(this);
    if (BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender())
        render->setViewport(0, 0, Brisal::Entry::getMainWindowWidth(), Brisal::Entry::getMainWindowHeight());
}

// One full frame, drawing included. ChangeScene calls this again with 0 from inside a running
// update, so a frame can contain a second one.
void GameMain::update(float elapsed) {
    Graphics::errorCheck("GameMain");
    FrameStep::setElapsed(elapsed);
    if (data && data->system) data->system->update(elapsed);

    Input::Update();
    Touch::Update();

    // The full-screen keys (F4, Alt+Enter, F3) have nothing to switch on this platform.

    if (IsTestPlayMode) {
        if (controller->isUp("F1")) DoSave(0);
        if (controller->isUp("F2")) {
            // Loading replaces the game data and the map scene, so the rest of this frame is
            // dropped and the new state is first stepped in the next update.
            DoLoad(0);
            return;
        }
        // The test against TITLE also ends the recursion: ChangeScene sets nowScene before its
        // nested update reaches this line again.
        if (controller->isUp("ReturnTitle") &&
            (controller->isHold("ControlLeft") || controller->isHold("ControlRight")) &&
            nowScene != Scenes::TITLE)
            ChangeScene(Scenes::TITLE);
    }

    stepScene();
    runTasks();
    draw();
}

// Calls visit with the current scene other than NONE, holding it: a reset inside the call may
// replace the scene the game holds.
namespace {

// The visitor is a generic lambda, so each case calls the concrete scene's own method without
// needing a common base class. A scene that has not been created yet is skipped.
template <class Visit> void visitScene(GameMain& game, Visit visit) {
    switch (game.nowScene) {
    case GameMain::Scenes::NONE:
        break;
    case GameMain::Scenes::LOGO:
        if (auto scene = game.logoScene) visit(*scene);
        break;
    case GameMain::Scenes::TITLE:
        if (auto scene = game.titleScene) visit(*scene);
        break;
    case GameMain::Scenes::MAP:
        if (auto scene = game.mapScene) visit(*scene);
        break;
    case GameMain::Scenes::BATTLE_TEST:
        if (auto scene = game.battleTestScene) visit(*scene);
        break;
    }
}

} // namespace

void GameMain::stepScene() {
    // Startup takes two updates. While the flag is false the first one does nothing here and its
    // draw shows the loading text and sets the flag; the second one enters startState, so the text
    // is drawn before the slow work begins.
    if (nowScene == Scenes::NONE) {
        if (isDrawInitializeLoadingText) startState();
        return;
    }
    visitScene(*this, [](auto& scene) { scene.Update(); });
}

// Decides the first real scene. The reset comes first because the test-play steps need the map,
// title and battle test scenes it creates, and the closing ChangeScene makes the outcome official.
void GameMain::startState() {
    DoReset(true, false);
    IsTestPlayMode = false;
    nowScene = Scenes::LOGO;
    // Steps are applied in the order parsed, and each may overwrite the scene chosen by the one
    // before.
    for (const TestPlayStep& step : TestPlayArguments::parse(sProcessArguments)) applyTestPlay(step);

    Rom::GameSettings* settings = catalog ? catalog->getGameSettings() : nullptr;
    // Checked after the steps, so a scene picked by test play is left alone. A logo without a
    // splash image is finished at once and the title takes its place.
    if (nowScene == Scenes::LOGO && (!settings || settings->title.splashImage.isEmpty())) {
        if (logoScene) logoScene->finalize();
        nowScene = Scenes::TITLE;
    }
    ChangeScene(nowScene);
}

void GameMain::applyTestPlay(const TestPlayStep& step) {
    switch (step.kind) {
    case TestPlayStep::Kind::SkipLogo:
        if (logoScene) logoScene->finalize();
        nowScene = Scenes::TITLE;
        IsTestPlayMode = true;
        return;
    case TestPlayStep::Kind::SkipTitle:
        // Resets a second time, now with the start map loaded; the reset in startState built a map
        // scene without a map.
        DoReset(true, true);
        ChangeScene(Scenes::MAP);
        return;
    case TestPlayStep::Kind::BattleTest:
        break;
    }

    // Only the field is set here. The actual change happens at the end of startState, when the
    // party and monsters below are in place; an early return still ends in the battle test scene.
    nowScene = Scenes::BATTLE_TEST;
    if (!step.battleTest || !mapScene || !catalog) return;
    const BattleTestArguments& test = *step.battleTest;
    Rom::GameSettings* settings = catalog->getGameSettings();

    MapScene::ChangeMapParams params = MapScene::ChangeMapParams::defaultParams;
    params.guid = test.toStartMap ? settings->startMap : test.mapGuid;
    if (!test.toStartMap && !catalog->getItemFromGuid<Rom::Map>(test.mapGuid))
        Log::warning("Test play: /BattleTest's battle map " + test.mapGuid.ToString() +
                     " is not in the game; the battle test runs on the game's first map");
    mapScene->ChangeMap(params);
    // A test on the start map keeps the party, monsters and battle setting as they are.
    if (test.toStartMap) return;

    // The party, hero by hero.
    auto& party = *data->party;
    party.members.clear();
    Common::GameData::Hero* hero = nullptr;
    for (const TestPlayHero& entry : test.party) {
        hero = party.AddMember(catalog->getItemFromGuid<Rom::Hero>(entry.guid));
        // An entry that yields no hero is dropped together with its level and equipment.
        if (!hero) continue;
        if (entry.level) hero->SetLevel(*entry.level, *catalog);
        for (size_t slot = 0; slot < entry.equipment.size(); ++slot)
            if (entry.equipment[slot])
                hero->equipments[slot] = catalog->getItemFromGuid<Rom::Item>(*entry.equipment[slot]);
        if (entry.endsEntry) hero->refreshEquipmentEffect(true, *catalog);
    }

    // The monsters and the setting they come from.
    BattleTestScene& battle = *battleTestScene;
    if (Rom::Map* map = mapScene->map) {
        // Points into the map record instead of copying it, so the record and its list of area
        // settings must stay in place while the battle test uses them.
        battle.BattleSetting = &map->mapBattleSetting;
        // Starts from the map-wide setting, and each area found replaces it. With areas A and B
        // both on the map, B wins; with neither found, the map-wide setting stays.
        for (const Common::Guid& area : test.areaGuids) {
            auto it = std::find_if(map->areaBattleSettings.begin(), map->areaBattleSettings.end(),
                                   [&](const Rom::Map::AreaBattleSetting& s) { return s.guId == area; });
            if (it != map->areaBattleSettings.end()) battle.BattleSetting = &*it;
        }
    }
    // A layout given for any battle type other than MODERN is ignored.
    if (test.layout && settings->battleType == Rom::GameSettings::BattleType::MODERN) battle.layout = *test.layout;
    if (test.battleBg) {
        Rom::BattleBgSettings bg;
        if (test.battleBg->bgRom) bg.bgRom = catalog->getItemFromGuid<Rom::RomItem>(*test.battleBg->bgRom);
        bg.centerX = test.battleBg->centerX;
        bg.centerY = test.battleBg->centerY;
        battle.battleBg = bg;
    }
    if (!test.BattleMonsters.empty()) battle.BattleMonsters = test.BattleMonsters;
}

// Makes the scene current and runs one update at once, so it has been stepped and drawn before
// this returns. It creates no scene objects; DoReset must have done that.
void GameMain::ChangeScene(Scenes scene) {
    HostResolution::Up();
    if (scene == Scenes::MAP && mapScene && !mapScene->mapFixCameraMode && mapScene->GetHero()) {
        // Undoes camera modes changed during play by restoring the stored original on all maps
        // that are not read-only. This precedes changeCameraMode, which reads the restored value
        // of the current map.
        if (catalog)
            for (Rom::Map* map : catalog->getFilteredItemList<Rom::Map>())
                if (!map->isReadOnly()) map->cameraMode = map->origCameraMode;
        if (mapScene->map) mapScene->changeCameraMode(mapScene->map->cameraMode);
    }
    if (scene == Scenes::TITLE) {
        if (auto field = mapScene) {
            if (field->menuWindow && field->menuWindow->isVisible()) field->menuWindow->goToClose();
            if (field->mapEngine) field->mapEngine->setCursorVisibility(true);
        }
        if (auto title = titleScene) title->initialize();
    }
    // A change to the scene that is already on (a test-play start's second call) is no change.
    if (scene != changedTo)
        Log::info(std::string("game: scene ") + sceneName(changedTo) + " -> " + sceneName(scene));
    // Kept apart from nowScene, which startState and applyTestPlay also write directly. Compared
    // with nowScene, the change at the end of startState would never be logged.
    changedTo = scene;
    // Must be set before the nested update, which picks the scene to step from it.
    nowScene = scene;
    update(0);
}

void GameMain::runTasks() {
    // A copy: tasks pushed during the pass wait for the next update, and a task cleared during
    // the pass still runs in it.
    const std::vector<QueuedTask> pass = taskList;
    for (const QueuedTask& queued : pass) {
        // A task returns true to stay queued for the next update and false when it is finished.
        if ((*queued.task)()) continue;
        // Looked up again by serial, since the live list may have shifted during the call, and the
        // task may already be gone if it was cleared.
        auto it = std::find_if(taskList.begin(), taskList.end(),
                               [&](const QueuedTask& t) { return t.serial == queued.serial; });
        if (it != taskList.end()) taskList.erase(it);
    }
}

void GameMain::draw() {
    visitScene(*this, [](auto& scene) { scene.Draw(); });
    // Setting the flag here is what lets stepScene leave NONE on the next update.
    if (!isDrawInitializeLoadingText) {
        DrawLoadingText();
        isDrawInitializeLoadingText = true;
    }
    Input::Draw();
}

void GameMain::finalize() {
    if (!Graphics::IsInitialized()) return;
    // The field gives up its resources first, while graphics and audio still exist.
    if (auto field = mapScene) {
        field->Reset();
        if (field->mapDrawer) field->mapDrawer->Destroy();
    }
    Input::finalize();
    Audio::Destroy();
    Graphics::Destroy();
    loadingFont.reset();
    controller.reset();
    Task::shutdown();
}

// ---- Save, load, reset ----

void GameMain::DoReset(bool dataReset, bool loadMap) {
    // DoLoad passes false here, because initializing would overwrite the data it has just read.
    if (dataReset && catalog) data->inititalize(*catalog);
    // Without start settings no field can be built. The existing scenes stay untouched, and NONE
    // sends the next step through startState, which starts again from fresh data.
    if (!data->start) {
        nowScene = Scenes::NONE;
        return;
    }
    if (auto old = mapScene) {
        old->Reset();
        if (old->mapDrawer) old->mapDrawer->Destroy();
    }
    mapScene = std::make_shared<MapScene>(this);

    if (loadMap) {
        // The same start settings serve a new game and a loaded one: DoSave has the field write
        // its resume point into them, and this hands it back to the new map scene.
        const Common::GameData::StartSettings& start = *data->start;
        MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
        p.guid = start.map;
        p.x = start.x;
        p.y = start.y;
        p.createHero = true;
        p.eventStates = start.events;
        p.height = start.heightAvailable ? start.height : -1;
        p.camera = start.camera;
        p.spriteStates = start.sprites;
        p.dir = start.dir;
        p.playerLock = start.plLock;
        p.cameraLockByEvent = start.camLockedByEvent;
        p.cameraLock = start.camLock;
        p.cameraModeLock = start.camModeLock;
        mapScene->ChangeMap(p);
    }

    // Unlike the map scene, these two are created once and survive later resets.
    if (!titleScene) titleScene = std::make_shared<TitleScene>(this, catalog);
    if (!battleTestScene) battleTestScene = std::make_shared<BattleTestScene>(this);
}

// The field writes its position into the start settings before the file is written, so the save
// holds the current place. Returns false when there is no field to save or the write fails.
bool GameMain::DoSave(int index) {
    const std::shared_ptr<MapScene> field = mapScene;
    if (!field || !data || !data->start || !field->saveResumePoint(*data->start)) {
        Log::warning("game: nothing to save outside the field (slot " + std::to_string(index) + ")");
        return false;
    }
    const bool saved = GameDataManager::Save(*data, index);
    if (!saved) Log::error("game: slot " + std::to_string(index) + " was not written");
    return saved;
}

// Replaces all game data with the slot's, applies its volumes and rebuilds the field from it. The
// current scene is not switched here, so a caller outside the map has to do that itself.
void GameMain::DoLoad(int index) {
    if (!catalog) return;
    data = GameDataManager::Load(*catalog, index);
    if (data->system)
        Audio::setMasterVolume(data->system->bgmVolume / 100.0f, data->system->seVolume / 100.0f);
    DoReset(false, true);
}

// ---- The task queue ----

void GameMain::pushTask(TaskFunction task) {
    // Unnamed tasks share the empty nickname, so clearing that nickname removes all of them.
    pushTask(std::string(), std::move(task));
}

void GameMain::pushTask(std::string nickname, TaskFunction task) {
    // The function is held by shared pointer, so the copied list in runTasks calls the same object
    // and state kept inside a task carries over between updates.
    taskList.push_back(
        {std::move(nickname), std::make_shared<TaskFunction>(std::move(task)), nextTaskSerial++});
}

// Nicknames need not be unique; all tasks with this one are removed.
void GameMain::clearTask(const std::string& nickname) {
    std::erase_if(taskList, [&](const QueuedTask& t) { return t.nickname == nickname; });
}

// ---- Services for scenes and windows ----

bool GameMain::IsBattle2D() const {
    const Rom::GameSettings* settings = catalog ? catalog->getGameSettings() : nullptr;
    return settings && settings->battleType == Rom::GameSettings::BattleType::CLASSIC;
}

float GameMain::getScreenAspect() const {
    return Brisal::Entry::getMainWindowAspect();
}

CommonWindow::ParamSet* GameMain::getMenuParamSet() {
    // Points into the current map scene's menu window, so fetch it anew after a reset instead of
    // storing it.
    return mapScene && mapScene->menuWindow ? &mapScene->menuWindow->res : nullptr;
}

void GameMain::Exit() {
    Task::removeTask(this);
}

void GameMain::refreshResourcePath() {
    // Cleared first, so calling this again does not pile up duplicate folders.
    Graphics::ClearResourceServer();
    Graphics::AddResourceDir("./");
    if (catalog) {
        if (catalog->sCommonResourceDir) Graphics::SetCommonResourceDir(*catalog->sCommonResourceDir);
        for (const Common::DlcInfo& dlc : catalog->getUsingDlcInfoList()) Graphics::AddResourceDir(dlc.path);
    }
}

void GameMain::loadSe(int& id, const Common::Guid& guid) {
    id = -1;
    if (!catalog) return;
    // The cast covers both failures: a guid that finds nothing and one that names a record of
    // another kind. Either way the id stays -1.
    if (auto* sound = dynamic_cast<Common::Resource::Se*>(catalog->getItemFromGuid<Common::Rom::RomItem>(guid)))
        id = Audio::LoadSound(sound);
}

void GameMain::DrawLoadingText() {
    if (loadingFont) {
        const BrisalMath::Vector2 size = Graphics::MeasureString(loadingFont, LOADING_TEXT);
        // Anchored to the lower right corner. On a 1280 x 720 screen, text measuring 120 x 16
        // lands at x 1142 and, with no jump, at y 690.
        const BrisalMath::Vector2 at{Graphics::ScreenWidth() - size.x - 18,
                                     Graphics::ScreenHeight() - 0.75f * size.y - 18 - posY};
        Graphics::DrawString(loadingFont, LOADING_TEXT, at, BrisalGfx::ColorValue(255, 255, 255, 255), 0);
    }
    // The absolute sine keeps the offset between 0 and JUMP_HEIGHT, so the text hops up from its
    // resting line and never sinks below it. The value takes effect at the next call.
    posY = static_cast<float>(std::fabs(std::sin(cnt / SPEED) * JUMP_HEIGHT));
    ++cnt;
}

// ---- The host's view of the game ----

GameSituation::Screen GameMain::situationScreen() const {
    // NONE, MAP and BATTLE_TEST all report as Other.
    if (nowScene == Scenes::LOGO) return Screen::Logo;
    if (nowScene == Scenes::TITLE) return Screen::Title;
    return Screen::Other;
}

bool GameMain::situationField(Field& field) const {
    // On false the caller's field is left unwritten.
    if (!mapScene) return false;
    field = mapScene->situation();
    return true;
}

bool GameMain::situationMenuOpen() const {
    return MenuController::state != MenuController::State::HIDE;
}

const Rom::GameSettings* GameMain::situationSettings() const {
    return catalog ? catalog->getGameSettings() : nullptr;
}

// ---- Text placeholders ----

namespace {

// The number between the last "[" and the last "]" of a placeholder; 0 when there is none.
std::int32_t bracketNumber(const std::string& placeholder) {
    // For "x[12]" the brackets are at 1 and 4, so two characters from position 2 are parsed,
    // giving 12. A closing bracket before the opening one counts as no number.
    const std::size_t open = placeholder.rfind('[');
    const std::size_t close = placeholder.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return 0;
    return TextPlaceholders::parseNumber(std::string_view(placeholder).substr(open + 1, close - open - 1));
}

} // namespace

std::string GameMain::replaceForFormat(const std::string& str) const {
    return TextPlaceholders::expand(str, [this](TextPlaceholders::Kind kind, std::string_view argument) {
        return evaluatePlaceholder(kind, argument);
    });
}

// Usable at any time, even before data or catalog exist: numeric kinds then give "0" and text
// kinds an empty string.
std::string GameMain::evaluatePlaceholder(TextPlaceholders::Kind kind, std::string_view argument) const {
    using Kind = TextPlaceholders::Kind;
    using Common::GameData::SystemData;
    const SystemData* system = data ? data->system.get() : nullptr;
    const Common::GameData::Party* party = data ? data->party.get() : nullptr;
    Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    // The party's name for a hero takes precedence; the database name serves only when there is no
    // party.
    auto heroName = [party](const Rom::Hero* hero) {
        if (!hero) return std::string();
        return party ? party->getHeroName(hero->guId) : hero->name;
    };
    auto heroes = [this] {
        return catalog ? catalog->getFilteredItemList<Rom::Hero>() : std::vector<Rom::Hero*>{};
    };

    switch (kind) {
    case Kind::Variable: {
        const std::int32_t n = TextPlaceholders::parseNumber(argument);
        return std::to_string(system ? system->GetVariable(n) : 0);
    }
    case Kind::StringVariable: {
        const std::int32_t n = TextPlaceholders::parseNumber(argument);
        // The negative check has to come before the cast to an unsigned index.
        if (!system || n < 0 || n >= SystemData::MAX_STRING_VARIABLE) return {};
        return system->StrVariables[std::size_t(n)].value_or(std::string());
    }
    case Kind::HeroName: {
        const std::int32_t n = TextPlaceholders::parseNumber(argument);
        const std::vector<Rom::Hero*> list = heroes();
        if (n < 0 || list.empty()) return {};
        // A number past the end means the last hero: with four heroes, 9 becomes index 3. Negative
        // numbers were answered with an empty string above.
        return heroName(list[std::min(std::size_t(n), list.size() - 1)]);
    }
    case Kind::VariableByName: {
        // Entries are held in index order, so the first equal one is the lowest number.
        if (gs)
            for (const auto& [index, name] : gs->variableNames.entries())
                if (name == argument) return std::to_string(system ? system->GetVariable(index) : 0);
        return "0";
    }
    case Kind::StringVariableByName: {
        if (gs && system)
            for (const auto& [index, name] : gs->strVariableNames.entries())
                if (name == argument)
                    return index < system->StrVariables.size()
                               ? system->StrVariables[index].value_or(std::string())
                               : std::string();
        return {};
    }
    case Kind::HeroByName:
        // Names are compared with the database name, not the party's, and the first match wins.
        for (Rom::Hero* hero : heroes())
            if (hero->name == argument) return heroName(hero);
        return {};
    }
    return {};
}

// A placeholder without a number counts as 0 and so reads variable 0.
std::string GameMain::variableEvaluator(const std::string& placeholder) const {
    return evaluatePlaceholder(TextPlaceholders::Kind::Variable, std::to_string(bracketNumber(placeholder)));
}

// Without a number this gives the first hero in the catalog's list.
std::string GameMain::heroNameEvaluator(const std::string& placeholder) const {
    return evaluatePlaceholder(TextPlaceholders::Kind::HeroName, std::to_string(bracketNumber(placeholder)));
}

} // namespace Morva::Engine
