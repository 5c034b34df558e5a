#pragma once
// The 2D battle screen: what a battle of the classic type shows on the 960 x 540 canvas. The
// monsters stand on a fixed formation chosen by their number (MonsterFormation), the heroes'
// pictures and status panels at the screen's sides; it draws the battle windows (the message
// line, the command menu with its balloon tail, the skill and item lists, the target prompt), the
// effect animations of actions on either side, the looping buff, debuff and ailment icons, the
// bouncing damage numbers and the monsters' fades. It loads and releases the window skins, fixed
// images and icon effects the windows use. The 3D stage derives from it and keeps its seven
// virtual operations' slots. Main thread only.
//
// Sections: life; the seven virtual operations; per battle; windows; damage texts; fades;
// effects; icon animations; layout; state.
//
// Ownership: the viewer owns its painters, blinkers, tweens, effect players and lists, and the
// images and skins LoadResourceData loads. It refers to the combatants, their damage texts and
// the catalog without owning them; each combatant owns its three icon lists, which this screen
// fills and cycles.
#include "battle/BattleCharacterBase.h"
#include "battle/BattleDamageTextInfo.h"
#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/BattleStatusWindowDrawer.h"
#include "battle/BattleViewerHooks.h"
#include "battle/CommandTargetSelecter.h"
#include "battle/TweenColor.h"
#include "battle/TweenFloat.h"
#include "battle/TweenVector2.h"
#include "data/Guid.h"
#include "field/EffectDrawer.h"
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalVr.h"
#include "platform/Routine.h"
#include "ui/CharacterFaceImageDrawer.h"
#include "ui/ChoiceWindowDrawer.h"
#include "ui/WindowDrawer.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Resource {
class Window;
}
namespace Morva::Common::Rom {
class Effect;
class GameSettings;
} // namespace Morva::Common::Rom

namespace Morva::Engine {

class GameMain;

class BattleViewer : public BattleViewerHooks {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using Rectangle = BrisalMath::Rectangle;
    using EffectDrawers = std::vector<std::shared_ptr<EffectDrawer>>;

    static constexpr Vector2 StatusWindowSize{192, 72};
    static constexpr Vector2 CharacterImageSize{192, 272};
    // The message line and the target prompt: (StatusWindowSize.x, 8), W - 2 x 192 by 0.1 x H.
    static constexpr Vector2 MessageWindowPosition{192, 8};
    static constexpr Vector2 MessageWindowSize{576, 54};
    static constexpr Vector2 ListWindowPosition{175, 10};
    static constexpr Vector2 ListWindowSize{625, 500};
    static constexpr float CommandWindowWidth = 230;
    // The command menu's height, and its height with more than five entries.
    static constexpr float CommandWindowHeight = 260;
    static constexpr float CommandWindowTallHeight = 310;
    // The icons over the picked monster stand this far apart and never above 0.2 x H.
    static constexpr int IconSpacing = 48;
    // The formation's spots; a longer monster list is laid out and drawn by its first ones.
    static constexpr std::size_t FormationSpots = 9;
    // What a fade takes from or gives to a monster's alpha per 60-fps frame.
    static constexpr float FadeStep = 0.025f;

    static constexpr ColorValue White{255, 255, 255, 255};
    static constexpr ColorValue Black{0, 0, 0, 255};
    static constexpr ColorValue Red{255, 0, 0, 255};
    static constexpr ColorValue Orchid{218, 112, 214, 255};
    static constexpr ColorValue LightGreen{144, 238, 144, 255};
    static constexpr ColorValue HealBlue{191, 191, 255, 255};
    // Every other monster while one is picked as target.
    static constexpr ColorValue DimmedMonster{64, 64, 64, 192};

    // ---- Life ----

    // owner: the game (system sounds, battle type; not owned, null for none). Idle, ended effect
    // players, empty lists, the highlight blinker, window None.
    explicit BattleViewer(GameMain* owner);
    ~BattleViewer() override;
    BattleViewer(const BattleViewer&) = delete;
    BattleViewer& operator=(const BattleViewer&) = delete;

    // ---- The seven virtual operations, in slot order ----

    // Builds the windows, painters and icon holders and loads their images; a missing skin,
    // image or effect gives a painter without skin, id -1 or a holder without record. Replaces
    // the previous battle's (after releasing what it still holds). Both arguments may be null.
    void LoadResourceData(Common::Catalog* catalog, const Common::Rom::GameSettings* gameSettings) override;
    // The heroes' panels, pictures and effect points; the monsters' formation spots (a battle
    // of more than the nine spots places none of them); window None, no picked monster.
    void BattleStart(const Players& playerData, const Monsters& enemyMonsterData) override;
    // One frame: blinkers, tweens, the two effects, the fades and the icon cycling.
    void Update(const Players& playerData, const Monsters& enemyMonsterData) override;
    // One frame of 2D drawing: monsters, the picked monster's icons, heroes and panels, the two
    // effects, the damage texts, the window shown and the balloon tail.
    void Draw(const Players& playerData, const Monsters& enemyMonsterData) override;
    // Prepares the battle background; the 2D screen has nothing to prepare (the routine ends at
    // its first step).
    virtual Platform::Routine SetBackGround(Common::Guid battleBg);
    // The head-mounted camera: nothing on the 2D screen.
    virtual void SetupVrCameraData(bool bUpdateInfo);
    // None on the 2D screen.
    virtual BrisalVr::VrCameraData* GetVrCameraData();

