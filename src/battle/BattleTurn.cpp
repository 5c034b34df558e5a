// What a turn does around the rules: its start, the heroes' command windows, the messages, the
// execution of one command with its clamps, the effect animations, the floating texts and the
// heroes' HP gauges, and poison.
#include "battle/BattleSequenceManager.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/Util.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "ui/ChoiceWindowDrawer.h"

#include <algorithm>

namespace Morva::Engine {

using Common::Guid;
using Common::Rom::BattleCommand;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using FaceType = Common::Resource::Face::FaceType;
using State = BattleSequenceManager::BattleState;
using WindowType = BattleViewerHooks::WindowType;

namespace {

// Compares addresses, so two monsters of the same kind stay distinct.
bool contains(const std::vector<BattleCharacterBase*>& list, const BattleCharacterBase* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

// Which of a skill's two effects its target kind plays.
struct SkillEffects {
    // A side that is not played keeps its default Guid, which startCommandEffects tests with
    // isEmpty before it plays anything.
    Guid friendEffect, enemyEffect;
};
// Party-side targets drop the enemy effect and enemy-side targets drop the friend effect; other
// target kinds keep both. An ENEMY_ALL skill that names both effects yields just enemyEffect.
SkillEffects effectsOf(const Skill& skill) {
    bool friendSide = true, enemySide = true;
    switch (skill.option.target) {
    case TargetType::PARTY_ONE:
    case TargetType::PARTY_ALL:
    case TargetType::SELF:
    case TargetType::OTHERS:
        enemySide = false;
        break;
    case TargetType::ENEMY_ONE:
    case TargetType::ENEMY_ALL:
        friendSide = false;
        break;
    default:
        break;
    }
    SkillEffects e;
    // A skill may lack either effect record, so the pointer is tested as well as the side.
    if (friendSide && skill.friendEffect) e.friendEffect = skill.friendEffect->effect;
    if (enemySide && skill.enemyEffect) e.enemyEffect = skill.enemyEffect->effect;
    return e;
}

// The order here is the order of the messages. Poison is absent because startPoisonDamage shows
// its own message.
constexpr StatusAilments messageAilments[] = {StatusAilments::SLEEP, StatusAilments::PARALYSIS,
                                              StatusAilments::CONFUSION, StatusAilments::FASCINATION};

} // namespace

std::string BattleSequenceManager::glossaryText(const std::string& format, const std::string& name,
                                                const std::string& second) const {
    // The order of this list fixes the argument positions: the fighter's name first, then the
    // skill or item name.
    return Common::formatComposite(format, {name, second});
}

// ---- The turn's start ----

void BattleSequenceManager::startTurn() {
    recoveryStatusInfo.clear();
    // Recovery and decay come before the loop, so the panel data and status effects are set from
    // the state in which the turn really begins.
    recoverTurnStartAilments();
    decayTurnStartEnhancements();
    for (BattlePlayerData* hero : playerData) {
        SetBattleStatusData(*hero);
        viewer->SetPlayerStatusEffect(hero);
        // A hero for whom no command is chosen afterwards keeps Nothing, which commandMessage
        // turns into the waiting text.
        hero->selectedBattleCommandType = BattleCommandType::Nothing;
    }
}

// ---- The command window ----

int BattleSequenceManager::fillCommandWindow(BattlePlayerData& hero) {
    // The list and the window are emptied together and filled together by add, so row n of the
    // window is playerBattleCommand[n]. Without a window the list and the returned count are still
    // built.
    playerBattleCommand.clear();
    ChoiceWindowDrawer* window = viewer->BattleCommandChoiceWindowDrawer();
    if (window) window->ClearChoiceListData();
    auto add = [&](BattleCommand* command, const Common::Resource::Icon::Ref& icon, bool enabled) {
        playerBattleCommand.push_back(command);
        if (!window) return;
        // An icon whose sheet is not in the table costs the row its picture, not its place.
        if (const auto sheet = iconTable.find(icon.guId); sheet != iconTable.end())
            window->AddChoiceData(sheet->second, icon, command->name, enabled);
        else
            window->AddChoiceData(command->name, enabled);
    };
    // An id that names no command record is skipped, so the window may hold fewer rows than the
    // hero's list has ids.
    if (hero.player && hero.player->rom && catalog)
        for (const Guid& g : hero.player->rom->battleCommandList)
            if (auto* command = catalog->getItemFromGuid<BattleCommand>(g)) add(command, command->icon, true);

    // The last row is Escape for the first hero able to choose and Back for the others, who have
    // an earlier chooser to return to. commandSelectedMemberCount is an index into playerData: if
    // hero 0 cannot choose and hero 1 can, Escape appears at index 1.
    const auto firstChooser =
        std::find_if(playerData.begin(), playerData.end(),
                     [](const BattlePlayerData* h) { return h->IsCommandSelectable(); });
    const bool first =
        firstChooser != playerData.end() && commandSelectedMemberCount == firstChooser - playerData.begin();
    const Common::Rom::GameSettings* gs = gameSettings;
    if (first) {
        // The list stores the address of this command, so it has to be a member and not a local.
        // When escape is not available the row is still listed, but disabled.
        escapeBattleCommand.type = BattleCommand::CommandType::ESCAPE;
        escapeBattleCommand.name = gs ? gs->glossary.battle_escape_command : std::string();
        add(&escapeBattleCommand, gs ? gs->escapeIcon : Common::Resource::Icon::Ref(), escapeAvailable);
    } else {
        backBattleCommand.type = BattleCommand::CommandType::BACK;
        backBattleCommand.name = gs ? gs->glossary.battle_back : std::string();
        add(&backBattleCommand, gs ? gs->returnIcon : Common::Resource::Icon::Ref(), true);
    }
    const int entries = static_cast<int>(playerBattleCommand.size());
    // Up to 4 entries leave the row count at the fixed value; five commands plus Back make it 6.
    if (window) window->RowCount = entries > 4 ? entries : BattlePlayerData::RegisterBattleCommandCountMax;
    return entries;
}

void BattleSequenceManager::openCommandWindow(BattlePlayerData& hero, int entries) {
    // Pushes the hero's picture 30 sideways while choosing; releaseCommandPlayer brings it back to
    // (0, 0) and restores the normal face.
    hero.characterImageTween.Begin(BrisalMath::Vector2(0, 0), BrisalMath::Vector2(30, 0), 5, 1,
                                   TweenStyle::Liner);
    hero.ChangeEmotion(FaceType::FACE_ANGER);
    if (ChoiceWindowDrawer* window = viewer->BattleCommandChoiceWindowDrawer()) window->SelectTopItem();
    hero.statusWindowState = BattlePlayerData::StatusWindowState::Active;
    // Works on a copy, so the shift of 50 does not add up each time the window opens. It applies
    // to tall windows, from 6 rows, of heroes at viewIndex 2 or above.
    BrisalMath::Vector2 place = hero.commandSelectWindowBasePosition;
    if (entries >= 6 && hero.viewIndex >= 2) place.y -= 50;
    viewer->SetCommandWindowBasePosition(place);
    viewer->SetBallonImageReverse(hero.isCharacterImageReverse);
    viewer->OpenWindow(WindowType::PlayerCommandWindow);
    battleCommandState = SelectBattleCommandState::CommandSelect;
}

void BattleSequenceManager::releaseCommandPlayer(BattlePlayerData& hero) {
    // Undoes for this hero what openCommandWindow set up, then picks the next chooser.
    hero.statusWindowState = BattlePlayerData::StatusWindowState::Wait;
    hero.characterImageTween.Begin(BrisalMath::Vector2(0, 0), 5, 1, TweenStyle::Liner);
    hero.ChangeEmotion(FaceType::FACE_NORMAL);
    // The count must already be moved on or back before this call, since it names the next hero.
    // Past the end the result is null, and so it is for -1, which the cast turns into a huge
    // index.
    const auto i = static_cast<std::size_t>(commandSelectedMemberCount);
    commandSelectPlayer = i < playerData.size() ? playerData[i] : nullptr;
    viewer->CloseWindow();
}

// ---- Messages ----

bool BattleSequenceManager::showNextAilmentMessage() {
    // Shows at most one message per call, and false means none is left. A fighter both asleep and
    // confused gives the sleep message, then the confusion message, then false. An active
    // character must be set.
    BattleCharacterBase& fighter = *activeCharacter;
    for (StatusAilments flag : messageAilments) {
        if (!fighter.hasStatus(flag) || Common::Util::HasFlag(displayedStatusAilments, flag)) continue;
        // Marked even when there are no settings and the text stays empty; otherwise the same
        // ailment would come up on every call.
        displayedStatusAilments = displayedStatusAilments | flag;
        std::string text;
        if (gameSettings) {
            const auto& g = gameSettings->glossary;
            const std::string& format = flag == StatusAilments::SLEEP       ? g.battle_sleep
                                        : flag == StatusAilments::PARALYSIS ? g.battle_paralysis
                                        : flag == StatusAilments::CONFUSION ? g.battle_confusion
                                                                            : g.battle_fascination;
            text = glossaryText(format, fighter.Name);
        }
        viewer->SetDisplayMessage(text, WindowType::MessageWindow);
        return true;
    }
    return false;
}

std::string BattleSequenceManager::commandMessage(const BattleCharacterBase& fighter) const {
    if (!gameSettings) return {};
    const auto& g = gameSettings->glossary;
    const std::string& name = fighter.Name;
    // Reads the command as it stands now, so it has to follow prepareAction for a command that can
    // no longer be carried out to read as waiting.
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Nothing:
        return glossaryText(g.battle_wait, name);
    case BattleCommandType::Attack:
        return glossaryText(g.battle_attack, name);
    case BattleCommandType::Critical:
        return glossaryText(g.battle_critical, name);
    case BattleCommandType::Charge:
        return glossaryText(g.battle_charge, name);
    case BattleCommandType::Guard:
        return glossaryText(g.battle_guard, name);
    case BattleCommandType::SameSkillEffect:
        // Shows the command's own name here, not that of the skill behind it.
        return fighter.selectedBattleCommand ? fighter.selectedBattleCommand->name : std::string();
    case BattleCommandType::Skill:
        return glossaryText(g.battle_skill, name, fighter.selectedSkill ? fighter.selectedSkill->name : "");
    case BattleCommandType::Item:
        return glossaryText(g.battle_item, name,
                            fighter.selectedItem.item ? fighter.selectedItem.item->name : "");
    case BattleCommandType::PlayerEscape:
        return g.battle_escape_command;
    case BattleCommandType::MonsterEscape:
        return glossaryText(g.battle_enemy_escape, name);
    default:
        return {};
    }
}

// ---- One action ----

bool BattleSequenceManager::isCommandGone(const BattleCharacterBase& fighter) const {
    const BattleCommandType type = fighter.selectedBattleCommandType;
    // A case that breaks goes on to the target test at the end; one that returns has decided
    // already. A skill whose targets have all left is gone, while Guard never is, with or without
    // targets.
    switch (type) {
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill:
        if (!commandSkill(fighter)) return true;
        break;
    case BattleCommandType::Item: {
        const Common::Rom::Item* item = fighter.selectedItem.item;
        if (!item) return true;
        // Another hero may have used the last one earlier in the turn.
        if (party && party->GetItemNum(item->guId, false) <= 0) return true;
        // Only this item type depends on a skill record; a plain EXPENDABLE item passes without
        // one.
        if (item->type == ItemType::EXPENDABLE_WITH_SKILL && !commandSkill(fighter)) return true;
        break;
    }
    case BattleCommandType::Attack:
        // A confused or fascinated attacker draws its own target.
        if (fighter.hasStatus(StatusAilments::CONFUSION) || fighter.hasStatus(StatusAilments::FASCINATION))
            return false;
        break;
    default:
        return false;
    }
    return fighter.targetCharacter.empty();
}

void BattleSequenceManager::prepareAction(BattleCharacterBase& fighter) {
    // The order matters: retargeting gets the first chance to find new targets, then those out of
    // the battle are dropped, and only then does isCommandGone judge what is left.
    CheckAndDoReTarget(fighter);
    // Targets that have left the battle are never acted on.
    std::erase_if(fighter.targetCharacter,
                  [this](BattleCharacterBase* t) { return !t || IsNotActiveTarget(t); });
    if (isCommandGone(fighter)) {
        fighter.selectedBattleCommandType = BattleCommandType::Nothing;
        // Emptied so that the later loops over the targets, for clamping, effects and reactions,
        // touch nobody.
        fighter.targetCharacter.clear();
    }
    fighter.ExecuteCommandStart();
    // A new action starts with no ailment shown, so showNextAilmentMessage can report them again.
    displayedStatusAilments = StatusAilments::NONE;
}

BattleSequenceManager::BattleState BattleSequenceManager::executeActiveCommand() {
    BattleCharacterBase& fighter = *activeCharacter;
    DamageTexts texts;
    // The command may leave values outside their range, and they are clamped after the texts are
    // handed over. A target left at -28 goes to 0, and one left at 130 of 100 goes to 100.
    executeBattleCommand(fighter, texts);
    viewer->SetDamageTextInfo(texts);
    for (BattleCharacterBase* t : fighter.targetCharacter) {
        // The inner max keeps the upper bound from falling below 0, since std::clamp requires the
        // low bound not to exceed the high one.
        t->HitPoint = std::clamp(t->HitPoint, 0, std::max(0, t->MaxHitPoint()));
        t->MagicPoint = std::clamp(t->MagicPoint, 0, std::max(0, t->MaxMagicPoint()));
    }
    // Comes after the clamp, so the debug setting has the last word on the heroes' values.
    if (host->debugHpAndMpMax()) refillHeroesForDebug();
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::MonsterEscape:
        host->playSystemSound(BattleHost::SystemSound::escape);
        return State::MonsterEscape;
    case BattleCommandType::PlayerEscape:
        return State::PlayerChallengeEscape;
    default:
        return State::SetCommandEffect;
    }
}

