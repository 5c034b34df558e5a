#pragma once
// The cursor base that every list window of the framework builds on: the items, the highlighted
// and the decided item (`result`: -1 nothing yet, -2 cancelled, else the decided index), the
// columns and row height, the icon sheets, the blinking highlight, and the pieces each list draws
// and tests with: item boxes, an item's icon, text and number, the pointer press and hit tests of
// cells in screen coordinates. The scrolling list (SelectWindow) and the paged grid
// (PagedSelectWindow) differ in how the keys move the cursor and where the cells stand.
#include "data/Guid.h"
#include "data/resource/Icon.h"
#include "host/Blinker.h"
#include "ui/CommonWindow.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class ListWindow : public CommonWindow {
public:
    using IconRef = Common::Resource::Icon::Ref;

    static constexpr ColorValue BlinkDark{127, 127, 127, 127};
    static constexpr int BLINK_FRAMES = 30;
    // Side of an icon cell in pixels.
    static constexpr int ICON_SIZE = 32;

    std::int32_t maxItems = 0;
    // The highlighted item.
    std::int32_t selected = 0;
    std::int32_t result = -1;
    std::int32_t columnNum = 1;
    std::int32_t itemHeight = 48;
    // Icon sheet GUID -> its image loaded as a grid of 32-pixel cells; filled by the subclass.
    std::map<Common::Guid, int> iconDic;
    Blinker blinker{White, BlinkDark, BLINK_FRAMES};

protected:
    // The columns, at least 1.
    int columns() const { return columnNum > 0 ? columnNum : 1; }
    // The width of one column of the inner area.
    int cellWidth() const { return innerWidth / columns(); }
    // The top-left of the inner area on the canvas, as the touch tests take it.
    Vector2 innerOrigin() const;
    // True, with the canvas point, when the primary pointer went down in this frame.
    static bool pointerPressed(Vector2& at);
    // x < point < x + w and y < point < y + h.
    static bool strictlyInside(Vector2 point, float x, float y, float w, float h);
    // A tap on item i: decides it when it is highlighted, else highlights it with the select sound.
    void tapItem(int i);
    // The scroll marks' flags for a list scrolled by scrollPos pixels.
    void updateScrollFlags(int scrollPos);
    // The unselected box (not while locked) and, when highlighted, the selected box tinted by the
    // blinker, over the rectangle.
    void drawItemBoxes(Vector2 position, Vector2 size, bool highlighted) const;
    // An item's icon (32 pixels, padded into the row height, when its sheet is in iconDic), its
    // text moved textShift further right and its number (when 0 or more) ending numberMargin plus
    // numberWidth times its measured width before the column's right edge, both vertically
    // centred in the row. Texts are White when enabled, else Gray.
    struct ItemLabel {
        float textShift = 0;
        float numberWidth = 1;
        float numberMargin = 0;
    };
    void drawItemLabel(const std::string& str, Vector2 pos, bool enabled, int num, const IconRef* icon,
                       const ItemLabel& style) const;
    // Element i of an item array, or the blank value past its end.
    template <class T> static T at(const std::vector<T>* items, int i, T blank) {
        return items && i >= 0 && size_t(i) < items->size() ? (*items)[size_t(i)] : blank;
    }
    static const IconRef* iconAt(const std::vector<std::optional<IconRef>>* icons, int i);
};

} // namespace Morva::Engine
