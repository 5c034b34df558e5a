/*
 * Draws party members as cells in a two-column grid and offers text blocks that other windows can
 * place where they like. Show and Resize derive the panel's size from showReturn, UpdateCallback
 * filters the choice in result, and DrawCallback lays the boxes under the cells. Cells and blocks
 * read the member's values afresh at each draw. Set showReturn before Show, but allSelect,
 * disableDead and selectableStates after it, since Show resets them.
 */
#include "ui/StatusDigest.h"

#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Hero.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "host/Graphics.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Morva::Engine {

namespace {
using Vector2 = BrisalMath::Vector2;
using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;
using Ailment = Common::GameData::Hero::StatusAilments;

// Both heights share a bottom edge: 291 + 422 / 2 and 259 + 486 / 2 are both 502. The extra 64
// pixels go on top, moving the upper edge from 80 to 16, so a height and its centre must change
// together.
constexpr float PANEL_HEIGHT = 422;
constexpr float PANEL_HEIGHT_WITH_RETURN = 486;
constexpr float PANEL_CENTRE_Y = 291;
constexpr float PANEL_CENTRE_Y_WITH_RETURN = 259;
constexpr int POINTS_BOX_WIDTH = 136;
constexpr int POINTS_BOX_HEIGHT = 100;
constexpr int ROW = 20;
constexpr int VALUE_ROW = 24;
constexpr float CELL_TEXT_SCALE = 0.75f;
constexpr float FACE_SCALE = 1.25f;
// The status icon sheet's cells.
constexpr int DEAD_ICON_X = 6, POISON_ICON_X = 7, AILMENT_ICON_Y = 1;

bool has(const Common::GameData::Hero& hero, Ailment ailment) {
    return (hero.statusAilments & ailment) != Ailment::NONE;
}

void fill(float x, float y, float w, float h, BrisalGfx::ColorValue c) {
    Graphics::DrawFillRect(int(x), int(y), int(w), int(h), c.r, c.g, c.b, c.a, 1);
}
} // namespace

// ---- Window ----

StatusDigest::Party* StatusDigest::digestParty() const {
    if (party) return party;
    GameMain* game = HostEntry::game();
    return game && game->data ? game->data->party.get() : nullptr;
}

StatusDigest::Hero* StatusDigest::member(int index) const {
    const Party* shown = digestParty();
    if (!shown || index < 0 || size_t(index) >= shown->members.size()) return nullptr;
    return shown->members[size_t(index)].get();
}

void StatusDigest::refreshLayoutInfo() {
    const int paddings = p ? p->window.paddingTop() + p->window.paddingBottom() : 0;
    // The rows are set up while both heights still describe the 422-pixel panel, so setRowNum sees
    // the same numbers with or without a return box. Only then does maxWindowSize take the real
    // height; innerHeight keeps the smaller one until Show or Resize works it out again.
    maxWindowSize.y = PANEL_HEIGHT;
    innerHeight = int(PANEL_HEIGHT) - paddings;
    setColumnNum(2);
    setRowNum(2, false, 0);
    maxWindowSize.y = showReturn ? PANEL_HEIGHT_WITH_RETURN : PANEL_HEIGHT;
    targetWindowPos.y = showReturn ? PANEL_CENTRE_Y_WITH_RETURN : PANEL_CENTRE_Y;
}

void StatusDigest::Show() {
    disableDead = false;
    PagedSelectWindow::Show();
    allSelect = false;
    result = -1;
    selectableStates.fill(true);
    const Party* shown = digestParty();
    maxItems = shown ? int(shown->members.size()) : 0;
    if (windowState == WindowState::SHOW_WINDOW || windowState == WindowState::RESIZING_WINDOW) return;
    refreshLayoutInfo();
    const int paddings = p ? p->window.paddingTop() + p->window.paddingBottom() : 0;
    // The window starts on the centre refreshLayoutInfo aims for: 486 / 2 + 16 = 259 with a return
    // box, 422 / 2 + 80 = 291 without.
    windowPos.y = maxWindowSize.y * 0.5f + (showReturn ? 16.0f : 80.0f);
    innerHeight = int(maxWindowSize.y) - paddings;
}

