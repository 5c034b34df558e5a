/*
 * Turns a slot index into a drawable preview and writes the running game into that slot.
 * CurrentIndex passes a changed index to refreshInfo, which fills exist, dataInfo and currentData;
 * DrawCallback works from those, so nothing is loaded while drawing. Show has to run first for the
 * saved faces to load, because they go into ownSet, the parameter set it creates.
 */
#include "ui/SaveDataDetail.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Map.h"
#include "field/MapScene.h"
#include "platform/Log.h"
#include "ui/MenuController.h"
#include "ui/SaveFileList.h"
#include "ui/WindowOwner.h"

#include <algorithm>

namespace Morva::Engine {

namespace {
using Common::GameData::GameDataManager;
using Platform::Log;

bool isSlot(int index) {
    return index >= 0 && index < SaveFileList::SLOT_COUNT;
}
} // namespace

// Defined here because the header only forward-declares GameDataManager, and unique_ptr needs the
// full type to delete it.
SaveDataDetail::SaveDataDetail() = default;
SaveDataDetail::~SaveDataDetail() = default;

GameMain* SaveDataDetail::game() const {
    return p && p->owner ? p->owner->windowGame() : nullptr;
}

void SaveDataDetail::Show() {
    if (windowState == WindowState::SHOW_WINDOW || windowState == WindowState::RESIZING_WINDOW) return;
    CommonWindow::Show();
    if (p) {
        // The saved party's faces must never replace the game's own.
        auto copy = std::make_unique<ParamSet>(p->clone());
        // On reopening, p already points at the old ownSet, so the clone is taken before that set
        // is replaced. The copied face list is emptied because those faces are released next.
        copy->partyChars.clear();
        releaseFaces();
        ownSet = std::move(copy);
        p = ownSet.get();
    }
    setColumnNum(2);
    setRowNum(2, false, 0);
    pageNum = 0;
    itemNumPerPage = 4;
    // Replaces the row height from setRowNum, so it has to come after it. The two rows leave 80
    // pixels for the text, matching STATUS_OFFSET_Y: with innerHeight 480 they are 200 high and
    // start at 80 and 280.
    itemHeight = innerHeight / 2 - 40;
}

void SaveDataDetail::Hide() {
    // With the index back at -1, the next CurrentIndex call loads even the slot shown before.
    currentIndex = -1;
    currentData.reset();
    StatusDigest::Hide();
}

void SaveDataDetail::releaseFaces() {
    if (ownSet) MenuController::UnloadPartyFaces(ownSet->partyChars);
}

void SaveDataDetail::CurrentIndex(int value) {
    if (value != currentIndex) refreshInfo(value);
    currentIndex = value;
}

void SaveDataDetail::refreshInfo(int index) {
    exist = false;
    dataInfo.clear();
    currentData.reset();
    if (index == -1) return;
    if (!isSlot(index)) {
        Log::warning("save preview: slot " + std::to_string(index) + " does not exist");
        return;
    }
    const std::string date = Common::Util::getSaveDate(index, false);
    if (date.empty()) {
        dataInfo = EMPTY_TEXT;
        return;
    }
    exist = true;
    std::string mapName;
    GameMain* g = game();
    // Without a game or catalog the date is still shown, but currentData stays null and no party
    // cells are drawn.
    if (g && g->catalog) {
        currentData = GameDataManager::Load(*g->catalog, index);
        if (currentData->start)
            if (auto* map = g->catalog->getItemFromGuid<Common::Rom::Map>(currentData->start->map))
                mapName = map->name;
        // Loaded before the previous preview's faces go, so a hero in both keeps its image.
        if (currentData->party && ownSet && p == ownSet.get())
            ownSet->partyChars = MenuController::RefreshPartyChr(*currentData->party, ownSet->partyChars);
    }
    dataInfo = date + "\n" + mapName;
}

bool SaveDataDetail::DoSave() {
    GameMain* g = game();
    if (!isSlot(currentIndex) || !g) {
        Log::warning("save preview: nothing saved into slot " + std::to_string(currentIndex));
        return false;
    }
    const int slot = currentIndex;
    const bool saved = g->DoSave(slot);
    // Only a save that reached the store says so.
    if (saved && g->mapScene) {
        const Common::Rom::GameSettings* gs = p ? p->gs : nullptr;
        g->mapScene->ShowToast(gs ? gs->glossary.saved : std::string());
    }
    // Called directly, since CurrentIndex(slot) would find the index unchanged and skip the
    // reload. It also runs after a failed save.
    refreshInfo(slot);
    return saved;
}

// ---- Drawing ----

void SaveDataDetail::DrawCallback() {
    const TextDrawer* drawer = textDrawer();
    if (!drawer) return;
    const Vector2 pos{16, 16};
    const Vector2 area{float(innerWidth - 32), float(innerHeight - 32)};
    if (!exist) {
        drawer->DrawString(dataInfo, pos, area, TextDrawer::HorizontalAlignment::Center,
                           TextDrawer::VerticalAlignment::Center, White, 1.0f);
        return;
    }
    drawer->DrawString(dataInfo, pos, area, TextDrawer::HorizontalAlignment::Left,
                       TextDrawer::VerticalAlignment::Top, White, 1.0f);
    if (!currentData || !currentData->party) return;
    const int cw = innerWidth / 2, ch = itemHeight;
    const int count = int(std::min<size_t>(currentData->party->members.size(), Party::MAX_PARTY));
    // Members go left to right, then down: i = 3 gives col 1, row 1, one cw across and one ch
    // below the first cell.
    for (int i = 0; i < count; ++i) {
        const int col = i % 2, row = i / 2;
        StatusDigest::DrawDigest(
            Vector2(float(col * cw + DIGEST_AREA_OFFSET),
                    float(STATUS_OFFSET_Y + row * ch + DIGEST_AREA_OFFSET)),
            Vector2(float(cw - 2 * DIGEST_AREA_OFFSET), float(ch - 2 * DIGEST_AREA_OFFSET)),
            *currentData->party, i);
    }
}

} // namespace Morva::Engine
