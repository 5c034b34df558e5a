// The 2D battle screen's life, resources, battle start, frame update, windows, effects and icon
// animations; its drawing is in BattleViewerDraw.cpp.
#include "battle/BattleViewer.h"

#include "battle/MonsterFormation.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Window.h"
#include "data/rom/Effect.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <algorithm>

namespace Morva::Engine {

using Common::Rom::Effect;

namespace {

// Takes the leading monsters, at most FormationSpots of them. The min keeps the end iterator
// inside the vector when fewer are present; monsters past that count are left out of the group.
BattleViewerHooks::Monsters formationGroup(const BattleViewerHooks::Monsters& monsters) {
    return {monsters.begin(), monsters.begin() + std::min(monsters.size(), BattleViewer::FormationSpots)};
}

} // namespace

// Catalog names of the icon effects, in the same order as iconHolders(). LoadResourceData pairs
// the two by index, so a change of order here needs the same change there.
const std::array<const char*, 17> BattleViewer::IconEffectNames{
    "atk_up",   "def_up",   "mag_up",    "agi_up",      "hit_up",   "avoid_up",
    "atk_down", "def_down", "mag_down",  "agi_down",    "hit_down", "avoid_down",
    "Sleep",    "Poison",   "Confusion", "Fascination", "Paralysis"};

// ---- Life ----

BattleViewer::BattleViewer(GameMain* owner)
    : game(owner), blinker(White, ColorValue{255, 255, 255, 0}, 20),
      m_VrCameraData(std::make_unique<BrisalVr::VrCameraData>()) {}

BattleViewer::~BattleViewer() = default;

// Entry k is the holder for IconEffectNames[k]. The pointers refer to members of this viewer, so
// the array owns nothing.
std::array<EffectDrawer*, 17> BattleViewer::iconHolders() {
    return {&powerUpEffectDrawer,           &vitalityUpEffectDrawer,     &magicUpEffectDrawer,
            &speedUpEffectDrawer,           &dexterityUpEffectDrawer,    &evationUpEffectDrawer,
            &powerDownEffectDrawer,         &vitalityDownEffectDrawer,   &magicDownEffectDrawer,
            &speedDownEffectDrawer,         &dexterityDownEffectDrawer,  &evationDownEffectDrawer,
            &sleepStatusEffectDrawer,       &poisonStatusEffectDrawer,   &confusionStatusEffectDrawer,
            &fascinationStatusEffectDrawer, &paralysisStatusEffectDrawer};
}

// ---- Resources ----

int BattleViewer::loadImage(const std::string& path) {
    const int id = Graphics::LoadImage(path, 0, 0);
    // Every load gets its own entry, even for a path loaded before, so loads and unloads stay
    // balanced. A negative id is stored too and is skipped on release.
    loadedImages.push_back(id);
    return id;
}

int BattleViewer::loadImageDiv(const std::string& path, int divX, int divY) {
    const int id = Graphics::LoadImageDiv(path, divX, divY);
    loadedImages.push_back(id);
    return id;
}

// Yields a drawer with no skin and image id -1 when there is no catalog or no window of that name,
// and then loads no image. Each successful call loads the picture again, so three drawers using
// "battle_selected" add three entries to loadedImages.
WindowDrawer BattleViewer::skinNamed(const std::string& name) {
    auto* skin = catalog ? catalog->getItemFromName<Common::Resource::Window>(name) : nullptr;
    if (!skin) return WindowDrawer(nullptr, -1);
    return WindowDrawer(skin, loadImage(skin->path));
}

void BattleViewer::LoadResourceData(Common::Catalog* catalogIn,
                                    const Common::Rom::GameSettings* gameSettings) {
    // What the previous battle still holds goes first, so that its images are not left loaded.
    ReleaseResourceData();
    // Must be set before the first skinNamed call, which looks windows up through this member.
    catalog = catalogIn;
    const Common::Rom::Glossary* glossary = gameSettings ? &gameSettings->glossary : nullptr;
    // Missing settings count as the classic layout.
    const bool classic =
        !gameSettings || gameSettings->battleType == Common::Rom::GameSettings::BattleType::CLASSIC;

    windowDrawer = skinNamed("battle_message");

    const int frameImage = loadImage("./res/battle/battle_status_bg.png");
    // The drawer below receives only a raw pointer to this Window, so the viewer owns it and must
    // keep it for as long as the drawer uses it.
    statusFrameSkin = std::make_unique<Common::Resource::Window>();
    battleStatusWindowDrawer =
        std::make_unique<BattleStatusWindowDrawer>(WindowDrawer(statusFrameSkin.get(), frameImage));
    if (glossary) {
        battleStatusWindowDrawer->HPLabelText = glossary->hp;
        battleStatusWindowDrawer->MPLabelText = glossary->mp;
    }

    commandTargetSelector.bind(game, nullptr);
    // Has to come before the choice windows, since their constructors are handed this drawer.
    textDrawer = TextDrawer(1);

    skillSelectWindowDrawer =
        std::make_unique<ChoiceWindowDrawer>(game, skinNamed("battle_skilllist"), textDrawer, 6, 2, 1);
    itemSelectWindowDrawer =
        std::make_unique<ChoiceWindowDrawer>(game, skinNamed("battle_skilllist"), textDrawer, 6, 2, 1);
    skillSelectWindowDrawer->CursorDrawer = skinNamed("battle_selected");
    itemSelectWindowDrawer->CursorDrawer = skinNamed("battle_selected");

    // Outside the classic layout the command window has neither a frame skin nor a frame image,
    // and its text turns from black to white and gets smaller.
    battleCommandChoiceWindowDrawer = std::make_unique<ChoiceWindowDrawer>(
        game, classic ? skinNamed("battle_command") : WindowDrawer(nullptr, -1), textDrawer, 5, 1, 0);
    ChoiceWindowDrawer& command = *battleCommandChoiceWindowDrawer;
    command.CursorDrawer = skinNamed("battle_selected");
    command.EnableItemTextColor = classic ? Black : White;
    command.ItemTextScale = classic ? 0.9f : 0.75f;
    command.RowSpaceMarginPixel = 1;
    command.ChoiceItemIconPositionOffset = Vector2(8, 0);
    command.ChoiceItemTextPositionOffset = Vector2(40, 0);

    // The command window gets item backgrounds only in the classic layout, while the skill and
    // item lists have them in both.
    if (classic) command.ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");
    skillSelectWindowDrawer->ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");
    itemSelectWindowDrawer->ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");

    // Both lists share this layout. Settings for one list alone come after the loop.
    for (ChoiceWindowDrawer* list : {skillSelectWindowDrawer.get(), itemSelectWindowDrawer.get()}) {
        list->RowSpaceMarginPixel = 1;
        list->ColumnSpaceMarginPixel = 4;
        list->IsDisplayPageIcon = true;
        list->ChoiceItemTextPositionOffset = Vector2(32, 0);
        list->TextAreaSize = Vector2(625, 75);
        list->WindowFrameThickness = 2;
        list->PageIconMarginPixel = 8;
        list->CancelButtonHeight = 48;
        if (glossary) list->CancelButtonText = glossary->battle_cancel;
    }
    if (glossary) {
        skillSelectWindowDrawer->ItemNoneText = glossary->noSkill;
        itemSelectWindowDrawer->ItemNoneText = glossary->noItem;
    }
    itemSelectWindowDrawer->ChoiceItemNumberPositionOffset = Vector2(-8, 0);
    itemSelectWindowDrawer->ItemTextScale = 0.9f;

    damageNumberImageId = loadImageDiv("./res/battle/battle_number.png", 1, 10);
    serifImageId = loadImage("./res/battle/battle_needle.png");
    // SetBattleEffect and CreateEffectDrawer look effects up through this pointer during the
    // battle, so the catalog must outlive that use.
    effectCatalog = catalog;

    const std::array<EffectDrawer*, 17> holders = iconHolders();
    // A missing catalog or effect loads null into the holder. The rom kept in each holder later
    // serves as the template from which the fighters' own icon drawers are made.
    for (std::size_t k = 0; k < holders.size(); ++k)
        holders[k]->load(catalog ? catalog->getItemFromName<Effect>(IconEffectNames[k]) : nullptr, catalog);
    for (EffectDrawer* holder : holders)
        holder->initialize();
}

// LoadResourceData calls this first, so it must also work before anything was loaded, which is why
// the window drawers are tested for null. The drawer objects themselves stay; only what they hold
// is released.
void BattleViewer::ReleaseResourceData() {
    if (battleStatusWindowDrawer) battleStatusWindowDrawer->Release();
    for (ChoiceWindowDrawer* list :
         {battleCommandChoiceWindowDrawer.get(), skillSelectWindowDrawer.get(), itemSelectWindowDrawer.get()})
        if (list) {
            list->Release();
            // Given back: a second release must not give it back again.
            list->PageIconId = -1;
        }
    // Each load is given back once; the list empties, so a second release gives back nothing.
    for (int& image : loadedImages) {
        if (image >= 0) Graphics::UnloadImage(image);
        image = -1;
    }
    loadedImages.clear();
    // Both images were also in loadedImages and are unloaded by now, so these ids must not be used
    // again.
    damageNumberImageId = serifImageId = -1;
    playerEffectDrawer.finalize();
    monsterEffectDrawer.finalize();
    for (EffectDrawer* holder : iconHolders())
        holder->finalize();
}

// ---- Per battle ----

void BattleViewer::BattleStart(const Players& playerData, const Monsters& enemyMonsterData) {
    // The index decides the place on screen, and a null entry still uses up its place: with hero,
    // null, hero, the second hero stands at place 2, not 1.
    for (std::size_t i = 0; i < playerData.size(); ++i) {
        BattlePlayerData* hero = playerData[i];
        if (!hero) continue;
        const int place = static_cast<int>(i);
        hero->statusWindowDrawPosition = statusWindowPosition(place);
        hero->characterImageSize = CharacterImageSize;
        hero->characterImagePosition = characterImagePosition(place);
        // Effects and damage numbers for a hero both appear at the centre of the status window.
        hero->EffectPosition = hero->DamageTextPosition =
            hero->statusWindowDrawPosition + StatusWindowSize / 2;
    }
    // The group is a copied list, but its entries are pointers to the caller's monsters. Only the
    // first FormationSpots monsters are arranged.
    MonsterFormation::arrange(formationGroup(enemyMonsterData));
    displayWindow = WindowType::None;
    prevSelectedMonster = nullptr;
    displayMessageText.clear();
}

// Starts two tweens of equal length, so the monsters shrink from 1.2 to normal size while the
// colour goes from alpha 0 to White. Update moves both forward.
void BattleViewer::beginOpening() {
    openingMonsterScaleTweener.Begin(1.2f, 1.0f, 30, 1, TweenStyle::Liner);
    openingColorTweener.Begin(ColorValue{255, 255, 255, 0}, White, 30, 1, TweenStyle::Liner);
}

Platform::Routine BattleViewer::SetBackGround(Common::Guid) {
    co_return;
}

void BattleViewer::SetupVrCameraData(bool) {}

BrisalVr::VrCameraData* BattleViewer::GetVrCameraData() {
    return nullptr;
}

// ---- The frame ----

void BattleViewer::Update(const Players& playerData, const Monsters& enemyMonsterData) {
    const float step = FrameStep::relative60FPS();
    viewerTimer += step;
    blinker.update();
    choiceWindowCursolColor.update();

    tweenBattleCommandWindowScale.Update();
    messageWindowPosition.Update();
    openingMonsterScaleTweener.Update();
    openingColorTweener.Update();

    // An effect that has ended is left alone until SetBattleEffect starts it again.
    if (!playerEffectDrawer.isEndPlaying) playerEffectDrawer.update(true, -1);
    if (!monsterEffectDrawer.isEndPlaying) monsterEffectDrawer.update(true, -1);

    // Alpha is not held to 0 .. 1: a fade ends a little past its end.
    for (BattleEnemyData* monster : fadeoutEnemyList)
        monster->imageAlpha -= FadeStep * step;
    // The fade lists hold raw pointers that are read every frame, so a monster must stay alive
    // until its alpha reaches the limit and it is dropped here or from the fade-in list.
    std::erase_if(fadeoutEnemyList, [](const BattleEnemyData* m) { return m->imageAlpha <= 0; });
    for (BattleEnemyData* monster : fadeinEnemyList)
        monster->imageAlpha += FadeStep * step;
    std::erase_if(fadeinEnemyList, [](const BattleEnemyData* m) { return m->imageAlpha >= 1; });

    cycleIcons(playerData, enemyMonsterData);
}

// Gives null for an index outside the list. This covers an empty list with index 0, the state
// rebuildIcons leaves for a fighter without icons of that kind.
EffectDrawer* BattleViewer::currentOf(const EffectDrawers& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get()
                                                               : nullptr;
}

// Works in three passes whose order matters: step the showing icons, move fighters on from
// finished ones, then rewind the finished ones. Rewinding earlier could clear the end mark before
// a second fighter sharing the drawer had moved on.
void BattleViewer::cycleIcons(const Players& playerData, const Monsters& enemyMonsterData) {
    std::vector<BattleCharacterBase*> fighters(playerData.begin(), playerData.end());
    fighters.insert(fighters.end(), enemyMonsterData.begin(), enemyMonsterData.end());

    // Each animation that shows now, once, even when two fighters share one.
    std::vector<EffectDrawer*> playing;
    for (BattleCharacterBase* c : fighters) {
        if (!c) continue;
        for (EffectDrawer* e : {currentOf(c->positiveEffectDrawers, c->positiveEffectIndex),
                                currentOf(c->negativeEffectDrawers, c->negativeEffectIndex),
                                currentOf(c->statusEffectDrawers, c->statusEffectIndex)})
            if (e && std::find(playing.begin(), playing.end(), e) == playing.end()) playing.push_back(e);
    }
    // Going through the collected list steps a shared drawer once per frame rather than once per
    // fighter.
    for (EffectDrawer* e : playing)
        e->update(true, -1);

    // An icon that has played to its end hands over to the next of its list.
    auto advance = [](const EffectDrawers& list, int& index) {
        const int n = static_cast<int>(list.size());
        if (index < 0 || index >= n || !list[static_cast<std::size_t>(index)]->isEndPlaying) return;
        // Wraps round: with three icons, index 2 goes to 0. A single icon gives (0 + 1) % 1 = 0
        // and so plays again.
        index = (index + 1) % n;
    };
    for (BattleCharacterBase* c : fighters) {
        if (!c) continue;
        advance(c->positiveEffectDrawers, c->positiveEffectIndex);
        advance(c->negativeEffectDrawers, c->negativeEffectIndex);
        advance(c->statusEffectDrawers, c->statusEffectIndex);
    }
    for (EffectDrawer* e : playing)
        if (e->isEndPlaying) {
            // Rewound now so that the icon is ready when its turn comes round again, or at once if
            // it is the only one in its list. The update after it moves the fresh animation to its
            // first state within this same frame.
            e->initialize();
            e->update(true, -1);
        }
}

// ---- Windows ----

void BattleViewer::OpenWindow(WindowType windowType) {
    // Asking for the window already open does nothing, so its opening animation and cursor colour
    // do not start over.
    if (windowType == displayWindow) return;
    // The command window unfolds vertically, from a fifth of its height to full height, with its
    // width unchanged.
    if (windowType == WindowType::PlayerCommandWindow)
        tweenBattleCommandWindowScale.Begin(Vector2(1, 0.2f), Vector2(1, 1), 7, 1, TweenStyle::Liner);
    if (windowType == WindowType::PlayerCommandWindow || windowType == WindowType::SkillListWindow ||
        windowType == WindowType::ItemListWindow)
        choiceWindowCursolColor.setColor(White, ColorValue{255, 255, 255, 128}, 30);
    displayWindow = windowType;
}

void BattleViewer::CloseWindow() {
    // Slides the message out to the right from where it is, as this Begin gets no start position.
    // On a screen 960 wide the target is 1440. The window type becomes None at once, while the
    // tween runs on in Update.
    if (displayWindow == WindowType::MessageWindow)
        messageWindowPosition.Begin(Vector2(1.5f * static_cast<float>(Graphics::ScreenWidth()), 0), 15, 1,
                                    TweenStyle::Liner);
    displayWindow = WindowType::None;
}

// Sets the window type directly instead of through OpenWindow, so each new message slides in again
// even when a message window is already open.
void BattleViewer::SetDisplayMessage(const std::string& text, WindowType windowType) {
    displayWindow = windowType;
    displayMessageText = text;
    const float half = static_cast<float>(Graphics::ScreenWidth() / 2);
    // On a screen 960 wide the message travels from x = -480 to x = 480, the middle of the screen.
    messageWindowPosition.Begin(Vector2(-half, 0), Vector2(half, 0), 15, 1, TweenStyle::Liner);
}

// ---- Damage texts ----

void BattleViewer::SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& damageTextInfo) {
    // Replaces the previous texts; nothing is appended.
    damageTextList = damageTextInfo;
}

