#include "demo/DemoTextEntryContent.h"

#include "data/rom/Event.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace Morva::Demo {

// Twelve cells a row: capitals, small letters, a few signs with "\\" (a backslash) and "\s" (a
// space), and the page, delete and end keys on the last row, spaced by empty cells.
const char* const kLatinPage = "ABCDEFGHIJKL\n"
                               "MNOPQRSTUVWX\n"
                               "YZ.,-'!?\\\\\\s&\n"
                               "abcdefghijkl\n"
                               "mnopqrstuvwx\n"
                               "yz0123456789\n"
                               "\\t  \\d  \\e";
// Ten kana a row; the ideographic spaces are empty cells.
const char* const kKanaPage = "あいうえおかきくけこ\n"
                              "さしすせそたちつてと\n"
                              "なにぬねのはひふへほ\n"
                              "まみむめもやゆよらり\n"
                              "るれろわをんゃゅょっ\n"
                              "がぎぐげござじずぜぞ\n"
                              "ー\\s\u3000\u3000\u3000\u3000\u3000\u3000\u3000\u3000\n"
                              "\\t\u3000\\d\u3000\\e";

namespace {

namespace Rom = Common::Rom;
using Platform::Image;
using Platform::Rgba8;
using FuncType = Rom::Script::Command::FuncType;

// ---- Pictures: 64 x 28 plates with a white mark ----

constexpr int kW = 64, kH = 28;

// A plate of the colour with the mark painted where mark(u, v) holds, u and v from -1 to 1
// across the plate's width and height.
Image plate(Rgba8 colour, const std::function<bool(float, float)>& mark) {
    Image img(kW, kH);
    const Rgba8 white{245, 245, 250, 255};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float u = (x + 0.5f) / kW * 2 - 1, v = (y + 0.5f) / kH * 2 - 1;
            // Rounded corners.
            if (std::pow(std::abs(u), 8.0f) + std::pow(std::abs(v), 8.0f) > 1) continue;
            img.setPixel(x, y, mark(u * kW / kH, v) ? white : colour);
        }
    return img;
}

// Distance from (u, v) to the segment (a, b)-(c, d).
float toSegment(float u, float v, float a, float b, float c, float d) {
    const float dx = c - a, dy = d - b;
    const float t = std::clamp(((u - a) * dx + (v - b) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(u - (a + t * dx), v - (b + t * dy));
}

// Back: an arrow pointing left.
bool backMark(float u, float v) {
    return toSegment(u, v, -0.9f, 0, 0.9f, 0) < 0.14f || toSegment(u, v, -0.9f, 0, -0.3f, -0.55f) < 0.14f ||
           toSegment(u, v, -0.9f, 0, -0.3f, 0.55f) < 0.14f;
}
// Delete: a cross in a key cap pointing left.
bool deleteMark(float u, float v) {
    const bool cross = toSegment(u, v, -0.1f, -0.4f, 0.6f, 0.4f) < 0.12f ||
                       toSegment(u, v, -0.1f, 0.4f, 0.6f, -0.4f) < 0.12f;
    const bool outline = toSegment(u, v, -1.1f, 0, -0.5f, -0.7f) < 0.08f ||
                         toSegment(u, v, -1.1f, 0, -0.5f, 0.7f) < 0.08f ||
                         toSegment(u, v, -0.5f, -0.7f, 1.0f, -0.7f) < 0.08f ||
                         toSegment(u, v, -0.5f, 0.7f, 1.0f, 0.7f) < 0.08f ||
                         toSegment(u, v, 1.0f, -0.7f, 1.0f, 0.7f) < 0.08f;
    return cross || outline;
}
// End: a check mark.
bool endMark(float u, float v) {
    return toSegment(u, v, -0.7f, 0, -0.15f, 0.55f) < 0.15f || toSegment(u, v, -0.15f, 0.55f, 0.8f, -0.6f) < 0.15f;
}
// The page key of page n: four page marks, its own page's filled.
std::function<bool(float, float)> pageMark(int n) {
    return [n](float u, float v) {
        for (int page = 0; page < 4; ++page) {
            const float cx = -1.2f + 0.8f * float(page);
            const bool inside = std::abs(u - cx) < 0.28f && std::abs(v) < 0.5f;
            const bool edge = inside && (std::abs(u - cx) > 0.18f || std::abs(v) > 0.38f);
            if (page == n ? inside : edge) return true;
        }
        return false;
    };
}

bool addPicture(DemoPack& pack, const std::string& name, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile("samples/common/res/system/" + name, png);
}

// ---- The scribe ----

std::unique_ptr<Rom::Script> scribeScript() {
    auto script = std::make_unique<Rom::Script>();
    script->guId = demoId(TextEntryIds::SCRIPT_SCRIBE_TALK);
    script->name = "Scribe talk";
    script->trigger = Rom::Script::Trigger::TALK;
    // Messages at the bottom of the screen (alignment 2).
    auto message = [&](const char* text) {
        auto command = script->commands.add(FuncType::MESSAGE, 0);
        command.pushAttr(text);
        command.pushAttr(std::int32_t{2});
    };
    message("I write down the names of all who pass.\nTell me yours, and I will remember it.");
    // The first hero's name: at most NAME_LENGTH characters, the screen in the top slot, on the
    // Latin and the kana page.
    auto name = script->commands.add(FuncType::CHANGE_HERO_NAME, 0);
    name.pushAttr(demoId(Ids::HERO));
    name.pushAttr(std::int32_t{TextEntryIds::NAME_LENGTH});
    name.pushAttr(std::int32_t{0});
    name.pushAttr(kLatinPage);
    name.pushAttr(kKanaPage);
    name.pushAttr("");
    name.pushAttr("");
    message("\\H[Aldo]... There, it is written.");
    return script;
}

void addScribe(DemoDatabase& db) {
    if (db.maps.empty() || db.maps.front().records.empty()) return;
    auto* map = dynamic_cast<Rom::Map*>(db.maps.front().records.front().get());
    if (!map) return;
    auto event = std::make_unique<Rom::Event>();
    event->guId = demoId(TextEntryIds::EVENT_SCRIBE);
    event->name = "Scribe";
    auto script = scribeScript();
    Rom::Event::Sheet sheet;
    sheet.name = "talk";
    sheet.graphic = demoId(Ids::GUIDE_SHEET);
    sheet.direction = 3; // towards the start, east
    sheet.priority = Rom::Event::Priority::EQUAL;
    sheet.script = script->guId;
    event->sheetList.push_back(std::move(sheet));
    Rom::Map::EventRef ref;
    ref.x = TextEntryIds::SCRIBE_X;
    ref.y = TextEntryIds::SCRIBE_Z;
    ref.guId = event->guId;
    map->addEvent(ref);
    db.maps.front().records.push_back(std::move(event));
    db.maps.front().records.push_back(std::move(script));
}

} // namespace

bool addTextEntryContent(DemoPack& pack, DemoDatabase& db) {
    addScribe(db);
    const Rgba8 slate{60, 70, 95, 255}, red{150, 60, 60, 255}, green{50, 120, 70, 255};
    if (!addPicture(pack, "back.png", plate(slate, backMark)) ||
        !addPicture(pack, "delete.png", plate(red, deleteMark)) ||
        !addPicture(pack, "end.png", plate(green, endMark)))
        return false;
    for (int page = 0; page < 4; ++page)
        if (!addPicture(pack, "type" + std::to_string(page) + ".png", plate({70, 90, 140, 255}, pageMark(page))))
            return false;
    return true;
}

} // namespace Morva::Demo
