#include "demo/DemoGameFlowContent.h"
#include "demo/DemoScript.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Bgm.h"
#include "data/resource/Character.h"
#include "data/rom/Event.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"
#include "demo/DemoBattleContent.h"
#include "demo/DemoMedia.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;
namespace Res = Common::Resource;
using FuncType = Rom::Script::Command::FuncType;
using Trigger = Rom::Script::Trigger;
using namespace GameFlowIds;

// ---- Scripts ----

constexpr std::int32_t kMessageBottom = 2;

Line message(const char* words) {
    return {FuncType::MESSAGE, {text(words), num(kMessageBottom)}};
}

// Rests the party for the price: a night cures ailments and wakes the fallen. A refusal, or a
// purse too light, ends at the ELSE.
const std::vector<Line> kInnkeeperTalk = {
    message("Welcome to the Lakeside Inn!\nA night's rest is 20 G."),
    {FuncType::INN, {num(kInnPrice), num(1), num(1)}},
    message("Good morning! You look well rested."),
    {FuncType::ELSE, {}},
    message("Come back when you are weary."),
    {FuncType::ENDIF, {}},
};

const std::vector<Line> kSaveCrystalTalk = {
    message("A quiet light glows in the crystal.\nYour journey can be written down here."),
    {FuncType::SAVE, {}},
};

// Old Tusk fights on the meadow, and a defeat here does not end the game: the party wakes at
// the ELSE. No escape; the map's battle music and background.
const std::vector<Line> kTuskTalk = {
    message("Old Tusk: You dare wake me? Then fight!"),
    {FuncType::BOSSBATTLE,
     {num(1), ref(BattleIds::MONSTER_OLD_TUSK), /*continue*/ num(1), /*no escape*/ num(1), num(0), noRecord(),
      noRecord()}},
    message("Old Tusk: Hrmph. You are stronger than you look."),
    {FuncType::ELSE, {}},
    message("You wake on the grass, bruised but alive.\nOld Tusk has lost interest in you."),
    {FuncType::ENDIF, {}},
};

// Back to the title after a question (EXIT kind 0).
const std::vector<Line> kSignpostTalk = {
    message("The signpost reads: \"To the title\"."),
    {FuncType::CHOICES, {num(2), text("Return to the title"), text("Stay")}},
    {FuncType::EXIT, {num(0)}},
    {FuncType::BRANCH, {num(1)}},
    message("You stay by the lake."),
    {FuncType::ENDIF, {}},
};

// The sponsor asks for a rewarded video (DEBUGFUNC mode 0); the outcome comes back on the
// switches, and the page of the switch that came on tells it and turns it off again.
const std::vector<Line> kSponsorTalk = {
    message("Sponsor: Watch a short video for a reward?"),
    {FuncType::DEBUGFUNC, {num(0)}},
};
const std::vector<Line> kSponsorWatched = {
    message("Sponsor: Thank you for watching!\nHere is your reward."),
    {FuncType::SWITCH, {num(kSwitchVideoWatched), num(1)}},
};
const std::vector<Line> kSponsorFailed = {
    message("Sponsor: Oh dear, the video failed to play."),
    {FuncType::SWITCH, {num(kSwitchVideoFailed), num(1)}},
};
const std::vector<Line> kSponsorNoVideo = {
    message("Sponsor: Sorry, I have no video for you right now."),
    {FuncType::SWITCH, {num(kSwitchVideoNone), num(1)}},
};

const std::vector<Line> kPitTalk = {
    message("A rubbish pit. Throw something away?"),
    {FuncType::ITEM_THROW_OUT, {}},
};

// ---- Events ----

struct PageRow {
    const char* name;
    Trigger trigger;
    const std::vector<Line>* lines;
    std::int32_t switchOn = -1; // a game-wide switch the page needs, or -1
};

struct EventRow {
    int id;
    const char* name;
    int sheet;
    bool person; // a character that turns to the hero, else a still thing
    Cell cell;
    std::vector<PageRow> pages;
};