// ---- Fades ----

void BattleViewer::AddFadeOutCharacter(BattleEnemyData* enemyMonster) {
    // Null is ignored, but duplicates are not filtered: a monster added twice loses alpha twice
    // per frame.
    if (enemyMonster) fadeoutEnemyList.push_back(enemyMonster);
}

void BattleViewer::AddFadeInCharacter(BattleCharacterBase* character) {
    // The cast drops null and characters that are not enemies, so only monsters fade in.
    if (auto* monster = dynamic_cast<BattleEnemyData*>(character)) fadeinEnemyList.push_back(monster);
}

// ---- Effects ----

void BattleViewer::SetBattleEffect(EffectDrawer& effectDrawer, const Common::Guid& guid,
                                   BattleCharacterBase*) {
    // Loads only when the drawer holds no effect or a different one; repeating the same effect
    // just restarts it. The old effect is finalized before its rom is replaced. An unknown guid
    // loads null, so the next call looks it up again.
    if (!effectDrawer.rom || effectDrawer.rom->guId != guid) {
        const Effect* rom = effectCatalog ? effectCatalog->getItemFromGuid<Effect>(guid) : nullptr;
        effectDrawer.finalize();
        effectDrawer.load(rom, effectCatalog);
    }
    effectDrawer.initialize();
}

