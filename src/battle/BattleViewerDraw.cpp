// The 2D battle screen's drawing: monsters, the picked monster's icons, heroes and their panels,
// the effects of both sides, the bouncing damage texts, the window shown and its balloon tail.
#include "battle/BattleViewer.h"

#include "data/rom/Effect.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <algorithm>

namespace Morva::Engine {

using OrigPos = Common::Rom::Effect::OrigPos;

namespace {

// Compares by pointer identity: a fighter counts as listed when this very object is in the list.
bool listed(const std::vector<BattleCharacterBase*>& list, const BattleCharacterBase* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

} // namespace

// Scales each channel from 0..1 to 0..255 and cuts off the fraction, so 0.5 gives 127. Values
// outside the range are held at 0 or 255.
BrisalGfx::ColorValue BattleViewer::fromFractions(float r, float g, float b, float a) {
    auto channel = [](float f) {
        const float v = f * 255.0f;
        // Written as !(v > 0) so that NaN also becomes 0; converting NaN or an out-of-range float
        // to an integer type is undefined behaviour.
        return static_cast<std::uint8_t>(!(v > 0) ? 0 : v >= 255 ? 255 : v);
    };
    return {channel(r), channel(g), channel(b), channel(a)};
}

// Splits UTF-8 text into one string per code point. Bytes that form no proper sequence come out
// one at a time, so nothing is lost and the loop moves on by at least one byte each turn.
std::vector<std::string> BattleViewer::characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 110 means 2 bytes, 1110 means 3, 11110 means
        // 4. A stray continuation byte counts as 1.
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
        // A sequence cut off by the end of the text is taken as a single byte. This also keeps
        // text[i + k] below inside the string.
        if (i + len > text.size()) len = 1;
        // Each following byte must look like 10xxxxxx. Setting len to 1 on a mismatch also ends
        // this loop.
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) len = 1;
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

// The character of one code point's text (a code point beyond 16 bits keeps its low bits).
char16_t codeUnit(const std::string& ch) {
    // Takes the six payload bits of a continuation byte.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(ch[k]) & 0x3Fu; };
    const auto lead = static_cast<unsigned char>(ch[0]);
    unsigned value = lead;
    if (ch.size() == 2) value = ((lead & 0x1Fu) << 6) | b(1);
    // The bytes E3 81 82 give (3 << 12) | (1 << 6) | 2 = 0x3042. A lone malformed byte matches
    // none of these sizes and keeps its raw value.
    if (ch.size() == 3) value = ((lead & 0x0Fu) << 12) | (b(1) << 6) | b(2);
    if (ch.size() == 4) value = ((lead & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
    return static_cast<char16_t>(value);
}

} // namespace

// Types without a case of their own, Miss among them, are drawn in white.
BrisalGfx::ColorValue BattleViewer::damageTextColor(BattleDamageTextInfo::TextType type) {
    using T = BattleDamageTextInfo::TextType;
    switch (type) {
    case T::MagicPointDamage:
        return BattleViewer::Orchid;
    case T::CriticalDamage:
        return BattleViewer::Red;
    case T::HitPointHeal:
        return BattleViewer::HealBlue;
    case T::MagicPointHeal:
        return BattleViewer::LightGreen;
    default:
        return BattleViewer::White;
    }
}

// Height of the bounce as a share of its peak, for t from 0 to 4: a first hop that peaks at 1 when
// t is 1.2 and lands at 2.4, then a second that peaks at 0.33 when t is 3.2 and lands at 4.
// Outside 0..4 the result turns negative, so the caller clamps t.
float BattleViewer::bounceHeight(float t) {
    auto sq = [](float v) { return v * v; };
    if (t <= 1.2f) return 1 - sq(1 - t / 1.2f);
    if (t <= 2.4f) return 1 - sq((t - 1.2f) / 1.2f);
    if (t <= 3.2f) return 0.33f * (1 - sq(1 - (t - 2.4f) / 0.8f));
    return 0.33f * (1 - sq((t - 3.2f) / 0.8f));
}

// ---- Damage texts ----

void BattleViewer::SetDamageTextInfo() {
    // Rebuilds the per-character entries of every text in the list, so a further call restarts the
    // animation of those still running.
    if (!damageTextList) return;
    // A text with no characters shows nothing and would never finish: it is dropped here.
    std::erase_if(*damageTextList, [](const BattleDamageTextInfo& t) { return t.text.empty(); });
    using T = BattleDamageTextInfo::TextType;
    for (BattleDamageTextInfo& info : *damageTextList) {
        info.textInfo.clear();
        const std::vector<std::string> chars = characters(info.text);
        // The characters of a Miss bounce together as one word; other texts ripple from left to
        // right.
        const bool staggered = info.type != T::Miss;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            BattleDamageTextInfo::CharacterInfo c;
            c.c = codeUnit(chars[i]);
            // A negative timer is a delay before the bounce. In a staggered text the characters
            // start at -5, -8, -11 and so on, each 3 behind the one before.
            c.timer = staggered ? -5.0f - 3.0f * static_cast<float>(i) : -5.0f;
            info.textInfo.push_back(c);
        }
    }
}

// Moves the timers on as well as drawing, so it must run once a frame: a second call would play
// the texts at double speed.
void BattleViewer::drawDamageTexts() {
    if (!damageTextList || damageTextList->empty()) return;
    const float step = FrameStep::relative60FPS();
    std::vector<const BattleCharacterBase*> animated;
    std::vector<BattleDamageTextInfo*> shown;
    for (BattleDamageTextInfo& info : *damageTextList) {
        // A text with no entries has not been prepared. It is passed over before its target is
        // noted, so that it holds up no other text on that fighter.
        if (info.textInfo.empty()) continue;
        // One text at a time over each fighter: the later ones wait, unchanged.
        if (std::find(animated.begin(), animated.end(), info.targetCharacter) != animated.end()) continue;
        // A null target is noted like any other, so texts without a target also take turns.
        animated.push_back(info.targetCharacter);
        shown.push_back(&info);

        const ColorValue colour = damageTextColor(info.type);
        const Vector2 base = info.targetCharacter ? info.targetCharacter->DamageTextPosition : Vector2();
        const std::vector<std::string> chars = characters(info.text);
        const float count = static_cast<float>(info.textInfo.size());
        const bool digits = info.IsNumberOnlyText;
        // Without a number sheet the widths stay 0 and no digit is drawn, but the timers still
        // run, so the text ends and is removed as usual.
        const float sheetWidth = digits && damageNumberImageId >= 0
                                     ? static_cast<float>(Graphics::GetImageWidth(damageNumberImageId))
                                     : 0;
        // Digits are set at 0.8 of a cell's width, so neighbouring cells overlap by a fifth.
        const float advance = digits && damageNumberImageId >= 0
                                  ? 0.8f * static_cast<float>(Graphics::GetDivWidth(damageNumberImageId))
                                  : 0;
        // Plain text is measured whole, so that it can be centred on the fighter's text position.
        const float textWidth = digits ? 0 : textDrawer.MeasureString(info.text).x;
        float x = base.x;
        for (std::size_t i = 0; i < info.textInfo.size(); ++i) {
            BattleDamageTextInfo::CharacterInfo& c = info.textInfo[i];
            c.timer += step;
            // Timer 0 to 30 maps to t from 0 to 4. At timer 9, t is 1.2 and the character is at
            // its peak, 25 above base.y; below 0 and past 30 it rests at base.y.
            const float t = std::clamp(c.timer / 30.0f * 4.0f, 0.0f, 4.0f);
            const float y = base.y - 25.0f * bounceHeight(t);
            // The conditional makes a temporary string, which the const reference keeps alive for
            // this turn of the loop. The index check covers a text that now has fewer characters
            // than it has entries.
            const std::string& ch = i < chars.size() ? chars[i] : std::string();
            if (digits) {
                // Only the ten digit cells exist on the sheet.
                const bool isDigit = c.c >= u'0' && c.c <= u'9';
                // A digit stays hidden until its delay is over, while plain text below is drawn at
                // rest during the delay.
                if (damageNumberImageId >= 0 && c.timer > 0 && isDigit)
                    Graphics::DrawChipImage(
                        damageNumberImageId, truncToInt(x - sheetWidth / 2 - advance * (count - 1) / 2),
                        truncToInt(y), 0, c.c - u'0', colour.r, colour.g, colour.b, colour.a, 1);
                // Moves on even when nothing was drawn, so digits that appear later already have
                // their own place.
                x += advance;
            } else {
                textDrawer.DrawString(ch, Vector2(x - textWidth / 2, y), colour, 0);
                x += textDrawer.MeasureString(ch).x;
            }
        }
    }
    // Texts that waited this frame are kept. A shown one goes when its last character reaches 40,
    // which is 10 past its landing at 30: a staggered text of three characters starts its last at
    // -11 and so lasts for 51 timer units.
    std::erase_if(*damageTextList, [&](const BattleDamageTextInfo& info) {
        if (std::find(shown.begin(), shown.end(), &info) == shown.end()) return false;
        return std::all_of(info.textInfo.begin(), info.textInfo.end(),
                           [](const BattleDamageTextInfo::CharacterInfo& c) { return c.timer >= 40; });
    });
}

// ---- Drawing ----

void BattleViewer::Draw(const Players& playerData, const Monsters& enemyMonsterData) {
    // Later calls paint over earlier ones, which puts effects above the fighters and the texts
    // above the effects. The monsters must also come first because drawMonsters sets the
    // EffectPosition that drawSideEffect reads.
    drawMonsters(enemyMonsterData);
    drawHeroes(playerData);
    drawSideEffect(playerEffectDrawer, effectDrawTargetPlayerList);
    drawSideEffect(monsterEffectDrawer, effectDrawTargetMonsterList);
    drawDamageTexts();
    drawWindow(false);
    if (displayWindow == WindowType::PlayerCommandWindow) drawBalloonTail();
}

void BattleViewer::Draw_Tiny(const Players&, const Monsters&) {
    // The small drawing has the window alone, and drawWindow leaves the command menu out of it.
    drawWindow(true);
}

void BattleViewer::drawMonsters(const Monsters& enemyMonsterData) {
    // The formation has nine spots; a longer list shows its first nine.
    const std::size_t count = std::min(enemyMonsterData.size(), FormationSpots);
    // Null entries and fully faded monsters are not drawn. They still count in count, so the
    // number given to GetMonsterDrawScale does not change when a monster fades out.
    std::vector<BattleEnemyData*> order;
    for (std::size_t k = 0; k < count; ++k)
        if (enemyMonsterData[k] && enemyMonsterData[k]->imageAlpha > 0) order.push_back(enemyMonsterData[k]);
    // Back rows before front rows; the monster being picked last.
    std::stable_sort(order.begin(), order.end(), [](const BattleEnemyData* a, const BattleEnemyData* b) {
        if (a->IsSelect != b->IsSelect) return !a->IsSelect;
        // A higher arrangement value stands further back and is painted earlier. The stable sort
        // keeps equal values in list order, so they do not swap from frame to frame.
        return static_cast<int>(a->arrangmentType) > static_cast<int>(b->arrangmentType);
    });

    BattleEnemyData* picked = nullptr;
    const bool opening = openingMonsterScaleTweener.IsPlayTween && openingColorTweener.IsPlayTween;
    for (BattleEnemyData* monster : order) {
        ColorValue colour = White;
        // The fade dims the picture as it clears it; on our straight-alpha overlay an alpha of 0
        // would hide it at once.
        if (monster->imageAlpha < 1) {
            const float a = monster->imageAlpha;
            colour = fromFractions(a, a, a, a);
        }
        float scale = GetMonsterDrawScale(*monster, static_cast<int>(count));
        bool highlighted = false;
        // The first case that holds wins: opening zoom, then effect target, then target picking. A
        // monster in one of the first two is therefore never set as picked here and shows no
        // icons.
        if (opening) {
            scale *= openingMonsterScaleTweener.CurrentValue;
        } else if (listed(effectDrawTargetMonsterList, monster)) {
            colour = monsterEffectDrawer.getNowTargetColor();
        } else if (displayWindow == WindowType::CommandTargetMonsterListWindow) {
            if (monster->IsSelect) {
                highlighted = true;
                picked = monster;
            } else {
                colour = DimmedMonster;
            }
        }
        // A running command colour replaces whatever was chosen above, the fade's tint included.
        if (monster->commandEffectColor.IsPlayTween) colour = monster->commandEffectColor.CurrentValue;
        // Stands as the effect point of a monster without a picture, so it must be set before the
        // skip below. With a picture it is replaced by a point on the drawn rectangle.
        monster->EffectPosition = GetMonsterDrawPosition(*monster);
        if (monster->imageId < 0) continue;

        const Rectangle rect = GetMonsterDrawRect(*monster, scale);
        const Rectangle source(0, 0, static_cast<float>(Graphics::GetImageWidth(monster->imageId)),
                               static_cast<float>(Graphics::GetImageHeight(monster->imageId)));
        Graphics::DrawImage(monster->imageId, rect, source, colour, 1);
        // The blinking colour goes on as a second copy over the normal picture.
        if (highlighted) Graphics::DrawImage(monster->imageId, rect, source, blinker.getColor(), 1);
        const bool foot = monsterEffectDrawer.rom && monsterEffectDrawer.rom->origPos == OrigPos::ORIG_FOOT;
        const int x = truncToInt(rect.x), y = truncToInt(rect.y);
        const int w = truncToInt(rect.width), h = truncToInt(rect.height);
        // Effects sit at the middle of the drawn picture, or at the middle of its bottom edge for
        // a foot effect. A rectangle at (100, 40) of 80 by 61 gives (140, 70), or (140, 101) at
        // the foot.
        monster->EffectPosition =
            Vector2(static_cast<float>(x + w / 2), static_cast<float>(foot ? y + h : y + h / 2));
    }

    // With nobody selected the last pick is forgotten, so selecting the same monster again
    // rebuilds its icons.
    if (std::none_of(enemyMonsterData.begin(), enemyMonsterData.end(),
                     [](const BattleEnemyData* m) { return m && m->IsSelect; }))
        prevSelectedMonster = nullptr;
    // Done after the loop so that the icons lie over every monster.
    if (picked) drawPickedMonsterIcons(picked);
}

void BattleViewer::drawPickedMonsterIcons(BattleEnemyData* picked) {
    // The icons are rebuilt when the pick changes, not on every frame.
    if (picked != prevSelectedMonster) SetMonsterStatusEffect(picked);
    prevSelectedMonster = picked;
    std::vector<EffectDrawer*> row;
    // Takes at most one current icon from each group. Empty groups are left out, so the row closes
    // up without gaps.
    for (EffectDrawer* e : {currentOf(picked->positiveEffectDrawers, picked->positiveEffectIndex),
                            currentOf(picked->negativeEffectDrawers, picked->negativeEffectIndex),
                            currentOf(picked->statusEffectDrawers, picked->statusEffectIndex)})
        if (e) row.push_back(e);
    if (row.empty()) return;
    const float imageHeight =
        picked->imageId >= 0 ? static_cast<float>(Graphics::GetImageHeight(picked->imageId)) : 0;
    const Vector2 spot = GetMonsterDrawPosition(*picked);
    const float top = 0.2f * static_cast<float>(Graphics::ScreenHeight());
    // Centres the row on the monster: three icons start one IconSpacing to its left, a single icon
    // right on it.
    const float x = spot.x - static_cast<float>(row.size() - 1) * 0.5f * IconSpacing;
    // Places the row 24 above half the picture's unscaled height, but never higher than a fifth of
    // the screen: with a height of 540, y is at least 108.
    const float y = std::max(spot.y - (imageHeight * 0.5f + 24), top);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j]->draw(truncToInt(x + static_cast<float>(IconSpacing * static_cast<int>(j))), truncToInt(y),
                     true);
}