    // ---- Per battle ----

    // Releases what LoadResourceData loaded, each image once; a second call releases nothing.
    // The painters stay until the next LoadResourceData replaces them.
    void ReleaseResourceData() override;
    // The monsters' zoom from 1.2 to 1.0 and the opening colour, over 30 frames.
    void beginOpening() override;

    // ---- Windows ----

    // Nothing when the window is already shown; the command menu opens from (1, 0.2) over 7
    // frames; the command menu and the lists get the cursor blinker's colours.
    void OpenWindow(WindowType windowType) override;
    void CloseWindow() override;
    void SetDisplayMessage(const std::string& text, WindowType windowType) override;
    // Nothing: the command menu fills the windows itself.
    void RegisterChoiceWindowItems(WindowType windowType) {}
    WindowType DisplayWindow() const override { return displayWindow; }
    ChoiceWindowDrawer* BattleCommandChoiceWindowDrawer() override {
        return battleCommandChoiceWindowDrawer.get();
    }
    ChoiceWindowDrawer* SkillSelectWindowDrawer() override { return skillSelectWindowDrawer.get(); }
    ChoiceWindowDrawer* ItemSelectWindowDrawer() override { return itemSelectWindowDrawer.get(); }
    void SetCommandWindowBasePosition(Vector2 position) override { CommandWindowBasePosition = position; }
    void SetBallonImageReverse(bool reverse) override { BallonImageReverse = reverse; }
    // Only the windows the 3D stage draws over itself: the message line, the two lists and the
    // two target prompts (not the command menu, no balloon tail).
    void Draw_Tiny(const Players& playerData, const Monsters& enemyMonsterData);

    // ---- Damage texts ----

    // Replaces the floating texts by these (copied).
    void SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& damageTextInfo) override;
    // Gives every text its per-character timers: numbers start one after another 3 frames
    // apart after 5 frames, a Miss all together after 5.
    void SetDamageTextInfo() override;
    bool IsPlayDamageTextAnimation() const override { return damageTextList && !damageTextList->empty(); }

    // ---- Fades ----

    void AddFadeOutCharacter(BattleEnemyData* enemyMonster) override;
    // Only a monster fades in; anything else is passed over.
    void AddFadeInCharacter(BattleCharacterBase* character) override;
    bool IsFadeEnd() const override { return fadeoutEnemyList.empty() && fadeinEnemyList.empty(); }

    // ---- Effects ----

    // The effect of that GUID on the hero side (the monster side), drawn on every listed target;
    // a GUID that names no effect leaves the side's player without record.
    void SetBattlePlayerEffect(const Common::Guid& guid, BattleCharacterBase* target) override;
    void SetBattleMonsterEffect(const Common::Guid& guid, BattleCharacterBase* target) override;
    void SetBattleEffect(EffectDrawer& effectDrawer, const Common::Guid& guid, BattleCharacterBase* target);
    void ClearEffectDrawTargets() override;
    bool IsEffectEndPlay() const override {
        return playerEffectDrawer.isEndPlaying && monsterEffectDrawer.isEndPlaying;
    }

    // ---- Icon animations ----

    // A new animation of rom, started and advanced one frame; rom may be null.
    std::shared_ptr<EffectDrawer> CreateEffectDrawer(const Common::Rom::Effect* rom);
    // One new animation per raised parameter (power, vitality, magic, speed, dexterity,
    // evasion), per lowered one, per ailment (sleep, poison, confusion, fascination, paralysis).
    EffectDrawers GetPositiveEnhanceEffects(const BattleCharacterBase& character);
    EffectDrawers GetNegativeEnhanceEffects(const BattleCharacterBase& character);
    EffectDrawers GetStatusEffect(const BattleCharacterBase& character);
    // The fighter's three icon lists built anew (the old ones finalized), indices at 0.
    void SetPlayerStatusEffect(BattlePlayerData* player) override;
    void SetMonsterStatusEffect(BattleEnemyData* monster);

    // ---- Layout ----

    // The monster's formation spot; (0, 0) for a given position.
    static Vector2 GetMonsterDrawPosition(const BattleEnemyData& monster);
    // 1.0 with fewer than four monsters; else 1.0, 0.8, 0.6 by row (1.0 for a given position).
    static float GetMonsterDrawScale(const BattleEnemyData& monster, int enemyCount);
    // The image's rectangle centred on the spot at that scale, each value truncated; a missing
    // image has size 0.
    static Rectangle GetMonsterDrawRect(const BattleEnemyData& monster, float scale);
    // The status panel of hero i (0 .. 3) and the top-left of its picture.
    static Vector2 statusWindowPosition(int i);
    static Vector2 characterImagePosition(int i);
    // The command menu's size for its number of entries.
    static Vector2 commandWindowSize(int itemCount);
    // The command menu's place and size this frame, its opening scale applied.
    void commandWindowRect(Vector2& position, Vector2& size) const;