// One drawer serves all player targets. Calling this for three targets with the same guid restarts
// the one animation each time and collects three targets, which stay listed until
// ClearEffectDrawTargets.
void BattleViewer::SetBattlePlayerEffect(const Common::Guid& guid, BattleCharacterBase* target) {
    SetBattleEffect(playerEffectDrawer, guid, target);
    effectDrawTargetPlayerList.push_back(target);
}

void BattleViewer::SetBattleMonsterEffect(const Common::Guid& guid, BattleCharacterBase* target) {
    SetBattleEffect(monsterEffectDrawer, guid, target);
    effectDrawTargetMonsterList.push_back(target);
}

// Only forgets the targets; the two effect drawers keep their effect and play state.
void BattleViewer::ClearEffectDrawTargets() {
    effectDrawTargetPlayerList.clear();
    effectDrawTargetMonsterList.clear();
}

// ---- Icon animations ----

std::shared_ptr<EffectDrawer> BattleViewer::CreateEffectDrawer(const Effect* rom) {
    // Each icon gets a drawer of its own, so fighters with the same effect keep separate timing.
    // The update at the end moves it past its initial state before it is first shown.
    auto drawer = std::make_shared<EffectDrawer>();
    drawer->load(rom, effectCatalog);
    drawer->initialize();
    drawer->update(true, -1);
    return drawer;
}