std::vector<EventRow> eventRows() {
    return {
        {EVENT_INNKEEPER,
         "Innkeeper",
         INNKEEPER_SHEET,
         true,
         kInnkeeperCell,
         {{"talk", Trigger::TALK, &kInnkeeperTalk}}},
        {EVENT_SAVE_CRYSTAL,
         "Save crystal",
         CRYSTAL_SHEET,
         false,
         kSaveCrystalCell,
         {{"save", Trigger::TALK, &kSaveCrystalTalk}}},
        {EVENT_TUSK, "Old Tusk", TUSK_SHEET, true, kTuskCell, {{"challenge", Trigger::TALK, &kTuskTalk}}},
        {EVENT_SIGNPOST,
         "Signpost",
         SIGNPOST_SHEET,
         false,
         kSignpostCell,
         {{"exit", Trigger::TALK, &kSignpostTalk}}},
        {EVENT_SPONSOR,
         "Sponsor",
         SPONSOR_SHEET,
         true,
         kSponsorCell,
         {{"offer", Trigger::TALK, &kSponsorTalk},
          {"reward", Trigger::AUTO, &kSponsorWatched, kSwitchVideoWatched},
          {"failed", Trigger::AUTO, &kSponsorFailed, kSwitchVideoFailed},
          {"no video", Trigger::AUTO, &kSponsorNoVideo, kSwitchVideoNone}}},
        {EVENT_PIT, "Rubbish pit", PIT_SHEET, false, kPitCell, {{"discard", Trigger::TALK, &kPitTalk}}},
    };
}

// The event and its pages' scripts appended to the map's file, and the event placed.
void addEvent(DatabaseFile& file, Rom::Map& map, const EventRow& row) {
    auto event = std::make_unique<Rom::Event>();
    event->guId = demoId(row.id);
    event->name = row.name;
    int scriptId = row.id + 1;
    std::vector<std::unique_ptr<Rom::Script>> scripts;
    for (const PageRow& page : row.pages) {
        Rom::Event::Sheet sheet;
        sheet.name = page.name;
        sheet.graphic = demoId(row.sheet);
        sheet.direction = 1;
        sheet.priority = Rom::Event::Priority::EQUAL;
        sheet.fixDirection = !row.person;
        if (page.switchOn >= 0) sheet.condList.push_back(switchOnCondition(page.switchOn));
        auto script =
            makeScript(scriptId++, std::string(row.name) + " " + page.name, page.trigger, *page.lines);
        sheet.script = script->guId;
        event->sheetList.push_back(std::move(sheet));
        scripts.push_back(std::move(script));
    }
    Rom::Map::EventRef ref;
    ref.x = row.cell.x;
    ref.y = row.cell.z;
    ref.guId = event->guId;
    map.addEvent(ref);
    file.records.push_back(std::move(event));
    for (auto& script : scripts)
        file.records.push_back(std::move(script));
}

// ---- Pictures and the jingle ----

void fill(Image& img, int x0, int y0, int w, int h, Rgba8 c) {
    for (int y = std::max(0, y0); y < std::min(img.height(), y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width(), x0 + w); ++x)
            img.setPixel(x, y, c);
}

// Still pictures of 48 x 64, standing on the cell's bottom edge.
enum class Thing { CRYSTAL, SIGNPOST, PIT };
Image thingPicture(Thing thing) {
    Image img(48, 64);
    switch (thing) {
    case Thing::CRYSTAL:
        // A blue diamond over a stone base, lighter to the left.
        fill(img, 12, 54, 24, 10, {110, 110, 120, 255});
        for (int y = 6; y < 54; ++y) {
            const int half = 14 - std::abs(y - 30) * 14 / 24;
            for (int x = 24 - half; x < 24 + half; ++x)
                img.setPixel(x, y, x < 24 ? Rgba8{150, 210, 255, 240} : Rgba8{70, 130, 230, 240});
        }
        break;
    case Thing::SIGNPOST:
        fill(img, 21, 20, 6, 44, {110, 75, 40, 255});
        fill(img, 4, 8, 40, 18, {170, 120, 60, 255});
        fill(img, 8, 15, 26, 4, {60, 40, 20, 255}); // the arrow's shaft
        for (int i = 0; i < 6; ++i)
            fill(img, 34 + i, 11 + i, 1, 12 - 2 * i, {60, 40, 20, 255});
        break;
    case Thing::PIT:
        // A ring of stones round a dark hole, seen from the side.
        fill(img, 4, 40, 40, 20, {100, 95, 90, 255});
        fill(img, 8, 42, 32, 10, {25, 20, 20, 255});
        fill(img, 14, 36, 8, 6, {130, 100, 60, 255}); // a broken crate on the rim
        break;
    }
    return img;
}

