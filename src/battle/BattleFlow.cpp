// The battle's start, frame, outcome and end: the combatants and images of a new battle, the
// per-frame order, the fallen and the finish checks, the rewards, the write-back to the party
// and the release of the battle's images.
#include "battle/BattleSequenceManager.h"

#include "battle/BattleViewer.h"
#include "battle/BattleViewer3D.h"
#include "battle/HeadlessBattleViewer.h"
#include "battle/ResultViewer.h"
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/Face.h"
#include "data/resource/Icon.h"
#include "data/resource/Monster.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "platform/Log.h"
#include "ui/CharacterFaceImageDrawer.h"

#include <algorithm>

namespace Morva::Engine {

using Common::Guid;
using FaceType = Common::Resource::Face::FaceType;

// ---- The game services ----

void BattleHost::playSystemSound(SystemSound sound) {
    // A battle without the game has no sounds loaded, so the call does nothing.
    if (!owner) return;
    const LoadedSe& se = owner->se;
    const int id = sound == SystemSound::decide   ? se.decide
                   : sound == SystemSound::escape ? se.escape
                                                  : se.defeat;
    Audio::PlaySound(id, 0, 1, 1);
}

bool BattleHost::isDecideTriggered() {
    return Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE);
}

bool BattleHost::isBattle2D() {
    // Without the game the battle counts as 2D, which also decides how many monsters BattleStart
    // lets in.
    return !owner || owner->IsBattle2D();
}

bool BattleHost::debugHpAndMpMax() {
    return owner && owner->debugSettings && owner->debugSettings->battleHpAndMpMax;
}

bool BattleHost::debugStatusMax() {
    return owner && owner->debugSettings && owner->debugSettings->battleStatusMax;
}

BattleHost::GameOverType BattleHost::gameOverType() {
    // The default type also stands in when there is no game or no start data to ask.
    if (!owner || !owner->data || !owner->data->start) return GameOverType::DEFAULT;
    return owner->data->start->gameOverSettings.gameOverType;
}

// ---- Handler lists ----

int BattleSequenceManager::HandlerList::subscribe(BattleStartEventHandler handler) {
    // The id handed back is the one stored with the handler, and unsubscribe needs it to find the
    // entry again.
    handlers.emplace_back(nextId, std::move(handler));
    return nextId++;
}

void BattleSequenceManager::HandlerList::unsubscribe(int id) {
    std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
}

void BattleSequenceManager::HandlerList::invoke() const {
    // A copy, so that a handler that unsubscribes does not disturb the walk.
    const auto copy = handlers;
    // A handler removed during the walk is still called this time, and one added during it waits
    // for the next invoke. Empty handlers are skipped, since calling an empty std::function
    // throws.
    for (const auto& h : copy)
        if (h.second) h.second();
}

// ---- Construction ----

BattleSequenceManager::BattleSequenceManager(Common::Catalog* catalog, Common::GameData::Party* party,
                                             GameMain* owner)
    : battleRandom(std::make_unique<SeededBattleRandom>()), catalog(catalog), party(party),
      commandTargetSelector(&ownTargetSelector), owner(owner) {
    ownHost = std::make_unique<BattleHost>(owner);
    host = ownHost.get();
    // The headless viewer is made first, so viewer is valid even when neither screen below
    // replaces it.
    ownViewer = std::make_unique<HeadlessBattleViewer>();
    viewer = ownViewer.get();
    // A game of the classic battle type shows its battles on the 2D screen, whose target cursor
    // carries the chosen target.
    if (owner && owner->IsBattle2D()) {
        ownScreen = std::make_unique<BattleViewer>(owner);
        viewer = ownScreen.get();
        // From here on the selector belongs to the screen. Code that picks targets must go through
        // commandTargetSelector, as ownTargetSelector is no longer the one in use.
        commandTargetSelector = &ownScreen->commandTargetSelector;
    }
    // A game of the modern battle type shows them on the 3D stage, which choreographs them.
    if (owner && !owner->IsBattle2D()) {
        auto stage = std::make_unique<BattleViewer3D>(owner);
        stage->setOwner(this);
        // The typed pointer is taken before the move, because stage is empty afterwards. It does
        // not own the viewer; ownScreen does.
        battleViewer3D = stage.get();
        ownScreen = std::move(stage);
        viewer = ownScreen.get();
        commandTargetSelector = &ownScreen->commandTargetSelector;
    }
    // The game's battles show the result screen; a battle without the game (the simulator, the
    // rules' tests) keeps the plain one, which ends as soon as it starts.
    if (owner)
        ownResultViewer = std::make_unique<ResultViewer>(owner, this);
    else
        ownResultViewer = std::make_unique<BattleResultHooks>();
    resultViewer = ownResultViewer.get();
}