void StatusDigest::Resize() {
    PagedSelectWindow::Resize();
    refreshLayoutInfo();
    const int paddings = p ? p->window.paddingTop() + p->window.paddingBottom() : 0;
    // refreshLayoutInfo has just put innerHeight back to the 422-pixel panel, so it is derived
    // again from the height showReturn chose.
    innerHeight = int(maxWindowSize.y) - paddings;
}

void StatusDigest::UpdateCallback() {
    if (selectable) PagedSelectWindow::UpdateCallback();
    // This check must follow the framework's update, which may have set result. Putting -1 back
    // makes the choice of a fallen member count as none.
    if (!disableDead || result < 0) return;
    if (const Hero* chosen = member(result); chosen && has(*chosen, Ailment::DOWN)) result = -1;
}

StatusDigest::Vector2 StatusDigest::cellOrigin(int i) const {
    // Cells run left to right, then down: member 3 has column 3 % 2 = 1 and row 3 / 2 = 1, so it
    // starts at (innerWidth / 2, itemHeight).
    return Vector2(float((i % 2) * (innerWidth / 2)), float((i / 2) * itemHeight));
}

void StatusDigest::DrawSelectableBox(int sel, Vector2 origArea) {
    if (!p) return;
    const Vector2 at = cellOrigin(sel) + Vector2(DIGEST_BOX_OFFSET, DIGEST_BOX_OFFSET);
    p->unselBox.Draw(at, origArea - Vector2(2 * DIGEST_BOX_OFFSET, 2 * DIGEST_BOX_OFFSET));
}

void StatusDigest::DrawSelectBox(int sel, Vector2 origArea) {
    if (!p) return;
    const Vector2 at = cellOrigin(sel) + Vector2(DIGEST_BOX_OFFSET, DIGEST_BOX_OFFSET);
    p->selBox.Draw(at, origArea - Vector2(2 * DIGEST_BOX_OFFSET, 2 * DIGEST_BOX_OFFSET), blinker.getColor());
}

void StatusDigest::DrawCallback() {
    const Party* shown = digestParty();
    if (!shown) return;
    // selectableStates has MAX_PARTY entries, so a longer party is cut here before the array is
    // indexed.
    const int count = std::min(int(shown->members.size()), Party::MAX_PARTY);
    const Vector2 cell(float(innerWidth / 2), float(itemHeight));
    // Boxes are drawn before the cells so that names and faces lie on top of them. With allSelect
    // every selectable member gets the cursor box, whatever selected holds.
    if (selectable) {
        for (int i = 0; i < count; ++i)
            if (selectableStates[size_t(i)]) DrawSelectableBox(i, cell);
        if (returnSelected == 0) {
            for (int i = 0; i < count; ++i)
                if (selectableStates[size_t(i)] && (allSelect ? true : i == selected)) DrawSelectBox(i, cell);
        }
    }
    const Vector2 offset(DIGEST_AREA_OFFSET, DIGEST_AREA_OFFSET);
    for (int i = 0; i < count; ++i)
        DrawDigest(cellOrigin(i) + offset, cell - offset * 2, *shown, i);
    if (showReturn) DrawReturnBox(false);
}

void StatusDigest::CreateDic() {
    sStatusIconImgId = Graphics::LoadImage(SystemIconImageFilePath(), 32, 32);
}

// ---- The party cell ----

void StatusDigest::DrawDigest(Vector2 pos, Vector2 size, int index) {
    if (const Party* shown = digestParty()) DrawDigest(pos, size, *shown, index);
}

