#pragma once
// The battle manager: one battle from the first flash of the screen to the hand-back to the
// field. A state machine of 41 states, stepped once per frame, runs the turns; the rules say
// what each command does to the fighters, the order in which they act, the ailment rolls, poison
// and escape, how monsters choose their actions, and the targets of commands chosen without a
// target step. The screens that show it are reached through seams.
//
// Sections: seams; the flow (outcome, handler lists, start, frame, end, what the field's hand-off
// asks); the states; the turn;
// the battle; turn order and ailments; weapons, charge and guard; skills and items; poison and
// escape; command execution; monster actions and automatic targets; hero command menu.
//
// The states live in BattleStates.cpp (one function each, and the table that dispatches to
// them), the start, outcome and end in BattleFlow.cpp, what a turn does around the rules in
// BattleTurn.cpp, the drawing in BattleDraw.cpp and the rules here.
//
// Every draw comes from battleRandom, in the order given here; the manager never owns the
// records it reads (catalog, party) and owns the combatants it is given.
#include "battle/BattleCharacterBase.h"
#include "battle/BattleDamageTextInfo.h"
#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/BattleRandom.h"
#include "battle/BattleViewerHooks.h"
#include "battle/TweenColor.h"
#include "battle/TweenFloat.h"
#include "battle/TweenListManager.h"
#include "data/gamedata/StartSettings.h"
#include "data/rom/Map.h"
#include "host/adapter/BrisalVr.h"
#include "platform/Routine.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Rom {
class Effect;
class GameSettings;
class Item;
class Skill;
} // namespace Morva::Common::Rom

namespace Morva::Engine {

class BattleViewer;
class BattleViewer3D;
class GameMain;
class HeadlessBattleViewer;

// ---- Seams ----

// What the battle asks of the game around it: the system sounds, the decide key and a few
// settings. The plain form reads the game main object (none: no sounds, the 2D screen).
class BattleHost {
public:
    enum class SystemSound : std::int32_t { decide, escape, defeat };
    using GameOverType = Common::GameData::GameOverSettings::GameOverType;

    explicit BattleHost(GameMain* owner = nullptr) : owner(owner) {}
    virtual ~BattleHost() = default;
    virtual void playSystemSound(SystemSound sound);
    // The decide key newly pressed in this frame.
    virtual bool isDecideTriggered();
    virtual bool isBattle2D();
    virtual bool debugHpAndMpMax();
    virtual bool debugStatusMax();
    // The game-over type of the saved state; DEFAULT without one.
    virtual GameOverType gameOverType();

    GameMain* owner;
};

// The cursor over the fighters that carries the chosen single target, for the player's menu
// and for the monsters' choice alike.
class BattleTargetSelector {
public:
    virtual ~BattleTargetSelector() = default;
    virtual void Clear() = 0;
    virtual void AddBattleCharacter(BattleCharacterBase* character) = 0;
    // Cursor to that fighter; unchanged when it is not held.
    virtual void SetSelect(BattleCharacterBase* character) = 0;
    // The fighter under the cursor; null when none.
    virtual BattleCharacterBase* CurrentSelectCharacter() const = 0;
    // Cursor to the first fighter held.
    virtual void ResetSelect() = 0;
    // One frame of the player's cursor keys and taps; true when the player confirmed the fighter
    // under the cursor by a tap. A plain list takes no input.
    virtual bool InputUpdate() { return false; }
};

// A plain list with a cursor, for battles without a screen.
class ListTargetSelector : public BattleTargetSelector {
public:
    void Clear() override {
        characters.clear();
        selected = nullptr;
    }
    void AddBattleCharacter(BattleCharacterBase* character) override { characters.push_back(character); }
    void SetSelect(BattleCharacterBase* character) override;
    BattleCharacterBase* CurrentSelectCharacter() const override { return selected; }
    void ResetSelect() override { selected = characters.empty() ? nullptr : characters.front(); }

