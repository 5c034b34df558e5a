/*
 * Draws the battle screen's pictures pixel by pixel and makes the database records that show them.
 * buildBattleScreenContent adds the records first, points the start map at the new background,
 * then draws and packs the pictures. A record and its picture are joined only by the file path,
 * which is written out in both places, so the two must be changed together. The order of kIcons
 * sets an icon's cell in the sheet, its effect's id and its effect's name at once.
 */
#include "demo/DemoBattleScreenContent.h"

#include "data/CatalogDirs.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/EffectSource.h"
#include "data/rom/Effect.h"
#include "data/rom/Map.h"
#include "demo/DemoMedia.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;
namespace Res = Common::Resource;

bool writePicture(DemoPack& pack, const std::string& file, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

// The record's path carries sResourceDir in front while the pack gets the bare file name, so
// callers pass the same `file` here and to writePicture.
template <class T>
T& addGameResource(DemoDatabase& db, int id, const std::string& name, const std::string& file) {
    auto& record = addRecord<T>(db.resources, id, name);
    record.path = Common::CatalogDirs::sResourceDir + file;
    record.source = Res::ResourceSource::RES_USER;
    return record;
}

constexpr Rgba8 kClear{0, 0, 0, 0};
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kOutline{30, 30, 40, 255};

// A shape of a w x h picture: filled where `inside` holds, with a dark rim of `rim` pixels
// around it.
Image outlined(int w, int h, int rim, const std::function<bool(int, int)>& inside, Rgba8 fill) {
    Image image(w, h, kClear);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (inside(x, y)) {
                image.setPixel(x, y, fill);
                continue;
            }
            // Looks through the square of neighbours, 5 x 5 for a rim of 2, and stops at the first
            // filled one. The bounds are tested before `inside`, so it is not asked about points
            // off the picture. A shape closer to the edge than `rim` gets its outline cut off
            // there.
            bool near = false;
            for (int dy = -rim; dy <= rim && !near; ++dy)
                for (int dx = -rim; dx <= rim && !near; ++dx)
                    near = x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h && inside(x + dx, y + dy);
            if (near) image.setPixel(x, y, kOutline);
        }
    return image;
}

// ---- The digit sheet: one column of ten cells, row k the digit k ----

constexpr int kDigitW = 32, kDigitH = 40;