// Builds one icon for each stat raised above zero, in row order, which is also the order
// cycleIcons shows them in. With power at 10 and magic at -5, this list holds only the power icon
// and the negative list only the magic one.
BattleViewer::EffectDrawers BattleViewer::GetPositiveEnhanceEffects(const BattleCharacterBase& c) {
    EffectDrawers out;
    const std::pair<int, EffectDrawer*> rows[] = {
        {c.PowerEnhancement, &powerUpEffectDrawer},         {c.VitalityEnhancement, &vitalityUpEffectDrawer},
        {c.MagicEnhancement, &magicUpEffectDrawer},         {c.SpeedEnhancement, &speedUpEffectDrawer},
        {c.DexterityEnhancement, &dexterityUpEffectDrawer}, {c.EvationEnhancement, &evationUpEffectDrawer}};
    for (const auto& [value, holder] : rows)
        if (value > 0) out.push_back(CreateEffectDrawer(holder->rom));
    return out;
}

BattleViewer::EffectDrawers BattleViewer::GetNegativeEnhanceEffects(const BattleCharacterBase& c) {
    EffectDrawers out;
    const std::pair<int, EffectDrawer*> rows[] = {{c.PowerEnhancement, &powerDownEffectDrawer},
                                                  {c.VitalityEnhancement, &vitalityDownEffectDrawer},
                                                  {c.MagicEnhancement, &magicDownEffectDrawer},
                                                  {c.SpeedEnhancement, &speedDownEffectDrawer},
                                                  {c.DexterityEnhancement, &dexterityDownEffectDrawer},
                                                  {c.EvationEnhancement, &evationDownEffectDrawer}};
    // Zero fits neither this test nor the positive one, so an unchanged stat has no icon and no
    // stat is in both lists.
    for (const auto& [value, holder] : rows)
        if (value < 0) out.push_back(CreateEffectDrawer(holder->rom));
    return out;
}