void BattleViewer::drawHeroes(const Players& playerData) {
    for (BattlePlayerData* hero : playerData) {
        if (!hero) continue;
        characterFaceImageDrawer.Draw(*hero);
        // Without the panel drawer a hero still gets the face picture.
        if (!battleStatusWindowDrawer) continue;
        BattleStatusWindowDrawer& panel = *battleStatusWindowDrawer;
        // One panel drawer serves all the heroes, so its icons are set before each hero's draw and
        // cleared after it; otherwise they would stay set for whatever it draws next.
        panel.PositiveEnhanceEffect = currentOf(hero->positiveEffectDrawers, hero->positiveEffectIndex);
        panel.NegativeEnhanceEffect = currentOf(hero->negativeEffectDrawers, hero->negativeEffectIndex);
        panel.StatusAilmentEffect = currentOf(hero->statusEffectDrawers, hero->statusEffectIndex);
        // Picking comes before the effect's colour, so a selected hero blinks even while listed as
        // an effect target. The last case passes a bool for the active state instead of a colour.
        if (displayWindow == WindowType::CommandTargetPlayerListWindow && hero->IsSelect)
            panel.Draw(hero->battleStatusData, hero->statusWindowDrawPosition, StatusWindowSize,
                       blinker.getColor());
        else if (listed(effectDrawTargetPlayerList, hero))
            panel.Draw(hero->battleStatusData, hero->statusWindowDrawPosition, StatusWindowSize,
                       playerEffectDrawer.getNowTargetColor());
        else
            panel.Draw(hero->battleStatusData, hero->statusWindowDrawPosition, StatusWindowSize,
                       hero->statusWindowState == BattlePlayerData::StatusWindowState::Active);
        panel.PositiveEnhanceEffect = panel.NegativeEnhanceEffect = panel.StatusAilmentEffect = nullptr;
    }
}

