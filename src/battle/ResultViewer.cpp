// The result screen's life, its data and its state machine; the drawing is in ResultViewerDraw.cpp.
#include "battle/ResultViewer.h"

#include "battle/BattlePlayerData.h"
#include "battle/BattleSequenceManager.h"
#include "battle/BattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Icon.h"
#include "data/resource/Window.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "field/FieldSeam.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Engine {

namespace {

using Info = ResultViewer::ResultWindowInfo;
using State = ResultViewer::ResultState;
using Ailments = Common::GameData::Hero::StatusAilments;

// Frames between two reveals.
constexpr float RevealFrames = 10;
// Frames the level-up texts stay before they close by themselves.
constexpr float LevelUpShowFrames = 120;
// Frames of the window and level-up window tweens, and of the new-item blink's half period.
constexpr int OpenFrames = 15;
constexpr float NewItemBlinkFrames = 30;

// Sums are made in 64 bits and held to the 32-bit range here, so a count or an EXP total stops at
// 2147483647 instead of wrapping.
constexpr std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// 5 % of a value in single precision, truncated toward zero.
std::int64_t fivePercent(std::int64_t value) {
    // A value of 19 gives 0 and 20 gives 1, which is why countUpExp raises its step to at least 1.
    return static_cast<std::int64_t>(static_cast<float>(value) * 0.05f);
}

} // namespace

// ---- Per-member data ----

namespace {

// Column k of the row, held to the table's columns.
std::int64_t tableAt(const Common::GameData::ExpTable* table, int row, std::int64_t column) {
    // Without a table every total reads as 0, so a level has no span and its gauge shows full.
    if (!table) return 0;
    const auto r = static_cast<std::size_t>(std::clamp(row, 0, Common::GameData::EXP_CURVES - 1));
    const auto c = static_cast<std::size_t>(std::clamp<std::int64_t>(column, 0, Common::GameData::EXP_COLUMNS - 1));
    return (*table)[r][c];
}

} // namespace

// Column k holds the total EXP at which level k + 2 begins, so level 1 has no column and begins at
// 0. With totals 10, 30, 60 in the first columns, level 3 begins at 30.
std::int64_t ResultViewer::CharacterLevelUpData::CurrentLevelNeedTotalExp() const {
    const std::int32_t level = CurrentLevel();
    return level < 2 ? 0 : tableAt(expTable, growthRate, std::int64_t(level) - 2);
}

std::int64_t ResultViewer::CharacterLevelUpData::NextLevelNeedExp() const {
    // The difference of two neighbouring totals: with 10, 30, 60, level 3 spans 60 - 30 = 30.
    return tableAt(expTable, growthRate, std::int64_t(CurrentLevel()) - 1) - CurrentLevelNeedTotalExp();
}

bool ResultViewer::CharacterLevelUpData::IsLevelMax() const {
    return CurrentLevel() >= Common::GameData::EXP_COLUMNS;
}

bool ResultViewer::CharacterLevelUpData::IsAddExp() const {
    // A fallen hero takes no EXP; a member without a player record counts as standing.
    const bool down = player && player->isStatusExactly(Ailments::DOWN);
    return !down && !IsLevelMax();
}

