#pragma once
// The party part of the saved game state: the heroes in the party and in reserve, the item
// stacks, the money, the heroes' changed names and graphics, the tally of items obtained and
// the inventory limit.
//
// Sections: the stacks and graphics; the party.
//
// Heroes are held by pointer-stable boxes: a hero that moves between the party and the reserve
// keeps its address, so callers may hold on to what AddMember and GetMember return for as long
// as the party lives. Records come from the catalog by GUID; a GUID that names no record of
// the kind counts as none.
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/gamedata/ExpTable.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/IGameDataItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::GameData {

class Party : public IGameDataItem {
public:
    static constexpr int MAX_PARTY = 4;
    static constexpr int MAX_ITEM = 99;
    static constexpr int MAX_MONEY = 9999999;

    // ---- The stacks and graphics ----

    struct ItemStack {
        Rom::Item* item = nullptr;
        std::int32_t num = 0;
    };
    struct ChangedGraphic {
        Guid face;
        Guid model;
        friend bool operator==(const ChangedGraphic&, const ChangedGraphic&) = default;
    };

    // ---- The party ----

    // Empty, with money 0 and the game settings' inventory limit.
    explicit Party(Catalog& catalog);

    // The experience table (ExpTable.h); the same for every party.
    static constexpr ExpTable expTable = makeExpTable();
    static const ExpTable& createExpTable() { return expTable; }

    // None for no record. A reserve hero of this very record comes back to the end of the party
    // (and the result is none); otherwise a new hero is appended and returned. The callers keep
    // the party's size.
    Hero* AddMember(Rom::Hero* rom);
    // A new hero at the record's start level (held to 1..99), with its skills up to that level,
    // its initial equipment and full HP and MP.
    static std::unique_ptr<Hero> createHeroFromRom(const Catalog& catalog, Rom::Hero& rom);
    // The first member of that record goes to the end of the reserve; nothing when none.
    void RemoveMember(const Guid& heroGuid);
    bool ExistMember(const Guid& heroGuid) const;
    // The first member of that record, else with includeOthers the first reserve hero; none.
    Hero* GetMember(const Guid& heroGuid, bool includeOthers = false) const;

    // The changed name, else the hero record's name, else empty.
    std::string getHeroName(const Guid& heroGuid) const;
    void setHeroName(const Guid& heroGuid, std::string newName);
    void AddChangedGraphic(const Guid& heroGuid, const Guid& face, const Guid& model);
    // The changed face (or model) of the member at index, else its record's; empty for an index
    // outside the party.
    Guid getMemberFace(int index) const;
    Guid getMemberGraphic(int index) const;

    std::int32_t GetMoney() const { return money; }
    // Held to 0..MAX_MONEY (the sum is taken in 64 bits).
    void SetMoney(std::int64_t value);
    void AddMoney(std::int64_t value);

    // The stack's count (0 when none), with includeEquipped plus one per members' slot that
    // holds the item.
    std::int32_t GetItemNum(const Guid& itemGuid, bool includeEquipped = false) const;
    // Adds up to the item's maxNum copies (negative takes them away; a stack below 1 goes);
    // a new stack goes to the end, also for 0. The tally grows by what was added. The inventory
    // limit is the callers' to check.
    void AddItem(const Guid& itemGuid, std::int32_t num);
    // Sets the count (at most maxNum; 0 or less removes the stack).
    void SetItemNum(const Guid& itemGuid, std::int32_t num);
    void AddItemToDict(const Guid& itemGuid, std::int32_t num);
    // Free stack places: the limit (the game settings' when negative) minus the stacks; may be
    // negative.
    std::int32_t checkInventoryEmptyNum() const;
    // True when no member has HP above 0 (also for an empty party).
    bool isGameOver() const;

    void save(BinaryWriter& writer) const override;
    // Each list is emptied before its part is read. Heroes whose record is missing and stacks of
    // missing items are dropped; changed graphics only of hero records are kept.
    void load(Catalog& catalog, BinaryReader& reader) override;

    std::vector<std::unique_ptr<Hero>> members;
    std::vector<std::unique_ptr<Hero>> others;
    std::vector<ItemStack> items;
    OrderedMap<Guid, ChangedGraphic> changedHeroGraphic;
    OrderedMap<Guid, std::string> changedHeroName;
    std::int32_t money = 0;
    Catalog* catalog;
    OrderedMap<Guid, std::int32_t> itemDict;
    std::int32_t inventoryMax = -1;

private:
    ItemStack* findStack(const Guid& itemGuid);
    const ItemStack* findStack(const Guid& itemGuid) const;
};

} // namespace Morva::Common::GameData

namespace Morva::Common {
using GameData::Party;
}