void BattleViewer::drawSideEffect(EffectDrawer& effect, const std::vector<BattleCharacterBase*>& targets) {
    // Nothing is drawn for a side with no effect set or whose effect has ended.
    if (!effect.rom || effect.isEndPlaying) return;
    // A whole-screen effect is drawn once at the centre, however many targets it has.
    if (effect.rom->origPos == OrigPos::ORIG_SCREEN) {
        effect.draw(Graphics::ScreenWidth() / 2, Graphics::ScreenHeight() / 2, true);
        return;
    }
    // The flash is drawn once, ahead of the loop, rather than once for each target.
    effect.drawFlash();
    for (const BattleCharacterBase* target : targets)
        if (target)
            effect.draw(truncToInt(target->EffectPosition.x), truncToInt(target->EffectPosition.y), false);
}

// Used for both the command menu and its balloon tail, so the tail stays attached while the window
// scales.
void BattleViewer::commandWindowRect(Vector2& position, Vector2& size) const {
    const int items =
        battleCommandChoiceWindowDrawer ? battleCommandChoiceWindowDrawer->ChoiceItemCount() : 0;
    const float height = commandWindowSize(items).y;
    const Vector2 s = tweenBattleCommandWindowScale.CurrentValue;
    // The window grows from its left edge and its horizontal middle line. With a height of 200 and
    // s.y of 0.5 it is 100 high and starts 50 below the base, so its middle stays at base + 100.
    position =
        Vector2(CommandWindowBasePosition.x, CommandWindowBasePosition.y + height / 2 - (height / 2) * s.y);
    size = Vector2(CommandWindowWidth * s.x, height * s.y);
}