float ResultViewer::CharacterLevelUpData::gaugeParcent() const {
    if (IsLevelMax()) return 1;
    const std::int64_t span = NextLevelNeedExp();
    // A level without a span (a flat or falling table) counts as full.
    if (span <= 0) return 1;
    // Rounded down to whole percents, so the gauge cannot look full too early: 199 of 200 gives
    // 0.99, not 0.995.
    const double share = std::floor(static_cast<double>(CurrentExp()) / static_cast<double>(span) * 100) / 100;
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

// ---- Life ----

ResultViewer::ResultViewer(GameMain* owner, BattleSequenceManager* battle)
    : owner(owner), battle(battle), expTable(&Common::GameData::Party::expTable) {}

// The skins' images stay with the drawing service, as the battle screen's do: by the time the
// manager goes, the service may have been started anew and the ids name other images.
ResultViewer::~ResultViewer() = default;

// ---- Per battle ----

WindowDrawer ResultViewer::skinNamed(const std::string& name) {
    // A skin the catalog lacks gives a drawer with no record and image -1, and nothing is noted
    // for unloading.
    auto* skin = catalog ? catalog->getItemFromName<Common::Resource::Window>(name) : nullptr;
    if (!skin) return WindowDrawer(nullptr, -1);
    const int image = Graphics::LoadImage(skin->path, 0, 0);
    skinImages.push_back(image);
    return WindowDrawer(skin, image);
}

// The argument is a pointer to a member of the glossary, so one function can fetch different
// texts; without settings the text is empty.
std::string ResultViewer::glossary(std::string Common::Rom::Glossary::*text) const {
    return gameSettings ? gameSettings->glossary.*text : std::string();
}

void ResultViewer::LoadResourceData(Common::Catalog* catalogIn) {
    catalog = catalogIn;
    // The skins of the last battle go now; they stay usable until the next battle's load.
    for (int image : skinImages)
        if (image >= 0) Graphics::UnloadImage(image);
    skinImages.clear();
    // The painter's drawers point at the records in ownSkins, so it goes before they do.
    resultStatusWindowDrawer.reset();
    ownSkins.clear();

    resultWindowDrawer = skinNamed("battle_skilllist");
    resultButtonDrawer = skinNamed("battle_unselected");
    resultCursolDrawer = skinNamed("battle_selected");

    // Notes the id in skinImages so that the next load can unload it.
    auto image = [this](const std::string& path) {
        const int id = Graphics::LoadImage(path, 0, 0);
        skinImages.push_back(id);
        return id;
    };
    // The drawers are given the record's raw pointer, which stays good when ownSkins grows because
    // the record itself does not move.
    auto& gaugeSkin = ownSkins.emplace_back(std::make_unique<Common::Resource::Window>());
    gaugeSkin->left = gaugeSkin->right = gaugeSkin->top = gaugeSkin->bottom = 8;
    const GaugeDrawer gauge(WindowDrawer(gaugeSkin.get(), image("./res/battle/exp_panel.png")),
                            WindowDrawer(gaugeSkin.get(), image("./res/battle/exp_bar.png")),
                            WindowDrawer(gaugeSkin.get(), image("./res/battle/exp_bar_max.png")));
    auto& panelSkin = ownSkins.emplace_back(std::make_unique<Common::Resource::Window>());
    resultStatusWindowDrawer = std::make_unique<ResultStatusWindowDrawer>(
        WindowDrawer(panelSkin.get(), image("./res/battle/battle_status_bg.png")), gauge);

    auto* message = catalog ? catalog->getItemFromName<Common::Resource::Window>("battle_message") : nullptr;
    levelupWindowDrawer = WindowDrawer(message, image("./res/battle/lv_panel.png"));
    learnSkillWindowDrawer = WindowDrawer(message, image("./res/battle/skill_panel.png"));

    gameSettings = catalog ? catalog->getGameSettings() : nullptr;
    // The old id is simply overwritten, here and for result3dImageId below; unloading those two is
    // the work of ReleaseResourceData, which therefore belongs before the next load.
    systemIconImageId = -1;
    if (gameSettings && catalog)
        if (auto* sheet = catalog->getItemFromGuid<Common::Resource::Icon>(gameSettings->newItemIcon.guId))
            systemIconImageId = Graphics::LoadImage(sheet->path, 0, 0);

    // Without settings the new painter keeps its own labels, "Lv" and "EXP".
    if (gameSettings) {
        resultStatusWindowDrawer->LevelLabelText = gameSettings->glossary.battle_lv;
        resultStatusWindowDrawer->ExpLabelText = gameSettings->glossary.battle_exp;
    }

    result3dImageId = -1;
    // The page size sets how many kinds of item addDropItems hands over before it waits for a page
    // turn.
    if (isBattle2D()) {
        ItemPageDisplayCount = 6;
    } else {
        ItemPageDisplayCount = 12;
        result3dImageId = Graphics::LoadImage("./res/battle/result.png", 0, 0);
    }
}

// Frees the icons and the 3D picture but leaves the skins loaded. The ids go back to -1 and the
// table is emptied, so a second call unloads nothing twice.
void ResultViewer::ReleaseResourceData() {
    if (systemIconImageId >= 0) Graphics::UnloadImage(systemIconImageId);
    if (result3dImageId >= 0) Graphics::UnloadImage(result3dImageId);
    systemIconImageId = result3dImageId = -1;
    for (const auto& [item, id] : itemIconTable)
        if (id >= 0) Graphics::UnloadImage(id);
    itemIconTable.clear();
}

void ResultViewer::SetResultData(const Players& partyPlayer, int expIn, int moneyIn,
                                 const std::vector<Common::Rom::Item*>& items) {
    const Common::GameData::Party* party = battle ? battle->party : nullptr;
    // With no party there is no inventory to look in, and all drops then count as first finds.
    SetResultData(partyPlayer, expIn, moneyIn, items, party ? &party->itemDict : nullptr);
}

// Must run before the drops are handed over: whether an item is new is read from the inventory as
// it stands now, and addDropItems later changes that inventory.
void ResultViewer::SetResultData(const Players& partyPlayer, int expIn, int moneyIn,
                                 const std::vector<Common::Rom::Item*>& items,
                                 const Common::OrderedMap<Common::Guid, std::int32_t>* itemDictonary) {
    characterLevelUpData.clear();
    resultStatusDrawPosition.clear();
    resultStatusWindowSize.clear();
    for (BattlePlayerData* player : partyPlayer) {
        // A null player is left out of all three lists, so one index keeps naming the same member
        // in each.
        if (!player) continue;
        CharacterLevelUpData data;
        data.player = player;
        const Common::GameData::Hero* hero = player->player;
        data.startLevel = hero ? hero->level : 1;
        data.totalExp = hero ? hero->exp : 0;
        data.growthRate = hero ? hero->curve() : 2;
        data.expTable = expTable;
        data.resultStatus.Name = player->Name;
        // Equal levels mean no gain yet; gainLevel raises NextLevel alone, so the panel can show
        // both.
        data.resultStatus.CurrentLevel = data.resultStatus.NextLevel = data.startLevel;
        characterLevelUpData.push_back(std::move(data));

        resultStatusDrawPosition.push_back(player->statusWindowDrawPosition);
        Vector2 size = BattleViewer::StatusWindowSize;
        // The negative width makes the skin mirror in place, so the position needs no change.
        if (player->isCharacterImageReverse) size.x = -size.x;
        resultStatusWindowSize.push_back(size);
    }
    exp = expIn;
    money = moneyIn;

    dropItemCountTable.clear();
    dropItemFirstGetTable.clear();
    for (Common::Rom::Item* item : items) {
        if (!item) continue;
        // Repeated drops merge into one entry: three of the same item become one kind with a count
        // of 3, which takes one place on a page.
        if (std::int32_t* count = dropItemCountTable.find(item))
            *count = saturate(std::int64_t(*count) + 1);
        else
            dropItemCountTable.set(item, 1);
    }
    for (const auto& [item, count] : dropItemCountTable) {
        dropItemFirstGetTable.set(item, !itemDictonary || !itemDictonary->contains(item->guId));
        // An icon loaded earlier is reused until ReleaseResourceData; loading it again would lose
        // the old id.
        if (itemIconTable.contains(item) || !catalog) continue;
        if (auto* sheet = catalog->getItemFromGuid<Common::Resource::Icon>(item->icon.guId))
            itemIconTable.set(item, Graphics::LoadImage(sheet->path, 0, 0));
    }

    resultFrameCount = 0;
    itemNewIconAnimationFrameCount = 0;
    isItemNewIconVisible = false;
    countupExp = 0;
    // Pages count from 1 because addDropItems multiplies this by the page size to find the page's
    // end.
    itemPageCount = 1;
    processedDropItemIndex = 0;
    alphaForProcessDropItem = 1;
}

void ResultViewer::Start() {
    // With no flags set at all, addInfo does nothing; updateWindowOpen sets Title once the window
    // is open, and from then on parts can be added.
    resultWindowInfo.reset();
    resultWindowSizeTweener.Begin(Vector2(0, 0), ResultWindowSize, OpenFrames, 1, TweenStyle::Liner);
    ChangeResultState(State::WindowOpen);
}

// ---- The window's flags ----

bool ResultViewer::hasInfo(ResultWindowInfo flag) const {
    return resultWindowInfo && (static_cast<std::int32_t>(*resultWindowInfo) & static_cast<std::int32_t>(flag));
}

void ResultViewer::addInfo(ResultWindowInfo flag) {
    if (resultWindowInfo)
        resultWindowInfo = static_cast<Info>(static_cast<std::int32_t>(*resultWindowInfo) | static_cast<std::int32_t>(flag));
}

void ResultViewer::removeInfo(ResultWindowInfo flag) {
    if (resultWindowInfo)
        resultWindowInfo = static_cast<Info>(static_cast<std::int32_t>(*resultWindowInfo) & ~static_cast<std::int32_t>(flag));
}

// ---- The battle's services ----

bool ResultViewer::isDecideTriggered() {
    // The battle's host answers first when there is one; the keys are read directly otherwise.
    if (battle && battle->host) return battle->host->isDecideTriggered();
    return Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE);
}

