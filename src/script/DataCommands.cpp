// The data commands: the short conditional commands, and the commands that change switches,
// variables and string variables, the inventory and money, the party, the heroes' parameters,
// experience, skills, ailments, hit and magic points and names, and the game-over settings.
//
// Variable arithmetic is 32-bit with wrap-around; a division or remainder by zero stores 0.
#include "data/Catalog.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "field/FieldSeam.h"
#include "platform/WallClock.h"
#include "script/CommandTable.h"
#include "script/IfConditions.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

namespace {

using Common::GameData::Hero;
using Common::GameData::Party;
using Common::GameData::SystemData;
using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Values = Script::Command;

// The position k is not checked here, so a command that may carry fewer attributes needs its count
// tested first, as funcSwitch and changeHeroName do.
std::int32_t intAt(Script::ConstCommand c, std::size_t k) {
    return c.attrList[k].GetInt();
}

// The field the runner plays on; null when its context is not a field (then the commands that
// need the field do nothing and its values read 0).
FieldSeam* fieldOf(ScriptRunner& r) {
    return dynamic_cast<FieldSeam*>(r.owner);
}

// ---- 32-bit arithmetic with wrap-around ----

std::int32_t wrap(std::int64_t v) {
    // Keeps the low 32 bits; going through the unsigned types drops the upper half without a
    // signed overflow. 2147483647 + 1 becomes -2147483648, and 65536 * 65536 becomes 0. Callers
    // compute in 64 bits first, where the sum or product of two 32-bit values always fits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// Stops at the 32-bit limits where wrap() rolls over: 2147483647 + 1 stays 2147483647. It serves
// hero values, item counts and converted floats, where an increase must not turn into a negative
// number.
std::int32_t clampToInt(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A random integer from lo to hi inclusive, from the field's generator (lo when there is none).
std::int32_t randomBetween(ScriptRunner& r, std::int32_t lo, std::int32_t hi) {
    FieldSeam* field = fieldOf(r);
    if (!field) return lo;
    // The upper bound comes first and is exclusive, hence hi + 1. The sum is made in 64 bits and
    // clamped because hi may already be the largest 32-bit value.
    return field->GetRandom(clampToInt(std::int64_t{hi} + 1), lo);
}

// Here a is the variable's old value and c the operand. The caller stores whatever comes back, so
// an operator outside the list stores 0.
std::int32_t applyOperator(ScriptRunner& r, std::int32_t op, std::int32_t a, std::int32_t c) {
    using O = Values::OperatorType;
    switch (static_cast<O>(op)) {
    case O::ASSIGNMENT:
        return c;
    case O::ADDING:
        return wrap(std::int64_t{a} + c);
    case O::SUBTRACTION:
        return wrap(std::int64_t{a} - c);
    case O::MULTIPLICATION:
        return wrap(std::int64_t{a} * c);
    case O::DIVISION:
        // In 64 bits, so that INT_MIN / -1 wraps to INT_MIN.
        return c == 0 ? 0 : wrap(std::int64_t{a} / c);
    case O::RANDOM:
        // Adds a random offset between 0 and c, whatever the sign of c: 5 adds 0 to 5, -5 adds -5
        // to 0. The two calls differ because randomBetween wants the lower bound first.
        return wrap(std::int64_t{a} + (c < 0 ? randomBetween(r, c, 0) : randomBetween(r, 0, c)));
    case O::SURPLUS:
        // The remainder by -1 is 0 for every number, but computing it for INT_MIN would overflow,
        // so it is answered without the division. Otherwise the sign follows a: -7 % 3 is -1.
        return c == 0 || c == -1 ? 0 : a % c;
    }
    return 0;
}

// ---- Heroes ----

Hero* memberOf(ScriptRunner& r, Script::ConstCommand c, std::size_t k) {
    return r.owner->party().GetMember(c.attrList[k].GetGuid());
}

// Null when the party has no catalog as well as when the look-up finds nothing, so callers need a
// single test.
template <class T> T* recordOf(const Party& party, const Common::Guid& guid) {
    return party.catalog ? party.catalog->getItemFromGuid<T>(guid) : nullptr;
}

// Attack and defense add the equipment's share to the hero's own value: power 12 with equipment
// attack 5 reads 17. Dexterity and evasion come from the equipment alone. An unknown kind reads 0.
std::int32_t heroSourceValue(const Hero& h, std::int32_t kind) {
    using K = Values::VarHeroSourceType;
    switch (static_cast<K>(kind)) {
    case K::LEVEL:
        return h.level;
    case K::HITPOINT:
        return h.hitpoint;
    case K::MAGICPOINT:
        return h.magicpoint;
    case K::MAXHITPOINT:
        return h.maxHitpoint;
    case K::MAXMAGICPOINT:
        return h.maxMagicpoint;
    case K::ATTACKPOWER:
        return wrap(std::int64_t{h.power} + h.equipmentEffect.attack);
    case K::DEFENSE:
        return wrap(std::int64_t{h.vitality} + h.equipmentEffect.defense);
    case K::DEXTERITY:
        return h.equipmentEffect.dexterity;
    case K::EVASION:
        return h.equipmentEffect.evation;
    case K::SPEED:
        return h.speed;
    case K::EXP:
        return h.exp;
    case K::MAGICPOWER:
        return h.magic;
    }
    return 0;
}

// A member or reserve hero; else a fresh hero of the record; else none.
std::int32_t heroStatusSource(ScriptRunner& r, const Common::Guid& guid, std::int32_t kind) {
    const Party& party = r.owner->party();
    if (const Hero* h = party.GetMember(guid, true)) return heroSourceValue(*h, kind);
    Common::Rom::Hero* rom = recordOf<Common::Rom::Hero>(party, guid);
    if (!rom || !party.catalog) return 0;
    // The hero built here only serves to read one value and is not added to the party, so asking
    // about a hero who never joined changes nothing in the game.
    return heroSourceValue(*Party::createHeroFromRom(*party.catalog, *rom), kind);
}

std::int32_t clockSource(std::int32_t part) {
    std::tm local{};
    if (!Platform::WallClock::localTime(Platform::WallClock::now(), local)) return 0;
    using T = Values::VarTimeSourceType;
    switch (static_cast<T>(part)) {
    case T::YEAR:
        // std::tm counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2 and
        // is returned as 2024 and 3. The weekday is passed on as it is, with 0 for Sunday.
        return local.tm_year + 1900;
    case T::MONTH:
        return local.tm_mon + 1;
    case T::DAY:
        return local.tm_mday;
    case T::WEEKDAY:
        return local.tm_wday;
    case T::HOUR:
        return local.tm_hour;
    case T::MINUTE:
        return local.tm_min;
    case T::SECOND:
        return local.tm_sec;
    }
    return 0;
}

// Shares its part numbers with clockSource, but play time has no date: year, month, day and
// weekday read 0.
std::int32_t playTimeSource(const SystemData& s, std::int32_t part) {
    using T = Values::VarTimeSourceType;
    switch (static_cast<T>(part)) {
    case T::HOUR:
        return s.getHour();
    case T::MINUTE:
        return s.getMinute();
    case T::SECOND:
        return s.getSecond();
    default:
        return 0;
    }
}

// Half away from zero.
std::int32_t roundedInt(float v) {
    // std::round gives 3 for 2.5 and -3 for -2.5. Rounding happens in double and the result is
    // clamped, so a float beyond the 32-bit range ends at the nearest limit.
    return clampToInt(static_cast<std::int64_t>(std::round(static_cast<double>(v))));
}

std::int32_t cameraSource(FieldSeam& field, std::int32_t part) {
    // One snapshot is taken and one part of it returned. The angles and distances are rounded to
    // whole numbers; the mode already is an integer.
    const FieldSeam::CameraValues cam = field.cameraValues();
    switch (part) {
    case 0:
        return roundedInt(cam.xangle);
    case 1:
        return roundedInt(cam.yangle);
    case 2:
        return roundedInt(cam.fovy);
    case 3:
        return roundedInt(cam.dist);
    case 4:
        return roundedInt(cam.eyeHeight);
    case 5:
        return cam.mode;
    default:
        return 0;
    }
}

// Cuts toward zero, unlike roundedInt: 4.7 gives 4 and -0.5 gives 0. The position and height
// sources use it.
std::int32_t truncated(float v) {
    return clampToInt(static_cast<std::int64_t>(std::trunc(static_cast<double>(v))));
}

// The operand of a variable operation and the position of its operator attribute; none when the
// command does nothing.
struct Operand {
    // The value the operator applies to the variable, already reduced to 32 bits.
    std::int32_t c = 0;
    // An index into attrList. It moves with the number of attributes the source itself takes, so
    // it travels with the value.
    std::size_t op = 0;
};

// Attribute 2 names the source, its own arguments start at 3, and the operator follows them. Money
// takes no argument, so its operator is at 3; a constant takes one, so 4; a random number takes a
// lower and an upper bound, so 5. A new source must return the position that matches its argument
// count, or the wrong attribute is read as the operator.
std::optional<Operand> variableOperand(ScriptRunner& r, Script::ConstCommand c) {
    using S = Values::VarSourceType;
    ScriptContext& context = *r.owner;
    SystemData& sys = context.systemData();
    const Common::Guid event = r.eventGuid();
    // Looked for only by the sources that read the field: arithmetic on constants and
    // variables is the common case and should not pay for the look-up.
    const auto fromField = [&](auto get) -> std::int32_t {
        // Without a field the source reads 0 but the command still goes on: an assignment then
        // stores 0 and an addition leaves the variable as it was.
        FieldSeam* field = fieldOf(r);
        return field ? get(*field) : 0;
    };
    switch (static_cast<S>(intAt(c, 2))) {
    case S::CONSTANT:
        return Operand{intAt(c, 3), 4};
    case S::RANDOM:
        return Operand{randomBetween(r, intAt(c, 3), intAt(c, 4)), 5};
    case S::VARIABLE:
        return Operand{sys.GetVariable(intAt(c, 3), event), 4};
    case S::VARIABLE_REF: {
        const std::int32_t j = sys.GetVariable(intAt(c, 3), event);
        // The variable at attribute 3 holds the number of the variable to read: if variable 3
        // holds 8, the operand is the value of variable 8. A number outside the range cancels the
        // whole command, so the destination keeps its value.
        if (j < 0 || j >= SystemData::MAX_VARIABLE) return std::nullopt;
        return Operand{sys.GetVariable(j, event), 4};
    }
    case S::MONEY:
        return Operand{context.party().GetMoney(), 3};
    case S::ITEM:
        return Operand{context.party().GetItemNum(c.attrList[3].GetGuid(), false), 4};
    case S::HERO_STATUS:
        return Operand{heroStatusSource(r, c.attrList[3].GetGuid(), intAt(c, 4)), 5};
    case S::RTC:
        return Operand{clockSource(intAt(c, 3)), 4};
    case S::PLAYTIME:
        return Operand{playTimeSource(sys, intAt(c, 3)), 4};
    case S::MAPSIZE_X:
        return Operand{fromField([](FieldSeam& f) { return f.mapSizeX(); }), 3};
    case S::MAPSIZE_Y:
        return Operand{fromField([](FieldSeam& f) { return f.mapSizeY(); }), 3};
    case S::MAP_WEATHER:
        return Operand{fromField([](FieldSeam& f) { return f.mapWeather(); }), 3};
    case S::KEY_INPUT: {
        const std::int32_t key = intAt(c, 3);
        // A key number outside 0 to 6 is read as key 4.
        const std::int32_t k = key >= 0 && key <= 6 ? key : 4;
        return Operand{fromField([k](FieldSeam& f) { return f.keyInputState(k); }), 4};
    }
    case S::CAMERA:
        return Operand{fromField([&](FieldSeam& f) { return cameraSource(f, intAt(c, 3)); }), 4};
    case S::POS_EVENT_X:
        return Operand{truncated(context.characterPosition(r.selfChr()).x), 3};
    case S::POS_EVENT_Y:
        // The map's Y is the position's z component; the vertical direction has a source of its
        // own, POS_EVENT_HEIGHT. The player's sources follow the same split.
        return Operand{truncated(context.characterPosition(r.selfChr()).z), 3};
    case S::POS_EVENT_HEIGHT:
        return Operand{fromField([&](FieldSeam& f) { return truncated(f.characterHeight(r.selfChr())); }), 3};
    case S::POS_PLAYER_X:
        return Operand{truncated(context.characterPosition(context.GetHero()).x), 3};
    case S::POS_PLAYER_Y:
        return Operand{truncated(context.characterPosition(context.GetHero()).z), 3};
    case S::POS_PLAYER_HEIGHT:
        return Operand{
            fromField([&](FieldSeam& f) { return truncated(f.characterHeight(context.GetHero())); }), 3};
    case S::POS_EVENT_DIR:
        return Operand{fromField([&](FieldSeam& f) { return f.getDirection(r.selfChr()); }), 3};
    case S::POS_PLAYER_DIR:
        return Operand{fromField([&](FieldSeam& f) { return f.getDirection(context.GetHero()); }), 3};
    }
    // Reached for a source kind outside the list, which makes the command do nothing.
    return std::nullopt;
}

// ---- Conditions ----

CommandResult shortIf(ScriptRunner& r, Script::ConstCommand c) {
    // When the condition holds, the runner simply goes on with the next line, the first of the
    // block. Otherwise it is moved to the matching else or end first; the result is GoOn both
    // ways.
    if (!conditionHolds(r, c)) r.SearchElseOrEndIf();
    return CommandResult::GoOn;
}

// ---- Switches and variables ----

CommandResult funcSwitch(ScriptRunner& r, Script::ConstCommand c) {
    // A command with any other number of attributes is ignored. Attribute 0 is the switch number
    // and attribute 1 the action: 0 turns it on, 1 turns it off, 2 flips it.
    if (c.attrList.size() != 2) return CommandResult::GoOn;
    SystemData& sys = r.owner->systemData();
    const std::int32_t index = intAt(c, 0);
    const Common::Guid event = r.eventGuid();
    switch (intAt(c, 1)) {
    case 0:
        sys.SetSwitch(index, true, event);
        break;
    case 1:
        sys.SetSwitch(index, false, event);
        break;
    case 2:
        sys.SetSwitch(index, !sys.GetSwitch(index, event), event);
        break;
    default:
        break;
    }
    return CommandResult::GoOn;
}

// Attributes 0 and 1 name the destination, attribute 2 and those after it the source and the
// operator. With the reference kind, attribute 1 names a variable that holds the destination's
// number: if variable 2 holds 7, variable 7 is changed. For example, an old value of 10, a
// constant 4 and subtraction store 6.
CommandResult funcVariable(ScriptRunner& r, Script::ConstCommand c) {
    SystemData& sys = r.owner->systemData();
    const Common::Guid event = r.eventGuid();
    std::int32_t index = 0;
    switch (static_cast<Values::VarDestType>(intAt(c, 0))) {
    case Values::VarDestType::VARIABLE:
        index = intAt(c, 1);
        break;
    case Values::VarDestType::VARIABLE_REF:
        index = sys.GetVariable(intAt(c, 1), event);
        break;
    }
    const std::int32_t a = sys.GetVariable(index, event);
    const std::optional<Operand> operand = variableOperand(r, c);
    // Tested before SetVariable so that a source without a value leaves the destination untouched
    // rather than storing a 0.
    if (!operand) return CommandResult::GoOn;
    sys.SetVariable(index, applyOperator(r, intAt(c, operand->op), a, operand->c), event);
    return CommandResult::GoOn;
}

// Operation 0: s; 1: s before the old text; 2: after it; other: none.
std::optional<std::string> joined(const std::string& old, const std::string& s, std::int32_t op) {
    // With old text "B" and new text "A", operation 1 gives "AB" and operation 2 gives "BA". An
    // empty optional differs from an empty string: it tells the caller to store nothing, while
    // operation 0 with an empty text clears the target.
    switch (op) {
    case 0:
        return s;
    case 1:
        return s + old;
    case 2:
        return old + s;
    default:
        return std::nullopt;
    }
}

// Attribute 0 picks the target, 1 is the text and 2 the operation for joined(). A negative target
// means a hero's name, with the hero at attribute 3; from 0 up it is the number of a string
// variable, and a number past the last one is ignored.
CommandResult stringVariable(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    const std::int32_t i = intAt(c, 0);
    const std::string s = c.attrList[1].GetString();
    const std::int32_t op = intAt(c, 2);
    if (i < 0) {
        Party& party = r.owner->party();
        const Common::Guid hero = c.attrList[3].GetGuid();
        if (auto text = joined(party.getHeroName(hero), s, op)) party.setHeroName(hero, std::move(*text));
    } else if (i < SystemData::MAX_STRING_VARIABLE) {
        auto& slot = r.owner->systemData().StrVariables[static_cast<std::size_t>(i)];
        // A string variable that was never set counts as empty text, so adding to it stores just
        // the new text. An unknown operation leaves it unset.
        if (auto text = joined(slot.value_or(std::string()), s, op)) slot = std::move(*text);
    }
    return CommandResult::GoOn;
}

// ---- Items and money ----

// The amount from the source kind at attribute k and the operator after it, applied to current.
std::int64_t changedAmount(ScriptRunner& r, Script::ConstCommand c, std::size_t k, std::int64_t current) {
    SystemData& sys = r.owner->systemData();
    const Common::Guid event = r.eventGuid();
    // The sum is kept in 64 bits, so adding two large 32-bit amounts cannot overflow here; item()
    // clamps the result afterwards.
    std::int64_t n = 0;
    // The default suits a source without an argument, where the operator follows the kind
    // directly. The sources that take an argument move it one further.
    std::size_t opAt = k + 1;
    switch (intAt(c, k)) {
    case 0:
        n = intAt(c, k + 1);
        opAt = k + 2;
        break;
    case 2:
        n = sys.GetVariable(intAt(c, k + 1), event);
        opAt = k + 2;
        break;
    // The variable's value is the number of the variable that holds the amount: if variable 4
    // holds 9 and variable 9 holds 120, the amount is 120.
    case 3:
        n = sys.GetVariable(sys.GetVariable(intAt(c, k + 1), event), event);
        opAt = k + 2;
        break;
    default:
        break;
    }
    // Returns the new total, not the difference. With 3 held and an amount of 5, operator 0 gives
    // 5, operator 1 gives 8 and operator 2 gives -2.
    switch (intAt(c, opAt)) {
    case 0:
        return n;
    case 1:
        return current + n;
    case 2:
        return current - n;
    default:
        return 0;
    }
}

CommandResult money(ScriptRunner& r, Script::ConstCommand c) {
    Party& party = r.owner->party();
    party.SetMoney(changedAmount(r, c, 0, party.GetMoney()));
    return CommandResult::GoOn;
}

bool holdsStack(const Party& party, const Common::Guid& guid) {
    return std::any_of(party.items.begin(), party.items.end(),
                       [&](const Party::ItemStack& s) { return s.item && s.item->guId == guid; });
}

// A new kind of item with a full inventory opens the discard window, where the player chooses
// what to throw away, and waits while it is up.
CommandResult item(ScriptRunner& r, Script::ConstCommand c) {
    Party& party = r.owner->party();
    const Common::Guid guid = c.attrList[0].GetGuid();
    const std::int32_t wanted = clampToInt(changedAmount(r, c, 1, party.GetItemNum(guid, false)));
    // The window is needed only when a new slot is. Taking items away, changing a kind already
    // held, or having at least one free slot goes straight to SetItemNum.
    if (wanted <= 0 || holdsStack(party, guid) || party.checkInventoryEmptyNum() >= 1) {
        party.SetItemNum(guid, wanted);
        return CommandResult::GoOn;
    }
    FieldSeam* field = fieldOf(r);
    // The discard window belongs to the field, so without one a new item that finds no slot is not
    // added.
    if (!field) return CommandResult::GoOn;
    field->ShowTrashWindow(guid, wanted);
    // The runner waits as long as this returns true. The count is not set here; the window was
    // handed the item and the wanted total.
    r.waiter = [field] { return field->IsTrashVisible(); };
    return CommandResult::GoOn;
}

// ---- The party and the heroes ----

CommandResult status(ScriptRunner& r, Script::ConstCommand c) {
    Hero* hero = memberOf(r, c, 0);
    if (!hero) return CommandResult::GoOn;
    // Attribute 3 equal to 1 means a decrease. The sign is changed in 64 bits because negating the
    // smallest 32-bit value would overflow. A value of 100 with amount 30 becomes 70.
    const std::int64_t amount = intAt(c, 3) == 1 ? -std::int64_t{intAt(c, 2)} : intAt(c, 2);
    std::int32_t* value = nullptr;
    switch (intAt(c, 1)) {
    case 0:
        value = &hero->maxHitpoint;
        break;
    case 1:
        value = &hero->maxMagicpoint;
        break;
    case 2:
        value = &hero->power;
        break;
    case 3:
        value = &hero->vitality;
        break;
    case 4:
        value = &hero->magic;
        break;
    case 5:
        value = &hero->speed;
        break;
    default:
        break;
    }
    if (value) *value = clampToInt(*value + amount);
    // Runs after the change so that the hero's other values are brought in line with the new one.
    // The equipment effect is refreshed last, from the values consistency() has left, and needs
    // the catalog.
    hero->consistency();
    if (const Common::Catalog* catalog = r.owner->party().catalog)
        hero->refreshEquipmentEffect(true, *catalog);
    return CommandResult::GoOn;
}

CommandResult partyChange(ScriptRunner& r, Script::ConstCommand c) {
    Party& party = r.owner->party();
    const Common::Guid guid = c.attrList[0].GetGuid();
    if (intAt(c, 1) == 0) {
        Common::Rom::Hero* rom = recordOf<Common::Rom::Hero>(party, guid);
        // A hero joins only when the record exists, the party has room and the hero is not a
        // member yet; otherwise the command changes nothing.
        if (rom && party.members.size() < Party::MAX_PARTY && !party.ExistMember(guid)) party.AddMember(rom);
    } else if (party.members.size() > 1) {
        // Guarded by the size test so that the last member cannot be removed and the party never
        // becomes empty through this command.
        party.RemoveMember(guid);
    }
    // Done whether or not the party changed, so that the hero shown on the map matches the member
    // list after either branch.
    if (FieldSeam* field = fieldOf(r)) field->RefreshHeroMapChr();
    return CommandResult::GoOn;
}

CommandResult changeExp(ScriptRunner& r, Script::ConstCommand c) {
    Party& party = r.owner->party();
    if (!party.catalog) return CommandResult::GoOn;
    const Common::Guid guid = c.attrList[0].GetGuid();
    // A nonzero attribute 2 takes experience away. AddExp gets a 32-bit amount, so the negated
    // value is wrapped back to that size.
    const std::int32_t amount = intAt(c, 2) != 0 ? wrap(-std::int64_t{intAt(c, 1)}) : intAt(c, 1);
    // An empty guid addresses the whole party; otherwise only the member whose record carries the
    // guid gets the points.
    for (const auto& hero : party.members)
        if (guid.isEmpty() || (hero->rom && hero->rom->guId == guid)) hero->AddExp(amount, *party.catalog);
    return CommandResult::GoOn;
}

CommandResult changeSkill(ScriptRunner& r, Script::ConstCommand c) {
    Hero* hero = memberOf(r, c, 0);
    Common::Rom::Skill* skill = recordOf<Common::Rom::Skill>(r.owner->party(), c.attrList[1].GetGuid());
    if (!hero || !skill) return CommandResult::GoOn;
    // Skills are compared by pointer to their catalog record. The search serves both directions:
    // learning adds the skill only when it is missing, so repeating the command makes no
    // duplicate, and forgetting a skill the hero lacks does nothing.
    auto it = std::find(hero->skills.begin(), hero->skills.end(), skill);
    if (intAt(c, 2) == 0) {
        if (it == hero->skills.end()) hero->skills.push_back(skill);
    } else if (it != hero->skills.end()) {
        hero->skills.erase(it);
    }
    return CommandResult::GoOn;
}

// When no member has hit points left, the runner takes the exclusive interface lock (free here:
// the command tested it) and the field starts the game over.
void checkWipeOut(ScriptRunner& r) {
    // Called after consistency(), so the party is judged by the settled state of its heroes. Any
    // new caller must have tested excludedScript first, because the next line overwrites it
    // without looking.
    if (!r.owner->party().isGameOver()) return;
    ScriptRunner::excludedScript = &r;
    if (FieldSeam* field = fieldOf(r)) field->DoGameOver();
}

bool has(const Hero& h, Hero::StatusAilments a) {
    return (h.statusAilments & a) != Hero::StatusAilments::NONE;
}

CommandResult changeAilment(ScriptRunner& r, Script::ConstCommand c) {
    // Comes before any change: on a retry the command runs again from its start, and whatever was
    // altered before this test would be applied twice.
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    Hero* hero = memberOf(r, c, 0);
    if (!hero) return CommandResult::GoOn;
    const bool poison = intAt(c, 1) == 0;
    const bool inflict = intAt(c, 2) == 0;
    if (poison && inflict) {
        // A hero who is down cannot be poisoned; the command then leaves the ailments as they are.
        if (!has(*hero, Hero::StatusAilments::DOWN))
            hero->statusAilments = hero->statusAilments | Hero::StatusAilments::POISON;
    } else if (poison) {
        hero->statusAilments = hero->statusAilments & ~Hero::StatusAilments::POISON;
    } else if (inflict) {
        // Knocking a hero out goes through the hit points, not the DOWN flag, and consistency()
        // follows the change. The wipe-out test is needed only in this branch, as the others do
        // not take hit points away.
        hero->hitpoint = 0;
        hero->consistency();
        checkWipeOut(r);
    } else if (has(*hero, Hero::StatusAilments::DOWN)) {
        // Only a hero who is down gets the single hit point. Without that test the cure would cut
        // a healthy hero down to 1.
        hero->hitpoint = 1;
        hero->consistency();
    }
    return CommandResult::GoOn;
}

CommandResult changeHpMp(ScriptRunner& r, Script::ConstCommand c) {
    if (r.CheckScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    Hero* hero = memberOf(r, c, 0);
    if (!hero) return CommandResult::GoOn;
    const std::int64_t amount = intAt(c, 3) != 0 ? -std::int64_t{intAt(c, 2)} : intAt(c, 2);
    // A reference, so that the same sum and clamp serve both: attribute 1 equal to 0 selects hit
    // points, anything else magic points. With 50 hit points, amount 80 and a nonzero attribute 3
    // the value is -30 until consistency() runs.
    std::int32_t& value = intAt(c, 1) == 0 ? hero->hitpoint : hero->magicpoint;
    value = clampToInt(value + amount);
    hero->consistency();
    checkWipeOut(r);
    return CommandResult::GoOn;
}

CommandResult fullRecover(ScriptRunner& r, Script::ConstCommand) {
    for (const auto& hero : r.owner->party().members) {
        hero->statusAilments = Hero::StatusAilments::NONE;
        // Adds the largest status value instead of looking up the hero's maximum, and leaves it to
        // consistency() to settle the result. Leaving out that call would leave the raised numbers
        // standing.
        hero->hitpoint = clampToInt(std::int64_t{hero->hitpoint} + Hero::MAX_STATUS);
        hero->magicpoint = clampToInt(std::int64_t{hero->magicpoint} + Hero::MAX_STATUS);
        hero->consistency();
    }
    return CommandResult::GoOn;
}

// ---- Text input ----

// Opens the text-input window with the four character tables at attributes 3-6 and waits until
// the input is finished; then store receives the entered text and the window closes. The
// player's control is locked while it is up; a runner stopped meanwhile closes it too.
void inputText(ScriptRunner& r, Script::ConstCommand c, const std::string& defaultText,
               std::function<void(const std::string&)> store) {
    // Reads attributes up to 6, so callers make sure there are at least seven before they call.
    // Attribute 1 goes to the input data and attribute 2 is the window's height. Without a field
    // nothing opens and store is never called.
    FieldSeam* field = fieldOf(r);
    if (!field) return;
    const int height = intAt(c, 2);
    std::vector<std::string> tables;
    for (std::size_t k = 3; k <= 6; ++k)
        tables.push_back(c.attrList[k].GetString());
    field->SetInputData(tables, intAt(c, 1), defaultText);
    field->LockControl();
    field->ShowInputWindow(true, height);
    // Closing and unlocking are registered as a finalizer so that a normal end and a stopped
    // runner share one path, and the control lock taken above is released in both.
    const int close = r.addFinalizer([field, height] {
        field->ShowInputWindow(false, height);
        field->UnlockControl();
    });
    // True keeps the runner waiting. Once the input is finished, the text is read and stored
    // before the finalizer hides the window, and false lets the script continue.
    r.waiter = [&r, field, close, store = std::move(store)] {
        if (!field->haveFinshedInputing()) return true;
        store(field->GetInputString());
        r.executeFinalizer(close);
        return false;
    };
}

CommandResult changeHeroName(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() < 7) return CommandResult::GoOn;
    Party* party = &r.owner->party();
    const Common::Guid hero = c.attrList[0].GetGuid();
    // The input starts with the hero's present name, and the entered text is handed to setHeroName
    // as it is, even when empty. changeStringVariable starts empty instead.
    inputText(r, c, party->getHeroName(hero),
              [party, hero](const std::string& s) { party->setHeroName(hero, s); });
    return CommandResult::GoOn;
}

CommandResult changeStringVariable(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() < 7) return CommandResult::GoOn;
    const std::int32_t i = intAt(c, 0);
    // Unlike stringVariable, a negative number has no meaning here and ends the command before a
    // window opens.
    if (i < 0 || i >= SystemData::MAX_STRING_VARIABLE) return CommandResult::GoOn;
    SystemData* sys = &r.owner->systemData();
    inputText(r, c, std::string(), [sys, i](const std::string& s) {
        // Finishing with no text keeps the variable's old value, so this command cannot clear it.
        if (!s.empty()) sys->StrVariables[static_cast<std::size_t>(i)] = s;
    });
    return CommandResult::GoOn;
}

// ---- Game over ----

CommandResult changeGameOverAction(ScriptRunner& r, Script::ConstCommand c) {
    // All eight attributes are read below, so a shorter command is ignored as a whole rather than
    // leaving the settings half changed.
    if (c.attrList.size() < 8) return CommandResult::GoOn;
    FieldSeam* field = fieldOf(r);
    // The settings are changed in place through the field's pointer. Null covers both the case
    // without a field and a field that has no settings.
    Common::GameData::GameOverSettings* s = field ? field->gameOverSettings() : nullptr;
    if (!s) return CommandResult::GoOn;
    using Settings = Common::GameData::GameOverSettings;
    s->gameOverType = static_cast<Settings::GameOverType>(intAt(c, 0));
    s->mapGuid = c.attrList[1].GetGuid();
    s->x = intAt(c, 2);
    s->y = intAt(c, 3);
    s->rivivalType = static_cast<Settings::RivivalType>(intAt(c, 4));
    s->rivivalHp = intAt(c, 5);
    s->rivivalMp = intAt(c, 6);
    s->eventGuid = c.attrList[7].GetGuid();
    return CommandResult::GoOn;
}

} // namespace

void registerDataCommands(CommandTable& t) {
    // The seven conditions share one handler, since conditionHolds receives the whole command and
    // only its answer matters to the flow.
    for (FuncType kind : {FuncType::IFSWITCH, FuncType::IFVARIABLE, FuncType::IFITEM, FuncType::IFMONEY,
                          FuncType::IFPARTY, FuncType::IF_STRING_VARIABLE, FuncType::IF_INVENTORY_EMPTY})
        t.add(kind, shortIf);
    t.add(FuncType::SWITCH, funcSwitch);
    t.add(FuncType::VARIABLE, funcVariable);
    // Runs the same code as VARIABLE, so a change to funcVariable affects both kinds.
    t.add(FuncType::HLVARIABLE, funcVariable);
    t.add(FuncType::STRING_VARIABLE, stringVariable);
    t.add(FuncType::ITEM, item);
    t.add(FuncType::MONEY, money);
    t.add(FuncType::STATUS, status);
    t.add(FuncType::PARTY, partyChange);
    t.add(FuncType::CHG_EXP, changeExp);
    t.add(FuncType::CHG_SKILL, changeSkill);
    t.add(FuncType::CHG_STTAILM, changeAilment);
    t.add(FuncType::CHG_HPMP, changeHpMp);
    t.add(FuncType::FULLRECOV, fullRecover);
    t.add(FuncType::CHANGE_HERO_NAME, changeHeroName);
    t.add(FuncType::CHANGE_STRING_VARIABLE, changeStringVariable);
    t.add(FuncType::CHANGE_GAMEOVER_ACTION, changeGameOverAction);
}

} // namespace Morva::Engine
