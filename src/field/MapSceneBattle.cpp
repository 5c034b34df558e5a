// The field's side of a battle: handing the field over to a started battle, ticking and drawing
// it, taking its outcome back (rewards, the revival at 1 hit point, the game over or the revival
// that the game-over settings describe), and the game-over screen that returns to the title.
#include "battle/BattleSequenceManager.h"
#include "battle/HeadlessBattleViewer.h"
#include "battle/PlainBattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/rom/Script.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <typeinfo>

namespace Morva::Engine {

using Result = BattleSequenceManager::BattleResultState;
using Hero = Common::GameData::Hero;
using GameOverType = Common::GameData::GameOverSettings::GameOverType;
using RivivalType = Common::GameData::GameOverSettings::RivivalType;

namespace {

constexpr const char* GAMEOVER_IMAGE = "./res/system/gameover.png";

// Null when there is no game, no game data or no party, so callers test this one pointer.
Common::GameData::Party* partyOf(GameMain* game) {
    return game && game->data ? game->data->party.get() : nullptr;
}

} // namespace

// ---- The battle's screen ----

void MapScene::prepareBattleScreen() {
    // With no manager set the field keeps running, and there is nothing to give a screen to.
    if (!battleSequenceManager) return;
    BattleSequenceManager& battle = *battleSequenceManager;
    // A manager that brings only its screenless viewer shows the plain screen in the field, so
    // that the player can choose commands.
    if (!battle.viewer || typeid(*battle.viewer) != typeid(HeadlessBattleViewer)) return;
    // The scene owns this viewer while the manager gets plain pointers to it and to its selector,
    // so it must stay alive as long as the manager uses them. The type test is exact: a class
    // derived from the headless viewer keeps its own screen, and a second call finds the plain
    // viewer and returns.
    plainBattleViewer = std::make_unique<PlainBattleViewer>(owner);
    battle.viewer = plainBattleViewer.get();
    battle.commandTargetSelector = &plainBattleViewer->commandTargetSelector;
}

bool MapScene::IsDrawingBattleScene() {
    return isBattle && battleSequenceManager && battleSequenceManager->IsDrawingBattleScene && owner &&
           !owner->IsBattle2D();
}

// Unlike drawing, ticking depends only on a manager being present, not on isBattle.
void MapScene::updateBattle() {
    if (battleSequenceManager) battleSequenceManager->Update();
}

void MapScene::drawBattle() {
    if (isBattle && battleSequenceManager) battleSequenceManager->Draw();
}

// ---- The hand-off ----

void MapScene::StartBattleMode(ScriptRunner* sender) {
    LockControl();
    // Without a calling script, dummyRunner takes the exclusive place.
    if (sender)
        ExclusionAllEvents(sender, false);
    else
        exclusiveRunner = dummyRunner.get();
    isBattle = true;
    mapEngine->setCursorVisibility(true);
}

void MapScene::EndBattleMode(int /*loseSwitch*/) {
    // Must come before the outcome is handled: DoGameOver returns at once while isBattle is set,
    // so a lost battle would show no game over.
    isBattle = false;
    Common::GameData::Party* party = partyOf(owner);
    // Runs before the outcome, so the single hit point of a continued defeat and the experience of
    // a win are written after it.
    if (party)
        for (auto& member : party->members)
            if (member) member->consistency();
    // A missing manager counts as Standby, which matches none of the named cases.
    const Result result = battleSequenceManager ? battleSequenceManager->BattleResult : Result::Standby;
    switch (result) {
    case Result::Win:
        UnlockControl();
        ExclusionAllEvents(nullptr, false);
        BattleWin();
        break;
    case Result::Lose_GameOver:
        // The runners are let go on, but control is not unlocked as it is for outcomes that return
        // to the field.
        for (ScriptRunner* r : runnerDic.getList())
            r->Pause(false);
        DoGameOver();
        // ProcGameOver counts this colour up, so the picture has to start fully transparent.
        gameoverColor = Color{0, 0, 0, 0};
        break;
    case Result::Lose_Continue:
        if (party)
            for (auto& member : party->members) {
                if (!member) continue;
                member->hitpoint = 1;
                // Removes the DOWN bits alone; other ailments from the battle stay. The fall into
                // Escape then gives control back without money or experience.
                member->statusAilments = member->statusAilments & ~Hero::StatusAilments::DOWN;
            }
        [[fallthrough]];
    case Result::Escape:
        UnlockControl();
        ExclusionAllEvents(nullptr, false);
        break;
    case Result::Lose_Advanced_GameOver:
        // Neither revival unlocks control here: the plain one does it within its call, the
        // advanced one only after its fades and event.
        if (const GameOverSettings* s = gameOverSettings()) {
            if (s->gameOverType == GameOverType::RIVIVAL)
                procGameOverRivival(*s);
            else if (s->gameOverType == GameOverType::ADVANCED_RIVIVAL)
                procGameOverAdvancedRivival(*s);
        }
        break;
    default:
        break;
    }
    // Comes last because BattleWin still reads the rewards from the manager.
    if (battleSequenceManager) battleSequenceManager->ReleaseImageData();
}

void MapScene::BattleWin() {
    if (!battleSequenceManager) return;
    Common::GameData::Party* party = partyOf(owner);
    if (!party) return;
    const int money = battleSequenceManager->DropMoney;
    if (money > 0) party->AddMoney(money);
    const int exp = battleSequenceManager->GetExp;
    // Money is already paid at this point; only experience needs the catalog.
    if (exp <= 0 || !owner->catalog) return;
    // Experience is not shared out: with 100 gained and three members standing, each gets 100.
    // Members who are DOWN get none.
    for (auto& member : party->members)
        if (member && (member->statusAilments & Hero::StatusAilments::DOWN) != Hero::StatusAilments::DOWN)
            member->AddExp(exp, *owner->catalog);
}

void MapScene::ShowBattleStartMessage() {
    const Common::Rom::GameSettings* gs = owner && owner->catalog ? owner->catalog->getGameSettings() : nullptr;
    if (gs) ShowToast(gs->glossary.battle_start);
}

Common::Resource::Bgm* MapScene::getMapBattleBgm() {
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    if (!catalog || !battleSetting) return nullptr;
    const Common::Rom::GameSettings* gs = catalog->getGameSettings();
    // The map's setting decides: either the game-wide battle tune or the map's own.
    const Common::Guid guid =
        battleSetting->useDefaultBattleBgm ? (gs ? gs->battleBgm : Common::Guid{}) : battleSetting->battleBgm;
    return catalog->getItemFromGuid<Common::Resource::Bgm>(guid);
}

Common::Resource::Bgs* MapScene::getMapBattleBgs() {
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    if (!catalog || !battleSetting) return nullptr;
    return catalog->getItemFromGuid<Common::Resource::Bgs>(battleSetting->battleBgs);
}

// ---- Game over ----

void MapScene::DoGameOver() {
    if (isBattle) return;
    LockControl();
    if (hero) hero->playMotion("keepdown", 0.4f, false);
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    const Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    // With no game-over tune found, neither the Fanfare task nor the current music is touched
    // here. A found tune also proves owner is not null.
    if (auto* bgm = gs ? catalog->getItemFromGuid<Common::Resource::Bgm>(gs->gameoverBgm) : nullptr) {
        owner->clearTask("Fanfare");
        Audio::PlayBgm(bgm, 1, 1);
    }
    isGameOver = true;
    // A second game over (a script's after a battle's) keeps the one picture it loaded.
    if (gameOverImgId < 0) gameOverImgId = Graphics::LoadImage(GAMEOVER_IMAGE, 0, 0);
}

void MapScene::ProcGameOver() {
    // The decide key is not read during the fade. Alpha climbs by 2 to 254 in 127 updates, the
    // 128th is capped at 255, and the key counts from the next one.
    if (gameoverColor.a < 255) {
        // By frames, not by time: the picture is whole after 128 updates at any frame rate.
        const auto a = static_cast<std::uint8_t>(std::min(255, gameoverColor.a + 2));
        gameoverColor = Color{a, a, a, a};
        return;
    }
    if (Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE))
        ReservationChangeScene(GameMain::Scenes::TITLE);
}

