// The 2D overlay over the 3D battle stage: the actors' tints, the status list, the icon rows,
// the damage texts, the effect animations and the command window. Everything is drawn anew each
// frame from the combatants and the base screen's data; the overlay keeps nothing of its own but
// the damage texts it shortens and the remembered picked monster. Screen points come from the
// actors through the projection and view of the stage's last draw.
#include "battle/BattleViewer3D.h"

#include "battle/BattleActor.h"
#include "data/rom/Effect.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Morva::Engine {

namespace {

using OrigPos = Common::Rom::Effect::OrigPos;
using PosType = FieldSeam::EffectPosType;
using ColorValue = BrisalGfx::ColorValue;
using Vector2 = BrisalMath::Vector2;
using State = BattleSequenceManager::BattleState;

// A knocked-out billboard that has no knock-out picture of its own is greyed instead.
constexpr ColorValue KnockedOutBillboard{64, 64, 64, 127};
constexpr ColorValue HeaderBar{0, 0, 0, 127};
constexpr float HeaderTextScale = 0.66f;
constexpr float RowTextScale = 0.75f;
constexpr Vector2 GaugeSize{104, 8};
// The icons' centre line stands this far above the body point.
constexpr float IconLift = 48;
// A damage text's characters jump this many pixels at the top of the first jump.
constexpr float JumpHeight = 25;

bool listed(const std::vector<BattleCharacterBase*>& list, const BattleCharacterBase* c) {
    return std::find(list.begin(), list.end(), c) != list.end();
}

void fillRect(int x, int y, int w, int h, ColorValue c) {
    Graphics::DrawFillRect(x, y, w, h, c.r, c.g, c.b, c.a, 1);
}

// The rule over a list's or a window's labels: a dark bar and a white line just under it, each
// place and size truncated.
void drawHeaderRule(float barX, float lineX, float y, float barWidth, float lineWidth) {
    fillRect(truncToInt(barX), truncToInt(y - 12), truncToInt(barWidth), 4, HeaderBar);
    fillRect(truncToInt(lineX), truncToInt(y - 11), truncToInt(lineWidth), 2, BattleViewer::White);
}

// A point of the actor on screen; none without an actor.
std::optional<Vector2> screenPoint(const BattleActor* actor, const BrisalMath::Matrix4& p,
                                   const BrisalMath::Matrix4& v, PosType type) {
    if (!actor) return std::nullopt;
    return actor->getScreenPos(p, v, type);
}

// The tint of a fighter that an effect is played on (the monster side's effect first), and its
// effect point moved to the actor's feet or body when the effect has a record; none when no
// effect is played on it.
std::optional<ColorValue> effectTint(BattleViewer3D& viewer, BattleCharacterBase& fighter,
                                     const BattleActor* actor) {
    EffectDrawer* effect = listed(viewer.effectDrawTargetMonsterList, &fighter)  ? &viewer.monsterEffectDrawer
                           : listed(viewer.effectDrawTargetPlayerList, &fighter) ? &viewer.playerEffectDrawer
                                                                                 : nullptr;
    if (!effect) return std::nullopt;
    if (effect->rom) {
        const PosType at = effect->rom->origPos == OrigPos::ORIG_FOOT ? PosType::Ground : PosType::Body;
        if (const auto point = screenPoint(actor, viewer.p, viewer.v, at)) fighter.EffectPosition = *point;
    }
    return effect->getNowTargetColor();
}

// The icons (empties dropped) side by side, centred over the body point, their centre line 48
// above it but never above 0.2 x the screen's height.
void drawIconRow(std::initializer_list<EffectDrawer*> icons, Vector2 body) {
    std::vector<EffectDrawer*> row;
    for (EffectDrawer* e : icons)
        if (e) row.push_back(e);
    const float top = 0.2f * static_cast<float>(Graphics::ScreenHeight());
    const float y = body.y - IconLift > top ? body.y - IconLift : top;
    const float n = static_cast<float>(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        const float x = body.x + BattleViewer3D::STATUS_ICON_SIZE * (-0.5f * (n - 1)) +
                        BattleViewer3D::STATUS_ICON_SIZE * static_cast<float>(i);
        row[i]->draw(truncToInt(x), truncToInt(y), true);
    }
}

} // namespace

// ---- Monsters ----