void BattleViewer::drawWindow(bool tiny) {
    switch (displayWindow) {
    // The target windows share the message box, with displayMessageText as their prompt.
    case WindowType::MessageWindow:
    case WindowType::CommandTargetPlayerListWindow:
    case WindowType::CommandTargetMonsterListWindow:
        windowDrawer.Draw(MessageWindowPosition, MessageWindowSize, White);
        textDrawer.DrawString(displayMessageText, MessageWindowPosition, MessageWindowSize,
                              TextDrawer::HorizontalAlignment::Center, TextDrawer::VerticalAlignment::Center,
                              White, 1);
        break;
    case WindowType::PlayerCommandWindow:
        if (!tiny && battleCommandChoiceWindowDrawer) {
            Vector2 position, size;
            commandWindowRect(position, size);
            battleCommandChoiceWindowDrawer->CursorColor = choiceWindowCursolColor.getColor();
            battleCommandChoiceWindowDrawer->Draw(position, size, ChoiceWindowDrawer::HeaderStyle::None,
                                                  ChoiceWindowDrawer::FooterStyle::None);
        }
        break;
    case WindowType::SkillListWindow:
    case WindowType::ItemListWindow:
        // Both lists use the same place and size; one that does not exist draws nothing.
        if (ChoiceWindowDrawer* list = displayWindow == WindowType::SkillListWindow
                                           ? skillSelectWindowDrawer.get()
                                           : itemSelectWindowDrawer.get()) {
            list->CursorColor = choiceWindowCursolColor.getColor();
            list->Draw(ListWindowPosition, ListWindowSize, ChoiceWindowDrawer::HeaderStyle::None,
                       ChoiceWindowDrawer::FooterStyle::InfoDescription);
        }
        break;
    case WindowType::None:
        break;
    }
}