BattleSequenceManager::~BattleSequenceManager() = default;

// ---- Starting a battle ----

namespace {

void loadFaceImages(BattlePlayerData& hero, Common::Catalog* catalog, const Common::GameData::Party* party,
                    int index) {
    // The value -1 means no image. It is set before the early returns so that ReleaseImageData
    // finds nothing to unload for a hero without a face.
    hero.characterEmotionPatternImageId = {-1, -1, -1, -1};
    if (!catalog || !party) return;
    auto* face = catalog->getItemFromGuid<Common::Resource::Face>(party->getMemberFace(index));
    if (!face) return;
    for (int k = 0; k < 4; ++k)
        hero.characterEmotionPatternImageId[static_cast<std::size_t>(k)] =
            Graphics::LoadImage(face->getFacePath(static_cast<FaceType>(k)), 0, 0);
}

} // namespace

void BattleSequenceManager::BattleStart(Common::GameData::Party* battleParty,
                                        const std::vector<Guid>& monsters,
                                        const Common::Rom::Map::BattleSetting* settings, bool escape,
                                        bool gameover,
                                        const std::vector<BattleEnemyData::Point>* monsterLayout) {
    // The settings are looked up here rather than at construction, when the catalog may still be
    // being filled.
    if (!gameSettings && catalog) gameSettings = catalog->getGameSettings();
    battleStateFrameCount = 0;
    battleState = BattleState::StartFlush;
    battleCommandState = SelectBattleCommandState::None;
    escapeAvailable = escape;
    gameoverOnLose = gameover;
    BattleResult = BattleResultState::NonFinish;
    IsPlayingBattleEffect = true;
    IsDrawingBattleScene = false;
    // From here on the party passed in replaces the one given at construction. It may be null,
    // which leaves the battle without heroes.
    party = battleParty;
    activeCharacter = nullptr;
    commandSelectPlayer = nullptr;

    // The heroes, one per member in party order.
    std::vector<std::unique_ptr<BattlePlayerData>> heroes;
    if (party) {
        for (std::size_t i = 0; i < party->members.size(); ++i) {
            Common::GameData::Hero* member = party->members[i].get();
            if (!member) continue;
            auto hero = std::make_unique<BattlePlayerData>();
            // The face is looked up by the position in the party, not in heroes, since the two
            // differ once an empty member slot has been skipped.
            loadFaceImages(*hero, catalog, party, static_cast<int>(i));
            hero->prepareForBattle(static_cast<int>(i), member, party, gameSettings, host->debugHpAndMpMax(),
                                   host->debugStatusMax());
            heroes.push_back(std::move(hero));
        }
    }
    // The monsters: GUIDs that name no monster are passed over, and a screen has only so many
    // places (more would be drawn over each other or, on the 3D stage, have no place at all).
    const std::size_t places = static_cast<std::size_t>(host->isBattle2D() ? MaxMonsters2D : MaxMonsters3D);
    std::vector<std::unique_ptr<BattleEnemyData>> enemies;
    for (const Guid& guid : monsters) {
        auto* record = catalog ? catalog->getItemFromGuid<Common::Rom::Monster>(guid) : nullptr;
        if (!record) {
            Platform::Log::warning("Battle: " + guid.ToString() + " names no monster; it is left out");
            continue;
        }
        if (enemies.size() >= places) {
            Platform::Log::warning("Battle: only " + std::to_string(places) +
                                   " monsters have a place on the screen; the others are left out");
            break;
        }
        // Counts the monsters kept so far, not the GUIDs read: if the first GUID is unknown, the
        // second one becomes monster 0.
        const std::size_t j = enemies.size();
        auto enemy = std::make_unique<BattleEnemyData>();
        enemy->prepareForBattle(static_cast<int>(j), static_cast<int>(heroes.size()), record, gameSettings);
        if (monsterLayout && j < monsterLayout->size()) {
            enemy->arrangmentType = BattleEnemyData::MonsterArrangementType::Manual;
            enemy->pos = (*monsterLayout)[j];
        }
        // No check for a missing catalog is needed, as a record can only have come from one.
        enemy->image = catalog->getItemFromGuid<Common::Resource::Monster>(record->graphic);
        enemy->imageId = enemy->image ? Graphics::LoadImage(enemy->image->path, 0, 0) : -1;
        // The 3D stage stands a monster up from any graphic (a model as well as a picture);
        // only the 2D screen needs the picture loaded as an image.
        if (!enemy->image && owner && !owner->IsBattle2D())
            enemy->image = catalog->getItemFromGuid<Common::Resource::ResourceItem>(record->graphic);
        enemies.push_back(std::move(enemy));
    }
    // Ownership of all fighters passes on here and both local lists are spent; the code below uses
    // playerData and enemyMonsterData.
    setCombatants(std::move(heroes), std::move(enemies));
    for (BattlePlayerData* hero : playerData) {
        // All three copies start out equal, so UpdateBattleStatusData sees no difference and the
        // panel does not count at the start.
        SetBattleStatusData(*hero);
        hero->startStatusData = hero->battleStatusData;
        hero->nextStatusData = hero->battleStatusData;
    }

    // The icon sheets of the command, skill and item windows.
    std::vector<Guid> sheets;
    // Notes each sheet once, however many commands, skills and items share it, so that it is
    // loaded once and later released once.
    auto want = [&](const Guid& g) {
        if (std::find(sheets.begin(), sheets.end(), g) == sheets.end()) sheets.push_back(g);
    };
    for (BattlePlayerData* hero : playerData) {
        if (!hero->player) continue;
        if (hero->player->rom && catalog)
            for (const Guid& c : hero->player->rom->battleCommandList)
                if (auto* command = catalog->getItemFromGuid<Common::Rom::BattleCommand>(c))
                    want(command->icon.guId);
        for (const Common::Rom::Skill* skill : hero->player->skills)
            if (skill) want(skill->icon.guId);
    }
    if (party)
        for (const auto& stack : party->items)
            if (stack.item) want(stack.item->icon.guId);
    if (gameSettings) {
        want(gameSettings->escapeIcon.guId);
        want(gameSettings->returnIcon.guId);
    }
    // The ids in this table are the sole record of the loaded sheets, so ReleaseImageData must
    // have run for the previous battle before they are dropped here.
    iconTable.clear();
    for (const Guid& g : sheets) {
        auto* icon = catalog ? catalog->getItemFromGuid<Common::Resource::Icon>(g) : nullptr;
        // A sheet that cannot be found is still entered, as -1, which the release step passes
        // over.
        iconTable[g] = icon ? Graphics::LoadImage(icon->path, 0, 0) : -1;
    }

    commandSelectedMemberCount = 0;
    playerEscapeFailedCount = 0;

    if (battleViewer3D && settings) battleViewer3D->SetBackGroundCenter(settings->battleBgCenterX, settings->battleBgCenterY);
    viewer->BattleStart(playerData, enemyMonsterData);
    viewer->LoadResourceData(catalog, gameSettings);
    resultViewer->LoadResourceData(catalog);

    // Has to follow the viewer's BattleStart, since it hands fighters to the viewer. A hero who
    // enters with no hit points is thus marked as fallen from the beginning.
    CheckBattleCharacterDown();

    // The screen starts under opaque grey that fades to nothing; GetFadeScreenColor passes the
    // current value on.
    fadeScreenColorTweener.Begin(BrisalGfx::ColorValue(128, 128, 128, 255),
                                 BrisalGfx::ColorValue(128, 128, 128, 0), 10, 1, TweenStyle::Liner);

    if (settings && catalog)
        if (auto* bg = catalog->getItemFromGuid<Common::Resource::BattleBackground>(settings->battleBg)) {
            backGroundStyle = BackGroundStyle::Image;
            backGroundImageId = Graphics::LoadImage(bg->path, 0, 0);
        }
}