    std::vector<BattleCharacterBase*> characters;
    BattleCharacterBase* selected = nullptr;
};

class BattleSequenceManager {
public:
    static constexpr int DexterityMax = 100;
    static constexpr int DamageMin = 0;
    static constexpr int DamageMax = 99999;

    using Fighters = std::vector<BattleCharacterBase*>;
    using DamageTexts = std::vector<BattleDamageTextInfo>;
    using RecoveryList = std::vector<RecoveryStatusInfo>;

    // A generator seeded from the clock; catalog and party may be null (skills are then not
    // found and used items are not written back).
    // owner may be null (no sounds, keys from the input facade, the 2D screen).
    explicit BattleSequenceManager(Common::Catalog* catalog = nullptr,
                                   Common::GameData::Party* party = nullptr, GameMain* owner = nullptr);
    ~BattleSequenceManager();

    // ---- The flow ----

    enum class BattleResultState : std::int32_t {
        Standby = 0,
        NonFinish = 1,
        Win = 2,
        Lose_GameOver = 3,
        Lose_Continue = 4,
        Escape = 5,
        Lose_Advanced_GameOver = 6
    };
    enum class BackGroundStyle : std::int32_t { FillColor = 0, Image = 1, Model = 2 };
    enum class BattleState : std::int32_t {
        StartFlush = 0,
        StartFadeOut = 1,
        StartFadeIn = 2,
        BattleStart = 3,
        Wait = 4,
        PlayerTurnStart = 5,
        CheckTurnRecoveryStatus = 6,
        DisplayTurnRecoveryStatus = 7,
        SelectActivePlayer = 8,
        CheckCommandSelect = 9,
        SetPlayerBattleCommand = 10,
        SelectPlayerBattleCommand = 11,
        SetPlayerBattleCommandTarget = 12,
        SetEnemyBattleCommand = 13,
        ReadyExecuteCommand = 14,
        ExecuteBattleCommand = 15,
        SetStatusMessageText = 16,
        DisplayStatusMessage = 17,
        DisplayStatusDamage = 18,
        SetCommandMessageText = 19,
        DisplayMessageText = 20,
        SetCommandEffect = 21,
        DisplayCommandEffect = 22,
        DisplayDamageText = 23,
        CheckCommandRecoveryStatus = 24,
        DisplayCommandRecoveryStatus = 25,
        CheckBattleCharacterDown1 = 26,
        FadeMonsterImage1 = 27,
        BattleFinishCheck1 = 28,
        ProcessPoisonStatus = 29,
        CheckBattleCharacterDown2 = 30,
        FadeMonsterImage2 = 31,
        BattleFinishCheck2 = 32,
        Result = 33,
        PlayerChallengeEscape = 34,
        PlayerEscapeSuccess = 35,
        PlayerEscapeFail = 36,
        MonsterEscape = 37,
        SetFinishEffect = 38,
        FinishFadeOut = 39,
        FinishFadeIn = 40
    };
    static constexpr int BattleStateCount = 41;
    using SelectBattleCommandState = Engine::SelectBattleCommandState;
    // The places a screen has for monsters.
    static constexpr int MaxMonsters2D = 9;
    static constexpr int MaxMonsters3D = 6;

    using BattleStartEventHandler = std::function<void()>;
    // Handlers called in subscription order; a subscription is removed by the number it got.
    class HandlerList {
    public:
        int subscribe(BattleStartEventHandler handler);
        void unsubscribe(int id);
        void invoke() const;
        void clear() { handlers.clear(); }
        bool empty() const { return handlers.empty(); }

    private:
        std::vector<std::pair<int, BattleStartEventHandler>> handlers;
        int nextId = 1;
    };