BattleViewer::EffectDrawers BattleViewer::GetStatusEffect(const BattleCharacterBase& c) {
    EffectDrawers out;
    const std::pair<StatusAilments, EffectDrawer*> rows[] = {
        {StatusAilments::SLEEP, &sleepStatusEffectDrawer},
        {StatusAilments::POISON, &poisonStatusEffectDrawer},
        {StatusAilments::CONFUSION, &confusionStatusEffectDrawer},
        {StatusAilments::FASCINATION, &fascinationStatusEffectDrawer},
        {StatusAilments::PARALYSIS, &paralysisStatusEffectDrawer}};
    // Each ailment is tested separately, so a fighter with poison and paralysis gets two icons
    // that take turns.
    for (const auto& [flag, holder] : rows)
        if (c.hasStatus(flag)) out.push_back(CreateEffectDrawer(holder->rom));
    return out;
}

namespace {

// Finalizes the old drawers before the assignments drop them, then builds all three lists from the
// fighter's present values. The indices go back to 0 because an old one could lie past the end of
// a shorter list.
void rebuildIcons(BattleViewer& viewer, BattleCharacterBase& c) {
    for (auto* list : {&c.positiveEffectDrawers, &c.negativeEffectDrawers, &c.statusEffectDrawers})
        for (const auto& e : *list)
            if (e) e->finalize();
    c.positiveEffectDrawers = viewer.GetPositiveEnhanceEffects(c);
    c.negativeEffectDrawers = viewer.GetNegativeEnhanceEffects(c);
    c.statusEffectDrawers = viewer.GetStatusEffect(c);
    c.positiveEffectIndex = c.negativeEffectIndex = c.statusEffectIndex = 0;
}

} // namespace

