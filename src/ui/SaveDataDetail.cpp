#include "ui/SaveDataDetail.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Hero.h"
#include "data/rom/Map.h"
#include "field/MapScene.h"
#include "platform/Log.h"
#include "ui/SaveFileList.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <iterator>

namespace Morva::Engine {

namespace {
using Common::GameData::GameDataManager;
using Common::GameData::Party;
using Platform::Log;

bool isSlot(int index) {
    return index >= 0 && index < SaveFileList::SLOT_COUNT;
}
} // namespace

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
        copy->partyChars.clear();
        ownSet = std::move(copy);
        p = ownSet.get();
    }
    setColumnNum(2);
    setRowNum(2, false, 0);
    pageNum = 0;
    itemNumPerPage = 4;
    itemHeight = innerHeight / 2 - 40;
}

void SaveDataDetail::Hide() {
    currentIndex = -1;
    currentData.reset();
    PagedSelectWindow::Hide();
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
    if (g && g->catalog) {
        currentData = GameDataManager::Load(*g->catalog, index);
        if (currentData->start)
            if (auto* map = g->catalog->getItemFromGuid<Common::Rom::Map>(currentData->start->map))
                mapName = map->name;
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
    for (int i = 0; i < count; ++i) {
        const int col = i % 2, row = i / 2;
        DrawDigest(Vector2(float(col * cw + 6), float(STATUS_OFFSET_Y + row * ch + 6)),
                   Vector2(float(cw - 12), float(ch - 12)), *currentData->party, i);
    }
}

void SaveDataDetail::DrawDigest(Vector2 pos, Vector2 area, const Party& party, int index) {
    const TextDrawer* drawer = textDrawer();
    if (!drawer || index < 0 || size_t(index) >= party.members.size() || !party.members[size_t(index)])
        return;
    const Common::GameData::Hero& hero = *party.members[size_t(index)];
    const Common::Rom::GameSettings* gs = p ? p->gs : nullptr;
    const std::string name = hero.rom ? party.getHeroName(hero.rom->guId) : std::string();
    auto word = [gs](std::string Common::Rom::Glossary::*key, const char* fallback) {
        return gs && !(gs->glossary.*key).empty() ? gs->glossary.*key : std::string(fallback);
    };
    const std::string lines[] = {
        name,
        word(&Common::Rom::Glossary::level, "Lv") + " " + std::to_string(hero.level),
        word(&Common::Rom::Glossary::hp, "HP") + " " + std::to_string(hero.hitpoint) + "/" +
            std::to_string(hero.maxHitpoint),
        word(&Common::Rom::Glossary::mp, "MP") + " " + std::to_string(hero.magicpoint) + "/" +
            std::to_string(hero.maxMagicpoint),
    };
    const float step = std::max(1.0f, area.y / 4.0f);
    for (size_t i = 0; i < std::size(lines); ++i)
        drawer->DrawString(lines[i], Vector2(pos.x, pos.y + step * float(i)), White, 0.75f, 0);
}

} // namespace Morva::Engine