// Seven segments a (top) .. g (middle), as bits 0 .. 6, for each digit.
constexpr std::array<int, 10> kSegments{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// True when the pixel lies on a lit segment of the digit, which must be 0 to 9 as it indexes the
// table. Digit 1 is 0x06, bits 1 and 2, so only the two right-hand strokes are lit.
bool onSegment(int digit, int x, int y) {
    // Both ends of a range count, so an outer stroke of t = 5 is 6 pixels thick. The margins, 3
    // pixels at the top and 4 or 5 elsewhere, leave room for the 2-pixel rim.
    constexpr int left = 5, right = 26, top = 3, middle = 19, bottom = 35, t = 5;
    const int bits = kSegments[static_cast<std::size_t>(digit)];
    auto within = [&](int x0, int y0, int x1, int y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
    const bool seg[7] = {within(left, top, right, top + t),
                         within(right - t, top, right, middle + t / 2),
                         within(right - t, middle - t / 2, right, bottom),
                         within(left, bottom - t, right, bottom),
                         within(left, middle - t / 2, left + t, bottom),
                         within(left, top, left + t, middle + t / 2),
                         within(left, middle - t / 2, right, middle + t / 2)};
    for (int s = 0; s < 7; ++s)
        if ((bits >> s & 1) && seg[s]) return true;
    return false;
}

Image digitSheet() {
    Image sheet(kDigitW, kDigitH * 10, kClear);
    for (int d = 0; d < 10; ++d) {
        // Each digit is drawn as a picture of its own and then copied, so its rim cannot spill
        // into the next cell. Digit 3 lands in rows 120 to 159.
        const Image cell = outlined(
            kDigitW, kDigitH, 2, [d](int x, int y) { return onSegment(d, x, y); }, kWhite);
        for (int y = 0; y < kDigitH; ++y)
            for (int x = 0; x < kDigitW; ++x)
                sheet.setPixel(x, d * kDigitH + y, cell.pixel(x, y));
    }
    return sheet;
}

// ---- The balloon tail: a wedge pointing right, in the command menu's colours ----

Image needlePicture() {
    constexpr int w = 24, h = 32;
    return outlined(w, h, 2,
                    [](int x, int y) {
                        // Half the wedge's height at column x: 13 at the left edge, so rows 3 to
                        // 29, and about 0.6 at column 20, which leaves row 16 alone. The last
                        // three columns stay free for the rim of the tip.
                        const float half = (h / 2.0f - 3) * (1 - static_cast<float>(x) / (w - 3));
                        return x < w - 3 && std::fabs(static_cast<float>(y) - h / 2.0f) <= half;
                    },
                    {240, 232, 210, 255});
}

// ---- The icons: a disc in the parameter's or ailment's colour with a white sign ----

constexpr int kIcon = 48;

enum class Sign { Up, Down, Sleep, Confusion, Fascination, Paralysis };

struct IconRow {
    const char* name;
    Rgba8 colour;
    Sign sign;
};
// In the screen's order; the ailment "Poison" is the field's own effect and has no row.
const IconRow kIcons[] = {
    {"atk_up", {220, 70, 60, 255}, Sign::Up},
    {"def_up", {230, 150, 50, 255}, Sign::Up},
    {"mag_up", {150, 80, 210, 255}, Sign::Up},
    {"agi_up", {60, 180, 220, 255}, Sign::Up},
    {"hit_up", {220, 200, 60, 255}, Sign::Up},
    {"avoid_up", {80, 190, 100, 255}, Sign::Up},
    {"atk_down", {220, 70, 60, 255}, Sign::Down},
    {"def_down", {230, 150, 50, 255}, Sign::Down},
    {"mag_down", {150, 80, 210, 255}, Sign::Down},
    {"agi_down", {60, 180, 220, 255}, Sign::Down},
    {"hit_down", {220, 200, 60, 255}, Sign::Down},
    {"avoid_down", {80, 190, 100, 255}, Sign::Down},
    {"Sleep", {70, 90, 200, 255}, Sign::Sleep},
    {"Confusion", {200, 180, 40, 255}, Sign::Confusion},
    {"Fascination", {230, 110, 170, 255}, Sign::Fascination},
    {"Paralysis", {230, 130, 30, 255}, Sign::Paralysis},
};
// Sizes the sheet, its xDiv and the run of effect ids: 16 icons take 3301 to 3316. From the
// fortieth row on the ids would run into BACKGROUND_LAKESIDE.
constexpr int kIconCount = static_cast<int>(std::size(kIcons));

bool onSign(Sign sign, int x, int y) {
    const int cx = x - kIcon / 2, cy = y - kIcon / 2; // from the centre
    switch (sign) {
    case Sign::Up:
    case Sign::Down: {
        // Negating cy turns the same arrow upside down. The head widens from 3 pixels at v = -12
        // to 25 at v = -1, and the shaft below is 7 wide.
        const int v = sign == Sign::Up ? cy : -cy;
        // A head of a triangle and a shaft.
        if (v >= -12 && v <= -1) return std::abs(cx) <= v + 13;
        return v >= -1 && v <= 12 && std::abs(cx) <= 3;
    }
    case Sign::Sleep: // a "Z"
        if (cy >= -10 && cy <= -7) return std::abs(cx) <= 9;
        if (cy >= 7 && cy <= 10) return std::abs(cx) <= 9;
        return std::abs(cy) < 7 && std::abs(cx + cy) <= 2;
    case Sign::Confusion: { // a ring with a gap: a swirl
        const float r = std::sqrt(static_cast<float>(cx * cx + cy * cy));
        return (r >= 5 && r <= 8 && !(cx > 0 && cy < 0)) || (r >= 11 && r <= 14 && !(cx < 0 && cy > 0));
    }
    case Sign::Fascination: { // a heart
        // Scales the curve (x² + y² - 1)³ = x²y³ to 11 pixels a unit, turns y upwards and moves
        // the heart about 3 pixels down.
        const float fx = cx / 11.0f, fy = -cy / 11.0f + 0.3f;
        const float a = fx * fx + fy * fy - 1;
        return a * a * a - fx * fx * fy * fy * fy <= 0;
    }
    case Sign::Paralysis: // a bolt
        // The upper half slants from columns 4 to 10 at the top to -2 to 4 at the centre; the
        // lower half starts two columns further left, which gives the bolt its kink.
        if (cy >= -13 && cy <= 0) return cx >= -cy / 2 - 2 && cx <= -cy / 2 + 4;
        return cy > 0 && cy <= 13 && cx >= -cy / 2 - 4 && cx <= -cy / 2 + 2;
    }
    return false;
}

Image iconSheetOfSigns() {
    Image sheet(kIcon * kIconCount, kIcon, kClear);
    for (int k = 0; k < kIconCount; ++k) {
        const IconRow& row = kIcons[k];
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x) {
                // Squared distances save the root: the disc reaches 20 pixels from the centre and
                // its rim 22, inside the cell's 24, so neighbouring icons do not touch.
                const int dx = x - kIcon / 2, dy = y - kIcon / 2;
                const int d2 = dx * dx + dy * dy;
                Rgba8 p = kClear;
                if (d2 <= 20 * 20)
                    p = onSign(row.sign, x, y) ? kWhite : row.colour;
                else if (d2 <= 22 * 22)
                    p = kOutline;
                sheet.setPixel(k * kIcon + x, y, p);
            }
    }
    return sheet;
}

// Each icon bobs up and back over 40 frames, so that the screen can loop it and hand over to
// the next.
void addIconEffects(DemoDatabase& db) {
    using Ease = Rom::Effect::InterpolateType;
    for (int k = 0; k < kIconCount; ++k) {
        auto& effect = addRecord<Rom::Effect>(db.effects, BattleScreenIds::ICON_FIRST + k, kIcons[k].name);
        effect.graphic = demoId(BattleScreenIds::ICON_SHEET);
        effect.nodeNum = 1;
        const std::pair<int, int> keys[] = {{0, 0}, {20, -4}, {40, 0}};
        for (const auto& [timing, y] : keys) {
            Rom::Effect::NodeDef& node = *effect.getFrameByTiming(timing, true)->getNode(0, true);
            node.cell = Rom::Effect::CellDef{static_cast<std::uint8_t>(k), 0};
            node.posScale = Rom::Effect::PosScaleDef{0, y, 100, 100, timing == 0 ? Ease::NONE : Ease::LINEAR};
        }
        effect.numTiming = 40;
    }
}

// ---- The lakeside's battle background: sky, far hills, the lake and the shore ----

Image lakesideBackground() {
    constexpr int w = 960, h = 540, horizon = 290, shore = 340;
    Image image(w, h);
    auto mix = [](Rgba8 a, Rgba8 b, float t) {
        auto c = [t](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x + (y - x) * t); };
        return Rgba8{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), 255};
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The ridge stays between rows 213 and 287, above the horizon at 290, so the hill band
            // is never empty and its divisor is positive.
            const float hill = horizon - 40 - 25 * std::sin(x / 90.0f) - 12 * std::sin(x / 31.0f + 1.3f);
            Rgba8 p;
            // The bands are tested from the top down, each relying on the ones before it having
            // failed, which keeps the blend factors between 0 and 1.
            if (y < hill)
                p = mix({96, 150, 215, 255}, {200, 222, 240, 255}, static_cast<float>(y) / horizon);
            else if (y < horizon)
                p = mix({70, 110, 90, 255}, {55, 90, 70, 255}, (y - hill) / (horizon - hill + 1));
            else if (y < shore)
                p = mix({80, 130, 180, 255}, {60, 105, 160, 255}, (y - horizon) / float(shore - horizon));
            else
                p = mix({100, 150, 80, 255}, {60, 100, 50, 255}, (y - shore) / float(h - shore));
            // A ripple of light on the lake.
            if (y >= horizon && y < shore && (x + 7 * y) % 97 < 3) p = mix(p, {230, 240, 255, 255}, 0.5f);
            image.setPixel(x, y, p);
        }
    return image;
}

