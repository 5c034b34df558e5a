#pragma once
// The fixed texts of the user interface, one text per key, and the names of the 13 attribute
// indexes. Other parts of the game name a text by its field (glossary.buy, glossary.battle_win).
// The game settings record stores them in groups of its own order.
#include <array>
#include <cstddef>
#include <string>

namespace Morva::Common::Rom {

// Every text of the glossary, in declaration order (attrNames stands apart). levelGrowthRate
// is never stored and stays empty.
// clang-format off
#define MORVA_GLOSSARY_TEXTS(X)                                                                              \
    X(moneyName) X(innOK) X(innCancel) X(notEnoughMoney) X(buy) X(sell) X(shopCancel) X(tradeComplete)       \
    X(sellComplete) X(noItem) X(expendableItem) X(weapon) X(attackPower) X(armor) X(defense) X(shield)       \
    X(evasion) X(head) X(accessory) X(holdNum) X(item) X(skill) X(equipment) X(status) X(save) X(exit)       \
    X(use) X(throwaway) X(level) X(hp) X(mp) X(ailments) X(normal) X(poison) X(dead) X(skillUser) X(noSkill) \
    X(equipTarget) X(removeItem) X(nothing) X(showStatus) X(power) X(vitarity) X(magic) X(speed) X(exp)      \
    X(levelGrowthRate) X(nextLevel) X(gameover) X(battle_attacktarget) X(battle_target) X(battle_wait)       \
    X(battle_sleep) X(battle_paralysis) X(battle_critical) X(battle_guard) X(battle_charge) X(battle_attack) \
    X(battle_skill) X(battle_item) X(battle_start) X(battle_win) X(battle_lose) X(battle_escape)             \
    X(battle_get_money) X(battle_get_item) X(battle_get_exp) X(battle_levelup) X(battle_escape_command)      \
    X(battle_cancel) X(battle_miss) X(battle_back) X(battle_result_continue) X(skillCostStr) X(dexterity)    \
    X(close) X(decide) X(moveCursor) X(changeCharacter) X(changeSetting) X(saved) X(askOverwrite)            \
    X(askExitGame) X(yes) X(no) X(message_moment) X(message_fast) X(message_normal) X(message_slow)          \
    X(config_memory) X(config_not_memory) X(battle_result) X(bgm) X(se) X(message_speed) X(cursor_position)  \
    X(restore_defaults) X(config) X(elementAttackPower) X(money) X(playTime) X(battle_enemy_escape)          \
    X(battle_poison) X(battle_confusion) X(battle_fascination) X(battle_recover_sleep)                       \
    X(battle_recover_paralysis) X(battle_recover_poison) X(battle_recover_fascination)                       \
    X(battle_recover_confusion) X(battle_recover_dead) X(battle_escape_failed) X(battle_lv) X(battle_exp)    \
    X(saveData) X(inventoryFull) X(inventoryWitchItemThrowAway) X(inventoryAllOfStackThrowAway)              \
    X(inventoryAbandonItem) X(inventoryFullRemoveEquip)
// clang-format on

class Glossary {
public:
    // Attribute indexes: 0 none, 1 to 6 the six elements, 7 poison, 8 sleep, 9 paralysis,
    // 10 instant knock-out, 11 confusion, 12 fascination.
    static constexpr std::size_t ATTRIBUTE_COUNT = 13;
    std::array<std::string, ATTRIBUTE_COUNT> attrNames;

#define MORVA_GLOSSARY_FIELD(name) std::string name;
    MORVA_GLOSSARY_TEXTS(MORVA_GLOSSARY_FIELD)
#undef MORVA_GLOSSARY_FIELD

    using Text = std::string Glossary::*;
    // Every text field (attrNames apart), in declaration order.
    static constexpr Text allTexts[] = {
#define MORVA_GLOSSARY_MEMBER(name) &Glossary::name,
        MORVA_GLOSSARY_TEXTS(MORVA_GLOSSARY_MEMBER)
#undef MORVA_GLOSSARY_MEMBER
    };
    // The field names of allTexts, in the same order.
    static constexpr const char* allTextNames[] = {
#define MORVA_GLOSSARY_NAME(name) #name,
        MORVA_GLOSSARY_TEXTS(MORVA_GLOSSARY_NAME)
#undef MORVA_GLOSSARY_NAME
    };
};

} // namespace Morva::Common::Rom
