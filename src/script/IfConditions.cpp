/*
 * Evaluates script conditions to a plain true or false. FuncIf reads which subject to test from
 * attribute 0, while conditionHolds goes by the command's own type, so its attributes start with
 * the subject or operand. Both fetch live values from the runner's context (switches, variables,
 * party, heroes) and pass them to small helpers that do the comparing. The two families keep
 * separate comparison codes and opposite fallbacks: an unlisted comparison fails under FuncIf but
 * holds under conditionHolds.
 */
#include "script/IfConditions.h"

#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "script/ScriptRunner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Morva::Engine {

namespace {

using Common::GameData::Hero;
using Common::Rom::Script;
using Values = Script::Command;

// The right-hand side of an IF comparison. The defaults mean "equal to 0", which is what
// operandFrom yields for an operand kind it does not list.
struct Comparison {
    std::int32_t b = 0;
    Values::ConditionType type = Values::ConditionType::EQUAL;
};

// k must be below the attribute count; where an attribute is optional, the caller tests the size
// first.
std::int32_t intAt(Script::ConstCommand c, std::size_t k) {
    return c.attrList[k].GetInt();
}

// The operand kind at attribute k, its value at k + 1, the comparison at k + 2.
Comparison operandFrom(ScriptRunner& runner, Script::ConstCommand c, std::size_t k) {
    // Both kinds use the same three attributes; only the meaning of k + 1 changes. With k = 2 and
    // the value 10 at attribute 3, CONSTANT compares with 10, while VARIABLE compares with what
    // variable 10 holds at this moment.
    switch (static_cast<Values::IfSourceType2>(intAt(c, k))) {
    case Values::IfSourceType2::CONSTANT:
        return {intAt(c, k + 1), static_cast<Values::ConditionType>(intAt(c, k + 2))};
    case Values::IfSourceType2::VARIABLE:
        return {runner.owner->systemData().GetVariable(intAt(c, k + 1), runner.eventGuid()),
                static_cast<Values::ConditionType>(intAt(c, k + 2))};
    }
    return {};
}

// The left side is 64 bits wide so that money and hero values fit the same function as variables;
// b is widened before comparing.
bool compare(std::int64_t a, Comparison op) {
    switch (op.type) {
    case Values::ConditionType::EQUAL:
        return a == op.b;
    case Values::ConditionType::NOT_EQUAL:
        return a != op.b;
    case Values::ConditionType::EQUAL_GREATER:
        return a >= op.b;
    case Values::ConditionType::EQUAL_LOWER:
        return a <= op.b;
    case Values::ConditionType::GREATER:
        return a > op.b;
    case Values::ConditionType::LOWER:
        return a < op.b;
    }
    return false;
}

// A yes-or-no subject against its flag attribute: flag 0 asks for yes.
bool flagged(bool subject, Script::ConstCommand c, std::size_t flagAt) {
    // Every non-zero flag inverts, not just 1: a switch that is on gives true with flag 0 and
    // false with flag 1 or 2.
    return intAt(c, flagAt) == 0 ? subject : !subject;
}

bool hasAilment(const Hero& hero, Hero::StatusAilments ailment) {
    // The ailments are bits of one value, so a hero can have several at once; the mask tests one
    // and ignores the rest.
    return (static_cast<std::uint32_t>(hero.statusAilments) & static_cast<std::uint32_t>(ailment)) != 0;
}

// A hero parameter; none for a kind outside the list.
std::optional<std::int64_t> heroValue(const Hero& hero, Values::IfHeroSourceType kind) {
    using K = Values::IfHeroSourceType;
    switch (kind) {
    case K::LEVEL:
        return hero.level;
    case K::HITPOINT:
        return hero.hitpoint;
    case K::MAGICPOINT:
        return hero.magicpoint;
    case K::ATTACKPOWER:
        // Attack, defense and weight are taken from the equipment effect, the other parameters
        // from the hero directly.
        return hero.equipmentEffect.attack;
    case K::Defense:
        return hero.equipmentEffect.defense;
    case K::POWER:
        return hero.power;
    case K::VITALITY:
        return hero.vitality;
    case K::MAGIC:
        return hero.magic;
    case K::SPEED:
        return hero.speed;
    case K::EQUIPMENT_WEIGHT:
        return hero.equipmentEffect.weight;
    // Ailments are flags rather than a quantity to compare; FuncIf handles them before calling
    // here.
    case K::STATUS_AILMENTS:
        break;
    }
    return std::nullopt;
}

} // namespace