bool ResultViewer::isBattle2D() {
    if (battle && battle->host) return battle->host->isBattle2D();
    // With neither a host nor a game the 2D layout is assumed.
    return !owner || owner->IsBattle2D();
}

FieldSeam* ResultViewer::fieldSeam() {
    // A field set directly wins over the game's map scene.
    if (field) return field;
    return owner && owner->mapScene ? static_cast<FieldSeam*>(owner->mapScene.get()) : nullptr;
}

void ResultViewer::playLevelUpSound() {
    if (owner) Audio::PlaySound(owner->se.levelup, 0, 1, 1);
}

// Reading the request clears it, so one press is reported once.
bool ResultViewer::takeCloseRequest() {
    const bool requested = clickedCloseButton;
    clickedCloseButton = false;
    return requested;
}

bool ResultViewer::buttonPressed() const {
    InputCore* input = Input::instance();
    if (!input || !input->isTouchDown(0)) return false;
    const Vector2 at = input->getTouchPos(0);
    const BrisalMath::Rectangle r = buttonRectangle();
    // Points exactly on the border do not count as inside.
    return at.x > r.x && at.x < r.x + r.width && at.y > r.y && at.y < r.y + r.height;
}

// ---- Per frame ----

void ResultViewer::ChangeResultState(ResultState nextResultState) {
    resultState = nextResultState;
    resultFrameCount = 0;
}

