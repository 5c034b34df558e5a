// The help texts of skills and equipment that the menus and the battle show, composed from the
// glossary.
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/Util.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <string>

namespace Morva::Common {

// Puts the HP cost, the MP cost and the description in that order, leaving out a cost of 0 or
// less. A skill without costs gives just its description.
std::string Util::createSkillDescription(const Rom::Glossary& glossary, const Rom::Skill& skill,
                                         bool useNewLine) {
    std::string text;
    if (skill.option.consumptionHitpoint > 0)
        text += formatComposite(glossary.skillCostStr,
                                {glossary.hp, std::to_string(skill.option.consumptionHitpoint)});
    if (skill.option.consumptionMagicpoint > 0) {
        // The separator is needed only when an HP cost already stands in the text.
        if (!IsNullOrWhiteSpace(text)) text += " / ";
        text += formatComposite(glossary.skillCostStr,
                                {glossary.mp, std::to_string(skill.option.consumptionMagicpoint)});
    }
    // Parts the costs from the description, on a new line or with a slash as the caller chose.
    if (!IsNullOrWhiteSpace(text)) text += useNewLine ? "\n" : " / ";
    return text + skill.description;
}

std::string Util::createEquipmentDescription(const Rom::GameSettings& settings, const Rom::Item& item) {
    const Rom::Glossary& g = settings.glossary;
    std::string stat;
    // Weapon comes first because Item::load gives a weapon item both parts; testing equipable
    // first would show its defense instead of its attack. Attack 12 with attribute attack 5 reads
    // as the attack label, "12 + ", the attribute name and "5", with no space before the 5.
    if (const auto* weapon = item.weapon.get()) {
        stat = g.attackPower + " " + std::to_string(weapon->attack);
        // An attribute beyond the named ones shows the attack alone.
        if (weapon->attrAttack > 0 && weapon->attribute >= 0 &&
            static_cast<std::size_t>(weapon->attribute) < g.attrNames.size())
            stat += " + " + g.attrNames[static_cast<std::size_t>(weapon->attribute)] +
                    std::to_string(weapon->attrAttack);
    } else if (const auto* equipable = item.equipable.get()) {
        stat = g.defense + " " + std::to_string(equipable->defense);
    }
    return stat + " / " + item.description;
}

} // namespace Morva::Common