// ---- The frame ----

void BattleSequenceManager::Update() {
    // Before a battle, and after a loss (which ends the battle where it was found), nothing runs.
    if (BattleResult == BattleResultState::Standby ||
        (BattleResult != BattleResultState::NonFinish && !IsPlayingBattleEffect))
        return;
    // Grows by the frame step's measure rather than by one per call, and starts again from zero at
    // each ChangeBattleState.
    battleStateFrameCount += FrameStep::relative60FPS();
    // Command selection runs before the battle state, so a choice completed in this frame can be
    // acted on in the same frame. The viewer comes last and gets the fighters as these steps left
    // them.
    UpdateCommandSelect();
    UpdateBattleState();
    for (BattlePlayerData* hero : playerData)
        hero->Update();
    for (BattleEnemyData* monster : enemyMonsterData)
        monster->Update();
    viewer->Update(playerData, enemyMonsterData);
}

// States should be changed through here, because a state entered with the old frame count would
// look as if it had already been running.
void BattleSequenceManager::ChangeBattleState(BattleState next) {
    battleStateFrameCount = 0;
    battleState = next;
}

std::array<float, 4> BattleSequenceManager::GetFadeScreenColor() const {
    switch (battleState) {
    case BattleState::StartFlush:
    case BattleState::StartFadeOut:
    case BattleState::StartFadeIn:
    case BattleState::SetFinishEffect:
    case BattleState::FinishFadeOut:
    case BattleState::FinishFadeIn: {
        // Channels are scaled from 0 to 255 down to 0 to 1, so the grey 128 becomes about 0.5. In
        // the states not listed the colour is fully transparent.
        const BrisalGfx::ColorValue c = fadeScreenColorTweener.CurrentValue;
        return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    }
    default:
        return {0, 0, 0, 0};
    }
}