void BattleSequenceManager::startCommandEffects(BattleCharacterBase& fighter) {
    // Chooses at most one friend and one enemy effect for the whole command; the loop at the end
    // then decides per target which of them plays.
    SkillEffects effects;
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Attack:
    case BattleCommandType::Critical:
        effects.enemyEffect = fighter.AttackEffect;
        break;
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill:
        // Skills share the item branch below. That branch checks the command type again, so an
        // item still selected from before is not mistaken for the source of a skill's effect.
        if (fighter.targetCharacter.empty()) break;
        [[fallthrough]];
    case BattleCommandType::Item: {
        const Common::Rom::Item* item = fighter.selectedItem.item;
        if (fighter.selectedBattleCommandType == BattleCommandType::Item && item &&
            item->type == ItemType::EXPENDABLE) {
            // A plain expendable item has no skill, so its own effect plays, always as a friend
            // effect.
            if (item->expendable) effects.friendEffect = item->expendable->effect;
            break;
        }
        if (const Skill* skill = commandSkill(fighter)) effects = effectsOf(*skill);
        break;
    }
    default:
        break;
    }
    // Each target gets one effect at most, the friend effect first. It also has to be in the
    // matching character list, so a target in neither list shows nothing.
    for (BattleCharacterBase* t : fighter.targetCharacter) {
        if (!effects.friendEffect.isEmpty() && contains(fighter.commandFriendEffectCharacters, t))
            viewer->SetBattlePlayerEffect(effects.friendEffect, t);
        else if (!effects.enemyEffect.isEmpty() && contains(fighter.commandEnemyEffectCharacters, t))
            viewer->SetBattleMonsterEffect(effects.enemyEffect, t);
    }
}