void StatusDigest::DrawDigest(Vector2 origPos, Vector2 origArea, const Party& shown, int index) {
    if (index < 0 || size_t(index) >= shown.members.size()) return;
    const Hero& h = *shown.members[size_t(index)];
    const TextDrawer* drawer = textDrawer();
    const Common::Rom::Glossary* glossary = p && p->gs ? &p->gs->glossary : nullptr;
    const float x = origPos.x, y = origPos.y, w = origArea.x, hgt = origArea.y;
    const bool down = has(h, Ailment::DOWN);
    const ColorValue c = disableDead && down ? Gray : White;

    // The order is the layering: strip, then face, then text. Strip and face need neither glossary
    // nor text drawer, so they are drawn before the test that can end the method early.
    fill(x + 4, y + 4, w - 8, 28, StripFill);
    if (p && size_t(index) < p->partyChars.size())
        DrawChr(Vector2(x + 4, y + 4), Vector2(160, hgt - 8), p->partyChars[size_t(index)],
                down ? Gray : White, FACE_SCALE);
    if (!drawer || !glossary) return;

    const std::string name = (h.rom ? shown.getHeroName(h.rom->guId) : std::string()) + "  ";
    drawer->DrawString(name, Vector2(x + 4, y + 4), Vector2(w - 8, 28), HA::Right, VA::Center, c,
                       CELL_TEXT_SCALE);

    // The width is measured for two digits whatever the level is, so the box keeps its size
    // between levels 9 and 10.
    const float bw = drawer->MeasureString(glossary->level + "99").x * CELL_TEXT_SCALE + 12;
    const float boxX = x + w - bw - 4;
    fill(boxX, y + 40, bw, ROW, StripFill);
    drawer->DrawString(glossary->level, Vector2(boxX + 4, y + 40), Vector2(bw - 4, ROW), HA::Left, VA::Center,
                       c, CELL_TEXT_SCALE);
    drawer->DrawString(std::to_string(h.level), Vector2(boxX, y + 40), Vector2(bw - 4, ROW), HA::Right,
                       VA::Center, c, CELL_TEXT_SCALE);

    const float bx = x + w - POINTS_BOX_WIDTH - 4, by = y + hgt - POINTS_BOX_HEIGHT - 4;
    fill(bx, by, POINTS_BOX_WIDTH, POINTS_BOX_HEIGHT, StripFill);
    const float s = drawer->MeasureString("/").x * CELL_TEXT_SCALE;
    // Leaves 4 pixels on either side of the centred slash. With s = 8, half is 60: the current
    // value ends at 60, the slash spans 64 to 72 and the maximum starts at 8 + 60 + 8 = 76.
    const float half = (POINTS_BOX_WIDTH - s) * 0.5f - 4;
    auto label = [&](const std::string& text, float rowY) {
        drawer->DrawString(" " + text, Vector2(bx, rowY), Vector2(POINTS_BOX_WIDTH, ROW), HA::Left,
                           VA::Center, c, CELL_TEXT_SCALE);
    };
    auto points = [&](int now, int max, float rowY) {
        drawer->DrawString("/", Vector2(bx, rowY), Vector2(POINTS_BOX_WIDTH, ROW), HA::Center, VA::Center, c,
                           CELL_TEXT_SCALE);
        drawer->DrawString(std::to_string(now), Vector2(bx, rowY), Vector2(half, ROW), HA::Right, VA::Center,
                           c, CELL_TEXT_SCALE);
        drawer->DrawString(std::to_string(max), Vector2(bx + s + half + 8, rowY), Vector2(half, ROW),
                           HA::Left, VA::Center, c, CELL_TEXT_SCALE);
    };
    label(glossary->hp, by);
    points(h.hitpoint, h.maxHitpoint, by + 20);
    label(glossary->mp, by + 40);
    points(h.magicpoint, h.maxMagicpoint, by + 60);

    // Poison is told before knock-out: a poisoned member keeps its poison mark when it falls.
    std::string state;
    ColorValue stateColor = c;
    int iconX = -1;
    // An ailment other than poison or knock-out matches no branch: the state text stays empty and
    // iconX stays -1, which draws no icon.
    if (h.statusAilments == Ailment::NONE) {
        state = glossary->normal;
    } else if (has(h, Ailment::POISON)) {
        state = glossary->poison;
        stateColor = MediumPurple;
        iconX = POISON_ICON_X;
    } else if (down) {
        state = glossary->dead;
        stateColor = IndianRed;
        iconX = DEAD_ICON_X;
    }
    if (iconX >= 0)
        Graphics::DrawChipImage(sStatusIconImgId, int(x) + 160, int(y) + 40, iconX, AILMENT_ICON_Y, 1);
    const std::string ailmentLabel = " " + glossary->ailments + ": ";
    const float labelWidth = drawer->MeasureString(ailmentLabel).x;
    const float stateWidth = drawer->MeasureString(state).x;
    const float total = labelWidth + stateWidth;
    // Shrinks a long line to 132 of the box's 136 pixels: an unscaled total of 220 gives 0.6,
    // while anything up to 176 stays at 0.75. Testing total first avoids a division by zero.
    const float scale = total > 0 ? std::min(CELL_TEXT_SCALE, 132 / total) : CELL_TEXT_SCALE;
    const float rowY = by + 80;
    drawer->DrawString(ailmentLabel, Vector2(bx, rowY), Vector2(POINTS_BOX_WIDTH, ROW), HA::Left, VA::Center,
                       c, scale);
    drawer->DrawString(state, Vector2(bx + labelWidth * scale, rowY), Vector2(POINTS_BOX_WIDTH, ROW),
                       HA::Left, VA::Center, stateColor, scale);
}

