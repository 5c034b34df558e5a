// The shop and the item discard commands: they open the field's shop or discard flow and wait
// while it is up.
#include "data/Catalog.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "field/FieldSeam.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Morva::Engine {

namespace {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Attr = Common::Rom::ScriptCommands::Attr;

// A value from this on in the attribute after the prices places the shop's top menu: the value
// less this is the choices position.
constexpr std::int64_t POSITION_MARKER = 0x7F000000;

FieldSeam* fieldOf(ScriptRunner& r) {
    return dynamic_cast<FieldSeam*>(r.owner);
}

// Attribute 0: the number of goods n; 1..n their items (GUIDs naming no item are skipped); then
// a price per kept item while attributes remain (else the item's own price); then an optional
// position marker. A shop where nothing was traded goes on at its ELSE or ENDIF.
CommandResult shop(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* field = fieldOf(r);
    if (!field || c.attrList.empty()) return CommandResult::GoOn;
    if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
    r.owner->LockControl();
    const Common::Catalog* catalog = r.owner->party().catalog;
    const std::size_t count = c.attrList.size();
    const std::int64_t n = c.attrList[0].GetInt();
    const std::size_t guids = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, std::int64_t(count) - 1));
    std::vector<Common::Rom::Item*> goods;
    for (std::size_t i = 1; i <= guids; ++i)
        if (auto* item = catalog ? catalog->getItemFromGuid<Common::Rom::Item>(c.attrList[i].GetGuid()) : nullptr)
            goods.push_back(item);
    std::size_t next = guids + 1;
    std::vector<int> prices;
    for (Common::Rom::Item* item : goods)
        prices.push_back(next < count && c.attrList[next].type() == Attr::ATTR_INT ? c.attrList[next++].GetInt()
                                                                                   : item->price);
    int position = ChoicesWindow::SELECTION_POS_CENTER;
    if (next < count && c.attrList[next].GetInt() >= POSITION_MARKER)
        position = static_cast<int>(c.attrList[next].GetInt() - POSITION_MARKER);
    ChoicesWindow::nextPosition = position;
    ChoicesWindow::topMarginForMoneyWindow = true;
    field->ShowShop(goods, prices);
    // A runner stopped or restored while the shop is up still gives back the lock and the
    // exclusivity it took.
    const int release = r.addFinalizer([&r] {
        r.owner->UnlockControl();
        r.ScriptMutexUnlock(ScriptRunner::excludedScript);
    });
    r.waiter = [&r, field, release] {
        if (field->IsShopVisible()) return true;
        if (!field->GetShopResult()) {
            // From the shop's own line to its ELSE or ENDIF, and on past it.
            r.cur = r.curLine;
            r.SearchElseOrEndIf();
            if (r.cur < r.commandCount()) ++r.cur;
        }
        r.executeFinalizer(release);
        return false;
    };
    return CommandResult::GoOn;
}

// Opens the discard flow to throw away only, while the party holds any stack.
CommandResult itemThrowOut(ScriptRunner& r, Script::ConstCommand) {
    FieldSeam* field = fieldOf(r);
    if (!field || r.owner->party().items.empty()) return CommandResult::GoOn;
    field->ShowTrashWindow(Common::Guid{}, 0);
    r.waiter = [field] { return field->IsTrashVisible(); };
    return CommandResult::GoOn;
}

} // namespace

void registerShopCommands(CommandTable& table) {
    table.add(FuncType::SHOP, shop);
    table.add(FuncType::ITEM_THROW_OUT, itemThrowOut);
}

} // namespace Morva::Engine
