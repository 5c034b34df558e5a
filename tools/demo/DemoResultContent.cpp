#include "demo/DemoResultContent.h"

#include "data/GameSettings.h"
#include "demo/DemoMedia.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;

bool writePicture(DemoPack& pack, const std::string& file, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

// A gauge part of 32 x 16 for edges of 8: a frame of two pixels around the fill, the fill a
// little lighter in its upper half.
Image gaugePicture(Rgba8 frame, Rgba8 fill) {
    Image image(32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool edge = x < 2 || y < 2 || x >= 30 || y >= 14;
            Rgba8 c = fill;
            if (y < 8) {
                c.r = static_cast<std::uint8_t>(std::min(255, c.r + 30));
                c.g = static_cast<std::uint8_t>(std::min(255, c.g + 30));
                c.b = static_cast<std::uint8_t>(std::min(255, c.b + 30));
            }
            image.setPixel(x, y, edge ? frame : c);
        }
    return image;
}

// The 3D layout's picture: a dark veil over the stage with a band behind the title and the totals
// and a lighter panel behind the items.
Image resultPicture() {
    Image image(960, 540);
    for (int y = 0; y < 540; ++y)
        for (int x = 0; x < 960; ++x) {
            Rgba8 c{10, 14, 30, 150};
            if (y < 30) c = {40, 60, 120, 220};
            else if (y < 96) c = {20, 28, 60, 200};
            else if (y < 96 + 4 * 32 + 8 && x >= 80 && x < 920) c = {30, 40, 80, 190};
            if (y == 30 || y == 96) c = {210, 220, 240, 255};
            image.setPixel(x, y, c);
        }
    return image;
}

// The result screen draws the level-up text as it stands, without a name or a level.
const GlossaryRow kResultGlossary[] = {
    {&Rom::Glossary::battle_levelup, "Level up!"},
};

} // namespace

bool buildResultContent(DemoPack& pack, DemoDatabase& db) {
    for (auto& record : db.settings.records)
        if (auto* settings = dynamic_cast<Rom::GameSettings*>(record.get()))
            for (const GlossaryRow& row : kResultGlossary)
                settings->glossary.*row.field = row.text;
    return writePicture(pack, "res/battle/exp_panel.png", gaugePicture({20, 20, 28, 255}, {50, 54, 70, 255})) &&
           writePicture(pack, "res/battle/exp_bar.png", gaugePicture({20, 40, 90, 255}, {70, 140, 240, 255})) &&
           writePicture(pack, "res/battle/exp_bar_max.png",
                        gaugePicture({110, 80, 10, 255}, {250, 200, 60, 255})) &&
           writePicture(pack, "res/battle/lv_panel.png", windowSkin(64, 16, {255, 210, 120, 255}, {90, 40, 10, 230})) &&
           writePicture(pack, "res/battle/skill_panel.png",
                        windowSkin(64, 16, {170, 240, 180, 255}, {16, 60, 36, 230})) &&
           writePicture(pack, "res/battle/result.png", resultPicture());
}

} // namespace Morva::Demo