bool BattleSequenceManager::isContinuable() const {
    // A win is not among these results, nor is a plain game over.
    return BattleResult == BattleResultState::Lose_Continue || BattleResult == BattleResultState::Escape ||
           BattleResult == BattleResultState::Lose_Advanced_GameOver;
}

BattleSequenceManager::Fighters BattleSequenceManager::createBattleCharacterList() const {
    // Heroes come first, then monsters, each side in its own order. The pointers stay owned by the
    // battle.
    Fighters all(playerData.begin(), playerData.end());
    all.insert(all.end(), enemyMonsterData.begin(), enemyMonsterData.end());
    return all;
}

// ---- The fallen and the outcome ----

void BattleSequenceManager::CheckBattleCharacterDown() {
    for (BattlePlayerData* hero : playerData)
        if (hero->HitPoint <= 0) {
            hero->selectedBattleCommandType = BattleCommandType::Nothing_Down;
            hero->ChangeEmotion(FaceType::FACE_SORROW);
            hero->SetStatusAilment(StatusAilments::DOWN);
        }
    // Follows the loop above so that the panels already carry the new DOWN status.
    for (BattlePlayerData* hero : playerData)
        SetBattleStatusData(*hero);
    for (BattleEnemyData* monster : enemyMonsterData)
        if (monster->HitPoint <= 0) {
            // Plain assignment wipes the monster's other ailments, which is why the exact test
            // further down matches.
            monster->Status = StatusAilments::DOWN;
            monster->selectedBattleCommandType = BattleCommandType::Nothing_Down;
        }
    for (BattlePlayerData* hero : playerData) {
        hero->characterImageColor = CharacterFaceImageDrawer::GetImageColor(*hero);
        viewer->SetPlayerStatusEffect(hero);
    }
    bool fading = false;
    // Catches monsters at zero hit points and also those with the DOWN status but hit points left.
    // Setting HitPoint to 0 matters for the latter, as CheckBattleFinish counts hit points alone.
    // A monster whose picture has already faded is passed over and keeps Nothing_Down instead of
    // Cancel.
    for (BattleEnemyData* monster : enemyMonsterData)
        if ((monster->HitPoint < 1 || monster->isStatusExactly(StatusAilments::DOWN)) &&
            monster->imageAlpha > 0) {
            monster->selectedBattleCommandType = BattleCommandType::Cancel;
            monster->HitPoint = 0;
            viewer->AddFadeOutCharacter(monster);
            fading = true;
        }
    // Played once per call, even if several monsters fall together.
    if (fading) host->playSystemSound(BattleHost::SystemSound::defeat);
}

