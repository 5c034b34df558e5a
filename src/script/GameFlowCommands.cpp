// The game-flow commands: they hand the game to larger parts of it and wait for them: script
// battles and boss battles, the inn, the save screen, the return to the title and the game over,
// the availability switches of encounters, saving and the menu, routines compiled into the
// program, and the rewarded video of the advertisement policy.
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Bgm.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "field/FieldSeam.h"
#include "host/Audio.h"
#include "host/adapter/Sound.h"
#include "platform/Log.h"
#include "publisher/GameAdManager.h"
#include "script/CommandTable.h"
#include "script/ScriptHooks.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"
#include "ui/MessageWindow.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Engine {

namespace {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Attr = Common::Rom::ScriptCommands::Attr;
using Result = BattleSequenceManager::BattleResultState;
using BattleSetting = Common::Rom::Map::BattleSetting;
using BattlePlace = FieldSeam::BattlePlace;

// The switches that carry the rewarded video's outcome.
constexpr int SWITCH_VIDEO_WATCHED = 900;
constexpr int SWITCH_VIDEO_FAILED = 901;
constexpr int SWITCH_VIDEO_NONE = 902;
// The tags of a boss battle's extras: the background centre, and the monsters' places.
constexpr int TAG_CENTER = 1000;
constexpr int TAG_POSITIONS = 1001;
// The inn's fades and its rest without a jingle, in 60-fps frames.
constexpr float INN_PHASE_FRAMES = 60;

FieldSeam* fieldOf(ScriptRunner& r) {
    return dynamic_cast<FieldSeam*>(r.owner);
}

int count(Script::ConstCommand c) {
    return static_cast<int>(c.attrList.size());
}

// The attribute as a number (0 past the end, or for a GUID or a text).
std::int32_t intAt(Script::ConstCommand c, int i) {
    return i >= 0 && i < count(c) ? c.attrList[static_cast<std::size_t>(i)].GetInt() : 0;
}

// The attribute as a GUID (empty past the end, or for a number or a text).
Common::Guid guidAt(Script::ConstCommand c, int i) {
    return i >= 0 && i < count(c) ? c.attrList[static_cast<std::size_t>(i)].GetGuid() : Common::Guid{};
}

bool isIntAt(Script::ConstCommand c, int i) {
    return i >= 0 && i < count(c) && c.attrList[static_cast<std::size_t>(i)].type() == Attr::ATTR_INT;
}

// Attribute 0 as the number of monster GUIDs after it, held to the attributes there are.
int monsterCount(Script::ConstCommand c) {
    return std::clamp(intAt(c, 0), 0, std::max(count(c) - 1, 0));
}

Result resultOf(FieldSeam& field) {
    return static_cast<Result>(field.battleResult());
}

bool battleGoesOn(FieldSeam& field) {
    return resultOf(field) == Result::NonFinish || field.isPlayingBattleEffect();
}

// The field leaves battle mode with the map's music, unless it has done so itself already.
void leaveBattle(FieldSeam& field) {
    if (!field.inBattle()) return;
    field.ResumeMapBGM();
    field.leaveBattleMode();
}

// On from the line after the ELSE or ENDIF of the block that the command on line opens.
void continueAfterElse(ScriptRunner& r, int line) {
    r.curLine = line;
    r.cur = line;
    r.SearchElseOrEndIf();
    if (r.cur < r.commandCount()) ++r.cur;
}

// ---- Script battle ----

// Attributes: 0 the monster count n; 1..n the monsters; n+1 the no-escape flag (escape only
// when present and 0); n+2 the battle music (else the map's). The command waits for the battle;
// after a defeat that ends the game it waits for good.
CommandResult battle(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty() || field->inBattle() || field->inGameOver()) return CommandResult::GoOn;
    const int n = monsterCount(c);
    std::vector<Common::Guid> monsters;
    for (int i = 1; i <= n; ++i)
        monsters.push_back(guidAt(c, i));
    const bool escape = isIntAt(c, n + 1) && intAt(c, n + 1) == 0;
    field->RegisterBattleEvents();
    field->enterBattleMode(&r);
    field->PlayBattleBGM(guidAt(c, n + 2));
    field->startBattle(monsters, nullptr, escape, true, nullptr);
    r.waiter = [field, ended = false]() mutable {
        if (ended) return true;
        if (battleGoesOn(*field)) return true;
        leaveBattle(*field);
        // The game over takes over from here.
        ended = resultOf(*field) == Result::Lose_GameOver;
        return ended;
    };
    return CommandResult::GoOn;
}

