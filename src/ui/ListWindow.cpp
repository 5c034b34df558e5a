/*
 * Provides the geometry, hit tests and drawing steps that concrete lists combine for their cells.
 * Drawing helpers take positions from the caller, while tapItem turns a hit into a change of
 * selected or result.
 */
#include "ui/ListWindow.h"

#include "host/Graphics.h"
#include "host/Input.h"

#include <cmath>
#include <string>

namespace Morva::Engine {

using VA = TextDrawer::VerticalAlignment;

ListWindow::Vector2 ListWindow::innerOrigin() const {
    // The centre is truncated and the size halved as whole numbers: a centre of 320.7 and a width
    // of 625 give 320 - 312 = 8.
    return Vector2(float(int(windowPos.x) - innerWidth / 2), float(int(windowPos.y) - innerHeight / 2));
}

bool ListWindow::pointerPressed(Vector2& at) {
    InputCore* input = Input::instance();
    if (!input || !input->isTouchDown(0)) return false;
    at = input->getTouchPos(0);
    return true;
}

bool ListWindow::strictlyInside(Vector2 point, float x, float y, float w, float h) {
    // Points on an edge are outside, so a press exactly on the border of two touching cells hits
    // neither.
    return point.x > x && point.x < x + w && point.y > y && point.y < y + h;
}

void ListWindow::updateScrollFlags(int scrollPos) {
    // Rounds up so a partly filled last row counts: 7 items in 2 columns make 4 rows.
    const int rows = (maxItems + columns() - 1) / columns();
    upScrollVisible = scrollPos > 0;
    downScrollVisible = scrollPos + innerHeight < rows * LINE_HEIGHT;
}

void ListWindow::drawItemBoxes(Vector2 position, Vector2 size, bool highlighted) const {
    if (!p) return;
    if (!locked) p->unselBox.Draw(position, size);
    if (highlighted) p->selBox.Draw(position, size, blinker.getColor());
}

void ListWindow::drawItemLabel(const std::string& str, Vector2 pos, bool enabled, int num,
                               const IconRef* icon, const ItemLabel& style) const {
    const TextDrawer* drawer = textDrawer();
    if (!drawer) return;
    const ColorValue color = enabled ? White : Gray;
    float x = pos.x;
    if (icon) {
        // A row 48 high pads the 32-pixel icon by 8 on each side.
        const int pad = (itemHeight - ICON_SIZE) / 2;
        if (auto it = iconDic.find(icon->guId); it != iconDic.end())
            Graphics::DrawChipImage(it->second, int(pos.x) + pad, int(pos.y) + pad, icon->x, icon->y, 1);
        // The text moves right even when the sheet is missing, so labels with an icon reference
        // stay aligned.
        x = pos.x + float(pad + ICON_SIZE);
    }
    drawer->DrawString(str, Vector2(x + style.textShift, pos.y), itemHeight, VA::Center, color, 0.9f);
    if (num < 0) return;
    const std::string digits = std::to_string(num);
    const float width = drawer->MeasureString(digits).x;
    // With a cell 300 wide, digits measuring 40, numberWidth 0.75 and margin 10, the number starts
    // 260 into the cell.
    const float right = pos.x + float(cellWidth()) - width * style.numberWidth - style.numberMargin;
    drawer->DrawString(digits, Vector2(right, pos.y), itemHeight, VA::Center, color, 0.75f);
}

const ListWindow::IconRef* ListWindow::iconAt(const std::vector<std::optional<IconRef>>* icons, int i) {
    if (!icons || i < 0 || size_t(i) >= icons->size() || !(*icons)[size_t(i)]) return nullptr;
    // Points into the caller's vector, so it holds just until that vector changes.
    return &*(*icons)[size_t(i)];
}

void ListWindow::tapItem(int i) {
    if (i == selected) {
        result = i;
    } else {
        selected = i;
        playSelectSe();
    }
}

} // namespace Morva::Engine