// Reports the outcome without changing anything; ProcessBattleResult acts on it. An empty side
// counts as beaten.
BattleSequenceManager::BattleResultState BattleSequenceManager::CheckBattleFinish() const {
    auto alive = [](const auto& side) {
        return std::any_of(side.begin(), side.end(), [](const auto* c) { return c->HitPoint > 0; });
    };
    // The heroes are looked at first, so if both sides fall together the battle is lost, not won.
    if (alive(playerData))
        return alive(enemyMonsterData) ? BattleResultState::NonFinish : BattleResultState::Win;
    // A battle that allows losing ends here, before the game over type is asked for.
    if (!gameoverOnLose) return BattleResultState::Lose_Continue;
    return host->gameOverType() == BattleHost::GameOverType::DEFAULT
               ? BattleResultState::Lose_GameOver
               : BattleResultState::Lose_Advanced_GameOver;
}

void BattleSequenceManager::ProcessBattleResult(BattleResultState result) {
    switch (result) {
    case BattleResultState::Win: {
        int exp = 0, money = 0;
        std::vector<Common::Rom::Item*> drops;
        // A draw below the percentage wins the item: with 30 percent, 29 drops it and 30 does not.
        // An empty item slot uses up no random number, which matters when a seeded sequence is to
        // be repeated.
        auto drop = [&](const Guid& item, int percent) {
            if (item.isEmpty()) return;
            const int r = battleRandom->Next(100);
            if (r >= percent || !catalog) return;
            if (auto* record = catalog->getItemFromGuid<Common::Rom::Item>(item)) drops.push_back(record);
        };
        // Rewards are added up over all monsters of the battle. Items A and B are drawn
        // separately, so one monster can leave both, one or none.
        for (BattleEnemyData* monster : enemyMonsterData) {
            if (!monster->monster) continue;
            money += monster->monster->money;
            exp += monster->monster->exp;
            drop(monster->monster->dropItemA, monster->monster->dropItemAPercent);
            drop(monster->monster->dropItemB, monster->monster->dropItemBPercent);
        }
        resultViewer->SetResultData(playerData, exp, money, drops);
        // Stored before the event goes out, so that its handlers can read the rewards of this
        // battle.
        GetExp = exp;
        DropMoney = money;
        DropItems = drops;
        BattleResultWinEvents.invoke();
        resultViewer->Start();
        // BattleResult is not set here and stays NonFinish, so Update keeps running while the
        // result screen is shown.
        ChangeBattleState(BattleState::Result);
        return;
    }
    case BattleResultState::Lose_GameOver:
        // The handlers run before the result is stored, so they still see the battle as
        // unfinished. After that this loss is closed like the others.
        BattleResultLoseGameOverEvents.invoke();
        [[fallthrough]];
    case BattleResultState::Lose_Continue:
    case BattleResultState::Lose_Advanced_GameOver:
        BattleResult = result;
        // Together with the stored result this makes Update return at once from the next call on.
        IsPlayingBattleEffect = false;
        IsDrawingBattleScene = false;
        return;
    // An escape or an unfinished battle changes nothing here.
    default:
        return;
    }
}