// ---- Boss battle ----

struct BossLayout {
    int centerX = 0, centerY = 0;
    std::vector<BattlePlace> places;
    bool hasPlaces = false;
};

// The centre and the places after the background (attribute n+5): with exactly n+7 attributes
// the centre is at n+5 and n+6 (a GUID there reads as unset), with exactly n+8 at n+6 and n+7;
// otherwise tagged extras from n+5 on. No more places are read than there are monsters.
BossLayout bossLayout(Script::ConstCommand c, int n, int monsters, int centerX, int centerY) {
    BossLayout l{centerX, centerY, {}, false};
    const int size = count(c);
    auto centreAt = [&](int i) {
        if (isIntAt(c, i)) l.centerX = intAt(c, i);
        if (isIntAt(c, i + 1)) l.centerY = intAt(c, i + 1);
    };
    if (size == n + 7) {
        centreAt(n + 5);
        return l;
    }
    if (size == n + 8) {
        centreAt(n + 6);
        return l;
    }
    for (int i = n + 5; i < size;) {
        const int tag = intAt(c, i);
        if (tag == TAG_CENTER && i + 2 < size) {
            l.centerX = intAt(c, i + 1);
            l.centerY = intAt(c, i + 2);
            i += 3;
        } else if (tag == TAG_POSITIONS) {
            const int pairs = std::min({n, monsters, (size - i - 1) / 2});
            l.places.clear();
            for (int k = 0; k < pairs; ++k)
                l.places.push_back({intAt(c, i + 1 + 2 * k), intAt(c, i + 2 + 2 * k)});
            l.hasPlaces = true;
            i += 1 + 2 * n;
        } else {
            ++i;
        }
    }
    return l;
}

// What a boss battle starts with, kept by its waiter.
struct BossBattle {
    std::vector<Common::Guid> monsters;
    BattleSetting setting;
    std::vector<BattlePlace> places;
    bool hasPlaces = false;
    bool escape = false;
    bool gameover = true;
};

void startBoss(ScriptRunner& r, FieldSeam& field, const BossBattle& b) {
    field.selectBattleScene();
    field.enterBattleMode(&r);
    field.startBattle(b.monsters, &b.setting, b.escape, b.gameover, b.hasPlaces ? &b.places : nullptr);
}