void ResultViewer::Update() {
    // Counted in 60ths of a second rather than in updates. The tweens step before the state does,
    // so a state sees a tween that ended in this very frame.
    resultFrameCount += GameMain::getRelativeParam60FPS();
    if (resultWindowSizeTweener.IsPlayTween) resultWindowSizeTweener.Update();
    if (levelupWindowSizeTweener.IsPlayTween) levelupWindowSizeTweener.Update();

    // One state step per update: a state entered here first acts on the next update.
    switch (resultState) {
    // These two have no step of their own; Start is what leads out of StartWait.
    case State::StartWait:
    case State::LearnSkill:
        break;
    case State::WindowOpen:
        updateWindowOpen();
        break;
    case State::Exp:
        if (resultFrameCount >= RevealFrames) {
            addInfo(Info::Exp);
            ChangeResultState(State::Money);
        }
        break;
    case State::Money:
        if (resultFrameCount >= RevealFrames) {
            addInfo(Info::Money);
            processedDropItemIndex = 0;
            ChangeResultState(State::Item);
        }
        break;
    case State::Item:
        updateItem();
        break;
    case State::InventoryMax:
        updateInventoryMax();
        break;
    case State::ItemNextPage:
        updateItemNextPage();
        break;
    case State::AddExp:
        updateAddExp();
        break;
    case State::LevelUpWindowOpen:
        updateLevelUpWindowOpen();
        break;
    case State::LevelUp:
        updateLevelUp();
        break;
    case State::LevelUpWindowClose:
        updateLevelUpWindowClose();
        break;
    case State::End:
        updateEnd();
        break;
    }

    // Refreshed after the state step, so EXP added in this update already shows in the gauge.
    for (CharacterLevelUpData& data : characterLevelUpData)
        data.resultStatus.GaugeParcent = data.gaugeParcent();
    // In InventoryMax the value goes 1, 0.9, 0.81 and rests at 0.25 from the 14th update; in other
    // states the gap to 1 shrinks by a tenth, so 0.25 becomes 0.325.
    const float a = alphaForProcessDropItem;
    // Per update, not per unit of time: the dimming is a fixed number of steps.
    alphaForProcessDropItem =
        resultState == State::InventoryMax ? std::max(0.25f, a * 0.9f) : 1 - 0.9f * (1 - a);
}

void ResultViewer::updateWindowOpen() {
    // The opening runs at twice the tween's pace.
    resultWindowSizeTweener.Update();
    if (resultWindowSizeTweener.IsPlayTween) return;
    resultWindowInfo = Info::Title;
    ChangeResultState(State::Exp);
}

void ResultViewer::updateItem() {
    if (resultFrameCount < RevealFrames) return;
    addInfo(Info::Item);
    addDropItems();
}