// The icons are a snapshot, so this has to be called again after the player's enhancements or
// ailments change. Null is ignored.
void BattleViewer::SetPlayerStatusEffect(BattlePlayerData* player) {
    if (player) rebuildIcons(*this, *player);
}

void BattleViewer::SetMonsterStatusEffect(BattleEnemyData* monster) {
    if (monster) rebuildIcons(*this, *monster);
}

// ---- Layout ----

BattleViewer::Vector2 BattleViewer::GetMonsterDrawPosition(const BattleEnemyData& monster) {
    return MonsterFormation::GetMonsterDrawPosition(monster);
}

// Up to three enemies are drawn at full size wherever they stand. From four on, depth counts: a
// monster at BackLeft gets 0.6 among five enemies but 1.0 among three.
float BattleViewer::GetMonsterDrawScale(const BattleEnemyData& monster, int enemyCount) {
    using Spot = BattleEnemyData::MonsterArrangementType;
    if (enemyCount < 4) return 1.0f;
    switch (monster.arrangmentType) {
    case Spot::MiddleCenter:
    case Spot::MiddleLeft:
    case Spot::MiddleRight:
        return 0.8f;
    case Spot::BackCenter:
    case Spot::BackLeft:
    case Spot::BackRight:
        return 0.6f;
    default:
        return 1.0f;
    }
}

