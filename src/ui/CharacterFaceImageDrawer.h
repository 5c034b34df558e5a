#pragma once
// The painter of a battle hero's face picture: the picture's trimmed area drawn into the hero's
// rectangle, moved by its step and shake tweens, mirrored on request and tinted. Stateless.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

namespace Morva::Engine {

class BattlePlayerData;

class CharacterFaceImageDrawer {
public:
    using Rectangle = BrisalMath::Rectangle;

    static constexpr BrisalGfx::ColorValue DarkSlateGray{47, 79, 79, 255};

    // Nothing when the hero has no picture (id below 0).
    static void Draw(const BattlePlayerData& player);
    // Dark slate grey for a hero whose ailments are exactly DOWN, else white.
    static BrisalGfx::ColorValue GetImageColor(const BattlePlayerData& player);
    // The destination on the canvas and the source in the picture.
    static void GetDrawRect(const BattlePlayerData& player, Rectangle& outDrawRect, Rectangle& outImageRect);
    // The part of a face picture that battles show: (0, 64, 320, 448).
    static Rectangle GetTrimming() { return Rectangle(0, 64, 320, 448); }
};

} // namespace Morva::Engine
