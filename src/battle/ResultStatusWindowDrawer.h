#pragma once
// The painter of a hero's panel on the result screen: the panel skin, the name, the level (with
// the level reached in green once a level is gained) and the EXP gauge of the current level.
// One painter serves every hero. Main thread only.
//
// It owns neither its skins' records nor their images: whoever makes it does.
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"
#include "ui/GaugeDrawer.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <string>

namespace Morva::Engine {

class ResultStatusWindowDrawer {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;

    // What one panel shows.
    struct StatusData {
        std::string Name;
        // The level when the screen was given its data.
        std::int32_t CurrentLevel = 0;
        // The level reached; equal to CurrentLevel until a level is gained.
        std::int32_t NextLevel = 0;
        // The gauge's fill, 0 to 1.
        float GaugeParcent = 0;
    };

    static constexpr ColorValue White{255, 255, 255, 255};
    static constexpr ColorValue LawnGreen{124, 252, 0, 255};
    static constexpr Vector2 GaugeOffset{62, 50};
    static constexpr Vector2 GaugeSize{110, 16};

    // The panel skin and the gauge painter; both are copied, their records and images stay the
    // caller's.
    ResultStatusWindowDrawer(const WindowDrawer& windowDrawer, const GaugeDrawer& gaugeDrawer);

    // The panel skin at the place and size (a negative width mirrors it in place), tinted, then
    // the contents from the panel's top-left.
    void Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize, ColorValue color) const;
    // Nothing: the painter loads nothing of its own.
    void Release() {}

    WindowDrawer windowDrawer;
    GaugeDrawer gaugeDrawer;
    TextDrawer textDrawer{1};
    std::string LevelLabelText = "Lv";
    std::string ExpLabelText = "EXP";
};

} // namespace Morva::Engine
