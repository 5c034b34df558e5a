// The result screen's two layouts: the 2D one (faces, panels, level-up windows and the centred
// result window) and the 3D one (the full-screen picture with texts at fixed places).
#include "battle/BattlePlayerData.h"
#include "battle/ResultViewer.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/rom/Item.h"
#include "host/Graphics.h"
#include "ui/CharacterFaceImageDrawer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Morva::Engine {

namespace {

using Info = ResultViewer::ResultWindowInfo;
using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;
using Vector2 = BrisalMath::Vector2;
using ColorValue = BrisalGfx::ColorValue;

constexpr ColorValue White{255, 255, 255, 255};
constexpr ColorValue Red{255, 0, 0, 255};
// Both layouts use these sizes. At full growth the level-up window is 192 by 32, and the 3D
// layout's shift of 96 is half this width, so the two numbers have to change together.
constexpr float LevelUpWidth = 192;
constexpr float LevelUpHeight = 32;
// In the 2D window an entry starts 50 from the left edge and its name 32 further on, so 428 ends
// the name at 510, the right end of the ruled lines (50 + 460).
constexpr float NameWidth = 428;
constexpr float RowHeight = 32;

// The clamp comes before the cast because converting an out-of-range float to an 8-bit integer is
// undefined. At alpha 0.5, 255 gives 127 and 128 gives 64.
std::uint8_t channel(float value, float alpha) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(value * alpha), 0.0f, 255.0f));
}

} // namespace

// Uses the tweened size, not the final one, so the window grows evenly around the canvas centre.
// On a canvas 800 wide, a current width of 560 gives x = 400 - 280 = 120.
Vector2 ResultViewer::resultWindowPosition() const {
    const Vector2 size = resultWindowSizeTweener.CurrentValue;
    return Vector2(static_cast<float>(Graphics::ScreenWidth() / 2), static_cast<float>(Graphics::ScreenHeight() / 2)) -
           size / 2;
}

// Offsets come from the full window size but the origin from the tweened one, so the button sits
// correctly only once the window is fully open. With 560 by 440 it lies 140 right and 385 down,
// 280 wide and 44 high.
BrisalMath::Rectangle ResultViewer::buttonRectangle() const {
    const Vector2 W = resultWindowPosition();
    return BrisalMath::Rectangle(W.x + ResultWindowSize.x * 0.25f, W.y + ResultWindowSize.y * 0.875f,
                                 ResultWindowSize.x * 0.5f, ResultWindowSize.y * 0.1f);
}

void ResultViewer::Draw() {
    if (isBattle2D())
        DrawFor2D();
    else
        DrawFor3D();
}

// L is the top-left of the level-up window and v the growth factor of the window heights. Texts
// wait for onLevelUpText, so the frames can grow empty first. The learned skills stack upwards
// from L.
void ResultViewer::drawLevelUpWindows(const CharacterLevelUpData& data, Vector2 L, float v) const {
    levelupWindowDrawer.Draw(L, Vector2(LevelUpWidth, LevelUpHeight * v));
    if (data.onLevelUpText)
        textDrawer.DrawString(glossary(&Common::Rom::Glossary::battle_levelup), L, static_cast<int>(LevelUpWidth),
                              HA::Center, Red, 1);
    Vector2 C = L;
    // The split uses the width inside the skin's padding and the same 0.85 scale as the drawing
    // below; changing one alone would break lines in the wrong place.
    const int width = static_cast<int>(LevelUpWidth) - learnSkillWindowDrawer.paddingLeft() -
                      learnSkillWindowDrawer.paddingRight();
    for (const std::string& name : data.learnSkills) {
        const std::vector<std::string> lines = textDrawer.SplitString(name, width, 0.85f);
        // Lines after the second are dropped. With no lines, n and h are 0 and the text loop does
        // not run, so the division by n is never reached.
        const int n = std::min<int>(2, static_cast<int>(lines.size()));
        const float h = LevelUpHeight * static_cast<float>(n) * v;
        // C moves up by the window's own height before drawing, so the first window's bottom edge
        // rests on L. Two lines at v = 1 give h = 64 and a top at L.y - 64.
        C.y -= h;
        learnSkillWindowDrawer.Draw(C, Vector2(LevelUpWidth, h));
        if (data.onLevelUpText)
            for (int j = 0; j < n; ++j)
                textDrawer.DrawString(lines[static_cast<std::size_t>(j)], Vector2(C.x, C.y + 24.0f * static_cast<float>(j)),
                                      Vector2(LevelUpWidth, h / static_cast<float>(n)), HA::Center, VA::Center,
                                      White, 0.85f);
        C.y -= 40;
    }
}

