/*
 * Paints a battle hero's face: GetDrawRect turns position, size, tweens and mirror flag into a
 * destination and a source rectangle, and Draw passes these on with the tint stored in the hero;
 * Draw does not call GetImageColor itself.
 */
#include "ui/CharacterFaceImageDrawer.h"

#include "battle/BattlePlayerData.h"
#include "host/Graphics.h"

namespace Morva::Engine {

void CharacterFaceImageDrawer::GetDrawRect(const BattlePlayerData& player, Rectangle& outDrawRect,
                                           Rectangle& outImageRect) {
    outImageRect = GetTrimming();
    BrisalMath::Vector2 move = player.characterImageTween.CurrentValue;
    if (player.characterImageEffectTween.IsPlayTween)
        move = move + player.characterImageEffectTween.CurrentValue;
    int dx = int(move.x);
    const int dy = int(move.y);
    if (player.isCharacterImageReverse) {
        // The source starts at its right edge and runs backwards to mirror the picture: (0, 64,
        // 320, 448) becomes (320, 64, -320, 448).
        outImageRect = Rectangle(outImageRect.x + outImageRect.width, outImageRect.y, -outImageRect.width,
                                 outImageRect.height);
        // The sideways move is mirrored too: a tween value of 12 shifts a reversed hero by -12.
        // The vertical move stays as it is.
        dx = -dx;
    }
    outDrawRect = Rectangle(float(int(player.characterImagePosition.x) + dx),
                            float(int(player.characterImagePosition.y) + dy),
                            float(int(player.characterImageSize.x)), float(int(player.characterImageSize.y)));
}

void CharacterFaceImageDrawer::Draw(const BattlePlayerData& player) {
    if (player.characterImageId < 0) return;
    Rectangle dest, src;
    GetDrawRect(player, dest, src);
    Graphics::DrawImage(player.characterImageId, dest, src, player.characterImageColor, 1);
}

BrisalGfx::ColorValue CharacterFaceImageDrawer::GetImageColor(const BattlePlayerData& player) {
    return player.isStatusExactly(StatusAilments::DOWN) ? DarkSlateGray
                                                        : BrisalGfx::ColorValue{255, 255, 255, 255};
}

} // namespace Morva::Engine