// The operand's start shifts with what the subject needs: attribute 1 for money, 2 after a
// variable or item, 3 after a hero and parameter. For a variable holding 12, a constant 10 at
// attribute 3 and GREATER at attribute 4 give 12 > 10, true.
bool FuncIf(ScriptRunner& runner, Script::ConstCommand c) {
    using S = Values::IfSourceType;
    ScriptContext& context = *runner.owner;
    const std::int32_t source = intAt(c, 0);
    switch (static_cast<S>(source)) {
    case S::SWITCH:
        return flagged(context.systemData().GetSwitch(intAt(c, 1), runner.eventGuid()), c, 2);
    case S::HERO:
        return flagged(context.party().GetMember(c.attrList[1].GetGuid()) != nullptr, c, 2);
    case S::VARIABLE:
        return compare(context.systemData().GetVariable(intAt(c, 1), runner.eventGuid()),
                       operandFrom(runner, c, 2));
    case S::MONEY:
        return compare(context.party().GetMoney(), operandFrom(runner, c, 1));
    case S::ITEM:
        return compare(context.party().GetItemNum(c.attrList[1].GetGuid(), false), operandFrom(runner, c, 2));
    case S::HERO_STATUS: {
        const Hero* hero = context.party().GetMember(c.attrList[1].GetGuid());
        // This comes before any flag is read, so an absent hero gives false even when the flag
        // asks for not having the ailment.
        if (!hero) return false;
        const auto kind = static_cast<Values::IfHeroSourceType>(intAt(c, 2));
        if (kind == Values::IfHeroSourceType::STATUS_AILMENTS) {
            bool has = false;
            // Attribute 3 names the ailment here, which moves the flag to 4. An ailment outside
            // these two counts as not had, so a non-zero flag then gives true.
            switch (static_cast<Values::IfHeroAilmentType>(intAt(c, 3))) {
            case Values::IfHeroAilmentType::POISON:
                has = hasAilment(*hero, Hero::StatusAilments::POISON);
                break;
            case Values::IfHeroAilmentType::DOWN:
                has = hasAilment(*hero, Hero::StatusAilments::DOWN);
                break;
            }
            return flagged(has, c, 4);
        }
        const std::optional<std::int64_t> a = heroValue(*hero, kind);
        // The test is for a value being present, not for it being non-zero: a hero with 0
        // hitpoints is still compared. Without a value the operand is not read.
        return a && compare(*a, operandFrom(runner, c, 3));
    }
    }
    // A source outside the list is compared as 0, with its operand starting at attribute 1.
    return compare(0, operandFrom(runner, c, 1));
}

namespace {

// IFVARIABLE's own comparison codes: 0 =, 1 >=, 2 <=, 3 !=, 4 >, 5 <; any other holds.
bool compareShort(std::int32_t a, std::int32_t c, std::int32_t mode) {
    switch (mode) {
    case 0:
        return a == c;
    case 1:
        return a >= c;
    case 2:
        return a <= c;
    case 3:
        return a != c;
    case 4:
        return a > c;
    case 5:
        return a < c;
    default:
        return true;
    }
}

// Mode 0 asks for at least n, 1 for fewer than n; any other holds.
bool atLeastOrFewer(std::int64_t a, std::int64_t n, std::int32_t mode) {
    // The two modes are exact opposites: with a = 5 and n = 5, mode 0 holds and mode 1 does not.
    return mode == 0 ? a >= n : mode == 1 ? a < n : true;
}

// Mode 0 equal, 1 begins with, 2 ends with, 3 contains; any other holds.
bool matches(std::string_view subject, std::string_view s, std::int32_t mode) {
    // An empty s is found at the start, at the end and inside every subject, so modes 1 to 3 then
    // hold; mode 0 needs the subject to be empty too.
    switch (mode) {
    case 0:
        return subject == s;
    case 1:
        return subject.starts_with(s);
    case 2:
        return subject.ends_with(s);
    case 3:
        return subject.find(s) != std::string_view::npos;
    default:
        return true;
    }
}

} // namespace

bool conditionHolds(ScriptRunner& runner, Script::ConstCommand c) {
    using F = Values::FuncType;
    ScriptContext& context = *runner.owner;
    switch (c.type) {
    case F::IFSWITCH:
        return flagged(context.systemData().GetSwitch(intAt(c, 0), runner.eventGuid()), c, 1);
    case F::IFVARIABLE:
        return compareShort(context.systemData().GetVariable(intAt(c, 0), runner.eventGuid()), intAt(c, 1),
                            intAt(c, 2));
    case F::IFITEM: {
        // Attribute 3 is optional and inverted: 0 turns the option on, while another value or a
        // missing attribute leaves it off.
        const bool withEquipped = c.attrList.size() > 3 && intAt(c, 3) == 0;
        return atLeastOrFewer(context.party().GetItemNum(c.attrList[0].GetGuid(), withEquipped), intAt(c, 1),
                              intAt(c, 2));
    }
    case F::IFMONEY:
        return atLeastOrFewer(context.party().GetMoney(), intAt(c, 0), intAt(c, 1));
    case F::IFPARTY:
        return flagged(context.party().GetMember(c.attrList[0].GetGuid()) != nullptr, c, 1);
    case F::IF_STRING_VARIABLE: {
        if (c.attrList.empty()) return true;
        const std::int32_t i = intAt(c, 0);
        std::string subject;
        // A negative index selects a hero's name instead of a string variable; attribute 3 is read
        // only in this case.
        if (i < 0) {
            subject = context.party().getHeroName(c.attrList[3].GetGuid());
        } else if (i < Common::GameData::SystemData::MAX_STRING_VARIABLE) {
            // An unset variable reads as empty text, and so does an index at or above the maximum,
            // because subject then keeps its initial value.
            subject = context.systemData().StrVariables[static_cast<std::size_t>(i)].value_or(std::string());
        }
        return matches(subject, c.attrList[1].GetString(), intAt(c, 2));
    }
    case F::IF_INVENTORY_EMPTY:
        return c.attrList.empty() || context.party().checkInventoryEmptyNum() >= intAt(c, 0);
    default:
        return true;
    }
}

} // namespace Morva::Engine