void BattleSequenceManager::ApplyPlayerDataToGameData() {
    for (BattlePlayerData* hero : playerData) {
        Common::GameData::Hero* member = hero->player;
        if (!member) continue;
        member->hitpoint = hero->HitPoint;
        member->magicpoint = hero->MagicPoint;
        // Poison and DOWN are the two ailments carried out of the battle; the rest end with it.
        // DOWN is written last, so it wins over poison.
        member->statusAilments =
            hero->hasStatus(StatusAilments::POISON) ? StatusAilments::POISON : StatusAilments::NONE;
        if (hero->isStatusExactly(StatusAilments::DOWN)) member->statusAilments = StatusAilments::DOWN;
    }
}

void BattleSequenceManager::ApplyDebugSetting() {
    for (BattlePlayerData* hero : playerData) {
        // The fall is lifted before the colour is worked out, as that is taken from the hero's
        // current state.
        if (hero->isStatusExactly(StatusAilments::DOWN)) {
            hero->Status = StatusAilments::NONE;
            hero->ChangeEmotion(FaceType::FACE_NORMAL);
            hero->characterImageColor = CharacterFaceImageDrawer::GetImageColor(*hero);
        }
        // Reads the hero's values again from the party member with the debug options applied; the
        // panel data is then refreshed to match.
        hero->SetParameters(hero->player, host->debugHpAndMpMax(), host->debugStatusMax(), party);
        SetBattleStatusData(*hero);
    }
}

// ---- Status panels ----

void BattleSequenceManager::SetBattleStatusData(BattlePlayerData& hero) {
    using Icon = BattleStatusWindowDrawer::StatusIconType;
    // Copies the current values straight to the panel, so hit points jump to the new number. For a
    // gradual change use SetNextBattleStatus and UpdateBattleStatusData.
    BattleStatusWindowDrawer::StatusData& d = hero.battleStatusData;
    d.Name = hero.Name;
    d.HitPoint = hero.HitPoint;
    d.MagicPoint = hero.MagicPoint;
    d.MaxHitPoint = hero.MaxHitPoint();
    d.MaxMagicPoint = hero.MaxMagicPoint();
    d.StatusAilments = hero.Status;
    // Each raised value adds its own bit, so several icons can show at once. A zero or lowered
    // value adds none.
    std::int32_t icons = 0;
    if (hero.PowerEnhancement > 0) icons |= static_cast<std::int32_t>(Icon::PowerUp);
    if (hero.VitalityEnhancement > 0) icons |= static_cast<std::int32_t>(Icon::VitalityUp);
    if (hero.MagicEnhancement > 0) icons |= static_cast<std::int32_t>(Icon::MagicUp);
    if (hero.SpeedEnhancement > 0) icons |= static_cast<std::int32_t>(Icon::SpeedUp);
    d.ParameterStatus = static_cast<Icon>(icons);
}

void BattleSequenceManager::SetNextBattleStatus(BattlePlayerData& hero) {
    // Call this once the hero's hit points have changed but while the panel still shows the old
    // number: the shown number becomes the start of the count and the real one its goal.
    hero.startStatusData.HitPoint = hero.battleStatusData.HitPoint;
    hero.nextStatusData.HitPoint = hero.HitPoint;
}