void BattleViewer::drawBalloonTail() {
    if (serifImageId < 0) return;
    const int w = Graphics::GetImageWidth(serifImageId), h = Graphics::GetImageHeight(serifImageId);
    Vector2 position, size;
    commandWindowRect(position, size);
    // Centres the tail on the window's height: position.y 100, size.y 81 and an image height of 20
    // give 100 + 40 - 10 = 130.
    const int y =
        truncToInt(position.y + static_cast<float>(truncToInt(size.y / 2)) - static_cast<float>(h / 2));
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // When set, the image is drawn as stored, starting at the window's right edge. Otherwise it is
    // mirrored and ends at the left edge.
    if (BallonImageReverse) {
        const int x = truncToInt(size.x) + truncToInt(position.x);
        Graphics::DrawImage(serifImageId, Rectangle(static_cast<float>(x), static_cast<float>(y), fw, fh),
                            Rectangle(0, 0, fw, fh), 1);
    } else {
        const int x = truncToInt(position.x) - w;
        // Mirrored left to right: the source runs from its right edge back.
        Graphics::DrawImage(serifImageId, Rectangle(static_cast<float>(x), static_cast<float>(y), fw, fh),
                            Rectangle(fw, 0, -fw, fh), 1);
    }
}

} // namespace Morva::Engine