// Attributes: 0 the monster count n; 1..n the monsters (GUIDs naming no monster are left out);
// n+1 the continue flag (a defeat ends the game when 0, else the script goes on after the
// block's ELSE); n+2 the no-escape flag; n+4 the music; n+5 the background; then the centre and
// the places (bossLayout). The runner holds the exclusive interface while the battle runs.
CommandResult bossBattle(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    if (field->inBattle() || field->inGameOver() || field->isMapChangeReserved()) return CommandResult::GoOn;
    if (intAt(c, 0) <= 0) return CommandResult::GoOn;
    Common::Catalog* catalog = r.owner->party().catalog;
    const int n = monsterCount(c);
    auto b = std::make_shared<BossBattle>();
    for (int i = 1; i <= n; ++i)
        if (catalog && catalog->getItemFromGuid<Common::Rom::Monster>(guidAt(c, i)))
            b->monsters.push_back(guidAt(c, i));
    if (b->monsters.empty()) return CommandResult::GoOn;

    field->RegisterBattleEvents();
    b->gameover = intAt(c, n + 1) == 0;
    b->escape = intAt(c, n + 2) == 0;
    const BattleSetting* current = field->currentBattleSetting();
    const Common::Guid bg = guidAt(c, n + 5);
    b->setting.battleBg = !bg.isEmpty() ? (catalog ? Common::Rom::Map::doConvertBattleBg(*catalog, bg) : bg)
                                        : (current ? current->battleBg : Common::Guid{});
    field->PlayBattleBGM(guidAt(c, n + 4));
    BossLayout layout =
        bossLayout(c, n, static_cast<int>(b->monsters.size()), current ? current->battleBgCenterX : 0,
                   current ? current->battleBgCenterY : 0);
    b->setting.battleBgCenterX = layout.centerX;
    b->setting.battleBgCenterY = layout.centerY;
    b->places = std::move(layout.places);
    b->hasPlaces = layout.hasPlaces;

    const bool deferred = field->battleStageDiffers(b->setting.battleBg);
    if (!deferred) startBoss(r, *field, *b);
    r.hideDialogueCharacters();
    r.ScriptMutexLock(ScriptRunner::excludedScript);
    // A runner stopped during the battle still gives back the interface.
    const int release = r.addFinalizer([&r] { r.ScriptMutexUnlock(ScriptRunner::excludedScript); });
    const int line = r.curLine;
    enum class Step { Prepare, Battle, PrepareMap, Done };
    r.waiter = [&r, field, b, release, line, step = deferred ? Step::Prepare : Step::Battle,
                preparing = std::function<bool()>{}, started = false]() mutable {
        switch (step) {
        case Step::Prepare:
            // The stage for this background, one step a frame, then the battle.
            if (!started) {
                preparing = field->prepareBattleStageFor(b->setting.battleBg);
                started = true;
            }
            field->selectBattleScene();
            if (preparing && preparing()) return true;
            startBoss(r, *field, *b);
            step = Step::Battle;
            return true;
        case Step::Battle: {
            if (battleGoesOn(*field)) return true;
            const bool toElse = field->isBattleContinuable();
            leaveBattle(*field);
            if (toElse) continueAfterElse(r, line);
            if (started) {
                // Back to the map's own stage.
                preparing = field->prepareBattleStage();
                step = Step::PrepareMap;
                return true;
            }
            step = Step::Done;
            break;
        }
        case Step::PrepareMap:
            field->selectMapScene();
            if (preparing && preparing()) return true;
            step = Step::Done;
            break;
        case Step::Done:
            return true;
        }
        r.executeFinalizer(release);
        // The game over takes over from here.
        return resultOf(*field) == Result::Lose_GameOver;
    };
    return CommandResult::GoOn;
}

// ---- Inn ----

// The party rests: members standing, or everyone with revive, get their maxima back; with
// poison every ailment is cured too.
void fullRecovery(Common::GameData::Party& party, bool poison, bool revive) {
    using Hero = Common::GameData::Hero;
    for (const auto& hero : party.members) {
        if (!hero || (hero->hitpoint <= 0 && !revive)) continue;
        hero->hitpoint = hero->maxHitpoint;
        hero->magicpoint = hero->maxMagicpoint;
        if (poison) hero->statusAilments = Hero::StatusAilments::NONE;
        hero->consistency();
    }
}

FieldSeam::Color black(float alpha) {
    return FieldSeam::Color{0, 0, 0, static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255)};
}

// Whether the jingle is still in its first pass: a looping jingle ends the rest after one.
bool jinglePlays(const Common::Resource::Bgm* jingle) {
    const std::shared_ptr<AudioCore::SoundDef> now = Audio::GetNowBgm(false);
    return now && now->rom == jingle && now->sound && now->sound->isPlaying(true);
}