// Maps are matched by id over all the map files; when none matches, nothing changes and no error
// is told.
void useBackground(DemoDatabase& db) {
    for (DatabaseFile& file : db.maps)
        for (auto& record : file.records)
            if (auto* map = dynamic_cast<Rom::Map*>(record.get()); map && map->guId == demoId(Ids::MAP_START))
                map->mapBattleSetting.battleBg = demoId(BattleScreenIds::BACKGROUND_LAKESIDE);
}

} // namespace

bool buildBattleScreenContent(DemoPack& pack, DemoDatabase& db) {
    auto& sheet = addGameResource<Res::EffectSource>(db, BattleScreenIds::ICON_SHEET, "battle_icons",
                                                     "res/effect/battle_icons.png");
    sheet.xDiv = static_cast<std::uint8_t>(kIconCount);
    sheet.yDiv = 1;
    addIconEffects(db);
    addGameResource<Res::BattleBackground>(db, BattleScreenIds::BACKGROUND_LAKESIDE, "lakeside",
                                           "res/battle/bg/lakeside.png");
    useBackground(db);
    // The first picture that fails ends the chain; the records added above stay in the database.
    return writePicture(pack, "res/battle/battle_number.png", digitSheet()) &&
           writePicture(pack, "res/battle/battle_needle.png", needlePicture()) &&
           writePicture(pack, "res/effect/battle_icons.png", iconSheetOfSigns()) &&
           writePicture(pack, "res/battle/bg/lakeside.png", lakesideBackground());
}

} // namespace Morva::Demo