// Hands over the drops of the current page, picking up at processedDropItemIndex. It stops at the
// page's end or at an item that does not fit. With 8 kinds and pages of 6, the first page covers
// indices 0 to 5 and the second 6 and 7.
void ResultViewer::addDropItems() {
    Common::GameData::Party* party = battle ? battle->party : nullptr;
    const std::int64_t pageEnd = std::int64_t(itemPageCount) * ItemPageDisplayCount;
    while (processedDropItemIndex < pageEnd && processedDropItemIndex < dropItemKinds()) {
        const auto& [item, count] = *std::next(dropItemCountTable.begin(), processedDropItemIndex);
        // Advanced before the outcome is known, so the return from InventoryMax goes on with the
        // next item and does not offer this one again.
        processedDropItemIndex += 1;
        // Without a party the items are just counted through, so the screen still reaches its end.
        if (!party) continue;
        // An item already held needs no free slot; the slot test matters for a new kind.
        if (party->GetItemNum(item->guId, false) != 0 || party->checkInventoryEmptyNum() > 0) {
            party->AddItem(item->guId, count);
            continue;
        }
        FieldSeam* f = fieldSeam();
        if (!f) {
            Platform::Log::warning("Result: no field to take " + item->name + "; it is left out");
            continue;
        }
        // Leaving the loop here keeps it to one trash window at a time; the rest of the page
        // waits.
        f->ShowTrashWindow(item->guId, count);
        ChangeResultState(State::InventoryMax);
        return;
    }
    // Reached when the page is done: kinds beyond its end ask for a page turn, else the EXP count
    // begins.
    if (dropItemKinds() > pageEnd) {
        addInfo(Info::NextButton);
        ChangeResultState(State::ItemNextPage);
    } else {
        ChangeResultState(State::AddExp);
    }
}

void ResultViewer::updateInventoryMax() {
    FieldSeam* f = fieldSeam();
    // Waits while the trash window is up. Going back to Item waits the reveal delay once more
    // before the next item is tried.
    if (f && f->IsTrashVisible()) return;
    ChangeResultState(State::Item);
}

void ResultViewer::advanceNewItemBlink() {
    itemNewIconAnimationFrameCount += GameMain::getRelativeParam60FPS();
    if (itemNewIconAnimationFrameCount < NewItemBlinkFrames) return;
    // The excess over 30 frames is dropped, so a long frame flips the icon once at most.
    itemNewIconAnimationFrameCount = 0;
    isItemNewIconVisible = !isItemNewIconVisible;
}

void ResultViewer::updateItemNextPage() {
    advanceNewItemBlink();
    // A press on the button turns the page as decide does (the 3D layout has no button).
    const bool pressed = isBattle2D() && hasInfo(Info::NextButton) && buttonPressed();
    if (!isDecideTriggered() && !pressed) return;
    // One more page moves the end that addDropItems works up to; the index itself stays where it
    // stopped.
    itemPageCount += 1;
    removeInfo(Info::NextButton);
    ChangeResultState(State::Item);
}

void ResultViewer::updateAddExp() {
    const bool anyTakes = std::any_of(characterLevelUpData.begin(), characterLevelUpData.end(),
                                      [](const CharacterLevelUpData& d) { return d.IsAddExp(); });
    // Ends when all EXP is counted, or at once when no member can take any, as when the whole
    // party is down or at the highest level.
    if (countupExp >= exp || !anyTakes) {
        addInfo(Info::CloseButton);
        cursolColor.setColor(ColorValue{255, 255, 255, 255}, ColorValue{255, 255, 255, 0}, 30);
        ChangeResultState(State::End);
        return;
    }
    // False means no level was gained, so the state stays and the next update adds the next step.
    if (!countUpExp()) return;
    levelupWindowSizeTweener.Begin(0.0f, 1.0f, OpenFrames, 1, TweenStyle::Liner);
    playLevelUpSound();
    ChangeResultState(State::LevelUpWindowOpen);
}

