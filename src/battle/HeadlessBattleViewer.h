#pragma once
// The viewer of a battle without a screen: it shows nothing, every fade, effect and floating
// text is over at once, and it keeps what it was asked to show so that a test, the battle
// simulator or the log can read it.
#include "battle/BattleSequenceManager.h"

#include <string>
#include <vector>

namespace Morva::Engine {

class HeadlessBattleViewer : public BattleViewerHooks {
public:
    struct Effect {
        Common::Guid effect;
        BattleCharacterBase* target = nullptr;
        bool onHero = false;
    };

    // A new battle starts with empty records.
    void BattleStart(const Players& playerData, const Monsters& enemyMonsterData) override;
    void AddFadeInCharacter(BattleCharacterBase* character) override;
    void SetDisplayMessage(const std::string& text, WindowType type) override;
    void OpenWindow(WindowType type) override { displayWindow = type; }
    void CloseWindow() override { displayWindow = WindowType::None; }
    // The picture is gone at once.
    void AddFadeOutCharacter(BattleEnemyData* monster) override;
    WindowType DisplayWindow() const override { return displayWindow; }
    void SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& texts) override;
    void SetBattlePlayerEffect(const Common::Guid& effect, BattleCharacterBase* target) override;
    void SetBattleMonsterEffect(const Common::Guid& effect, BattleCharacterBase* target) override;
    void SetCommandWindowBasePosition(BrisalMath::Vector2 position) override {
        CommandWindowBasePosition = position;
    }
    void SetBallonImageReverse(bool reverse) override { BallonImageReverse = reverse; }

    WindowType displayWindow = WindowType::None;
    std::string displayMessageText;
    std::vector<std::string> messages;    // every message shown, in order
    std::vector<std::string> damageTexts; // "name:text" of every floating text
    std::vector<Effect> effects;
    std::vector<BattleEnemyData*> fadedOut;
    BrisalMath::Vector2 CommandWindowBasePosition;
    bool BallonImageReverse = false;
};

} // namespace Morva::Engine
