// The battle's states: one function each, and the table that steps the current one. A state
// waits for its condition and then changes to the next; what a turn computes on the way is in
// BattleTurn.cpp.
#include "battle/BattleSequenceManager.h"

#include "data/GameSettings.h"

#include <algorithm>

namespace Morva::Engine {

using State = BattleSequenceManager::BattleState;
using CommandState = BattleSequenceManager::SelectBattleCommandState;
using WindowType = BattleViewerHooks::WindowType;

namespace {

// Both ends of the fades share the same black and differ only in alpha, so the screen darkens
// without a change of tint.
const BrisalGfx::ColorValue clearBlack{0, 0, 0, 0};
const BrisalGfx::ColorValue black{0, 0, 0, 255};

// Gives the state with the next number, which lets one function serve two places in the table. It
// relies on the enum keeping each such pair and its follower side by side.
State after(State s) {
    return static_cast<State>(static_cast<int>(s) + 1);
}

} // namespace

// The position is the numeric value of the state, so entries must stay in enum order. The down
// check and the monster fade each stand twice, and tell their two uses apart only by the current
// state.
const BattleSequenceManager::StateStep BattleSequenceManager::stateSteps[BattleStateCount] = {
    &BattleSequenceManager::stateStartFlush,
    &BattleSequenceManager::stateStartFadeOut,
    &BattleSequenceManager::stateStartFadeIn,
    &BattleSequenceManager::stateBattleStart,
    &BattleSequenceManager::stateWait,
    &BattleSequenceManager::statePlayerTurnStart,
    &BattleSequenceManager::stateCheckTurnRecoveryStatus,
    &BattleSequenceManager::stateDisplayTurnRecoveryStatus,
    &BattleSequenceManager::stateSelectActivePlayer,
    &BattleSequenceManager::stateCheckCommandSelect,
    &BattleSequenceManager::stateSetPlayerBattleCommand,
    &BattleSequenceManager::stateSelectPlayerBattleCommand,
    &BattleSequenceManager::stateSetPlayerBattleCommandTarget,
    &BattleSequenceManager::stateSetEnemyBattleCommand,
    &BattleSequenceManager::stateReadyExecuteCommand,
    &BattleSequenceManager::stateExecuteBattleCommand,
    &BattleSequenceManager::stateSetStatusMessageText,
    &BattleSequenceManager::stateDisplayStatusMessage,
    &BattleSequenceManager::stateDisplayStatusDamage,
    &BattleSequenceManager::stateSetCommandMessageText,
    &BattleSequenceManager::stateDisplayMessageText,
    &BattleSequenceManager::stateSetCommandEffect,
    &BattleSequenceManager::stateDisplayCommandEffect,
    &BattleSequenceManager::stateDisplayDamageText,
    &BattleSequenceManager::stateCheckCommandRecoveryStatus,
    &BattleSequenceManager::stateDisplayCommandRecoveryStatus,
    &BattleSequenceManager::stateCheckBattleCharacterDown, // 26
    &BattleSequenceManager::stateFadeMonsterImage,         // 27
    &BattleSequenceManager::stateBattleFinishCheck1,
    &BattleSequenceManager::stateProcessPoisonStatus,
    &BattleSequenceManager::stateCheckBattleCharacterDown, // 30
    &BattleSequenceManager::stateFadeMonsterImage,         // 31
    &BattleSequenceManager::stateBattleFinishCheck2,
    &BattleSequenceManager::stateResult,
    &BattleSequenceManager::statePlayerChallengeEscape,
    &BattleSequenceManager::statePlayerEscapeSuccess,
    &BattleSequenceManager::statePlayerEscapeFail,
    &BattleSequenceManager::stateMonsterEscape,
    &BattleSequenceManager::stateSetFinishEffect,
    &BattleSequenceManager::stateFinishFadeOut,
    &BattleSequenceManager::stateFinishFadeIn,
};

// Runs the one step that belongs to the state held on entry; a value outside the table does
// nothing.
void BattleSequenceManager::UpdateBattleState() {
    const int i = static_cast<int>(battleState);
    if (i >= 0 && i < BattleStateCount) (this->*stateSteps[i])();
}

// ---- The opening ----

void BattleSequenceManager::stateStartFlush() {
    fadeScreenColorTweener.Update();
    // The tween awaited here was begun before this state; only the fade to black is begun below.
    if (fadeScreenColorTweener.IsPlayTween) return;
    fadeScreenColorTweener.Begin(clearBlack, black, 30, 1, TweenStyle::Liner);
    ChangeBattleState(State::StartFadeOut);
}

void BattleSequenceManager::stateStartFadeOut() {
    fadeScreenColorTweener.Update();
    if (fadeScreenColorTweener.IsPlayTween) return;
    // The screen is fully black at this point, so the battle scene can be switched on unseen. The
    // background shrinks from 1.2 to its normal size with the same duration as the fade, so both
    // movements end together.
    fadeScreenColorTweener.Begin(black, clearBlack, 30, 1, TweenStyle::Liner);
    openingBackgroundImageScaleTweener.Clear();
    openingBackgroundImageScaleTweener.Add(1.2f, 1.0f, 30, 1, TweenStyle::Liner);
    openingBackgroundImageScaleTweener.Begin();
    viewer->beginOpening();
    BattleStartEvents.invoke();
    IsDrawingBattleScene = true;
    ChangeBattleState(State::StartFadeIn);
}

void BattleSequenceManager::stateStartFadeIn() {
    fadeScreenColorTweener.Update();
    openingBackgroundImageScaleTweener.Update();
    // Only the fade decides when to go on; the background scale is stepped but not waited for.
    if (!fadeScreenColorTweener.IsPlayTween) ChangeBattleState(State::BattleStart);
}

void BattleSequenceManager::stateBattleStart() {
    ChangeBattleState(State::Wait);
}

void BattleSequenceManager::stateWait() {
    // The count must exceed 45, and a camera that is not ready extends the wait.
    if (battleStateFrameCount > 45 && isReady3DCamera()) ChangeBattleState(State::PlayerTurnStart);
}

// ---- The turn's start ----

void BattleSequenceManager::statePlayerTurnStart() {
    startTurn();
    ChangeBattleState(State::CheckTurnRecoveryStatus);
}

// Forms a loop with the display state: show the front message, wait, remove it, check again. Two
// queued messages pass through the display twice before the heroes choose.
void BattleSequenceManager::stateCheckTurnRecoveryStatus() {
    ChangeBattleState(showFirstRecoveryMessage() ? State::DisplayTurnRecoveryStatus
                                                 : State::SelectActivePlayer);
}

void BattleSequenceManager::stateDisplayTurnRecoveryStatus() {
    if (recoveryMessageDone()) ChangeBattleState(State::CheckTurnRecoveryStatus);
}

// ---- The heroes' choice ----

void BattleSequenceManager::stateSelectActivePlayer() {
    // The count is both the number of heroes done and the index of the next one. It is reset here
    // so that the next turn starts with the first hero; an empty party goes straight to the
    // enemies.
    if (commandSelectedMemberCount >= static_cast<int>(playerData.size())) {
        commandSelectPlayer = nullptr;
        commandSelectedMemberCount = 0;
        ChangeBattleState(State::SetEnemyBattleCommand);
        return;
    }
    commandSelectPlayer = playerData[static_cast<std::size_t>(commandSelectedMemberCount)];
    // Cleared for all heroes at the end of the turn, in stateBattleFinishCheck2.
    commandSelectPlayer->commandSelectedCount += 1;
    ChangeBattleState(State::CheckCommandSelect);
}

void BattleSequenceManager::stateCheckCommandSelect() {
    // A forced hero gets no menu and goes directly to the choice of targets.
    const bool forced = setForcedPlayerCommand(*commandSelectPlayer);
    ChangeBattleState(forced ? State::SetPlayerBattleCommandTarget : State::SetPlayerBattleCommand);
}

void BattleSequenceManager::stateSetPlayerBattleCommand() {
    const int entries = fillCommandWindow(*commandSelectPlayer);
    // With no entry or just one, the window is not opened and the hero does nothing this turn,
    // though the target step still runs to move the count on.
    if (entries < 2) {
        commandSelectPlayer->selectedBattleCommandType = BattleCommandType::Nothing;
        ChangeBattleState(State::SetPlayerBattleCommandTarget);
        return;
    }
    openCommandWindow(*commandSelectPlayer, entries);
    ChangeBattleState(State::SelectPlayerBattleCommand);
}

void BattleSequenceManager::stateSelectPlayerBattleCommand() {
    BattlePlayerData& hero = *commandSelectPlayer;
    const bool back = hero.selectedBattleCommandType == BattleCommandType::Back;
    // Ending the menu on Back is not a finished choice; it is handled below together with a
    // cancel.
    if (battleCommandState == CommandState::CommandEnd && !back) {
        battleCommandState = CommandState::None;
        State next = State::SetPlayerBattleCommandTarget;
        if (hero.selectedBattleCommandType == BattleCommandType::PlayerEscape) {
            // Escaping is decided for the whole party: the others are set to Skip, even those who
            // had already chosen, and the target step is passed over.
            for (BattlePlayerData* other : playerData)
                if (other != &hero) other->selectedBattleCommandType = BattleCommandType::Skip;
            // The choice ends here, so the next turn's starts again with the first hero.
            commandSelectedMemberCount = 0;
            next = State::SetEnemyBattleCommand;
        }
        releaseCommandPlayer(hero);
        ChangeBattleState(next);
        return;
    }
    if (battleCommandState == CommandState::CommandCancel || battleCommandState == CommandState::CommandEnd) {
        // Searches from the hero just before towards the first, passing over those who cannot
        // choose. With the count at 2 and hero 1 not selectable, j goes 1, 0 and the count becomes
        // 0.
        for (int j = commandSelectedMemberCount - 1; j >= 0; --j) {
            if (!playerData[static_cast<std::size_t>(j)]->IsCommandSelectable()) continue;
            commandSelectedMemberCount = j;
            releaseCommandPlayer(hero);
            ChangeBattleState(State::SetPlayerBattleCommand);
            return;
        }
        // No earlier hero can choose, so the menu stays with this one.
        battleCommandState = CommandState::CommandSelect;
    }
}

void BattleSequenceManager::stateSetPlayerBattleCommandTarget() {
    commandSelectPlayer->targetCharacter = GetTargetCharacters(*commandSelectPlayer);
    // Moves on to the next hero; stateSelectActivePlayer sees when all are done.
    commandSelectedMemberCount += 1;
    ChangeBattleState(State::SelectActivePlayer);
}

void BattleSequenceManager::stateSetEnemyBattleCommand() {
    selectEnemyCommands();
    // The index into the turn order has to be back at 0 before stateReadyExecuteCommand reads the
    // list.
    commandExecuteMemberCount = 0;
    buildTurnOrder();
    ChangeBattleState(State::ReadyExecuteCommand);
}

// ---- One action ----

void BattleSequenceManager::stateReadyExecuteCommand() {
    if (commandExecuteMemberCount >= static_cast<int>(battleEntryCharacters.size())) {
        // Nobody (left) to act: the turn's end checks follow.
        activeCharacter = nullptr;
        // The count is already at or past the size, so raising it in stateBattleFinishCheck2 still
        // ends the turn. An empty list goes 0 to 1 and a new turn starts. The states on this path
        // must not use activeCharacter, which is null.
        ChangeBattleState(State::CheckBattleCharacterDown2);
        return;
    }
    activeCharacter = battleEntryCharacters[static_cast<std::size_t>(commandExecuteMemberCount)];
    if (activeCharacter->selectedBattleCommandType == BattleCommandType::Skip) {
        // Skipping leaves out the action, not what follows it: the down, finish and poison checks
        // still run for this character.
        ChangeBattleState(State::CheckBattleCharacterDown1);
        return;
    }
    if (setForcedCommandAtTurn(*activeCharacter)) {
        // True ends the action here, without status messages, command or down check.
        ChangeBattleState(State::BattleFinishCheck1);
        return;
    }
    prepareAction(*activeCharacter);
    ChangeBattleState(State::SetStatusMessageText);
}

void BattleSequenceManager::stateExecuteBattleCommand() {
    // The called function performs the command and also names the next state, so the branching
    // between kinds of command lies there.
    ChangeBattleState(executeActiveCommand());
}

// Loops with stateDisplayStatusMessage, one message per round, until none is left.
void BattleSequenceManager::stateSetStatusMessageText() {
    if (showNextAilmentMessage()) {
        ChangeBattleState(State::DisplayStatusMessage);
        return;
    }
    // A sleeping or paralysed character announces no command, so the message states are left out.
    const bool still = activeCharacter->hasStatus(StatusAilments::SLEEP) ||
                       activeCharacter->hasStatus(StatusAilments::PARALYSIS);
    ChangeBattleState(still ? State::ExecuteBattleCommand : State::SetCommandMessageText);
}

void BattleSequenceManager::stateDisplayStatusMessage() {
    // Leaves when the count reaches 31. The decide key does not shorten this wait.
    if (battleStateFrameCount <= 30) return;
    viewer->CloseWindow();
    ChangeBattleState(State::SetStatusMessageText);
}

void BattleSequenceManager::stateDisplayStatusDamage() {
    // The gauges come first in the condition so that they are stepped on every call; the damage
    // text is asked about only once they stand still.
    if (stepStatusGauges() || viewer->IsPlayDamageTextAnimation()) return;
    viewer->CloseWindow();
    // The damage may have brought someone down, so the second down check follows.
    ChangeBattleState(State::CheckBattleCharacterDown2);
}

void BattleSequenceManager::stateSetCommandMessageText() {
    viewer->SetDisplayMessage(commandMessage(*activeCharacter), WindowType::MessageWindow);
    ChangeBattleState(State::DisplayMessageText);
}

void BattleSequenceManager::stateDisplayMessageText() {
    // The key cuts the reading time short, but the camera must be ready in either case.
    if ((battleStateFrameCount > 20 || decide()) && isReady3DCamera())
        ChangeBattleState(State::ExecuteBattleCommand);
}

void BattleSequenceManager::stateSetCommandEffect() {
    startCommandEffects(*activeCharacter);
    ChangeBattleState(State::DisplayCommandEffect);
}

void BattleSequenceManager::stateDisplayCommandEffect() {
    // The damage figures wait for the end of the effect, so the two do not overlap.
    if (!viewer->IsEffectEndPlay()) return;
    startDamageDisplay();
    ChangeBattleState(State::DisplayDamageText);
}

void BattleSequenceManager::stateDisplayDamageText() {
    // Gauges, damage text and camera must all have settled before the targets leave their reaction
    // pose. stepStatusGauges has to stay first, or a running text animation would hold the gauges
    // still.
    if (stepStatusGauges() || viewer->IsPlayDamageTextAnimation() || !isReady3DCamera()) return;
    for (BattleCharacterBase* target : activeCharacter->targetCharacter)
        target->CommandReactionEnd();
    viewer->CloseWindow();
    ChangeBattleState(State::CheckCommandRecoveryStatus);
}

void BattleSequenceManager::stateCheckCommandRecoveryStatus() {
    // The same message loop as at the start of the turn, this time leading to the down check.
    ChangeBattleState(showFirstRecoveryMessage() ? State::DisplayCommandRecoveryStatus
                                                 : State::CheckBattleCharacterDown1);
}

void BattleSequenceManager::stateDisplayCommandRecoveryStatus() {
    if (recoveryMessageDone()) ChangeBattleState(State::CheckCommandRecoveryStatus);
}

// ---- After an action: the fallen, the outcome, poison ----

void BattleSequenceManager::stateCheckBattleCharacterDown() {
    viewer->ClearEffectDrawTargets();
    CheckBattleCharacterDown();
    ChangeBattleState(after(battleState));
}

void BattleSequenceManager::stateFadeMonsterImage() {
    // Serves states 27 and 31, going on to finish check 28 or 32 once the viewer's fade is over.
    if (viewer->IsFadeEnd()) ChangeBattleState(after(battleState));
}

void BattleSequenceManager::stateBattleFinishCheck1() {
    const BattleResultState result = CheckBattleFinish();
    if (result == BattleResultState::NonFinish) {
        ChangeBattleState(State::ProcessPoisonStatus);
        return;
    }
    // A decided battle rests here for 30 frames before the result is processed. The outcome is
    // worked out anew on each of them. An undecided one never waits.
    if (battleStateFrameCount < 30) return;
    ProcessBattleResult(result);
    ApplyPlayerDataToGameData();
}

void BattleSequenceManager::stateProcessPoisonStatus() {
    // Poison is dealt with after each action that leaves the battle undecided. Without damage the
    // display is skipped, but the second round of checks still runs.
    ChangeBattleState(startPoisonDamage() ? State::DisplayStatusDamage : State::CheckBattleCharacterDown2);
}

void BattleSequenceManager::stateBattleFinishCheck2() {
    const BattleResultState result = CheckBattleFinish();
    if (result != BattleResultState::NonFinish) {
        ProcessBattleResult(result);
        if (!host->debugHpAndMpMax()) ApplyPlayerDataToGameData();
        return;
    }
    // The index moves only here, after the action and its poison have been checked. With three in
    // the order, counts 1 and 2 lead to another action and 3 ends the turn.
    commandExecuteMemberCount += 1;
    if (commandExecuteMemberCount < static_cast<int>(battleEntryCharacters.size())) {
        ChangeBattleState(State::ReadyExecuteCommand);
        return;
    }
    for (BattlePlayerData* hero : playerData)
        hero->commandSelectedCount = 0;
    // The turn order is not reused: the new turn collects commands and builds it again.
    ChangeBattleState(State::PlayerTurnStart);
}

// ---- The result and the escapes ----

void BattleSequenceManager::stateResult() {
    resultViewer->Update();
    // The decide key has no effect until the result screen has finished its own display.
    if (!resultViewer->IsEnd()) return;
    // A press on the screen's close button stands for the decide key; it is taken either way.
    const bool closePressed = resultViewer->takeCloseRequest();
    if (!decide() && !closePressed) return;
    host->playSystemSound(BattleHost::SystemSound::decide);
    // Set when the screen is closed, before the fade. Code waiting for the end must therefore also
    // watch IsPlayingBattleEffect.
    BattleResult = BattleResultState::Win;
    ChangeBattleState(State::SetFinishEffect);
}

void BattleSequenceManager::statePlayerChallengeEscape() {
    // The roll and the message are separate from the waiting: both outcomes set their text here
    // and then stay on show for 90 frames in their own state.
    if (tryPlayerEscape(*activeCharacter)) {
        BattleResultEscapeEvents.invoke();
        host->playSystemSound(BattleHost::SystemSound::escape);
        viewer->SetDisplayMessage(activeCharacter->EscapeSuccessMessage, WindowType::MessageWindow);
        ChangeBattleState(State::PlayerEscapeSuccess);
        return;
    }
    // Without game settings the message is empty, but the state runs its full time.
    viewer->SetDisplayMessage(gameSettings ? gameSettings->glossary.battle_escape_failed : std::string(),
                              WindowType::MessageWindow);
    ChangeBattleState(State::PlayerEscapeFail);
}

void BattleSequenceManager::statePlayerEscapeSuccess() {
    if (battleStateFrameCount < 90) return;
    if (!host->debugHpAndMpMax()) ApplyPlayerDataToGameData();
    viewer->CloseWindow();
    // The result is set before the closing fade, just as for a win.
    BattleResult = BattleResultState::Escape;
    ChangeBattleState(State::SetFinishEffect);
}

void BattleSequenceManager::statePlayerEscapeFail() {
    if (battleStateFrameCount < 90) return;
    activeCharacter->ExecuteCommandEnd();
    viewer->CloseWindow();
    // The turn goes on with the usual checks. The other heroes were set to Skip, so only monsters
    // still act.
    ChangeBattleState(State::CheckBattleCharacterDown1);
}

void BattleSequenceManager::stateMonsterEscape() {
    if (battleStateFrameCount < 60) return;
    viewer->CloseWindow();
    // The cast gives null for anyone who is not a monster, and nothing is removed then.
    if (auto* monster = dynamic_cast<BattleEnemyData*>(activeCharacter)) removeEscapedMonster(monster);
    // The last monster may have left, so the outcome is checked at once; the down check is not
    // needed for someone who fled.
    ChangeBattleState(State::BattleFinishCheck1);
}

// ---- The closing ----

void BattleSequenceManager::stateSetFinishEffect() {
    // Mirrors the opening: fade to black, switch the scene, fade back in.
    fadeScreenColorTweener.Begin(clearBlack, black, 30, 1, TweenStyle::Liner);
    ChangeBattleState(State::FinishFadeOut);
}

void BattleSequenceManager::stateFinishFadeOut() {
    fadeScreenColorTweener.Update();
    if (fadeScreenColorTweener.IsPlayTween) return;
    fadeScreenColorTweener.Begin(black, clearBlack, 30, 1, TweenStyle::Liner);
    // Switched off while the screen is black, so the battle scene is gone when the picture
    // returns.
    IsDrawingBattleScene = false;
    ChangeBattleState(State::FinishFadeIn);
}

void BattleSequenceManager::stateFinishFadeIn() {
    fadeScreenColorTweener.Update();
    // This flag is the sign that everything is over. The state is not changed, so further calls
    // would find the fade finished and set it again.
    if (!fadeScreenColorTweener.IsPlayTween) IsPlayingBattleEffect = false;
}

// ---- Queued recovery messages ----

bool BattleSequenceManager::showFirstRecoveryMessage() {
    if (recoveryStatusInfo.empty()) return false;
    viewer->SetDisplayMessage(gameSettings ? recoveryStatusInfo.front().GetMessage(*gameSettings)
                                           : std::string(),
                              WindowType::MessageWindow);
    return true;
}

bool BattleSequenceManager::recoveryMessageDone() {
    // Done after 30 frames, or earlier on the decide key.
    if (battleStateFrameCount < 30 && !decide()) return false;
    // Needs a queue that is not empty, since erasing at the end is undefined. The display states
    // keep this rule because they are entered only after showFirstRecoveryMessage returned true.
    recoveryStatusInfo.erase(recoveryStatusInfo.begin());
    return true;
}

} // namespace Morva::Engine
