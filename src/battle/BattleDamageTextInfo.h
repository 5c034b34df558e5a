#pragma once
// The small records that travel with an action: one floating text over a fighter (a number or
// the miss word), and an ailment that has just worn off, queued for its message.
#include "data/gamedata/Hero.h"

#include <string>
#include <vector>

namespace Morva::Common::Rom {
class GameSettings;
}

namespace Morva::Engine {

class BattleCharacterBase;

class BattleDamageTextInfo {
public:
    enum class TextType : std::int32_t {
        HitPointDamage = 0, // also "0" for an immune target
        MagicPointDamage = 1,
        CriticalDamage = 2,
        HitPointHeal = 3,
        MagicPointHeal = 4,
        Miss = 5
    };
    // The per-letter animation state, filled by the screen when it starts the text.
    struct CharacterInfo {
        char16_t c = 0;
        float timer = 0;
    };

    BattleDamageTextInfo(TextType type, BattleCharacterBase* target, std::string text);
    // The text by type: "0" for the HP types, the glossary's miss word for Miss, none for MP.
    static BattleDamageTextInfo ofType(TextType type, BattleCharacterBase* target,
                                       const std::string& missText);

    TextType type;
    std::vector<CharacterInfo> textInfo;
    std::string text;
    // Every character of the text is a digit (so the screen draws it from the number sheet).
    bool IsNumberOnlyText = false;
    BattleCharacterBase* targetCharacter = nullptr;
};

class RecoveryStatusInfo {
public:
    RecoveryStatusInfo(BattleCharacterBase* character, Common::GameData::Hero::StatusAilments status)
        : character(character), status(status) {}

    // The glossary's recovery text for the ailment with the fighter's name as {0}; empty for a
    // value that is not exactly one known flag.
    std::string GetMessage(const Common::Rom::GameSettings& gameSettings) const;

    BattleCharacterBase* character;
    Common::GameData::Hero::StatusAilments status;
};

} // namespace Morva::Engine
