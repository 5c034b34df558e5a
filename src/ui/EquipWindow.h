#pragma once
// The pause menu's six equipment slots of one member, each row with the slot's icon at the left
// edge and the worn item's name and icon; a slot the hero's record fixes is disabled. While
// shown, the rows are 48 pixels narrower and start 24 pixels further right. Main thread only.
#include "data/gamedata/Party.h"
#include "ui/PagedSelectWindow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class EquipWindow : public PagedSelectWindow {
public:
    // Slot indices, the order of the hero's equipment.
    static constexpr int WEAPON = 0;
    static constexpr int SHIELD = 1;
    static constexpr int HEAD = 2;
    static constexpr int ARMOR = 3;
    static constexpr int ACCESSORY1 = 4;
    static constexpr int ACCESSORY2 = 5;
    static constexpr const char* EquipIconsImageFilePath = "./res/system/equip_icons.png";

    // One column of six 48-pixel rows with the return box, and the slot-icon sheet loaded (-1
    // when it cannot be).
    EquipWindow();
    // The framework's show, the rows of member heroIndex, and the narrower content.
    void Show() override;
    // The full width back, then the framework's hide.
    void Hide() override;
    void UpdateCallback() override;
    void DrawCallback() override;
    // The rows of member heroIndex: item names (nothing for an empty slot), the fixed slots
    // disabled, the items' icons.
    void applyHeroIndex();

    std::int32_t heroIndex = 0;
    std::vector<std::string> strs;
    std::vector<bool> flags;
    std::unique_ptr<std::vector<std::optional<IconRef>>> icons;
    std::int32_t offsetX = 48;
    std::int32_t offsetY = 36;
    // The slot-icon sheet (six cells in a row); -1 when it could not be loaded.
    std::int32_t imgId = -1;
    // The party shown; null means the game's.
    Common::GameData::Party* party = nullptr;

private:
    bool narrowed = false;
};

} // namespace Morva::Engine