    // ---- State ----

    GameMain* game;
    float viewerTimer = 0;
    WindowType displayWindow = WindowType::None;
    WindowDrawer windowDrawer;
    TextDrawer textDrawer{1};
    std::unique_ptr<ChoiceWindowDrawer> battleCommandChoiceWindowDrawer;
    CommandTargetSelecter commandTargetSelector;
    std::unique_ptr<ChoiceWindowDrawer> skillSelectWindowDrawer;
    std::unique_ptr<ChoiceWindowDrawer> itemSelectWindowDrawer;
    std::unique_ptr<BattleStatusWindowDrawer> battleStatusWindowDrawer;
    CharacterFaceImageDrawer characterFaceImageDrawer;
    Vector2 CommandWindowBasePosition;
    bool BallonImageReverse = false;
    Common::Catalog* effectCatalog = nullptr;
    EffectDrawer playerEffectDrawer;
    EffectDrawer monsterEffectDrawer;
    EffectDrawer powerUpEffectDrawer, vitalityUpEffectDrawer, magicUpEffectDrawer, speedUpEffectDrawer,
        dexterityUpEffectDrawer, evationUpEffectDrawer;
    EffectDrawer powerDownEffectDrawer, vitalityDownEffectDrawer, magicDownEffectDrawer,
        speedDownEffectDrawer, dexterityDownEffectDrawer, evationDownEffectDrawer;
    EffectDrawer sleepStatusEffectDrawer, poisonStatusEffectDrawer, confusionStatusEffectDrawer,
        fascinationStatusEffectDrawer, paralysisStatusEffectDrawer;
    BattleEnemyData* prevSelectedMonster = nullptr;
    TweenVector2 tweenBattleCommandWindowScale;
    Blinker choiceWindowCursolColor;
    std::string displayMessageText;
    TweenVector2 messageWindowPosition;
    int damageNumberImageId = -1;
    std::optional<std::vector<BattleDamageTextInfo>> damageTextList;
    std::vector<BattleCharacterBase*> effectDrawTargetPlayerList;
    std::vector<BattleCharacterBase*> effectDrawTargetMonsterList;
    std::vector<BattleEnemyData*> fadeoutEnemyList;
    std::vector<BattleEnemyData*> fadeinEnemyList;
    int serifImageId = -1;
    Blinker blinker;
    TweenFloat openingMonsterScaleTweener;
    TweenColor openingColorTweener;
    std::unique_ptr<BrisalVr::VrCameraData> m_VrCameraData;

    // The 17 icon holders in the order of their effect names: six buffs, six debuffs, five
    // ailments.
    std::array<EffectDrawer*, 17> iconHolders();
    static const std::array<const char*, 17> IconEffectNames;

protected:
    // The current animation of a list (none when the index is past its end).
    static EffectDrawer* currentOf(const EffectDrawers& list, int index);

    // Pieces the 3D stage's overlay draws with as well.
    // A colour from four fractions: each channel the fraction x 255, held to 0 .. 255, truncated.
    static ColorValue fromFractions(float r, float g, float b, float a);
    // The characters of a UTF-8 text, each as its own text; a broken sequence counts byte by byte.
    static std::vector<std::string> characters(const std::string& text);
    // The colour of a damage text by its kind.
    static ColorValue damageTextColor(BattleDamageTextInfo::TextType type);
    // How high a damage text's character stands, 0 .. 1, at t = 0 .. 4: a jump, then a smaller one.
    static float bounceHeight(float t);
    // One side's effect: at the screen's centre with its flash, or its flash once and then the
    // animation on every target's effect point.
    void drawSideEffect(EffectDrawer& effect, const std::vector<BattleCharacterBase*>& targets);

private:
    // The skin of that name from the catalog with its own load of its image; no skin when
    // absent (or of another kind).
    WindowDrawer skinNamed(const std::string& name);
    // An image this viewer loaded, noted for the release.
    int loadImage(const std::string& path);
    int loadImageDiv(const std::string& path, int divX, int divY);
    void drawMonsters(const Monsters& enemyMonsterData);
    void drawPickedMonsterIcons(BattleEnemyData* picked);
    void drawHeroes(const Players& playerData);
    void drawDamageTexts();
    // The window of displayWindow; with tiny, only the windows the 3D stage draws.
    void drawWindow(bool tiny);
    void drawBalloonTail();
    void cycleIcons(const Players& playerData, const Monsters& enemyMonsterData);

    Common::Catalog* catalog = nullptr;
    std::unique_ptr<Common::Resource::Window> statusFrameSkin;
    // Every image this viewer loaded, one entry per load; emptied (each id set to -1) by the
    // release, so that a second release has nothing left to give back.
    std::vector<int> loadedImages;
};

} // namespace Morva::Engine