// Shows a part of the image measuring area * scale, centred across and with a third of the spare
// height above it. For a 300 x 500 image, an area of 160 x 160 and scale 1.25, the part is 200 x
// 200 from (50, 100), drawn at 0.8 of its size.
void StatusDigest::DrawChr(Vector2 pos, Vector2 area, const ImageInstance& chr, ColorValue color,
                           float scale) {
    // A valid id alone is not enough: the image may have been released since chr was filled, which
    // the reference count shows.
    if (chr.imgId < 0 || Graphics::GetRefCount(chr.imgId) <= 0) return;
    const float srcW = area.x * scale, srcH = area.y * scale;
    const float imgW = float(Graphics::GetImageWidth(chr.imgId)),
                imgH = float(Graphics::GetImageHeight(chr.imgId));
    Graphics::DrawImage(chr.imgId, BrisalMath::Rectangle(pos.x, pos.y, area.x, area.y),
                        BrisalMath::Rectangle((imgW - srcW) / 2, (imgH - srcH) / 3, srcW, srcH), color, 1);
}

// ---- Value blocks ----

namespace {
struct ValueRow {
    std::string label;
    std::string value;
};

void drawValueRows(const TextDrawer& drawer, Vector2 pos, int width, const std::vector<ValueRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const float rowY = pos.y + float(VALUE_ROW * int(i));
        drawer.DrawString(rows[i].label, Vector2(pos.x, rowY + 4), StatusDigest::Lavender, 0.75f, 0);
        drawer.DrawString(rows[i].value, Vector2(pos.x, rowY), width, HA::Right, CommonWindow::White, 1);
    }
}

// Dexterity and evasion are shown as percentages.
bool isPercentRow(size_t row) {
    // Rows count from 0 in detailValues order, so 5 and 6 are the percentages; reordering those
    // values means changing this test.
    return row >= 5;
}
} // namespace

// The order is a contract: DrawDetail's labels, isPercentRow and the row positions of
// DrawEquipDiff all rely on it. Attack and defence add the hero's power and vitality to the
// equipment's share. Dexterity and evasion stop at 100, so equipment that takes dexterity from 120
// to 110 shows as no change.
std::array<int, 7> StatusDigest::detailValues(const Hero& hero) {
    const Hero::EquipmentEffect& e = hero.equipmentEffect;
    return {e.attack + hero.power,     e.elementAttack, hero.magic,
            e.defense + hero.vitality, hero.speed,      std::min(100, e.dexterity),
            std::min(100, e.evation)};
}

