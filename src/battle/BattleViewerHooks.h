#pragma once
// The seams between the battle manager and what shows its battle: the battle screen (the plain
// viewer, the 2D screen, the 3D stage) and the result screen. Every operation has a body that
// does nothing, so that a headless battle or a test overrides only what it watches; the bodies
// of the result screen make one that ends as soon as it starts.
//
// Sections: per battle; per frame; windows; effects, damage texts and fades; the result screen.
#include "battle/BattleDamageTextInfo.h"
#include "data/Guid.h"
#include "host/adapter/BrisalMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Rom {
class GameSettings;
class Item;
} // namespace Morva::Common::Rom

namespace Morva::Engine {

class BattleCharacterBase;
class BattleEnemyData;
class BattlePlayerData;
class ChoiceWindowDrawer;

// What the battle manager and its command menu ask of the battle screen.
class BattleViewerHooks {
public:
    // The battle window shown.
    enum class WindowType : std::int32_t {
        None = 0,
        MessageWindow = 1,
        PlayerCommandWindow = 2,
        SkillListWindow = 3,
        ItemListWindow = 4,
        CommandTargetPlayerListWindow = 5,
        CommandTargetMonsterListWindow = 6
    };

    using Players = std::vector<BattlePlayerData*>;
    using Monsters = std::vector<BattleEnemyData*>;

    virtual ~BattleViewerHooks() = default;

    // ---- Per battle ----

    // Lays out the heroes (their panels, pictures and effect points) and the monsters.
    virtual void BattleStart(const Players& playerData, const Monsters& enemyMonsterData) {}
    // Builds the windows and painters and loads their images; the catalog and settings are not
    // owned and may be null (then the windows have no skins and the glossary texts are empty).
    virtual void LoadResourceData(Common::Catalog* catalog, const Common::Rom::GameSettings* gameSettings) {}
    // Releases what LoadResourceData loaded.
    virtual void ReleaseResourceData() {}

    // ---- Per frame ----

    virtual void Update(const Players& playerData, const Monsters& enemyMonsterData) {}
    virtual void Draw(const Players& playerData, const Monsters& enemyMonsterData) {}
    // The opening: the monsters' zoom from 1.2 to 1.0 and the opening colour, over 30 frames.
    virtual void beginOpening() {}
    // False while the 3D battle camera runs a move the battle waits for.
    virtual bool isReady3DCamera() const { return true; }

    // ---- Windows ----

    // Shows the window; nothing when it is already shown.
    virtual void OpenWindow(WindowType windowType) {}
    virtual void CloseWindow() {}
    // Shows the text in the message line (or the target prompt) and that window.
    virtual void SetDisplayMessage(const std::string& text, WindowType windowType) {}
    // The window shown now.
    virtual WindowType DisplayWindow() const { return WindowType::None; }
    // The command menu, the skill list and the item list that the command menu fills and reads;
    // null while the screen has none (before LoadResourceData). Owned by the screen.
    virtual ChoiceWindowDrawer* BattleCommandChoiceWindowDrawer() { return nullptr; }
    virtual ChoiceWindowDrawer* SkillSelectWindowDrawer() { return nullptr; }
    virtual ChoiceWindowDrawer* ItemSelectWindowDrawer() { return nullptr; }
    // Where the command menu of the hero choosing stands (its top-left before the opening scale),
    // and whether its balloon tail sits at its right edge.
    virtual void SetCommandWindowBasePosition(BrisalMath::Vector2 position) {}
    virtual void SetBallonImageReverse(bool reverse) {}

    // ---- Effects, damage texts and fades ----

    // Replaces the floating texts, then prepares their timers.
    virtual void SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& damageTextInfo) {}
    virtual void SetDamageTextInfo() {}
    // A knocked-out monster fades out; a revived one fades back in.
    virtual void AddFadeOutCharacter(BattleEnemyData* enemyMonster) {}
    virtual void AddFadeInCharacter(BattleCharacterBase* character) {}
    // Starts the effect of that GUID on the hero side or the monster side and adds the target to
    // the fighters it is drawn on; an empty or unknown GUID plays nothing.
    virtual void SetBattlePlayerEffect(const Common::Guid& guid, BattleCharacterBase* target) {}
    virtual void SetBattleMonsterEffect(const Common::Guid& guid, BattleCharacterBase* target) {}
    // Empties the lists of fighters the two effects are drawn on.
    virtual void ClearEffectDrawTargets() {}
    // Rebuilds the hero's buff, debuff and ailment icons.
    virtual void SetPlayerStatusEffect(BattlePlayerData* player) {}
    // Both effects have ended; no floating text is left; no monster is fading.
    virtual bool IsEffectEndPlay() const { return true; }
    virtual bool IsPlayDamageTextAnimation() const { return false; }
    virtual bool IsFadeEnd() const { return true; }
};

// What the battle manager asks of the result screen. These bodies make a result screen that
// shows nothing and has ended as soon as it starts.
class BattleResultHooks {
public:
    virtual ~BattleResultHooks() = default;

    virtual void LoadResourceData(Common::Catalog* catalog) {}
    virtual void ReleaseResourceData() {}
    // The heroes (not owned), the experience and money won and the items dropped.
    virtual void SetResultData(const BattleViewerHooks::Players& playerData, int exp, int money,
                               const std::vector<Common::Rom::Item*>& items) {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual bool IsEnd() const { return true; }
    // A close request by pointer since the last call, which it clears; the plain screen has
    // none.
    virtual bool takeCloseRequest() { return false; }
};

} // namespace Morva::Engine