// Attributes: 0 the price (below 0 taken as 0); 1 cure ailments when above 0; 2 revive the
// downed when above 0; 3 the choices' position (else the centre). A refusal, or an acceptance
// without the money, goes on after the block's ELSE; a stay fades out, rests the party (for the
// inn jingle, or 60 frames) and fades in.
CommandResult inn(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    Common::Catalog* catalog = r.owner->party().catalog;
    const Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    const int price = std::max(intAt(c, 0), 0);
    const bool poison = intAt(c, 1) > 0;
    const bool revive = intAt(c, 2) > 0;
    ChoicesWindow::nextPosition = count(c) > 3 ? intAt(c, 3) : ChoicesWindow::SELECTION_POS_CENTER;
    ChoicesWindow::topMarginForMoneyWindow = true;
    const std::string accept =
        gs ? gs->glossary.innOK + " : " + std::to_string(price) + gs->glossary.moneyName : std::string{};
    field->ShowChoices({accept, gs ? gs->glossary.innCancel : std::string{}});
    field->ShowMoneyWindow(true);
    r.ScriptMutexLock(ScriptRunner::excludedScript);
    r.owner->LockControl();

    struct Stay {
        int phase = 0;
        float frames = 0;
        Common::Resource::Bgm* jingle = nullptr;
        std::shared_ptr<AudioCore::SoundDef> aside;
    };
    auto stay = std::make_shared<Stay>();
    // A runner stopped during the stay gives back what it took and clears the screen.
    const int release = r.addFinalizer([&r, field, stay] {
        if (stay->phase == 0) field->ShowMoneyWindow(false);
        if (stay->phase >= 1 && stay->phase <= 3) field->SetScreenColor(black(0));
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
        r.owner->UnlockControl();
    });
    const int line = r.curLine;
    r.waiter = [&r, field, stay, release, line, price, poison, revive, gs]() {
        Stay& s = *stay;
        if (s.phase > 0) s.frames += r.owner->getRelativeParam60FPS();
        auto next = [&s](int phase) {
            s.phase = phase;
            s.frames = 0;
        };
        if (s.phase == 0) {
            const int choice = field->GetChoicesResult();
            if (choice < 0) return true;
            field->ShowMoneyWindow(false);
            Common::GameData::Party& party = r.owner->party();
            if (choice == 0 && party.GetMoney() >= price) {
                party.AddMoney(-std::int64_t{price});
                next(1);
                Common::Catalog* catalog = party.catalog;
                s.jingle =
                    gs && catalog ? catalog->getItemFromGuid<Common::Resource::Bgm>(gs->innJingle) : nullptr;
                if (s.jingle) {
                    s.aside = Audio::GetNowBgm(true);
                    Audio::PlayBgm(s.jingle, 1, 1);
                }
            } else {
                if (choice == 0)
                    field->PushMessage(gs ? gs->glossary.notEnoughMoney : std::string{}, 1,
                                       static_cast<int>(MessageWindow::WindowType::MESSAGE));
                continueAfterElse(r, line);
                next(4);
            }
        }
        if (s.phase == 1) {
            if (s.frames < INN_PHASE_FRAMES) {
                field->SetScreenColor(black(s.frames / INN_PHASE_FRAMES));
                return true;
            }
            field->SetScreenColor(black(1));
            next(2);
            return true;
        }
        if (s.phase == 2) {
            fullRecovery(r.owner->party(), poison, revive);
            field->SetScreenColor(black(1));
            if (s.jingle) {
                if (jinglePlays(s.jingle)) return true;
                // The music from before comes back, unless a script has put other music on.
                const std::shared_ptr<AudioCore::SoundDef> now = Audio::GetNowBgm(false);
                if (!now || now->rom == s.jingle) Audio::SwapBgm(std::move(s.aside));
            } else if (s.frames < INN_PHASE_FRAMES) {
                return true;
            }
            next(3);
            return true;
        }
        if (s.phase == 3) {
            if (s.frames < INN_PHASE_FRAMES) {
                field->SetScreenColor(black(1 - s.frames / INN_PHASE_FRAMES));
                return true;
            }
            field->SetScreenColor(black(0));
            next(4);
        }
        r.executeFinalizer(release);
        return false;
    };
    return CommandResult::GoOn;
}

// ---- Save and exit ----

// Opens the pause menu at its save-slot list and waits until it has closed.
CommandResult save(ScriptRunner& r, Script::ConstCommand) {
    FieldSeam* field = fieldOf(r);
    if (!field) return CommandResult::GoOn;
    if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    r.owner->LockControl();
    field->ShowSaveScreen();
    const int release = r.addFinalizer([&r] {
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
        r.owner->UnlockControl();
    });
    r.waiter = [&r, field, release] {
        if (field->isSaveScreenUp()) return true;
        r.executeFinalizer(release);
        return false;
    };
    return CommandResult::GoOn;
}