void BattleViewer3D::drawEnemyInfo(const Monsters& enemyMonsterData) {
    const bool opening = openingMonsterScaleTweener.IsPlayTween && openingColorTweener.IsPlayTween;
    BattleEnemyData* selected = nullptr;
    for (BattleEnemyData* monster : enemyMonsterData) {
        if (!monster) continue;
        BattleActor* actor = searchFromActors(monster);
        ColorValue colour = White;
        // A downed monster fades with its alpha; at 0 its actor is no longer drawn.
        if (monster->imageAlpha < 1) {
            const float a = monster->imageAlpha;
            colour = fromFractions(a, a, a, a);
        }
        if (!opening) {
            if (const auto tint = effectTint(*this, *monster, actor)) {
                colour = *tint;
            } else if (displayWindow == WindowType::CommandTargetMonsterListWindow) {
                if (monster->IsSelect) {
                    colour = blinker.getColor();
                    selected = monster;
                } else if (monster->imageAlpha > 0) {
                    colour = DimmedMonster;
                }
            }
        }
        if (monster->commandEffectColor.IsPlayTween) colour = monster->commandEffectColor.CurrentValue;
        if (actor) actor->setColor(colour);
    }

    if (std::none_of(enemyMonsterData.begin(), enemyMonsterData.end(),
                     [](const BattleEnemyData* m) { return m && m->IsSelect; }))
        prevSelectedMonster = nullptr;
    if (!selected) return;
    if (selected != prevSelectedMonster) SetMonsterStatusEffect(selected);
    prevSelectedMonster = selected;
    if (const auto body = screenPoint(searchFromActors(selected), p, v, PosType::Body))
        drawIconRow({currentOf(selected->positiveEffectDrawers, selected->positiveEffectIndex),
                     currentOf(selected->negativeEffectDrawers, selected->negativeEffectIndex),
                     currentOf(selected->statusEffectDrawers, selected->statusEffectIndex)},
                    *body);
}

// ---- The party ----

void BattleViewer3D::drawPlayerInfo(const Players& playerData) {
    drawHeaderRule(STATUS_X - 1, STATUS_X, STATUS_Y, STATUS_WIDTH, STATUS_WIDTH);
    const float labelY = static_cast<float>(STATUS_Y - 21);
    textDrawer.DrawString("Name", Vector2(260, labelY), White, HeaderTextScale, 0);
    if (battleStatusWindowDrawer) {
        // The status painter holds the glossary's hit and magic point words.
        textDrawer.DrawString(battleStatusWindowDrawer->HPLabelText, Vector2(484, labelY), White,
                              HeaderTextScale, 0);
        textDrawer.DrawString(battleStatusWindowDrawer->MPLabelText, Vector2(596, labelY), White,
                              HeaderTextScale, 0);
    }

    const State state = owner ? owner->GetBattleState() : State::StartFlush;
    const bool choosing = state >= State::PlayerTurnStart && state <= State::SetEnemyBattleCommand;
    for (std::size_t n = 0; n < playerData.size(); ++n) {
        BattlePlayerData* player = playerData[n];
        if (!player) continue;
        BattleActor* actor = n < friends.size() ? friends[n].get() : nullptr;
        ColorValue colour = White;
        if (actor && actor->isBillboardDead() && actor->getActorState() == BattleActor::ActorStateType::KO)
            colour = KnockedOutBillboard;
        if (displayWindow == WindowType::CommandTargetPlayerListWindow && player->IsSelect) {
            colour = blinker.getColor();
        } else if (const auto tint = effectTint(*this, *player, actor)) {
            colour = *tint;
        }
        drawPlayerPanel(player, static_cast<int>(n));
        if (actor) actor->setColor(colour);
        if (!choosing) continue;
        if (const auto body = screenPoint(actor, p, v, PosType::Body))
            drawIconRow({currentOf(player->positiveEffectDrawers, player->positiveEffectIndex),
                         currentOf(player->negativeEffectDrawers, player->negativeEffectIndex),
                         currentOf(player->statusEffectDrawers, player->statusEffectIndex)},
                        *body);
    }
}

void BattleViewer3D::drawPlayerPanel(BattlePlayerData* player, int n) {
    if (!player) return;
    const int y = STATUS_Y + STATUS_ROW_HEIGHT * n;
    const float fy = static_cast<float>(y);
    if (player->statusWindowState == BattlePlayerData::StatusWindowState::Active) {
        const int a = blinker.getColor().a;
        Graphics::DrawFillRect(STATUS_X, y, 224, STATUS_ROW_HEIGHT, static_cast<std::uint8_t>(a >> 2),
                               static_cast<std::uint8_t>(a >> 2), static_cast<std::uint8_t>(a >> 1),
                               static_cast<std::uint8_t>(a >> 3), 1);
    }
    const BattleStatusWindowDrawer::StatusData& shown = player->battleStatusData;
    if (battleStatusWindowDrawer && battleStatusWindowDrawer->gaugeDrawer) {
        using Orientation = GaugeDrawer::GaugeOrientetion;
        const GaugeDrawer& gauge = *battleStatusWindowDrawer->gaugeDrawer;
        gauge.Draw(Vector2(480, fy + 16), GaugeSize,
                   BattleStatusWindowDrawer::barFraction(shown.HitPoint, shown.MaxHitPoint),
                   Orientation::HorizonalRightToLeft, BattleStatusWindowDrawer::HitPointBarColor);
        gauge.Draw(Vector2(592, fy + 16), GaugeSize,
                   BattleStatusWindowDrawer::barFraction(shown.MagicPoint, shown.MaxMagicPoint),
                   Orientation::HorizonalRightToLeft, BattleStatusWindowDrawer::MagicPointBarColor);
    }
    textDrawer.DrawString(player->Name, Vector2(static_cast<float>(STATUS_X), fy), White, RowTextScale, 0);
    textDrawer.DrawString(std::to_string(shown.HitPoint), Vector2(480, fy - 2), White, RowTextScale, 0);
    textDrawer.DrawString(std::to_string(shown.MagicPoint), Vector2(592, fy - 2), White, RowTextScale, 0);
    if (player->IsSelect) textDrawer.DrawString("\u25B6", Vector2(236, fy), White, RowTextScale, 0);
}

