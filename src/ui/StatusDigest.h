#pragma once
// The pause menu's party panel: a 2 x 2 grid of member cells beside the main menu, which also
// serves as the target chooser (selection boxes, all-members targets, knocked-out members
// refused), growing upward to make room for a return box. Its drawing pieces (the party cell,
// the value blocks and the equipment preview) are shared by the info window, the status window
// and the save screen's detail. Main thread only.
//
// Sections: window; the party cell; value blocks; fields.
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "ui/PagedSelectWindow.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Morva::Common::Rom {
class Item;
}

namespace Morva::Engine {

class StatusDigest : public PagedSelectWindow {
public:
    using Party = Common::GameData::Party;
    using Hero = Common::GameData::Hero;
    using Item = Common::Rom::Item;

    static constexpr int DIGEST_AREA_OFFSET = 6;
    static constexpr int DIGEST_BOX_OFFSET = 2;
    static constexpr ColorValue Lavender{230, 230, 250, 255};
    static constexpr ColorValue MediumPurple{147, 112, 219, 255};
    static constexpr ColorValue IndianRed{205, 92, 92, 255};
    static constexpr ColorValue LightBlue{173, 216, 230, 255};
    static constexpr ColorValue LightPink{255, 182, 193, 255};
    static constexpr ColorValue Black{0, 0, 0, 255};
    static constexpr ColorValue StripFill{32, 32, 32, 16};

    // The status icon sheet: 32-pixel cells, (6, 1) knocked out, (7, 1) poison.
    static const char* SystemIconImageFilePath() { return "./res/icon/icon_system.png"; }

    // ---- Window ----

    // Not choosing, every member choosable, knocked-out members allowed; the grid of the
    // party's size, placed and sized by showReturn unless it is already shown or resizing.
    void Show() override;
    // Grows or shrinks to the size showReturn asks for, over the framework's frames.
    void Resize() override;
    // Input only when selectable; a knocked-out member's choice is dropped under disableDead.
    void UpdateCallback() override;
    // The selection boxes when selectable, every member's cell and, with showReturn, the return
    // box.
    void DrawCallback() override;
    // The 2 x 2 grid in the 422-pixel panel, then the target size and centre by showReturn.
    void refreshLayoutInfo();
    // Loads the status icon sheet into sStatusIconImgId (-1 when it cannot be loaded).
    void CreateDic();

    // ---- The party cell ----

    // Member index of the party in (origPos, origArea): name strip, face, name, level box and
    // the points box with the ailment line. Nothing for an index outside the party.
    void DrawDigest(Vector2 origPos, Vector2 origArea, const Party& party, int index);
    // The same for the panel's party (digestParty()); nothing without one.
    void DrawDigest(Vector2 pos, Vector2 size, int index);
    // The image shrunk to 1 / scale around its upper middle into (pos, area); nothing without
    // an image.
    void DrawChr(Vector2 pos, Vector2 area, const ImageInstance& chr, ColorValue color, float scale);
    // The selection boxes of one cell of the grid.
    void DrawSelectableBox(int sel, Vector2 origArea);
    void DrawSelectBox(int sel, Vector2 origArea);

    // ---- Value blocks ----

    // Rows 24 pixels apart from pos: the label in Lavender, the value right-aligned in width.
    // Level, HP and MP.
    void DrawBasicStatus(Vector2 pos, int index, int width);
    // Experience, and the experience to the next level (left out at the last level).
    void DrawExp(Vector2 pos, int index, int width);
    // Attack, element attack, magic, defence, speed, dexterity and evasion.
    void DrawDetail(Vector2 pos, int index, int width);
    // For every row of DrawDetail that would change if destItem replaced srcItem (null: an
    // empty slot), an arrow and the new value, light blue when it rises and light pink when it
    // falls. Works on a copy of the member: the real equipment never changes.
    void DrawEquipDiff(Vector2 pos, const Item* srcItem, const Item* destItem, int index);

    // The seven DrawDetail values of a hero, in row order.
    static std::array<int, 7> detailValues(const Hero& hero);
    // The experience the member still needs for the next level; none at the last level.
    static std::optional<int> nextLevelExp(const Hero& hero);

    // ---- Fields ----

    bool selectable = false;
    bool allSelect = false;
    bool disableDead = false;
    std::array<bool, Party::MAX_PARTY> selectableStates{true, true, true, true};
    bool showReturn = false;
    // The status icon sheet, shared by every panel.
    static inline std::int32_t sStatusIconImgId = -1;
    // The party shown; null means the game's.
    Party* party = nullptr;

protected:
    // The party shown: the field above, else the game's; null when there is none.
    Party* digestParty() const;
    // The member at index of the panel's party, or null.
    Hero* member(int index) const;
    // The grid cell of member i in the inner area (without offsets).
    Vector2 cellOrigin(int i) const;
};

} // namespace Morva::Engine