// Attribute 0: 0 back to the title, 1 the game over. The interface stays taken: the scene
// change or the game over follows.
CommandResult exitGame(ScriptRunner& r, Script::ConstCommand c) {
    if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    FieldSeam* field = fieldOf(r);
    if (!field || count(c) != 1) return CommandResult::GoOn;
    if (intAt(c, 0) == 1)
        field->DoGameOver();
    else if (isIntAt(c, 0) && intAt(c, 0) == 0)
        field->ReservationChangeScene(GameMain::Scenes::TITLE);
    return CommandResult::GoOn;
}

// ---- Availability ----

// Attribute 0: 0 allows, anything else forbids.
template <void (FieldSeam::*set)(bool)> CommandResult allowWhenZero(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (field && !c.attrList.empty()) (field->*set)(intAt(c, 0) == 0);
    return CommandResult::GoOn;
}

// ---- Script hook ----

// Attribute 0: the file name of a routine compiled into the program; it starts with the field
// and the command waits while its update asks to. An unknown or malformed name does nothing.
CommandResult scriptHook(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    const std::string fileName = c.attrList[0].GetString();
    const std::string className = ScriptHooks::classNameOf(fileName);
    const ScriptHooks::Hook* hook = className.empty() ? nullptr : ScriptHooks::find(className);
    if (!hook) {
        Platform::Log::info("script hook \"" + fileName + "\": no such routine; nothing runs");
        return CommandResult::GoOn;
    }
    hook->start(*field);
    // Looked up again at each poll: a routine taken out of the table ends the wait.
    if (hook->update)
        r.waiter = [field, className] {
            const ScriptHooks::Hook* h = ScriptHooks::find(className);
            return h && h->update && h->update(*field);
        };
    return CommandResult::GoOn;
}

// ---- Rewarded video ----

// Attribute 0: the mode; only 0 does anything. The outcome goes to the game-wide switches 900
// (watched), 901 (failed) and 902 (none available). A video is asked for once per arrival and
// the command waits for its answer, then goes on. Without a video the runner stays on the
// command, setting 902 at each pass; its pass ends as a script's end does, so that it holds up
// neither the other events nor the page change that the switch brings, and a retired runner
// moves on to its end.
CommandResult rewardedVideo(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty() || intAt(c, 0) != 0) return CommandResult::GoOn;
    if (r.removeTrigger != ScriptRunner::RemoveTrigger::NONE) return CommandResult::GoOn;
    Common::GameData::SystemData& system = r.owner->systemData();
    for (const int s : {SWITCH_VIDEO_NONE, SWITCH_VIDEO_FAILED, SWITCH_VIDEO_WATCHED})
        system.SetSwitch(s, false);
    auto& ads = com::varnok::playforge::GameAdManager::Instance();
    if (!ads.getRewardOK()) {
        system.SetSwitch(SWITCH_VIDEO_NONE, true);
        return CommandResult::EndPassAsEnded;
    }
    auto answered = std::make_shared<bool>(false);
    // The answer may come after the runner is gone: then it only ends the wait that is no more.
    auto answer = [watch = r.watch(), answered](int sw) {
        return [watch, answered, sw] {
            if (*answered) return;
            *answered = true;
            if (ScriptRunner* runner = *watch) runner->owner->systemData().SetSwitch(sw, true);
        };
    };
    r.waiter = [answered] { return !*answered; };
    ads.ShowVideo(answer(SWITCH_VIDEO_WATCHED), answer(SWITCH_VIDEO_FAILED));
    return CommandResult::GoOn;
}

} // namespace

void registerGameFlowCommands(CommandTable& table) {
    table.add(FuncType::BATTLE, battle);
    table.add(FuncType::BOSSBATTLE, bossBattle);
    table.add(FuncType::INN, inn);
    table.add(FuncType::SAVE, save);
    table.add(FuncType::EXIT, exitGame);
    table.add(FuncType::SW_ENCOUNTING, allowWhenZero<&FieldSeam::setEncountFlag>);
    table.add(FuncType::SW_SAVE, allowWhenZero<&FieldSeam::setSaveAvailable>);
    table.add(FuncType::SW_MENU, allowWhenZero<&FieldSeam::setMenuAvailable>);
    table.add(FuncType::SCRIPT_CS, scriptHook);
    table.add(FuncType::DEBUGFUNC, rewardedVideo);
}

} // namespace Morva::Engine