// ---- Damage texts ----

void BattleViewer3D::drawDamageText(const Players& /*playerData*/, const Monsters& /*enemyMonsterData*/) {
    if (!damageTextList || damageTextList->empty()) return;
    const float step = FrameStep::relative60FPS();
    std::vector<const BattleCharacterBase*> targets;
    std::vector<const BattleDamageTextInfo*> finished;
    for (BattleDamageTextInfo& info : *damageTextList) {
        if (info.textInfo.empty()) continue;
        // One text at a time over each fighter: the later ones wait, unchanged.
        if (std::find(targets.begin(), targets.end(), info.targetCharacter) != targets.end()) continue;
        targets.push_back(info.targetCharacter);

        // A text over a fighter without actor runs its time unseen, so that the battle goes on.
        const std::optional<Vector2> anchor = screenPoint(
            info.targetCharacter ? searchFromActors(info.targetCharacter) : nullptr, p, v, PosType::Body);
        const ColorValue colour = damageTextColor(info.type);
        const bool digits = info.IsNumberOnlyText;
        const bool sheet = digits && damageNumberImageId >= 0;
        const float sheetWidth = sheet ? static_cast<float>(Graphics::GetImageWidth(damageNumberImageId)) : 0;
        const float advance =
            sheet ? 0.8f * static_cast<float>(Graphics::GetDivWidth(damageNumberImageId)) : 0;
        const float length = static_cast<float>(info.textInfo.size());
        const float textWidth = digits ? 0 : textDrawer.MeasureString(info.text).x;
        const std::vector<std::string> chars = digits ? std::vector<std::string>() : characters(info.text);
        float u = anchor ? anchor->x : 0;
        for (std::size_t i = 0; i < info.textInfo.size(); ++i) {
            BattleDamageTextInfo::CharacterInfo& c = info.textInfo[i];
            c.timer += step;
            const float m = std::clamp(c.timer / 30.0f * 4.0f, 0.0f, 4.0f);
            const float h = bounceHeight(m);
            const float y = anchor ? anchor->y - JumpHeight * h : 0;
            if (digits) {
                if (c.c < u'0') continue;
                // Only the ten digit cells exist on the sheet: anything after '9' keeps its room.
                if (anchor && sheet && c.c <= u'9' && (m > 1 || h != 0))
                    Graphics::DrawChipImage(damageNumberImageId,
                                            truncToInt(u - 0.5f * sheetWidth - 0.5f * advance * (length - 1)),
                                            truncToInt(y), 0, c.c - u'0', colour.r, colour.g, colour.b,
                                            colour.a, 1);
                u += advance;
            } else {
                const std::string& ch = i < chars.size() ? chars[i] : std::string();
                if (anchor) textDrawer.DrawString(ch, Vector2(u - 0.5f * textWidth, y), colour, 0);
                u += textDrawer.MeasureString(ch).x;
            }
        }
        if (std::all_of(info.textInfo.begin(), info.textInfo.end(),
                        [](const BattleDamageTextInfo::CharacterInfo& c) { return c.timer >= 40; }))
            finished.push_back(&info);
    }
    // The next text of the same fighter shows from the next frame on.
    std::erase_if(*damageTextList, [&](const BattleDamageTextInfo& info) {
        return std::find(finished.begin(), finished.end(), &info) != finished.end();
    });
}

// ---- Effects ----

void BattleViewer3D::drawEffect() {
    drawSideEffect(monsterEffectDrawer, effectDrawTargetMonsterList);
    drawSideEffect(playerEffectDrawer, effectDrawTargetPlayerList);
}

// ---- The command window ----

void BattleViewer3D::drawCommandWindow() {
    if (!battleCommandChoiceWindowDrawer) return;
    ChoiceWindowDrawer& window = *battleCommandChoiceWindowDrawer;
    Vector2 size(COMMAND_WINDOW_WIDTH,
                 window.ChoiceItemCount() > 5 ? COMMAND_WINDOW_TALL_HEIGHT : COMMAND_WINDOW_SHORT_HEIGHT);
    Vector2 position = COMMAND_WINDOW_POSITION;
    // The window opens from its vertical middle.
    const Vector2 s = tweenBattleCommandWindowScale.CurrentValue;
    position.y += 0.5f * size.y - 0.5f * size.y * s.y;
    size = Vector2(size.x * s.x, size.y * s.y);

    drawHeaderRule(position.x + 79, position.x + 80, position.y, size.x - 78, size.x - 80);
    textDrawer.DrawString("Command", Vector2(position.x + 4, position.y - 21), White, HeaderTextScale, 0);
    window.CursorColor = choiceWindowCursolColor.getColor();
    window.Draw(position, size, ChoiceWindowDrawer::HeaderStyle::None, ChoiceWindowDrawer::FooterStyle::None);
}

} // namespace Morva::Engine
