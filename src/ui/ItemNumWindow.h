#pragma once
// The pause menu's info window at the left: the item or skill being used with its icon, count
// and description, or a member's party cell with the detailed values and the preview of an
// equipment change. The controller sets the fields before showing it. Main thread only.
#include "data/gamedata/Party.h"
#include "ui/CommonWindow.h"

#include "data/resource/Icon.h"

#include <cstdint>
#include <optional>

namespace Morva::Common::Rom {
class Item;
class Skill;
} // namespace Morva::Common::Rom

namespace Morva::Engine {

class StatusDigest;

class ItemNumWindow : public CommonWindow {
public:
    using IconRef = Common::Resource::Icon::Ref;

    void DrawCallback() override;
    void UpdateCallback() override {}
    // Forgets the stack, skill and cell shown and restores the description-only view, then
    // closes.
    void Hide() override;
    // The icon cell of imgId at (pos.x + 8, pos.y + 8); nothing without an image.
    void DrawIcon(Vector2& pos);

    // A copy of the stack shown (a count below 0 hides the count line): the party's list may
    // drop its entry while the window still shows it at 0, so whoever uses a copy lowers both
    // counts. Empty for none.
    std::optional<Common::GameData::Party::ItemStack> stack;
    // The candidate of an equipment change (null: the slot is emptied).
    Common::Rom::Item* destItem = nullptr;
    Common::Rom::Skill* skill = nullptr;
    // The panel whose cell of member statusIndex is drawn at the top; null for none.
    StatusDigest* status = nullptr;
    std::int32_t statusIndex = 0;
    // The skill's costs cannot be paid: its name greys.
    bool restMp = false;
    IconRef icon;
    // The icon sheet's image; -1 for none.
    std::int32_t imgId = -1;
    bool showDescription = true;
    bool showStatusDetail = false;
    bool showDiff = false;
};

} // namespace Morva::Engine
