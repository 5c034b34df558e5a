/*
 * Keeps the slot labels and dates as strings, draws them as paged rows, and handles taps beside
 * the list on the title. refreshList fills the lists; DrawCallback hands the labels to DrawSelect,
 * whose per-item hook, DrawMenuItem, adds the date to the same row. Drawing does not reread the
 * store, so refreshList has to run again before a new save appears.
 */
#include "ui/SaveFileList.h"

#include "data/GameSettings.h"
#include "data/Util.h"
#include "host/Graphics.h"
#include "ui/WindowOwner.h"

#include <sstream>

namespace Morva::Engine {

SaveFileList::SaveFileList() {
    columnNum = 1;
    rowNum = 5;
    itemNumPerPage = 5;
    itemHeight = 68;
    marginRow = 1;
    maxItems = SLOT_COUNT;
}

void SaveFileList::Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight) {
    PagedSelectWindow::Initialize(pset, x, y, maxWidth, maxHeight);
    saveFileList.assign(size_t(maxItems), std::string());
    saveDateList.assign(size_t(maxItems), std::string());
    saveFileFlag.assign(size_t(maxItems), true);
    refreshList();
}

void SaveFileList::refreshList() {
    availableDataCount = 0;
    const std::string label = p && p->gs ? p->gs->glossary.saveData : std::string();
    saveFileList.resize(SLOT_COUNT);
    saveDateList.resize(SLOT_COUNT);
    saveFileFlag.resize(SLOT_COUNT);
    for (int i = 0; i < SLOT_COUNT; ++i) {
        saveFileList[size_t(i)] = label + std::to_string(i + 1);
        saveDateList[size_t(i)] = Common::Util::getSaveDate(i, true);
        if (!saveDateList[size_t(i)].empty()) ++availableDataCount;
        saveFileFlag[size_t(i)] = true;
    }
}

void SaveFileList::UpdateCallback() {
    // The base runs first, so a tap on the preview confirms the highlight as this frame's keys
    // left it.
    PagedSelectWindow::UpdateCallback();
    decideByTouch(false);
}

void SaveFileList::decideByTouch(bool isMute) {
    GameMain* game = p && p->owner ? p->owner->windowGame() : nullptr;
    if (!game || game->nowScene != GameMain::Scenes::TITLE) return;
    Vector2 t;
    if (!pointerPressed(t)) return;
    // The left inset a is mirrored as the right limit: windowPos.x 250 and innerWidth 400 give a =
    // 50, so with maxWindowSize.x 420 on a 960 wide screen x must lie strictly between 470 and
    // 910.
    const int a = int(windowPos.x) - innerWidth / 2;
    const bool onPreview = t.x > float(a) + maxWindowSize.x && t.x < float(Graphics::ScreenWidth() - a) &&
                           t.y > float(int(windowPos.y) - innerHeight / 2) && t.y < maxWindowSize.y;
    if (!onPreview) return;
    if (returnSelected == 0) {
        result = selected;
    } else {
        result = -2;
        if (!isMute) playCancelSe();
    }
}

void SaveFileList::DrawCallback() {
    DrawSelect(saveFileList, saveFileFlag, nullptr, nullptr, 0, 0);
    DrawReturnBox(false);
}

void SaveFileList::DrawMenuItem(int index, Vector2 pos, bool enabled) {
    const TextDrawer* drawer = textDrawer();
    if (!drawer || index < 0 || size_t(index) >= saveDateList.size() || saveDateList[size_t(index)].empty())
        return;
    std::vector<std::string> lines;
    std::istringstream in(saveDateList[size_t(index)]);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    int s = 0;
    for (const std::string& line : lines)
        s += int(double(drawer->MeasureString(line).y) * 0.75 * 0.75);
    const Vector2 area{float(innerWidth - 16), float(itemHeight)};
    // For two equal lines, s / 4 is half a line and s / 2 a whole one: two 32 pixel lines count 18
    // each, s is 36, and they stand 9 above and 9 below the row's centre.
    float y = pos.y - float(s / 4);
    for (const std::string& line : lines) {
        drawer->DrawString(line, Vector2(pos.x, y), area, TextDrawer::HorizontalAlignment::Right,
                           TextDrawer::VerticalAlignment::Center, White, 0.75f);
        y += float(s / 2);
    }
}

} // namespace Morva::Engine