    // Starts a battle: the heroes from the party's members, the monsters from the GUIDs (those
    // that name no monster are skipped, and no more than the screen has places for are taken),
    // at the given places when monsterLayout is not null. The party is borrowed.
    void BattleStart(Common::GameData::Party* party, const std::vector<Common::Guid>& monsters,
                     const Common::Rom::Map::BattleSetting* settings, bool escapeAvailable,
                     bool gameoverOnLose, const std::vector<BattleEnemyData::Point>* monsterLayout);
    // One frame: the counter, the command menu, the state's step, the fighters, the screen.
    void Update();
    void Draw();
    // Releases the battle's images, the screens' resources, and empties the handler lists.
    void ReleaseImageData();
    BattleState GetBattleState() const { return battleState; }
    // The fade's colour (0 .. 1 a channel) in the opening and closing states; clear otherwise.
    std::array<float, 4> GetFadeScreenColor() const;
    bool isContinuable() const;
    void ChangeBattleState(BattleState next);
    void SetBackGroundColor(BrisalGfx::ColorValue color);
    void SetBackGroundImage(int imageId);
    void SetBackGroundImage(const std::string& path);
    void SetBackGroundModel(const std::string& path);
    // Heroes at exactly DOWN stand again, and every hero's values are read again from the party.
    void ApplyDebugSetting();

    // ---- What the field's hand-off asks ----

    // Releases the 3D battle stage; nothing for the 2D screen.
    void finalize();
    // Whether the loaded 3D stage differs from battleBg; never on the 2D screen.
    bool isWrongFromCurrentBg(const Common::Guid& battleBg) const;
    // The preparation of the 3D stage for battleBg, one step per frame; a routine that ends at
    // once on the 2D screen.
    Platform::Routine prepare(Common::Guid battleBg);
    // The same for the battle background of the field's current map and battle setting.
    Platform::Routine prepare();
    // The test play's effect registration: nothing.
    void RegisterTestEffect(const std::string& /*name*/, const Common::Rom::Effect* /*effect*/,
                            const Common::Catalog* /*catalog*/) {}
    // The head-mounted-display camera record of the battle (copied in; never drawn, as no headset
    // is ever ready).
    void SetupVrCameraData(const BrisalVr::VrCameraData& data) { vrCameraData = data; }
    BrisalVr::VrCameraData& GetVrCameraData() { return vrCameraData; }
    BrisalVr::VrCameraData vrCameraData;

    // Heroes then monsters.
    Fighters createBattleCharacterList() const;
    bool IsNotActiveTarget(const BattleCharacterBase* character) const { return !isInBattle(character); }
    bool isReady3DCamera() { return viewer->isReady3DCamera(); }
    void CheckBattleCharacterDown();
    BattleResultState CheckBattleFinish() const;
    void ProcessBattleResult(BattleResultState result);
    void ApplyPlayerDataToGameData();
    void SetBattleStatusData(BattlePlayerData& hero);
    void SetNextBattleStatus(BattlePlayerData& hero);
    bool UpdateBattleStatusData(BattlePlayerData& hero);

    BattleResultState BattleResult = BattleResultState::Standby;
    bool IsPlayingBattleEffect = false;
    bool IsDrawingBattleScene = false;
    int GetExp = 0;
    int DropMoney = 0;
    std::vector<Common::Rom::Item*> DropItems;
    HandlerList BattleStartEvents, BattleResultWinEvents, BattleResultLoseGameOverEvents,
        BattleResultEscapeEvents;
    Common::Rom::GameSettings* gameSettings = nullptr;
    // The game services; the manager's own plain one unless another is set.
    BattleHost* host;
    BattleResultHooks* resultViewer;
    TweenColor fadeScreenColorTweener;
    TweenFloat statusUpdateTweener;
    TweenListManager<float, TweenFloat> openingBackgroundImageScaleTweener;
    BattleState battleState = BattleState::StartFlush;
    bool escapeAvailable = false;
    bool gameoverOnLose = false;
    float battleStateFrameCount = 0;
    // The escape and back entries that close the command window (kept for the whole battle, as
    // a hero's choice points at them).
    Common::Rom::BattleCommand escapeBattleCommand, backBattleCommand;
    BattleCharacterBase* activeCharacter = nullptr;
    int commandSelectedMemberCount = 0;
    int commandExecuteMemberCount = 0;
    StatusAilments displayedStatusAilments = StatusAilments::NONE;
    BackGroundStyle backGroundStyle = BackGroundStyle::FillColor;
    BrisalGfx::ColorValue backGroundColor{0, 0, 0, 0};
    int backGroundImageId = -1;

