/*
 * Shows one member at a time, with text blocks inside the window and the member's picture in the
 * strip to its left. UpdateCallback turns left and right into a new heroIndex and restarts
 * changeCount, which DrawCallback reads to slide the old picture out and the new one in.
 * changeCount climbs from 0 to CHANGE_COUNT and is -1 at rest. The value blocks come from
 * StatusDigest, which looks the member up by index.
 */
#include "ui/StatusWindow.h"

#include "data/GameSettings.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "ui/MessageWindow.h"

#include <algorithm>
#include <string>

namespace Morva::Engine {

namespace {
using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;
constexpr int COLUMN_WIDTH = 244;
constexpr int DESCRIPTION_LINES = 3;
constexpr float DESCRIPTION_SCALE = 0.8f;
constexpr int DESCRIPTION_LINE_HEIGHT = 24;
constexpr int EQUIP_ROW = 32;

bool repeat(Input::KeyStates key) {
    return Input::KeyTest(Input::StateType::REPEAT, key);
}
} // namespace

void StatusWindow::Show() {
    // The base reads showReturn to size the panel, so it must be set first.
    showReturn = true;
    StatusDigest::Show();
    closeText = p && p->gs ? p->gs->glossary.close : std::string();
}

// StatusDigest's update is bypassed, so the blinker is advanced here, and maxItems, which Show set
// to the party's size, is cleared on each call.
void StatusWindow::UpdateCallback() {
    blinker.update();
    const Party* shown = digestParty();
    const int count = shown ? int(shown->members.size()) : 0;
    const bool left = repeat(Input::KeyStates::LEFT);
    const bool right = !left && repeat(Input::KeyStates::RIGHT);
    if ((left || right) && count > 0) {
        moveDirIsRight = right;
        // The ends wrap: with 4 members, right from 3 gives 0 and left from 0 gives 3. A lone
        // member changes to itself, and the slide still plays.
        const int next = right ? (heroIndex + 1 >= count ? 0 : heroIndex + 1)
                               : (heroIndex - 1 < 0 ? count - 1 : heroIndex - 1);
        prevHeroIndex = heroIndex;
        heroIndex = next;
        changeCount = 0;
        playSelectSe();
    }
    // With no items the return box holds the cursor: decide and cancel both back out.
    maxItems = 0;
    ProcSelect(false);
    if (changeCount >= 0) changeCount += GameMain::getRelativeParam60FPS();
}

// nextHeroIndex must be set before the call. The slide runs in the direction moveDirIsRight
// already holds.
void StatusWindow::DoChangeHero() {
    prevHeroIndex = heroIndex;
    changeCount = 0;
    heroIndex = nextHeroIndex;
}

void StatusWindow::DrawEquipList(Vector2 pos) {
    const Hero* hero = member(heroIndex);
    if (!hero) return;
    const std::string nothing = p && p->gs ? p->gs->glossary.nothing : std::string();
    // An empty slot's text stands where the others' stand after their icons.
    const float indent = float((itemHeight - ICON_SIZE) / 2 + ICON_SIZE);
    for (int i = 0; i < Hero::EQUIPMENT_SLOTS; ++i) {
        const Vector2 at = pos + Vector2(0, float(EQUIP_ROW * i));
        if (const Item* item = hero->equipments[size_t(i)])
            DrawMenuItem(item->name, at, true, -1, &item->icon);
        else
            DrawMenuItem(nothing, at + Vector2(indent, 0), true, -1, nullptr);
    }
}

// Draws the picture unscaled, centred across size and standing on its lower edge. A delta of 0 is
// in place and opaque, 1 is CHANGE_MOVE away and invisible; 0.25 gives 0.75 * 255, cut to 191, for
// all four channels.
void StatusWindow::DrawChr(Vector2 pos, Vector2 size, float delta, int index, bool offsetToRight) {
    if (!p || index < 0 || size_t(index) >= p->partyChars.size()) return;
    const int id = p->partyChars[size_t(index)].imgId;
    if (id < 0 || Graphics::GetRefCount(id) <= 0) return;
    const float w = float(Graphics::GetImageWidth(id)), h = float(Graphics::GetImageHeight(id));
    const float shift = delta * CHANGE_MOVE * (offsetToRight ? 1.0f : -1.0f);
    const auto a = std::uint8_t(std::clamp(1.0f - delta, 0.0f, 1.0f) * 255.0f);
    Graphics::DrawImage(id, BrisalMath::Rectangle(pos.x + (size.x - w) / 2 + shift, pos.y + size.y - h, w, h),
                        BrisalMath::Rectangle(0, 0, w, h), ColorValue(a, a, a, a), 1);
}

void StatusWindow::DrawCallback() {
    // Replaces the grid's row height before anything below uses it: the equipment indent and the
    // page marks both depend on it.
    itemHeight = 48;
    const Hero* hero = member(heroIndex);
    const Party* shown = digestParty();
    const TextDrawer* drawer = textDrawer();
    if (hero && shown && drawer && hero->rom) {
        drawer->DrawString(shown->getHeroName(hero->rom->guId), Vector2(16, 0), White, 1, 0);
        DrawBasicStatus(Vector2(16, 32), heroIndex, COLUMN_WIDTH);
        DrawDetail(Vector2(16, 112), heroIndex, COLUMN_WIDTH);
        DrawEquipList(Vector2(276, 32));
        DrawExp(Vector2(276, 256), heroIndex, COLUMN_WIDTH);

        const Vector2 boxPos(16, 310);
        const Vector2 boxSize(float(innerWidth - 32), float(innerHeight - 384));
        p->selBox.Draw(boxPos, boxSize, Black);
        const float left = boxPos.x + float(p->selBox.paddingLeft());
        const float top = boxPos.y + float(p->selBox.paddingTop());
        const float width = boxSize.x - float(p->selBox.paddingLeft() + p->selBox.paddingRight());
        // The text is split at full size but drawn at 0.8, so the limit is widened to match: 400
        // pixels take 500 pixels of unscaled text.
        const std::vector<std::string> lines = MessageWindow::SplitStringInnerWidth(
            hero->rom->description, int(width / DESCRIPTION_SCALE), *drawer);
        for (int i = 0; i < std::min(int(lines.size()), DESCRIPTION_LINES); ++i)
            drawer->DrawString(lines[size_t(i)], Vector2(left, top + float(DESCRIPTION_LINE_HEIGHT * i)),
                               Vector2(width, DESCRIPTION_LINE_HEIGHT), HA::Left, VA::Center, White,
                               DESCRIPTION_SCALE);
    }

    const int count = shown ? int(shown->members.size()) : 0;
    if (count >= 2 && p && Graphics::GetRefCount(p->pageImgId) > 0) {
        const int sw = Graphics::GetImageWidth(p->pageImgId), sh = Graphics::GetImageHeight(p->pageImgId);
        const int hw = sw / 2;
        // Centres one mark per member: 4 marks of 16 pixels in a width of 600 start at 268. The
        // sheet's left half marks the shown member, its right half the others.
        const int x0 = (innerWidth - count * hw) / 2, y0 = innerHeight - itemHeight - sh;
        for (int i = 0; i < count; ++i)
            Graphics::DrawImage(
                p->pageImgId, BrisalMath::Rectangle(float(x0 + i * hw), float(y0), float(hw), float(sh)),
                BrisalMath::Rectangle(i == heroIndex ? 0.0f : float(hw), 0, float(hw), float(sh)), 1);
    }

    // The picture stands in the strip between the canvas's left edge and the window.
    const Vector2 o(maxWindowSize.x * 0.5f - windowPos.x, maxWindowSize.y * 0.5f - windowPos.y);
    // o is the canvas's corner in window coordinates: a 600-pixel window centred at 500 has its
    // left edge at 200, so o.x is -200 and the strip is 200 wide.
    const Vector2 area(-o.x, float(Graphics::ScreenHeight()));
    if (changeCount >= CHANGE_COUNT) changeCount = -1;
    if (changeCount >= 0) {
        // Cubing gives a slow start. Halfway, d is 0.125: the old picture has moved an eighth of
        // CHANGE_MOVE, while the new one is still 0.875 of it away on the opposite side.
        const float t = changeCount / CHANGE_COUNT;
        const float d = t * t * t;
        DrawChr(o, area, d, prevHeroIndex, moveDirIsRight);
        DrawChr(o, area, 1 - d, heroIndex, !moveDirIsRight);
    } else {
        DrawChr(o, area, 0, heroIndex, false);
    }
    DrawReturnBox(false);
}

} // namespace Morva::Engine