void MapScene::DrawGameOver() {
    if (gameOverImgId < 0) return;
    // Centres the picture: 800 wide on a 1280 screen starts at 240. One wider than the screen gets
    // a negative start and is cut equally on both sides.
    const int x = (Graphics::ScreenWidth() - Graphics::GetImageWidth(gameOverImgId)) / 2;
    const int y = (Graphics::ScreenHeight() - Graphics::GetImageHeight(gameOverImgId)) / 2;
    Graphics::DrawImage(gameOverImgId, x, y,
                        BrisalGfx::ColorValue(gameoverColor.r, gameoverColor.g, gameoverColor.b, gameoverColor.a),
                        ZORDER);
}

// ---- Revival ----

void MapScene::changePartyHpAndMp(const GameOverSettings& s) {
    Common::GameData::Party* party = partyOf(owner);
    // The empty test protects the first slot, which is read below even when only one member is
    // revived.
    if (!party || party->members.empty()) return;
    // Any type other than ALL revives just the first slot.
    const std::size_t count = s.rivivalType == RivivalType::ALL ? party->members.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
        Hero* h = party->members[i].get();
        if (!h) continue;
        h->statusAilments = h->statusAilments & ~Hero::StatusAilments::DOWN;
        // In 64 bits: a large percent of a large maximum does not wrap.
        if (s.rivivalHp == -1) {
            // Here -1 means exactly one hit point, whereas for magic it means no change.
            h->hitpoint = 1;
        } else {
            // Multiplying first keeps the fraction: 30 percent of 55 is 1650 / 100 = 16, while
            // dividing first would give 0.
            const std::int64_t v = static_cast<std::int64_t>(s.rivivalHp) * h->maxHitpoint / 100;
            // Held between 1 and the maximum: 1 percent of 40 rounds to 0 and becomes 1, and 150
            // percent of 200 becomes 200. A revived member never has zero hit points.
            h->hitpoint = static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(v, h->maxHitpoint), 1));
        }
        // Magic may end at 0, so its lower bound is 0 rather than 1.
        if (s.rivivalMp != -1) {
            const std::int64_t v = static_cast<std::int64_t>(s.rivivalMp) * h->maxMagicpoint / 100;
            h->magicpoint =
                static_cast<std::int32_t>(std::max<std::int64_t>(std::min<std::int64_t>(v, h->maxMagicpoint), 0));
        }
    }
}