struct SheetRow {
    int id;
    const char* name;
    const char* file;
    Image image;
    bool person;
};

bool addPictures(DemoPack& pack, DemoDatabase& db) {
    const SheetRow rows[] = {
        {INNKEEPER_SHEET, "innkeeper", "res/character/2d/innkeeper.png",
         characterSheet(3, 32, 48, {230, 230, 220, 255}, {90, 50, 30, 255}), true},
        {TUSK_SHEET, "old tusk", "res/character/2d/old_tusk.png",
         characterSheet(3, 32, 48, {120, 70, 50, 255}, {230, 220, 200, 255}), true},
        {SPONSOR_SHEET, "sponsor", "res/character/2d/sponsor.png",
         characterSheet(3, 32, 48, {140, 80, 180, 255}, {240, 200, 60, 255}), true},
        {CRYSTAL_SHEET, "save crystal", "res/character/2d/save_crystal.png", thingPicture(Thing::CRYSTAL),
         false},
        {SIGNPOST_SHEET, "signpost", "res/character/2d/signpost.png", thingPicture(Thing::SIGNPOST), false},
        {PIT_SHEET, "rubbish pit", "res/character/2d/rubbish_pit.png", thingPicture(Thing::PIT), false},
    };
    using Anim = Res::Character2DAnimSet;
    for (const SheetRow& row : rows) {
        const std::vector<std::uint8_t> png = row.image.encodePng();
        if (png.empty() || !pack.addFile(row.file, png)) return false;
        auto& sheet = addRecord<Res::Character>(db.resources, row.id, row.name);
        sheet.path = Common::CatalogDirs::sResourceDir + row.file;
        sheet.source = Res::ResourceSource::RES_USER;
        sheet.animationFrame = row.person ? 3 : 1;
        sheet.directionType =
            row.person ? Anim::DirectionType::DIRTYPE_4 : Anim::DirectionType::DIRTYPE_SINGLE;
        if (!row.person) sheet.animationType = Anim::AnimationType::ANIMTYPE_SINGLE;
    }
    return true;
}

// A lullaby of about two seconds, played once.
bool addJingle(DemoPack& pack, DemoDatabase& db) {
    const Sound sound = tune({{523, 0.3}, {659, 0.3}, {784, 0.3}, {659, 0.3}, {587, 0.4}, {523, 0.6}}, 0.3);
    std::string file = "res/bgm/inn.ogg";
    std::vector<std::uint8_t> bytes = encodeSound(sound, file);
    if (bytes.empty()) { // a libsndfile without Vorbis
        file = "res/bgm/inn.wav";
        bytes = encodeSound(sound, file);
    }
    if (bytes.empty() || !pack.addFile(file, bytes)) return false;
    auto& bgm = addRecord<Res::Bgm>(db.resources, BGM_INN_JINGLE, "inn jingle");
    bgm.path = Common::CatalogDirs::sResourceDir + file;
    bgm.source = Res::ResourceSource::RES_USER;
    bgm.isLoop = false;
    return true;
}

} // namespace

bool addGameFlowContent(DemoPack& pack, DemoDatabase& db) {
    Rom::GameSettings* settings = nullptr;
    for (auto& record : db.settings.records)
        if (auto* s = dynamic_cast<Rom::GameSettings*>(record.get())) settings = s;
    if (!settings || db.maps.empty() || db.maps[0].records.empty()) return false;
    auto* start = dynamic_cast<Rom::Map*>(db.maps[0].records[0].get());
    if (!start) return false;
    if (!addJingle(pack, db) || !addPictures(pack, db)) return false;
    settings->innJingle = demoId(BGM_INN_JINGLE);
    for (const EventRow& row : eventRows())
        addEvent(db.maps[0], *start, row);
    return true;
}

} // namespace Morva::Demo