// Adds one step of EXP to the members that can take it and tells whether a level was gained. Up to
// 100 EXP the step is 1. Above that it is the least of four bounds: 5 % of the whole, what is left
// to count, 5 % of the shortest level span, and the least that a member lacks for its next level.
bool ResultViewer::countUpExp() {
    std::int64_t s = 1;
    if (exp > 100) {
        const std::int64_t a = fivePercent(exp);
        const std::int64_t b = std::int64_t(exp) - countupExp;
        std::int64_t c = std::numeric_limits<std::int64_t>::max(), d = c;
        for (const CharacterLevelUpData& data : characterLevelUpData) {
            if (!data.IsAddExp()) continue;
            c = std::min(c, fivePercent(data.NextLevelNeedExp()));
            d = std::min(d, data.NextLevelNeedExp() + data.CurrentLevelNeedTotalExp() - data.totalExp);
        }
        // With 1000 EXP, 980 counted, a span of 400 and 300 lacking, the bounds are 50, 20, 20 and
        // 300, so the step is 20. The last bound stops the count at a level's threshold, so levels
        // are gained one by one.
        s = std::max<std::int64_t>(1, std::min({a, b, c, d}));
    }
    countupExp = saturate(std::int64_t(countupExp) + s);

    bool gained = false;
    // The step is not shared out: a member that can take EXP gets all of it. The loop runs on
    // after a gain, so members reaching a level in the same step share one level-up window.
    for (CharacterLevelUpData& data : characterLevelUpData) {
        if (!data.IsAddExp()) continue;
        data.totalExp = saturate(std::int64_t(data.totalExp) + s);
        if (data.CurrentExp() < data.NextLevelNeedExp()) continue;
        gainLevel(data);
        gained = true;
    }
    return gained;
}

// Raises a member by one level and gathers the skills to announce. It must run once per level,
// since skills are matched by the exact level and a skipped one would go unannounced.
void ResultViewer::gainLevel(CharacterLevelUpData& data) {
    data.onLevelUpEffect = true;
    data.onLevelUpText = false;
    // Raised first, because the panel's level and the skill search below both read CurrentLevel().
    data.upLevel += 1;
    data.resultStatus.NextLevel = data.CurrentLevel();

    // Holds the skills of this level alone; displayedSkills is what remembers those of earlier
    // ones.
    data.learnSkills.clear();
    const Common::GameData::Hero* hero = data.player ? data.player->player : nullptr;
    if (hero && hero->rom) {
        std::vector<Common::Guid> announced;
        for (const auto& entry : hero->rom->skillLearnLevelsList) {
            if (entry.level != data.CurrentLevel() || data.displayedSkills.contains(entry.skill)) continue;
            announced.push_back(entry.skill);
            // A skill the catalog lacks is not announced, but counts as announced.
            if (auto* skill = catalog ? catalog->getItemFromGuid<Common::Rom::Skill>(entry.skill) : nullptr)
                data.learnSkills.push_back(skill->name);
        }
        data.displayedSkills.insert(announced.begin(), announced.end());
    }
    if (data.player) data.player->ChangeEmotion(BattlePlayerData::FaceType::FACE_SMILE);
}

void ResultViewer::updateLevelUpWindowOpen() {
    if (levelupWindowSizeTweener.IsPlayTween) return;
    // Set for all members, gained or not; gainLevel marked just those who gained with
    // onLevelUpEffect.
    for (CharacterLevelUpData& data : characterLevelUpData)
        data.onLevelUpText = true;
    ChangeResultState(State::LevelUp);
}

void ResultViewer::updateLevelUp() {
    // The texts close after 120 frames, or sooner on decide.
    if (resultFrameCount < LevelUpShowFrames && !isDecideTriggered()) return;
    for (CharacterLevelUpData& data : characterLevelUpData)
        data.onLevelUpText = false;
    levelupWindowSizeTweener.Begin(0.0f, OpenFrames, 1, TweenStyle::Liner);
    ChangeResultState(State::LevelUpWindowClose);
}

void ResultViewer::updateLevelUpWindowClose() {
    if (levelupWindowSizeTweener.IsPlayTween) return;
    // Cleared after the window has closed, so the mark lasts through the closing tween.
    for (CharacterLevelUpData& data : characterLevelUpData)
        data.onLevelUpEffect = false;
    // Back to counting from where countupExp stands; a further gain goes through the same window
    // states again.
    ChangeResultState(State::AddExp);
}

void ResultViewer::updateEnd() {
    advanceNewItemBlink();
    cursolColor.update();
    // The state stays at End; the press is kept as a request until takeCloseRequest collects it.
    // The decide key is not read here.
    if (isBattle2D() && hasInfo(Info::CloseButton) && buttonPressed()) clickedCloseButton = true;
}

} // namespace Morva::Engine