void MapScene::procGameOverRivival(const GameOverSettings& s) {
    // The party is restored before control and events return, and it stays where it fell.
    changePartyHpAndMp(s);
    UnlockControl();
    ExclusionAllEvents(nullptr, false);
}

void MapScene::procGameOverAdvancedRivival(const GameOverSettings& s) {
    changePartyHpAndMp(s);
    // The steps run as a chain of callbacks: fade out, move, fade in, event, then release of
    // control. The move happens between the fades, and all callbacks are set before StartFadeOut
    // begins the chain.
    EndFadeOut = [this] {
        MoveMap();
        StartFadeIn();
    };
    EndFadeIn = [this] { ExecEvent(); };
    // A callback already waiting is kept inside the new one and called before control is released.
    EndExecEvent = [this, before = std::move(EndExecEvent)] {
        // Clearing the callback destroys this closure: keep what it still needs first.
        MapScene* scene = this;
        const std::function<void()> earlier = before;
        // Cleared before the earlier callback runs, so one that it installs itself is not wiped
        // out.
        scene->EndExecEvent = nullptr;
        if (earlier) earlier();
        scene->UnlockControl();
        scene->ExclusionAllEvents(nullptr, false);
    };
    StartFadeOut();
}

void MapScene::MoveMap() {
    const GameOverSettings* s = gameOverSettings();
    if (!s) return;
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    Common::Rom::Map* target = catalog ? catalog->getItemFromGuid<Common::Rom::Map>(s->mapGuid) : nullptr;
    // An unset or unknown map means revival on the current one.
    if (!target) target = map;
    if (hero) hero->setDirection(0, false, false);
    // Another map is only reserved here, with its start position; on the same map the hero is
    // placed at once.
    if (target && target != map) {
        reservedMap = target->guId;
        reservedX = s->x;
        reservedY = s->y;
        IsMapChangedFrame = true;
    } else {
        ExclusionAllEvents(currentScriptRunner, true);
        if (hero) hero->setPosition(static_cast<float>(s->x), static_cast<float>(s->y));
    }
    if (cameraControlMode == Common::Rom::Map::CameraControlMode::VIEW) resetViewCamera();
}

void MapScene::ExecEvent() {
    const GameOverSettings* s = gameOverSettings();
    ScriptRunner* event = s && !s->eventGuid.isEmpty() ? GetEventScriptRunner(s->eventGuid) : nullptr;
    // With no event to run, the end callback must be called from here, or the revival would never
    // unlock control.
    if (!event) {
        if (EndExecEvent) EndExecEvent();
        return;
    }
    // Builds a one-command script that calls the chosen event, rather than running the event's own
    // runner directly.
    auto script = std::make_unique<Common::Rom::Script>();
    script->name = "ExecEvent";
    script->trigger = Common::Rom::Script::Trigger::AUTO;
    Common::Rom::Script::Command exec = script->commands.add(Common::Rom::Script::CommandList::FuncType::EXEC, 0);
    // The runner's own key: EXEC finds it whether the key is a script's GUID or an event's.
    exec.pushAttr(event->key);
    exec.pushAttr(std::int32_t{1});
    // Taken now because the script pointer is moved away further down.
    const Common::Guid key = script->guId;
    // The runner holds a plain pointer to the script, so the script must outlive it.
    auto runner = std::make_unique<ScriptRunner>(this, hero, script.get());
    ScriptRunner* raw = runner.get();
    // On refusal raw is not used again, and the chain still ends through the callback.
    if (!registerScriptRunner(key, std::move(runner))) {
        if (EndExecEvent) EndExecEvent();
        return;
    }
    // Moving the owner does not move the script, so the runner's pointer stays valid. This comes
    // before Run, which needs the script alive.
    execEventScript = std::move(script);
    currentScriptRunner = raw;
    raw->Run();
}

} // namespace Morva::Engine