    // ---- The states ----

    // One step of the current state.
    void UpdateBattleState();

    // ---- The turn ----

    // The turn's start: recoveries, bonus ticks and decay, every hero back to Nothing.
    void startTurn();
    // Fills the command window of the hero choosing; the number of entries.
    int fillCommandWindow(BattlePlayerData& hero);
    // Opens the hero's command window and steps the hero forward.
    void openCommandWindow(BattlePlayerData& hero, int entries);
    // The hero's choice is taken: back to its place, window closed; the hero at
    // commandSelectedMemberCount becomes the one choosing.
    void releaseCommandPlayer(BattlePlayerData& hero);
    // Before an action: new targets for those gone, the command start; a command whose skill,
    // item or targets are gone becomes Nothing.
    void prepareAction(BattleCharacterBase& fighter);
    bool isCommandGone(const BattleCharacterBase& fighter) const;
    // Shows the first of the active fighter's ailments not shown yet; false when none is left.
    bool showNextAilmentMessage();
    // The message of the fighter's command.
    std::string commandMessage(const BattleCharacterBase& fighter) const;
    // The glossary text with the name (and second argument) filled in.
    std::string glossaryText(const std::string& format, const std::string& name,
                             const std::string& second = std::string()) const;
    // The action's effect: the rules, then the clamps; the next state.
    BattleState executeActiveCommand();
    // The effect animations of the active fighter's command on its targets.
    void startCommandEffects(BattleCharacterBase& fighter);
    // The damage texts start, the reactions start and the heroes' gauges begin to move.
    void startDamageDisplay();
    // Steps every hero's shown HP; true when one of them changed.
    bool stepStatusGauges();
    // The poison step of the active fighter; true when damage was dealt.
    bool startPoisonDamage();
    // Every hero's points at their maxima (the debug switch).
    void refillHeroesForDebug();

    // ---- The battle ----

    // Takes the fighters (heroes in party order, then monsters in encounter order), numbers
    // them, and fills every fighter's own and opposing party lists.
    void setCombatants(std::vector<std::unique_ptr<BattlePlayerData>> heroes,
                       std::vector<std::unique_ptr<BattleEnemyData>> monsters);
    // The monster leaves the battle: out of the monster list and every fighter's party lists.
    void removeEscapedMonster(BattleEnemyData* monster);
    // Whether the fighter is still in the hero list or the monster list.
    bool isInBattle(const BattleCharacterBase* character) const;

    std::unique_ptr<BattleRandom> battleRandom;
    Common::Catalog* catalog;
    Common::GameData::Party* party;
    BattleViewerHooks* viewer = nullptr;
    // The screen's selector when one is set, else a plain one of the manager's own.
    BattleTargetSelector* commandTargetSelector;
    ListTargetSelector ownTargetSelector;
    std::unique_ptr<BattleHost> ownHost;
    // The viewer of a battle without a screen, used until another is set.
    std::unique_ptr<HeadlessBattleViewer> ownViewer;
    // The 2D battle screen, made in place of that viewer for a game of the classic battle type.
    std::unique_ptr<BattleViewer> ownScreen;
    // The modern battle type's 3D stage: ownScreen when the game is of that type, else null.
    BattleViewer3D* battleViewer3D = nullptr;
    std::unique_ptr<BattleResultHooks> ownResultViewer;
    std::vector<std::unique_ptr<BattleCharacterBase>> combatants; // owns every fighter
    std::vector<BattlePlayerData*> playerData;
    std::vector<BattleEnemyData*> enemyMonsterData;
    std::vector<BattleCharacterBase*> battleEntryCharacters;
    RecoveryList recoveryStatusInfo;
    int playerEscapeFailedCount = 0;
    // The glossary's miss word for Miss texts.
    std::string missText = "Miss";