// item must not be null. One without an icon sheet still gets its name at the same indent, which
// keeps the names aligned.
void ResultViewer::drawItemEntry(Common::Rom::Item* item, std::int32_t count, Vector2 P, ColorValue T) const {
    if (const std::int32_t* sheet = itemIconTable.find(item)) {
        const auto cell = item->icon.getRect();
        Graphics::DrawImage(*sheet, static_cast<int>(P.x), static_cast<int>(P.y),
                            BrisalMath::Rectangle(static_cast<float>(cell.x), static_cast<float>(cell.y),
                                                  static_cast<float>(cell.width), static_cast<float>(cell.height)),
                            T, 1);
    }
    const bool* isNew = dropItemFirstGetTable.find(item);
    // One blink flag serves all entries, so their marks appear and vanish together. The mark is
    // drawn after the icon, at the same place, and does not take the fade colour T.
    if (isItemNewIconVisible && isNew && *isNew && gameSettings && systemIconImageId >= 0) {
        const auto& mark = gameSettings->newItemIcon;
        Graphics::DrawImage(systemIconImageId, static_cast<int>(P.x), static_cast<int>(P.y),
                            BrisalMath::Rectangle(32.0f * mark.x, 32.0f * mark.y, 32, 32), 1);
    }
    std::string text = item->name;
    if (count >= 2) text += Common::formatComposite(" \u00d7{0}", {std::to_string(count)});
    const float measured = textDrawer.MeasureString(text).x;
    // Long names shrink and short ones are never enlarged. The count is part of the measured text:
    // 535 wide gives a scale of 428 / 535 = 0.8.
    const float scale = measured > NameWidth ? NameWidth / measured : 1.0f;
    textDrawer.DrawString(text, Vector2(P.x + 32, P.y), Vector2(NameWidth, RowHeight), HA::Left, VA::Center, T,
                          scale);
}

void ResultViewer::DrawFor2D() {
    const float v = levelupWindowSizeTweener.CurrentValue;
    for (std::size_t i = 0; i < characterLevelUpData.size(); ++i) {
        const CharacterLevelUpData& data = characterLevelUpData[i];
        // The position and size lists are indexed without a check, so they need an entry for each
        // member in characterLevelUpData.
        const Vector2 S = resultStatusDrawPosition[i];
        if (data.player) CharacterFaceImageDrawer::Draw(*data.player);
        // The top rises by exactly the current height, so the bottom edge stays on the panel's
        // top: at v = 0.5 the window starts 16 above S and is 16 high.
        if (data.onLevelUpEffect) drawLevelUpWindows(data, S - Vector2(0, LevelUpHeight * v), v);
        if (resultStatusWindowDrawer) {
            const bool down =
                data.player && data.player->isStatusExactly(Common::GameData::Hero::StatusAilments::DOWN);
            resultStatusWindowDrawer->Draw(data.resultStatus, S, resultStatusWindowSize[i], down ? Red : White);
        }
    }

    const float a = alphaForProcessDropItem;
    const Vector2 W = resultWindowPosition();
    const std::uint8_t full = channel(255, a), grey = channel(128, a);
    resultWindowDrawer.Draw(W, resultWindowSizeTweener.CurrentValue, ColorValue{full, full, full, full});
    // An absent set leaves just the empty frame. A set that is present but None still draws the
    // labels and rules, without values.
    if (!resultWindowInfo) return;

    const ColorValue T{full, full, full, full};
    const ColorValue G{grey, grey, grey, full};
    // The origin is floored to whole pixels because the tweened position can be fractional. The
    // grey line keeps the full fade value as its alpha.
    auto rule = [&](int y) {
        Graphics::DrawFillRect(static_cast<int>(std::floor(W.x)) + 50, static_cast<int>(std::floor(W.y)) + y, 460, 1,
                               G.r, G.g, G.b, G.a, 1);
    };
    if (hasInfo(Info::Title))
        textDrawer.DrawString(glossary(&Common::Rom::Glossary::battle_result), W + Vector2(8, 4), T, 1.0f, 0);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::exp), W + Vector2(50, 40), T, 1.0f, 0);
    rule(70);
    if (hasInfo(Info::Exp)) textDrawer.DrawString(std::to_string(exp), W + Vector2(150, 40), 100, HA::Right, T, 1);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::moneyName), W + Vector2(50, 90), T, 1.0f, 0);
    rule(120);
    if (hasInfo(Info::Money))
        textDrawer.DrawString(std::to_string(money), W + Vector2(150, 90), 100, HA::Right, T, 1);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::item), W + Vector2(50, 140), T, 1.0f, 0);
    rule(170);

    if (hasInfo(Info::Item)) {
        // Pages count from 1. With 8 kinds and 6 per page, page 2 has first = 6 and last = min(8,
        // 12) = 8, so two rows are drawn, starting again at the top.
        const int first = (itemPageCount - 1) * ItemPageDisplayCount;
        const int last = std::min(dropItemKinds(), first + ItemPageDisplayCount);
        for (int k = 0; first + k < last; ++k) {
            const auto& [item, count] = *std::next(dropItemCountTable.begin(), first + k);
            drawItemEntry(item, count, W + Vector2(50, 180 + RowHeight * static_cast<float>(k)), T);
        }
    }

    // If both flags are set, the continue text wins. The button and cursor are drawn without the
    // fade; only the label follows it.
    if (hasInfo(Info::NextButton) || hasInfo(Info::CloseButton)) {
        const BrisalMath::Rectangle r = buttonRectangle();
        const Vector2 place(r.x, r.y), size(r.width, r.height);
        resultButtonDrawer.Draw(place, size);
        resultCursolDrawer.Draw(place, size, cursolColor.getColor());
        const std::string text = hasInfo(Info::NextButton) ? glossary(&Common::Rom::Glossary::battle_result_continue)
                                                           : glossary(&Common::Rom::Glossary::close);
        textDrawer.DrawString(text, place, size, HA::Center, VA::Center, T, 1);
    }
}