void BattleSequenceManager::startDamageDisplay() {
    // The texts themselves were handed over in executeActiveCommand; this call without arguments
    // follows once the display is due.
    viewer->SetDamageTextInfo();
    activeCharacter->ExecuteCommandEnd();
    for (BattleCharacterBase* t : activeCharacter->targetCharacter)
        t->CommandReactionStart();
    // All heroes get new gauge goals, not just the targets. The shared tweener then restarts from
    // 0, and stepStatusGauges moves it on.
    for (BattlePlayerData* hero : playerData)
        SetNextBattleStatus(*hero);
    statusUpdateTweener.Begin(0.0f, 1.0f, 30, 1, TweenStyle::Liner);
}

bool BattleSequenceManager::stepStatusGauges() {
    bool moved = false;
    // The loop does not stop at the first moving gauge, so every hero is updated on each call. The
    // tweener then steps once, however many gauges moved; false means all are at rest.
    for (BattlePlayerData* hero : playerData)
        if (UpdateBattleStatusData(*hero)) moved = true;
    if (moved) statusUpdateTweener.Update();
    return moved;
}

bool BattleSequenceManager::startPoisonDamage() {
    BattleCharacterBase* fighter = activeCharacter;
    // A monster that has fled takes no poison.
    if (!fighter || IsNotActiveTarget(fighter)) return false;
    // False tells the caller that there is nothing to show; a percentage below 1 counts as no
    // poison.
    if (!fighter->hasStatus(StatusAilments::POISON) || fighter->PoisonDamegePercent < 1) return false;
    viewer->SetDisplayMessage(gameSettings ? glossaryText(gameSettings->glossary.battle_poison, fighter->Name)
                                           : std::string(),
                              WindowType::MessageWindow);
    DamageTexts texts;
    processPoison(*fighter, texts);
    viewer->SetDamageTextInfo(texts);
    // Follows the texts directly, because poison has no effect animation between the two calls as
    // a command does.
    viewer->SetDamageTextInfo();
    // Only heroes have gauges to move, so a poisoned monster gets just the message and the number.
    if (auto* hero = dynamic_cast<BattlePlayerData*>(fighter)) {
        statusUpdateTweener.Begin(0.0f, 1.0f, 30, 1, TweenStyle::Liner);
        // Refilled before the gauge goal is set, so the gauge aims at the refilled value and not
        // at the poisoned one.
        if (host->debugHpAndMpMax()) refillHeroesForDebug();
        SetNextBattleStatus(*hero);
    }
    return true;
}

void BattleSequenceManager::refillHeroesForDebug() {
    // Fills fallen heroes too, but leaves their ailments as they are; monsters are not touched.
    for (BattlePlayerData* hero : playerData) {
        hero->HitPoint = hero->MaxHitPoint();
        hero->MagicPoint = hero->MaxMagicPoint();
    }
}

} // namespace Morva::Engine
