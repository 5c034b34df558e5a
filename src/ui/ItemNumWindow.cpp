/*
 * Draws the details of one item stack or one skill, with an optional party member's status. Blocks
 * are stacked from the top by a running y: status digest, header with icon and name, held count,
 * description; the status detail has a fixed place instead. A stack takes precedence over a skill
 * when both are set. Hide drops the contents and restores the display switches, so they must be
 * set again for the next use.
 */
#include "ui/ItemNumWindow.h"

#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "host/Graphics.h"
#include "ui/StatusDigest.h"

#include <algorithm>
#include <string>

namespace Morva::Engine {

namespace {
using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;
constexpr int HEADER_HEIGHT = 48;
constexpr int BLOCK_GAP = 64;
constexpr int TEXT_X = 16;
} // namespace

// The icon sits 8 pixels inside the header's corner, and the name starts at x 48 to clear it.
void ItemNumWindow::DrawIcon(Vector2& pos) {
    Graphics::DrawChipImage(imgId, int(pos.x) + 8, int(pos.y) + 8, icon.x, icon.y, 1);
}

void ItemNumWindow::DrawCallback() {
    const TextDrawer* drawer = textDrawer();
    const Common::Rom::GameSettings* gs = p ? p->gs : nullptr;
    const float w = float(innerWidth);
    float y = 0;
    // One color serves name, count and description: gray for a stack of zero, or for a skill when
    // restMp tests true.
    const bool dim = (stack && stack->num == 0) || (skill && restMp);
    const ColorValue color = dim ? Gray : White;

    if (status) {
        status->DrawDigest(Vector2(0, y), Vector2(w, float(status->itemHeight)), statusIndex);
        y += float(status->itemHeight);
    }
    if (stack || skill) {
        if (p) p->selBox.Draw(Vector2(0, y), Vector2(w, HEADER_HEIGHT));
        Vector2 at(0, y);
        DrawIcon(at);
        const std::string name = stack ? (stack->item ? stack->item->name : std::string()) : skill->name;
        if (drawer) drawer->DrawString(name, Vector2(48, y), HEADER_HEIGHT, VA::Center, color, 0.9f);
    }
    // A negative count hides this line but not the name, and the description then moves up by one
    // block.
    if (stack && stack->num >= 0) {
        if (drawer && gs)
            drawer->DrawString(gs->glossary.holdNum + " : " + std::to_string(stack->num),
                               Vector2(TEXT_X, y + BLOCK_GAP), HEADER_HEIGHT, VA::Center, color, 0.75f);
        // Advances even when the text could not be drawn, so the blocks below keep their places.
        y += BLOCK_GAP;
    }
    if (showDescription) {
        y += BLOCK_GAP;
        std::string text;
        if (stack && stack->item)
            text = stack->item->description;
        else if (skill && gs)
            text = Common::Util::createSkillDescription(gs->glossary, *skill, true);
        if (drawer && !text.empty()) {
            const float room = w - 2 * TEXT_X;
            const float measured = drawer->MeasureString(text).x;
            // Long text is shrunk to fit the width, short text is not enlarged: with 400 of room,
            // a measured 800 gives 0.5 and a measured 400 gives 0.75. Zero width would divide by
            // zero, hence the test.
            const float scale = measured > 0 ? std::min(0.75f, room / measured) : 0.75f;
            drawer->DrawString(text, Vector2(TEXT_X, y), Vector2(room, float(innerHeight) - y), HA::Left,
                               VA::Top, color, scale);
        }
    }
    if (status && showStatusDetail) {
        // Taken from the digest's height and not from y, so the count and description do not move
        // it; a digest of 100 puts it at 164.
        const float detailY = float(status->itemHeight + BLOCK_GAP);
        status->DrawDetail(Vector2(TEXT_X, detailY), statusIndex, 160);
        if (showDiff)
            status->DrawEquipDiff(Vector2(184, detailY), stack ? stack->item : nullptr, destItem,
                                  statusIndex);
    }
}

void ItemNumWindow::Hide() {
    // The icon, destItem and statusIndex are not reset here, so whoever fills the window next must
    // set those it uses.
    stack.reset();
    skill = nullptr;
    status = nullptr;
    showDescription = true;
    showStatusDetail = false;
    showDiff = false;
    CommonWindow::Hide();
}

} // namespace Morva::Engine