    // ---- Turn order and ailments ----

    // The acting order of the turn: escapes of the party, then of monsters, then the guards by
    // UniqueID, then everyone else by speed, fastest first; ties keep the list order. Fighters
    // that are down are left out.
    void buildTurnOrder();
    // For every fighter with an exclusive ailment, one draw below 100: under 30 it recovers
    // from all four (queued in recoveryStatusInfo). Poison stays.
    void recoverTurnStartAilments();
    // The turn-start decay: every hero's bonus tick and every fighter's enhancement decay.
    void decayTurnStartEnhancements();
    // A hero's command forced by its ailments when its choice comes; false when it may choose.
    bool setForcedPlayerCommand(BattlePlayerData& hero);
    // When a fighter's turn comes: the ailments' forced command, then the critical roll of an
    // attack. True when the command is then Nothing_Down or Cancel (the turn is skipped).
    bool setForcedCommandAtTurn(BattleCharacterBase& fighter);

    // ---- Weapons, charge and guard ----

    // The damage of one weapon hit (negative heals); adds its text; HP is not changed.
    int CalcAttackWithWeaponDamage(BattleCharacterBase& attacker, BattleCharacterBase& target,
                                   AttackAttributeType attribute, bool isCritical, DamageTexts& texts);
    // Rolls an ailment attribute (7 .. 12) of the weapon on the target.
    void setAttributeWithWeaponDamage(BattleCharacterBase& target, AttackAttributeType attribute,
                                      int elementAttack);
    // Attack or Critical on the fighter's targets, after the pick of a confused or fascinated
    // attacker.
    void executeWeaponAttack(BattleCharacterBase& attacker, bool isCritical, DamageTexts& texts);
    void executeChargeOrGuard(BattleCharacterBase& fighter);

    // ---- Skills and items ----

    void PaySkillCost(BattleCharacterBase& effecter, const Common::Rom::Skill& skill);
    void EffectSkill(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                     const Fighters& friendEffectTargets, const Fighters& enemyEffectTargets,
                     DamageTexts& texts, RecoveryList& recovery, Fighters& friendEffectedCharacters,
                     Fighters& enemyEffectedCharacters);
    // Splits the targets, applies the skill and records who it affected; with payCost only when
    // the effecter can pay (and then it pays). Returns the number of fighters affected.
    int applySkill(BattleCharacterBase& effecter, const Common::Rom::Skill& skill, bool payCost,
                   DamageTexts& texts);
    bool UseItem(const Common::Rom::Item& item, BattleCharacterBase& target, DamageTexts& texts,
                 RecoveryList& recovery);
    void executeItem(BattleCharacterBase& user, DamageTexts& texts);

    // ---- Poison and escape ----

    // The poison step after a fighter's turn slot; the damage dealt (0 when not poisoned).
    int processPoison(BattleCharacterBase& fighter, DamageTexts& texts);
    // The party's escape roll for the escaping hero; a failure counts for the next attempt.
    bool tryPlayerEscape(BattleCharacterBase& escaper);

    // ---- Command execution ----

    // Carries out the fighter's command; the effect lists and recoveryStatusInfo start empty.
    void executeBattleCommand(BattleCharacterBase& fighter, DamageTexts& texts);

    // ---- Monster actions and automatic targets ----

    // The monster's command, target and targetCharacter for this turn from its patterns.
    void selectEnemyCommand(BattleEnemyData& monster);
    void selectEnemyCommands();
    Fighters GetTargetCharacters(BattleCharacterBase& fighter);
    void CheckAndDoReTarget(BattleCharacterBase& fighter);
    bool IsReTarget(BattleCharacterBase& fighter);
    Fighters ReTarget(BattleCharacterBase& fighter, bool isFriendRecoveryDownStatus);