// The picture goes first because everything else lies on top of it. Level-up windows do not depend
// on resultWindowInfo, so they come before the early return.
void ResultViewer::DrawFor3D() {
    Graphics::DrawImage(result3dImageId, 0, 0, 1);
    const float v = levelupWindowSizeTweener.CurrentValue;
    for (const CharacterLevelUpData& data : characterLevelUpData)
        if (data.onLevelUpEffect && data.player)
            drawLevelUpWindows(data, data.player->statusWindowDrawPosition - Vector2(96, 0), v);
    if (!resultWindowInfo) return;

    const std::uint8_t full = channel(255, alphaForProcessDropItem);
    const ColorValue T{full, full, full, full};
    constexpr float Small = 0.75f;
    if (hasInfo(Info::Title))
        textDrawer.DrawString(glossary(&Common::Rom::Glossary::battle_result), Vector2(8, 0), T, 1.0f, 0);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::exp), Vector2(32, 34), T, Small, 0);
    if (hasInfo(Info::Exp)) textDrawer.DrawString(std::to_string(exp), Vector2(160, 34), 100, HA::Right, T, Small);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::moneyName), Vector2(512, 34), T, Small, 0);
    if (hasInfo(Info::Money))
        textDrawer.DrawString(std::to_string(money), Vector2(640, 34), 100, HA::Right, T, Small);
    textDrawer.DrawString(glossary(&Common::Rom::Glossary::item), Vector2(32, 66), T, Small, 0);
    // Nothing follows the item list in this layout, so the two button flags have no visible effect
    // here.
    if (!hasInfo(Info::Item)) return;
    const int first = (itemPageCount - 1) * ItemPageDisplayCount;
    const int last = std::min(dropItemKinds(), first + ItemPageDisplayCount);
    for (int k = 0; first + k < last; ++k) {
        const auto& [item, count] = *std::next(dropItemCountTable.begin(), first + k);
        // Entries fill three columns from left to right, then the next row; the integer division
        // picks the row. k = 4 is column 1, row 1, at (376, 128).
        const Vector2 P(96 + 280.0f * static_cast<float>(k % 3), 96 + RowHeight * static_cast<float>(k / 3));
        drawItemEntry(item, count, P, T);
    }
}

} // namespace Morva::Engine
