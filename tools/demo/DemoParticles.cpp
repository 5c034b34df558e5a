/*
 * Generates the rain effect's two files, a text definition and a PNG sheet painted pixel by pixel,
 * and hands both to the pack. The definition refers to the sheet by file name and by tile layout,
 * so the text, dropSheet and the paths in addParticles have to change together.
 */
#include "demo/DemoParticles.h"

#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Morva::Demo {

namespace {

using Platform::Image;
using Platform::Rgba8;

// Also joined in front of RAIN_PARTICLE, which is relative to this folder, so the closing slash is
// needed.
constexpr const char* COMMON = "samples/common/";

// Falling rain: streaks over a wide box above the viewer, fading in and out, drawn from a sheet of
// four drop shapes (one start tile each).
constexpr const char* RAIN_DEFINITION = "useDirection\n"
                                        "name rain\n"
                                        "emitterType box\n"
                                        "emitterAmount 60\n"
                                        "emitterSize 12 0.5 12\n"
                                        "gravity 0 -2 0\n"
                                        "billboard True\n"
                                        "particleLifeTime 1.5\n"
                                        "particleLifeRandom 0.4\n"
                                        "baseSpeed 0\n"
                                        "linearVelocity 0 -8 0\n"
                                        "linearVelocityRandom 0.3\n"
                                        "randomColorCount 2\n"
                                        "randomColor0 0.7 0.8 1 1\n"
                                        "randomColor1 0.9 0.95 1 1\n"
                                        "randomColor2 1 1 1 1\n"
                                        "randomColor3 1 1 1 1\n"
                                        "minSize 0.08\n"
                                        "maxSize 0.15\n"
                                        "startAlpha 0\n"
                                        "middleAlpha 0.8\n"
                                        "endAlpha 0\n"
                                        "startAlphaTime 0.1\n"
                                        "endAlphaTime 0.9\n"
                                        "startBrightness 1\n"
                                        "middleBrightness 0.9\n"
                                        "endBrightness 0.7\n"
                                        "startBrightnessTime 0\n"
                                        "endBrightnessTime 1\n"
                                        "startScale 1 3 1\n"
                                        "middleScale 1 4 1\n"
                                        "endScale 1 3 1\n"
                                        "startScaleTime 0\n"
                                        "endScaleTime 1\n"
                                        "angle 0 0 0\n"
                                        "angleRandRange 0 0 10\n"
                                        "angluarVelocity 0 0 0\n"
                                        "texPatternH 2\n"
                                        "texPatternV 2\n"
                                        "texPatternStart 0\n"
                                        "texPatternEnd 3\n"
                                        "texPatternCycle 0\n"
                                        "texture drop.png\n"
                                        "positionOffset 0 6 0\n";

// Four soft drops of different lengths on a 2 x 2 sheet, white on transparent.
Image dropSheet() {
    // The 2 x 2 cells match texPatternH and texPatternV in the definition, and tiles 0 to 3 match
    // its texPatternStart and texPatternEnd.
    constexpr int CELL = 32;
    Image sheet(2 * CELL, 2 * CELL);
    for (int tile = 0; tile < 4; ++tile) {
        // Tiles run left to right, then down: tile 1 starts at (32, 0), tile 2 at (0, 32).
        const int ox = (tile % 2) * CELL, oy = (tile / 2) * CELL;
        // 8, 11, 14 and 17 pixels from centre to tip, while the half width stays 6.
        const double halfLength = 8.0 + 3.0 * tile;
        for (int y = 0; y < CELL; ++y)
            for (int x = 0; x < CELL; ++x) {
                // Adding 0.5 measures from the pixel's centre, which keeps the drop symmetric in
                // an even-sized cell: columns 15 and 16 lie at -0.5 and +0.5 before the division.
                // After it, a distance of 1 is the drop's outline.
                const double dx = (x + 0.5 - CELL / 2.0) / 6.0;
                const double dy = (y + 0.5 - CELL / 2.0) / halfLength;
                const double d = std::sqrt(dx * dx + dy * dy);
                // Opacity falls linearly from the centre. Outside the outline 1 - d is negative,
                // and the clamp keeps it from wrapping in the cast to eight bits. In tile 0 the
                // pixel (15, 15) has d of about 0.104, so a is 0.896 and the alpha 228.
                const double a = std::clamp(1.0 - d, 0.0, 1.0);
                sheet.setPixel(ox + x, oy + y,
                               {255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255))});
            }
    }
    return sheet;
}

} // namespace

bool addParticles(DemoPack& pack) {
    const std::string folder = std::string(COMMON) + "res/character/3d/particle/";
    const std::vector<std::uint8_t> png = dropSheet().encodePng();
    // An empty encoding counts as a failure and is tested first, so nothing is written in that
    // case. If the sheet's write fails later, the definition is already in the pack.
    return !png.empty() && pack.addFile(std::string(COMMON) + RAIN_PARTICLE, std::string(RAIN_DEFINITION)) &&
           pack.addFile(folder + "textures/drop.png", png);
}

} // namespace Morva::Demo
