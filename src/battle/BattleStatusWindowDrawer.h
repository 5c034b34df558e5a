#pragma once
// The painter of a hero's status panel in battle: a frame (red while the hero is only knocked
// out), an optional pulsing glow over the active hero's panel, the name, the HP and MP bars with
// their labels and numbers, and up to three icon animations (buff, debuff, ailment) standing on
// the panel's top edge. One painter serves every hero: the caller puts the hero's icon
// animations in the three slots right before drawing its panel. Main thread only.
//
// It owns its text painter, bar painter, glow blinker and three images (released by Release);
// not the frame painter, its image, or the icon animations.
#include "data/gamedata/Hero.h"
#include "data/resource/Window.h"
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "ui/GaugeDrawer.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Morva::Engine {

class EffectDrawer;

class BattleStatusWindowDrawer {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;

    // Which parameters are raised or lowered; kept by the battle, not drawn by the panel.
    enum class StatusIconType : std::int32_t {
        None = 0,
        PowerUp = 1,
        VitalityUp = 2,
        MagicUp = 4,
        SpeedUp = 8,
        PowerDown = 16,
        VitalityDown = 32,
        MagicDown = 64,
        SpeedDown = 128
    };

    // The values one panel shows; empty at creation.
    struct StatusData {
        std::string Name;
        std::int32_t HitPoint = 0;
        std::int32_t MagicPoint = 0;
        std::int32_t MaxHitPoint = 0;
        std::int32_t MaxMagicPoint = 0;
        Common::GameData::Hero::StatusAilments StatusAilments = Common::GameData::Hero::StatusAilments::NONE;
        StatusIconType ParameterStatus = StatusIconType::None;
    };

    static constexpr ColorValue White{255, 255, 255, 255};
    static constexpr ColorValue Red{255, 0, 0, 255};
    static constexpr ColorValue HitPointBarColor{150, 150, 240, 255};
    static constexpr ColorValue MagicPointBarColor{16, 180, 96, 255};
    static constexpr int IconSize = 48;

    // Keeps the frame painter (its skin record and image stay the caller's), loads the bar and
    // glow images ("./res/battle/..."; a missing one is id -1 and is not drawn) and makes the
    // bar painter on skins of border 3.
    explicit BattleStatusWindowDrawer(const WindowDrawer& windowDrawer);
    BattleStatusWindowDrawer(const BattleStatusWindowDrawer&) = delete;
    BattleStatusWindowDrawer& operator=(const BattleStatusWindowDrawer&) = delete;

    // Releases the three images, one reference each.
    void Release();

    // The panel in its normal state: the frame (red when the ailments are exactly DOWN, else
    // white), the glow when light (one blinker step per lit panel drawn), the contents.
    void Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize, bool light);
    // The panel with its frame tinted (the target highlight, an effect flash); no glow.
    void Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize, ColorValue color);
    // The contents alone: icons, bars, name, labels and numbers, from the panel's top-left.
    void Draw(const StatusData& statusData, Vector2 windowPosition);

    // The fill of a bar: value / maximum, 0 when the maximum is below 1; not clamped.
    static float barFraction(std::int32_t value, std::int32_t maximum);

    WindowDrawer windowDrawer;
    TextDrawer textDrawer{1};
    std::int32_t gaugeBaseImageId = -1;
    std::int32_t gaugeImageId = -1;
    std::int32_t windowEffectId = -1;
    Blinker blinker;
    std::string HPLabelText = "HP";
    std::string MPLabelText = "MP";
    // The icon animations of the hero drawn next (not owned); null for none.
    EffectDrawer* StatusAilmentEffect = nullptr;
    EffectDrawer* PositiveEnhanceEffect = nullptr;
    EffectDrawer* NegativeEnhanceEffect = nullptr;
    // Nothing in the battle reads it.
    bool IsActive = false;

    // The skin record of the three bar painters (stretch fill, borders 3).
    std::unique_ptr<Common::Resource::Window> gaugeSkin;
    std::unique_ptr<GaugeDrawer> gaugeDrawer;
};

} // namespace Morva::Engine
