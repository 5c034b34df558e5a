/*
 * Shows the worn items of one member as a list of slots. Show calls applyHeroIndex, which copies
 * names, flags and icons out of the party, so a change of heroIndex or equipment appears only
 * after it runs again. The content width is reduced in Show and given back in Hide, with narrowed
 * keeping the two paired.
 */
#include "ui/EquipWindow.h"

#include "data/GameSettings.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "host/Graphics.h"
#include "ui/ItemList.h"

namespace Morva::Engine {

namespace {
// The slot-icon sheet's cell of each slot: weapon, shield, head, armour and both accessories.
constexpr int SLOT_ICON[] = {4, 3, 2, 5, 0, 0};
// SLOT_ICON is indexed up to SLOTS - 1, so it needs an entry for each slot.
constexpr int SLOTS = Common::GameData::Hero::EQUIPMENT_SLOTS;
} // namespace

EquipWindow::EquipWindow() {
    maxItems = SLOTS;
    setColumnNum(1);
    setRowNum(SLOTS, true, 0);
    itemHeight = 48;
    imgId = Graphics::LoadImageDiv(EquipIconsImageFilePath, 6, 1);
}

void EquipWindow::applyHeroIndex() {
    strs.assign(SLOTS, std::string());
    flags.assign(SLOTS, true);
    icons = std::make_unique<std::vector<std::optional<IconRef>>>(SLOTS);
    const Common::GameData::Party* shown = ItemList::partyOrGame(party);
    // With no such member the rows stay blank and enabled.
    if (!shown || heroIndex < 0 || size_t(heroIndex) >= shown->members.size()) return;
    const Common::GameData::Hero& hero = *shown->members[size_t(heroIndex)];
    for (int i = 0; i < SLOTS; ++i) {
        const Common::Rom::Item* item = hero.equipments[size_t(i)];
        strs[size_t(i)] = item ? item->name : (p && p->gs ? p->gs->glossary.nothing : std::string());
        // Without a record no slot counts as fixed.
        flags[size_t(i)] = !(hero.rom && hero.rom->fixEquipments[size_t(i)]);
        if (item) (*icons)[size_t(i)] = item->icon;
    }
}

void EquipWindow::Show() {
    PagedSelectWindow::Show();
    maxItems = SLOTS;
    applyHeroIndex();
    // Shown twice without a hide in between, the content narrows only once.
    if (!narrowed) innerWidth -= offsetX;
    narrowed = true;
}

void EquipWindow::Hide() {
    if (narrowed) innerWidth += offsetX;
    narrowed = false;
    PagedSelectWindow::Hide();
}

void EquipWindow::UpdateCallback() {
    PagedSelectWindow::UpdateCallback();
}

void EquipWindow::DrawCallback() {
    DrawSelect(strs, flags, nullptr, icons.get(), offsetX / 2, offsetY);
    DrawReturnBox(false);
    const TextDrawer* drawer = textDrawer();
    if (drawer && p && p->gs)
        drawer->DrawString(p->gs->glossary.equipment, Vector2(float(-offsetX / 2), 0), White, 1, 0);
    // The icons start 8 pixels below offsetY (36) and follow the 48-pixel rows: 44, 92 and so on
    // to 284.
    for (int i = 0; i < SLOTS; ++i)
        Graphics::DrawChipImage(imgId, -offsetX / 2, 44 + 48 * i, SLOT_ICON[i], 0, 1);
}

} // namespace Morva::Engine