bool BattleSequenceManager::UpdateBattleStatusData(BattlePlayerData& hero) {
    const int next = hero.nextStatusData.HitPoint;
    if (hero.battleStatusData.HitPoint == next) return false;
    const int start = hero.startStatusData.HitPoint;
    // Interpolates between the two ends: from 100 to 60 with the tweener at 0.5 gives -40 * 0.5 +
    // 100 = 80. Once the shown number equals the goal, the check above returns false and the
    // caller knows the count is over.
    hero.battleStatusData.HitPoint = truncToInt(
        static_cast<float>(next - start) * statusUpdateTweener.CurrentValue + static_cast<float>(start));
    return true;
}

// ---- The end of a battle ----

void BattleSequenceManager::ReleaseImageData() {
    // Ids are set to -1 as they are released, so a second call does not unload the same image
    // twice.
    for (BattlePlayerData* hero : playerData) {
        // The face shown is one of the four expressions, so each image is released once.
        for (int& id : hero->characterEmotionPatternImageId) {
            if (id >= 0) Graphics::UnloadImage(id);
            id = -1;
        }
        // Just forgotten, not unloaded, because its image was released in the loop above.
        hero->characterImageId = -1;
    }
    for (BattleEnemyData* monster : enemyMonsterData) {
        if (monster->imageId >= 0) Graphics::UnloadImage(monster->imageId);
        monster->imageId = -1;
    }
    for (const auto& entry : iconTable)
        if (entry.second >= 0) Graphics::UnloadImage(entry.second);
    iconTable.clear();
    if (backGroundImageId >= 0) {
        Graphics::UnloadImage(backGroundImageId);
        backGroundImageId = -1;
    }
    viewer->ReleaseResourceData();
    resultViewer->ReleaseResourceData();
    // The handlers last for one battle. Whoever wants to hear of the next one has to subscribe
    // again.
    BattleStartEvents.clear();
    BattleResultWinEvents.clear();
    BattleResultLoseGameOverEvents.clear();
    BattleResultEscapeEvents.clear();
}

// ---- Background ----

void BattleSequenceManager::SetBackGroundColor(BrisalGfx::ColorValue color) {
    backGroundStyle = BackGroundStyle::FillColor;
    backGroundColor = color;
}

void BattleSequenceManager::SetBackGroundImage(int imageId) {
    backGroundStyle = BackGroundStyle::Image;
    // The battle takes the image over: ReleaseImageData unloads it, so the caller must not do so
    // as well.
    backGroundImageId = imageId;
}

void BattleSequenceManager::SetBackGroundImage(const std::string& path) {
    SetBackGroundImage(Graphics::LoadImage(path, 0, 0));
}

void BattleSequenceManager::SetBackGroundModel(const std::string&) {
    // A model background is not drawn.
    backGroundStyle = BackGroundStyle::Model;
}

} // namespace Morva::Engine

namespace Morva::Engine {

// ---- What the field's hand-off asks ----

Platform::Routine BattleSequenceManager::prepare(Common::Guid battleBg) {
    // The 2D screen has nothing to load.
    if (battleViewer3D) co_await battleViewer3D->prepare(battleBg);
}

Platform::Routine BattleSequenceManager::prepare() {
    // Same as the version with a background, but leaves the choice of what to load to the stage.
    // Without a stage there is nothing to wait for.
    if (battleViewer3D) co_await battleViewer3D->prepare();
}

bool BattleSequenceManager::isWrongFromCurrentBg(const Common::Guid& battleBg) const {
    // Without a stage the answer is false, so a 2D battle does not ask for another background to
    // be loaded.
    return battleViewer3D && battleViewer3D->isWrongFromCurrentBg(battleBg);
}

void BattleSequenceManager::finalize() {
    if (!battleViewer3D) return;
    // The stage is reset before it is finalized. The viewer object itself stays alive, owned by
    // ownScreen, so the pointer remains valid afterwards.
    battleViewer3D->reset();
    battleViewer3D->finalize();
}

} // namespace Morva::Engine