std::optional<int> StatusDigest::nextLevelExp(const Hero& hero) {
    const int column = hero.level - 1;
    // The last level has no next one; the table has no column outside 1..98 either.
    if (hero.level >= Hero::MAX_LEVEL || column < 0 || column >= Common::GameData::EXP_COLUMNS)
        return std::nullopt;
    // The table holds total experience, so the need is a difference: an entry of 500 with 420
    // gained leaves 80.
    return Party::expTable[size_t(hero.curve())][size_t(column)] - hero.exp;
}

void StatusDigest::DrawBasicStatus(Vector2 pos, int index, int width) {
    const Hero* h = member(index);
    const TextDrawer* drawer = textDrawer();
    if (!h || !drawer || !p || !p->gs) return;
    const auto& g = p->gs->glossary;
    drawValueRows(*drawer, pos, width,
                  {{g.level, std::to_string(h->level)},
                   {g.hp, std::to_string(h->hitpoint) + "/" + std::to_string(h->maxHitpoint)},
                   {g.mp, std::to_string(h->magicpoint) + "/" + std::to_string(h->maxMagicpoint)}});
}

void StatusDigest::DrawExp(Vector2 pos, int index, int width) {
    const Hero* h = member(index);
    const TextDrawer* drawer = textDrawer();
    if (!h || !drawer || !p || !p->gs) return;
    const auto& g = p->gs->glossary;
    std::vector<ValueRow> rows{{g.exp, std::to_string(h->exp)}};
    if (const std::optional<int> next = nextLevelExp(*h))
        rows.push_back({g.nextLevel, std::to_string(*next)});
    drawValueRows(*drawer, pos, width, rows);
}

void StatusDigest::DrawDetail(Vector2 pos, int index, int width) {
    const Hero* h = member(index);
    const TextDrawer* drawer = textDrawer();
    if (!h || !drawer || !p || !p->gs) return;
    const auto& g = p->gs->glossary;
    const std::array<int, 7> v = detailValues(*h);
    const std::string labels[] = {g.attackPower, g.elementAttackPower, g.magic,  g.defense,
                                  g.speed,       g.dexterity,          g.evasion};
    std::vector<ValueRow> rows;
    for (size_t i = 0; i < v.size(); ++i)
        rows.push_back({labels[i], std::to_string(v[i]) + (isPercentRow(i) ? "%" : "")});
    drawValueRows(*drawer, pos, width, rows);
}

void StatusDigest::DrawEquipDiff(Vector2 pos, const Item* srcItem, const Item* destItem, int index) {
    const Hero* h = member(index);
    const Party* shown = digestParty();
    const TextDrawer* drawer = textDrawer();
    if (!h || !shown || !shown->catalog || !drawer) return;
    // The candidate goes on a copy: the member's own equipment and values stay as they are.
    Hero trial = *h;
    // The slot is found by pointer and the first match wins; a null srcItem finds the first empty
    // slot. With no match the first slot is used.
    auto slot = std::find(trial.equipments.begin(), trial.equipments.end(), srcItem);
    if (slot == trial.equipments.end()) slot = trial.equipments.begin();
    *slot = const_cast<Item*>(destItem);
    // The totals in equipmentEffect do not follow the changed slot by themselves; without this
    // call both sets of values would match and nothing would be drawn.
    trial.refreshEquipmentEffect(false, *shown->catalog);
    const std::array<int, 7> before = detailValues(*h), after = detailValues(trial);
    for (size_t i = 0; i < before.size(); ++i) {
        // An unchanged row is skipped but keeps its place, as rowY comes from i: the arrows line
        // up with DrawDetail's rows when both start at the same height.
        if (before[i] == after[i]) continue;
        const float rowY = pos.y + float(VALUE_ROW * int(i));
        drawer->DrawString("\u2192", Vector2(pos.x, rowY), White, 1, 0);
        drawer->DrawString(std::to_string(after[i]) + (isPercentRow(i) ? "%" : ""), Vector2(pos.x, rowY), 96,
                           HA::Right, after[i] > before[i] ? LightBlue : LightPink, 1);
    }
}

} // namespace Morva::Engine
