/*
 * Gives the title screen a painted background and a cursor window, then points the game settings
 * at them. Each picture needs a resource record and a file, tied together by a shared path
 * constant, and the settings refer to the record by the GUID demoId makes from its id. The
 * settings records must already be in the database, since they are only changed here.
 */
#include "demo/DemoTitleContent.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "demo/DemoMedia.h"
#include "platform/Image.h"

#include <cmath>
#include <memory>
#include <string>

namespace Morva::Demo {

namespace {

using Common::Rom::GameSettings;
using Platform::Image;
using Platform::Rgba8;
namespace Res = Common::Resource;
using Title = GameSettings::TitleScreen;

constexpr const char* kBackgroundFile = "res/image/title_back.png";
constexpr const char* kCursorFile = "res/window/title_cursor.png";

Rgba8 mix(Rgba8 a, Rgba8 b, float f) {
    // The channels arrive as int, so y - x may be negative when a channel darkens. Nothing is
    // clamped, so f has to stay within 0 to 1. Halfway from zenith to horizon the red is 22 + 214
    // * 0.5 = 129.
    auto m = [f](int x, int y) { return std::uint8_t(std::lround(x + (y - x) * f)); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), 255};
}

// The lake at dusk: a sky from deep blue to amber, a low moon, dark hills along the far shore and
// the water below them with the moon's light broken on it.
Image lakeAtDusk(int w, int h) {
    Image img(w, h);
    // Integer arithmetic: a height of 540 gives 33480 / 100 = 334, so rows 0 to 333 are sky and
    // 334 to 539 water.
    const int shore = h * 62 / 100;
    const Rgba8 zenith{22, 26, 64, 255}, horizon{236, 150, 96, 255};
    const Rgba8 deep{18, 40, 78, 255}, near{36, 78, 120, 255}, hill{30, 34, 52, 255};
    const Rgba8 moon{255, 236, 190, 255};
    const float mx = w * 0.68f, my = h * 0.44f, mr = h * 0.07f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba8 c;
            if (y < shore) {
                c = mix(zenith, horizon, float(y) / float(shore));
                const float dx = x - mx, dy = y - my;
                if (dx * dx + dy * dy <= mr * mr) c = moon;
                // Two rolling hills along the far shore.
                const float ridge = shore - h * (0.06f + 0.035f * std::sin(x * 0.011f) + 0.02f * std::sin(x * 0.027f + 1));
                // Painted after the moon, so a hill hides it where they overlap. The two sines
                // keep the ridge between 0.005 and 0.115 of the height above the shore, 2.7 to
                // 62.1 pixels at 540, so the hills never break off.
                if (y >= ridge) c = hill;
            } else {
                c = mix(deep, near, float(y - shore) / float(h - shore));
                // The moon's light on the water: short bars that widen toward the viewer.
                const float depth = float(y - shore) / float(h - shore);
                const int row = (y - shore) / 6;
                // Odd rows are cut to 0.6 of the width, which makes the reflection look broken. At
                // a height of 540 mr is 37.8, so the bar at the shore reaches about 22.7 pixels to
                // each side and the next one about 14.8.
                const float half = mr * (0.6f + 1.8f * depth) * (row % 2 ? 0.6f : 1.0f);
                // Two lit lines out of six, with the water showing through at 30 percent.
                if ((y - shore) % 6 < 2 && std::fabs(x - mx) < half) c = mix(c, moon, 0.7f);
            }
            img.setPixel(x, y, c);
        }
    return img;
}

bool addPicture(DemoPack& pack, const std::string& file, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

template <class T> T& addGameResource(DemoDatabase& db, int id, const std::string& name, const std::string& file) {
    auto record = std::make_unique<T>();
    record->guId = demoId(id);
    record->name = name;
    record->path = Common::CatalogDirs::sResourceDir + file;
    record->source = Res::ResourceSource::RES_USER;
    // Taken before the move, which empties the pointer. The record itself stays where it is on the
    // heap, so the reference survives growth of the vector.
    T& ref = *record;
    db.resources.records.push_back(std::move(record));
    return ref;
}

} // namespace

bool addTitleContent(DemoPack& pack, DemoDatabase& db) {
    addGameResource<Res::Sprite>(db, TitleIds::TITLE_BACKGROUND, "title background", kBackgroundFile);
    auto& cursor = addGameResource<Res::Window>(db, TitleIds::TITLE_CURSOR, "title cursor", kCursorFile);
    cursor.top = cursor.bottom = cursor.left = cursor.right = 8;
    // Both records are already in the database here and stay there if a picture fails.
    if (!addPicture(pack, kBackgroundFile, lakeAtDusk(960, 540)) ||
        !addPicture(pack, kCursorFile, windowSkin(32, 8, {255, 226, 150, 255}, {255, 240, 200, 70})))
        return false;

    for (const auto& record : db.settings.records) {
        auto* settings = dynamic_cast<GameSettings*>(record.get());
        // Other kinds of record are passed over. If there is no GameSettings at all, nothing is
        // set and the result is still true.
        if (!settings) continue;
        Title& t = settings->title;
        t.titleBackgroundImage = demoId(TitleIds::TITLE_BACKGROUND);
        t.titleMode = Title::TitleMode::Text;
        t.titleAnimation = Title::TitleAnimation::FadeIn;
        t.titleLogoDisplayPosition = Title::ContentAlignment::TopCenter;
        t.titleTextSize = Title::TitleTextSize::Large;
        t.titleTextPosition = Title::TitleTextPosition::Center;
        t.titleTextEffect = Title::TitleTextEffect::Shadow;
        t.titleTextColor = {90, 60, 30, 255};
        t.selectItemSortOrientation = Title::SelectItemSortOrientation::Vertical;
        t.selectItemPosition = Title::ContentAlignment::BottomCenter;
        t.selectItemTextOutline = Title::SelectItemTextOutline::Enable;
        t.cursorAnimation = Title::CursorAnimation::Flash;
        t.cursorGraphics = demoId(TitleIds::TITLE_CURSOR);
    }
    return true;
}

} // namespace Morva::Demo
