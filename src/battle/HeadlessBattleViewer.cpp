/*
 * Carries out display requests at once by setting plain fields and appending to lists, so a battle
 * has no picture to wait for. The lists grow until the next BattleStart empties them, and their
 * fighter pointers are not owned.
 */
#include "battle/HeadlessBattleViewer.h"

namespace Morva::Engine {

void HeadlessBattleViewer::BattleStart(const Players&, const Monsters&) {
    displayWindow = WindowType::None;
    displayMessageText.clear();
    messages.clear();
    damageTexts.clear();
    effects.clear();
    fadedOut.clear();
}

void HeadlessBattleViewer::AddFadeInCharacter(BattleCharacterBase* character) {
    // The cast gives null for a hero or a null pointer, and then nothing changes.
    if (auto* monster = dynamic_cast<BattleEnemyData*>(character)) monster->imageAlpha = 1;
}

void HeadlessBattleViewer::SetDisplayMessage(const std::string& text, WindowType type) {
    displayMessageText = text;
    displayWindow = type;
    messages.push_back(text);
}

void HeadlessBattleViewer::AddFadeOutCharacter(BattleEnemyData* monster) {
    if (!monster) return;
    monster->imageAlpha = 0;
    fadedOut.push_back(monster);
}

void HeadlessBattleViewer::SetDamageTextInfo(const std::vector<BattleDamageTextInfo>& texts) {
    // A text without a target is kept with an empty name, such as ":12".
    for (const BattleDamageTextInfo& t : texts)
        damageTexts.push_back((t.targetCharacter ? t.targetCharacter->Name : std::string()) + ":" + t.text);
}

void HeadlessBattleViewer::SetBattlePlayerEffect(const Common::Guid& effect, BattleCharacterBase* target) {
    effects.push_back({effect, target, true});
}

void HeadlessBattleViewer::SetBattleMonsterEffect(const Common::Guid& effect, BattleCharacterBase* target) {
    effects.push_back({effect, target, false});
}

} // namespace Morva::Engine
