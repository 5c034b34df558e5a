/*
 * Builds the floating text records and the recovery messages of a battle. A text record can be
 * given its string directly or get a default one from its type, and both ways end in the same
 * constructor, which works out the digits-only flag once. A recovery message picks a glossary
 * format by ailment and puts the fighter's name in.
 */
#include "battle/BattleDamageTextInfo.h"

#include "battle/BattleCharacterBase.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"

#include <algorithm>

namespace Morva::Engine {

using Common::Rom::GameSettings;
using TextType = BattleDamageTextInfo::TextType;

BattleDamageTextInfo::BattleDamageTextInfo(TextType type, BattleCharacterBase* target, std::string text)
    : type(type), text(std::move(text)), targetCharacter(target) {
    // Reads the member, since the parameter of the same name has been moved from. An empty text
    // counts as digits only, while "-5" does not.
    IsNumberOnlyText =
        std::all_of(this->text.begin(), this->text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {
std::string textFor(TextType type, const std::string& missText) {
    switch (type) {
    case TextType::HitPointDamage:
    case TextType::CriticalDamage:
    case TextType::HitPointHeal:
        return "0";
    case TextType::Miss:
        return missText;
    default:
        return {};
    }
}
} // namespace

BattleDamageTextInfo BattleDamageTextInfo::ofType(TextType type, BattleCharacterBase* target,
                                                  const std::string& missText) {
    return BattleDamageTextInfo(type, target, textFor(type, missText));
}

std::string RecoveryStatusInfo::GetMessage(const GameSettings& gameSettings) const {
    const auto& g = gameSettings.glossary;
    const std::string* format = nullptr;
    switch (status) {
    case StatusAilments::POISON:
        format = &g.battle_recover_poison;
        break;
    case StatusAilments::SLEEP:
        format = &g.battle_recover_sleep;
        break;
    case StatusAilments::PARALYSIS:
        format = &g.battle_recover_paralysis;
        break;
    case StatusAilments::CONFUSION:
        format = &g.battle_recover_confusion;
        break;
    case StatusAilments::FASCINATION:
        format = &g.battle_recover_fascination;
        break;
    case StatusAilments::DOWN:
        format = &g.battle_recover_dead;
        break;
    default:
        // Leaving here keeps format from being null when it is dereferenced below; combined flags
        // also end up here.
        return {};
    }
    // A null character gives an empty name, and the message is still built.
    return Common::formatComposite(*format, {character ? character->Name : std::string()});
}

} // namespace Morva::Engine