BattleViewer::Rectangle BattleViewer::GetMonsterDrawRect(const BattleEnemyData& monster, float scale) {
    // A monster without a picture has no size to place.
    const int w = monster.imageId >= 0 ? Graphics::GetImageWidth(monster.imageId) : 0;
    const int h = monster.imageId >= 0 ? Graphics::GetImageHeight(monster.imageId) : 0;
    const Vector2 spot = GetMonsterDrawPosition(monster);
    // Centres the scaled picture on the monster's spot and cuts the results to whole pixels. A 101
    // by 80 picture at scale 0.8 on spot (200, 150) gives x = 200 - 50 * 0.8 = 160, y = 150 - 40 *
    // 0.8 = 118, width 80 and height 64.
    return Rectangle(static_cast<float>(truncToInt(spot.x - static_cast<float>(w / 2) * scale)),
                     static_cast<float>(truncToInt(spot.y - static_cast<float>(h / 2) * scale)),
                     static_cast<float>(truncToInt(static_cast<float>(w) * scale)),
                     static_cast<float>(truncToInt(static_cast<float>(h) * scale)));
}

// Even places go to the left edge and odd ones to the right; the first two sit just above
// mid-screen, the next two at the bottom. With a 960 by 640 screen and a 300 by 100 window, place
// 0 is at (0, 220) and place 3 at (660, 540).
BattleViewer::Vector2 BattleViewer::statusWindowPosition(int i) {
    const int w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    // A party has at most four heroes; any further one shares the last row.
    const int side = i % 2, row = std::min(i / 2, 1);
    return Vector2(static_cast<float>(w * side - side * static_cast<int>(StatusWindowSize.x)),
                   static_cast<float>(h / (2 - row) - static_cast<int>(StatusWindowSize.y)));
}

// Shares the left edge and the bottom line of the hero's status window. Only the height differs,
// so a taller picture rises further above that line. The row rule must stay the same as in
// statusWindowPosition.
BattleViewer::Vector2 BattleViewer::characterImagePosition(int i) {
    const int row = std::min(i / 2, 1);
    return Vector2(statusWindowPosition(i).x, static_cast<float>(Graphics::ScreenHeight() / (2 - row) -
                                                                 static_cast<int>(CharacterImageSize.y)));
}

BattleViewer::Vector2 BattleViewer::commandWindowSize(int itemCount) {
    // Five items still fit the normal height; the sixth switches to the tall one.
    return Vector2(CommandWindowWidth, itemCount > 5 ? CommandWindowTallHeight : CommandWindowHeight);
}

} // namespace Morva::Engine