    // The skill a command applies: the battle command's for SameSkillEffect, the chosen one for
    // Skill, the item's for an item with a skill; null otherwise or when not found.
    const Common::Rom::Skill* commandSkill(const BattleCharacterBase& fighter) const;

    // ---- Hero command menu ----

    // One frame of the menu of the hero choosing (commandSelectPlayer): its command window, the
    // skill and item lists and the target step, until battleCommandState is CommandEnd (the
    // hero's record holds the command; the selector marks a single target) or CommandCancel.
    // Acts only from CommandSelect to Back_Command, with a hero and a screen that has its windows.
    void UpdateCommandSelect();

    // The game main object: the system sounds and the battle type; null plays no sound.
    GameMain* owner = nullptr;
    SelectBattleCommandState battleCommandState = SelectBattleCommandState::None;
    BattlePlayerData* commandSelectPlayer = nullptr;
    // The entries of the command window, in window order (not owned).
    std::vector<Common::Rom::BattleCommand*> playerBattleCommand;
    // The image id of each icon sheet the windows show; -1 for a GUID that is not an icon sheet.
    std::map<Common::Guid, int> iconTable;

private:
    // The states, one function each (BattleStates.cpp).
    void stateStartFlush();
    void stateStartFadeOut();
    void stateStartFadeIn();
    void stateBattleStart();
    void stateWait();
    void statePlayerTurnStart();
    void stateCheckTurnRecoveryStatus();
    void stateDisplayTurnRecoveryStatus();
    void stateSelectActivePlayer();
    void stateCheckCommandSelect();
    void stateSetPlayerBattleCommand();
    void stateSelectPlayerBattleCommand();
    void stateSetPlayerBattleCommandTarget();
    void stateSetEnemyBattleCommand();
    void stateReadyExecuteCommand();
    void stateExecuteBattleCommand();
    void stateSetStatusMessageText();
    void stateDisplayStatusMessage();
    void stateDisplayStatusDamage();
    void stateSetCommandMessageText();
    void stateDisplayMessageText();
    void stateSetCommandEffect();
    void stateDisplayCommandEffect();
    void stateDisplayDamageText();
    void stateCheckCommandRecoveryStatus();
    void stateDisplayCommandRecoveryStatus();
    void stateCheckBattleCharacterDown();
    void stateFadeMonsterImage();
    void stateBattleFinishCheck1();
    void stateProcessPoisonStatus();
    void stateBattleFinishCheck2();
    void stateResult();
    void statePlayerChallengeEscape();
    void statePlayerEscapeSuccess();
    void statePlayerEscapeFail();
    void stateMonsterEscape();
    void stateSetFinishEffect();
    void stateFinishFadeOut();
    void stateFinishFadeIn();
    // The wait of states 7 and 25: 30 frames or decide drop the first queued recovery.
    bool recoveryMessageDone();
    // Shows the first queued recovery message; false when the queue is empty.
    bool showFirstRecoveryMessage();
    void DrawBackground();
    void drawFadeRectangle();
    bool decide() { return host->isDecideTriggered(); }

    using StateStep = void (BattleSequenceManager::*)();
    static const StateStep stateSteps[BattleStateCount];

    // One fighter drawn from the candidates; none (and no draw) when there are none.
    BattleCharacterBase* drawOne(const Fighters& candidates);
    // The skill's friend (enemy) effect on one target of that side, adding the hit (and magic)
    // points taken to the totals a drain gives back; true when the target was affected.
    bool effectSkillOnFriend(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                             BattleCharacterBase& target, DamageTexts& texts, RecoveryList& recovery,
                             long long& totalHP);
    bool effectSkillOnEnemy(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                            BattleCharacterBase& target, DamageTexts& texts, long long& totalHP,
                            long long& totalMP);
};

} // namespace Morva::Engine
