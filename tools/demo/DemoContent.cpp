/*
 * Builds the demo's pictures, sounds, models and database records and hands them to the pack.
 * buildResources makes the media with their resource records, buildRecords the settings, heroes,
 * items, skill, monsters and effects that use them, and writeDatabase stores what the shared
 * DemoDatabase holds at that moment, so it has to come last. Records refer to one another by ids
 * that demoId computes from plain numbers, so one may name another that is not made yet. Much of
 * the content sits in tables, and adding to it often means adding a row.
 */
#include "demo/DemoContent.h"
#include "demo/DemoModels.h"
#include "demo/DemoParticles.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Bgm.h"
#include "data/resource/Character.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Face.h"
#include "data/resource/Icon.h"
#include "data/resource/MapBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "data/resource/Se.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Effect.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"
#include "demo/DemoMedia.h"

#include <cstdio>
#include <optional>

namespace Morva::Demo {

using Common::Guid;
using Common::Rom::GameSettings;
namespace Res = Common::Resource;
namespace Rom = Common::Rom;

// The same number gives the same Guid on each call, so a reference needs no look-up of the record
// it names. The number fills the last group in decimal, padded with zeros: 2000 ends in
// 000000002000.
Guid demoId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    // The parse result is used unchecked, which holds as long as n is not negative: a minus sign
    // would break the Guid's form. The 36 characters and the terminator fit the buffer of 40.
    return *Guid::Parse(text);
}

// The pointers lead into this object, so they last only while it lives and `maps` does not grow or
// shrink. A file left out of this list would not be written by writeDatabase.
std::vector<DatabaseFile*> DemoDatabase::files() {
    std::vector<DatabaseFile*> all{&settings, &heroes,  &items,     &skills,
                                   &monsters, &effects, &resources, &systemResources};
    for (DatabaseFile& map : maps)
        all.push_back(&map);
    return all;
}

namespace {

constexpr const char* kCommon = "samples/common/";

// ---- Resources: each table row names a file, how it is made, and its record ----

// Where a resource lives: the game's own folder or the common system folder.
enum class Source { GAME, SYSTEM };

// The source decides three things together: the folder in the path, the source mark on the record
// and the database file that takes it. A SYSTEM file "res/window/menu.png" gets the path
// sResourceDir + "samples/common/res/window/menu.png" and goes to systemResources.
template <class T>
T& addResource(DemoDatabase& db, int id, const std::string& name, const std::string& file, Source source) {
    auto record = std::make_unique<T>();
    record->guId = demoId(id);
    record->name = name;
    const std::string root = source == Source::SYSTEM ? std::string(kCommon) : "";
    record->path = Common::CatalogDirs::sResourceDir + root + file;
    record->source =
        source == Source::SYSTEM ? Res::ResourceSource::RES_SYSTEM : Res::ResourceSource::RES_USER;
    // Taken before the move empties the pointer. The record itself stays where it is on the heap,
    // so the reference remains good when the list of records grows.
    T& ref = *record;
    (source == Source::SYSTEM ? db.systemResources : db.resources).records.push_back(std::move(record));
    return ref;
}

// The path of the file inside the pack: the same folder rule as in addResource but without
// sResourceDir. If the two rules drift apart, records name files that the pack does not have.
std::string packPath(const std::string& file, Source source) {
    return (source == Source::SYSTEM ? std::string(kCommon) : "") + file;
}

// An empty result from the encoder counts as a failure and nothing is packed. The source must be
// the one given to addResource for the same file.
bool addImage(DemoPack& pack, const std::string& file, Source source, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(packPath(file, source), png);
}

// Skins of 64 pixels with 16-pixel edges. The message skin is light (its dialogue texts are
// black), the choices skin is tiled, and "default_selectable" is the box under every menu item.
struct WindowRow {
    int id;
    const char* name;
    const char* file;
    Rgba8 frame, fill;
    Res::Window::FillType fillType = Res::Window::FillType::FILL_STREATCH;
};
const WindowRow kWindows[] = {
    {Ids::WINDOW_MESSAGE, "message", "res/window/message.png", {90, 70, 40, 255}, {240, 232, 210, 235}},
    {Ids::WINDOW_MENU, "menu", "res/window/menu.png", {200, 210, 230, 255}, {30, 40, 70, 230}},
    {Ids::WINDOW_CHOICES, "choices", "res/window/choices.png", {240, 220, 160, 255}, {50, 30, 20, 220},
     Res::Window::FillType::FILL_REPEAT},
    {Ids::WINDOW_SELECT, "selected box", "res/window/select.png", {255, 255, 255, 255}, {255, 255, 255, 60}},
    {Ids::WINDOW_UNSELECTED, "default_selectable", "res/window/unselected.png", {120, 130, 160, 255},
     {20, 25, 45, 120}},
};

// The fixed pictures the windows load by name from the common resources.
bool addWindowPictures(DemoPack& pack) {
    // Only files are packed here and no records are made, so these paths are the one link to the
    // pictures.
    return addImage(pack, "res/system/page_icons.png", Source::SYSTEM, pageMarks()) &&
           addImage(pack, "res/system/arrow.png", Source::SYSTEM, pageArrow()) &&
           addImage(pack, "res/system/message_wait.png", Source::SYSTEM, messageWaitMark());
}

// Still pictures of the map's things (one frame, one direction). No file name is another's
// followed by "_": a character sheet takes such files beside it as its own sub-sheets.
struct PropRow {
    int id;
    const char* name;
    const char* file;
    PropKind kind;
};
const PropRow kProps[] = {
    {Ids::GUIDE_SHEET, "guide", "res/character/2d/guide.png", PropKind::GUIDE},
    {Ids::CHEST_SHEET, "chest", "res/character/2d/chest_closed.png", PropKind::CHEST_CLOSED},
    {Ids::CHEST_OPEN_SHEET, "chest open", "res/character/2d/chest_opened.png", PropKind::CHEST_OPEN},
    {Ids::DOOR_SHEET, "door", "res/character/2d/door.png", PropKind::DOOR},
};

struct ChipRow {
    const char* file; // "<index>_<name>[_flags].png": the flags follow from the suffixes
    Rgba8 colour;
    // Handed to chipSheet, which draws the tile. Rows that share a pattern differ in colour and in
    // the size of the sheet.
    int pattern;
    // Tiles across (animation frames) and down (the top, then the sides of the layers below).
    int frames = 1, parts = 3;
    // Copied to the record by addChips. The marsh sets it here, as its file name has no suffix.
    bool poison = false;
};
// Stairs have a tread, a riser and a side wall part; slopes a surface and a side part. The water
// flows through three frames.
const ChipRow kChips[] = {
    {"001_grass.png", {90, 160, 70, 255}, 0},
    {"002_dirt.png", {150, 110, 70, 255}, 0},
    {"003_water_uw_lq_wv.png", {50, 110, 200, 255}, 1, 3, 2},
    {"004_stone_sq.png", {140, 140, 150, 255}, 2},
    {"005_stairs_st.png", {170, 150, 120, 255}, 3},
    {"006_wall_uw_sq.png", {100, 90, 90, 255}, 2},
    {"007_sand.png", {220, 200, 140, 255}, 0},
    {"008_ramp_sl.png", {160, 140, 110, 255}, 0, 1, 2},
    {"009_marsh.png", {90, 110, 60, 255}, 1, 1, 3, true},
    {"010_sea_uw_lq.png", {30, 80, 170, 255}, 1, 1, 2},
};

// Map objects: a house whose 3 x 3 cells are roofed (its door cell at the front is not), a
// foothold deck of 2 x 2 cells one unit high, a tree drawn in the static batch, a signboard that
// turns to the camera, and a fountain whose materials animate.
struct ObjectRow {
    int id;
    const char* name;
    const char* file;
    bool foothold;
    int height;
    // The cells covered, as offsets from the object's origin with both ends included: -1 to 1 is
    // three cells, 0 to 1 is two and 0 to 0 is one.
    int fromX, toX, fromZ, toZ;
    bool animated = true;
    bool billboard = false;
};
const ObjectRow kObjects[] = {
    {Ids::OBJECT_HOUSE, "house", "res/mapobject/house/house.fbx", false, 3, -1, 1, -1, 1},
    {Ids::OBJECT_PLATFORM, "platform", "res/mapobject/platform/platform.fbx", true, 1, 0, 1, 0, 1},
    {Ids::OBJECT_TREE, "tree", "res/mapobject/tree/tree.fbx", false, 3, 0, 0, 0, 0, false},
    {Ids::OBJECT_SIGN, "sign", "res/mapobject/sign/sign.fbx", false, 1, 0, 0, 0, 0, true, true},
    {Ids::OBJECT_FOUNTAIN, "fountain", "res/mapobject/fountain/fountain.fbx", false, 2, 0, 0, 0, 0},
};

// The fountain's definition: the water scrolls, the lamp steps through its eight frames. The
// material names carry the extension that the look-up drops.
constexpr const char* kFountainDefinition = "anim\n"
                                            "mtl Material::water.mat\n"
                                            "uscrollspeed 0.25\n"
                                            "vscrollspeed 0.1\n"
                                            "mtl Material::lamp.mat\n"
                                            "texstopanim 4 2 8 0.25\n";

// The eleven system sound effects: the settings field, its name and its tone.
struct SeRow {
    int id;
    // A pointer to the member, so that addSettings can fill all the sound fields in one loop over
    // the table that addSounds also uses. A new row therefore brings its file, its record and its
    // setting together.
    Guid GameSettings::*field;
    const char* name;
    double from, to, seconds;
};
const SeRow kSystemSounds[] = {
    {Ids::SE_BUY, &GameSettings::seBuy, "buy", 1200, 1800, 0.15},
    {Ids::SE_CANCEL, &GameSettings::seCancel, "cancel", 600, 300, 0.12},
    {Ids::SE_DECIDE, &GameSettings::seDecide, "decide", 900, 1300, 0.1},
    {Ids::SE_ITEM, &GameSettings::seItem, "item", 700, 1400, 0.3},
    {Ids::SE_SELECT, &GameSettings::seSelect, "select", 1500, 1500, 0.04},
    {Ids::SE_SKILL, &GameSettings::seSkill, "skill", 400, 1600, 0.35},
    {Ids::SE_LEVELUP, &GameSettings::seLevelUp, "levelup", 500, 2000, 0.6},
    {Ids::SE_ESCAPE, &GameSettings::seEscape, "escape", 1000, 200, 0.4},
    {Ids::SE_DEFEAT, &GameSettings::seDefeat, "defeat", 300, 80, 0.7},
    {Ids::SE_TEXT_INPUT, &GameSettings::seTextInput, "text input", 2000, 2000, 0.03},
    {Ids::SE_TEXT_DELETE, &GameSettings::seTextDelete, "text delete", 800, 800, 0.05},
};

// Music: a tune repeated whole; the loop runs from the end of the intro to the end of the file.
struct MusicRow {
    int id;
    const char* name;
    const char* file;
    // Played once, before the loop. addSounds also renders it alone to find the sample at which
    // the loop starts.
    std::vector<Note> intro;
    std::vector<Note> loop;
};

std::vector<Note> melody(std::initializer_list<double> frequencies, double seconds) {
    std::vector<Note> notes;
    for (double f : frequencies)
        notes.push_back({f, seconds});
    return notes;
}

const std::vector<MusicRow>& musicRows() {
    // Built on the first call and kept, as the rows hold vectors; callers get a reference to the
    // one table.
    static const std::vector<MusicRow> rows = {
        {Ids::BGM_TITLE, "title", "res/bgm/title.ogg", melody({262, 330, 392, 523}, 0.4),
         melody({440, 392, 349, 330, 294, 330, 349, 392}, 0.3)},
        {Ids::BGM_FIELD, "field", "res/bgm/field.ogg", melody({196, 0}, 0.3),
         melody({262, 294, 330, 262, 330, 349, 392, 0, 392, 349, 330, 294}, 0.25)},
        {Ids::BGM_BATTLE, "battle", "res/bgm/battle.ogg", melody({110, 110, 110}, 0.15),
         melody({220, 262, 220, 311, 220, 262, 330, 294}, 0.15)},
    };
    return rows;
}

bool addWindows(DemoPack& pack, DemoDatabase& db) {
    for (const WindowRow& row : kWindows) {
        auto& w = addResource<Res::Window>(db, row.id, row.name, row.file, Source::SYSTEM);
        // Must equal the edge width that windowSkin draws below. With other numbers the frame
        // would be cut in the wrong place when the window is laid out.
        w.top = w.bottom = w.left = w.right = 16;
        w.fillType = row.fillType;
        if (!addImage(pack, row.file, Source::SYSTEM, windowSkin(64, 16, row.frame, row.fill))) return false;
    }
    return addWindowPictures(pack);
}

// Adds the figures that walk on the map: the three heroes' sheets, the 3D hero's record, the props
// and the leader's face. Each sheet's frame count and direction type have to describe the picture
// drawn for it.
bool addHeroGraphics(DemoPack& pack, DemoDatabase& db) {
    auto& sheet =
        addResource<Res::Character>(db, Ids::HERO_SHEET, "hero", "res/character/2d/hero.png", Source::GAME);
    // The same 3 as the first argument of characterSheet, for this sheet and for the companions'
    // below.
    sheet.animationFrame = 3;
    sheet.directionType = Res::Character2DAnimSet::DirectionType::DIRTYPE_4;
    // The sheet "hero_walk.png" beside it is the hero's "walk" set.
    if (!addImage(pack, "res/character/2d/hero.png", Source::GAME,
                  characterSheet(3, 32, 48, {60, 90, 180, 255}, {120, 70, 30, 255})) ||
        !addImage(pack, "res/character/2d/hero_walk.png", Source::GAME,
                  characterSheet(3, 32, 48, {70, 110, 200, 255}, {120, 70, 30, 255})))
        return false;
    // The party's other two heroes: the same figure in their own colours.
    const struct {
        int id;
        const char* name;
        const char* file;
        Rgba8 body, hair;
    } others[] = {
        {Ids::HERO_MIRA_SHEET, "mira", "res/character/2d/mira.png", {170, 60, 70, 255}, {40, 30, 20, 255}},
        {Ids::HERO_TOBIN_SHEET,
         "tobin",
         "res/character/2d/tobin.png",
         {70, 140, 70, 255},
         {210, 190, 90, 255}}};
    for (const auto& other : others) {
        auto& more = addResource<Res::Character>(db, other.id, other.name, other.file, Source::GAME);
        more.animationFrame = 3;
        more.directionType = Res::Character2DAnimSet::DirectionType::DIRTYPE_4;
        if (!addImage(pack, other.file, Source::GAME, characterSheet(3, 32, 48, other.body, other.hair)))
            return false;
    }
    // Only the record is made here; addModels packs the model's file under this same path,
    // together with its motions.
    addResource<Res::Character>(db, Ids::HERO_MODEL, "hero model", "res/character/3d/hero/hero.fbx",
                                Source::GAME);
    for (const PropRow& row : kProps) {
        auto& prop = addResource<Res::Character>(db, row.id, row.name, row.file, Source::GAME);
        // A prop is one still picture, so it has one frame and neither directions nor an animation
        // to step through.
        prop.animationFrame = 1;
        prop.directionType = Res::Character2DAnimSet::DirectionType::DIRTYPE_SINGLE;
        prop.animationType = Res::Character2DAnimSet::AnimationType::ANIMTYPE_SINGLE;
        if (!addImage(pack, row.file, Source::GAME, propPicture(row.kind))) return false;
    }
    // The path names a folder and the common start of its files, not a picture: the moods lie in
    // it as "hero_normal.png", "hero_smile.png" and so on.
    addResource<Res::Face>(db, Ids::HERO_FACE, "hero", "res/face/hero", Source::GAME);
    const char* moods[] = {"normal", "smile", "anger", "sorrow"};
    // The index picks both the word in the file name and the face that facePicture draws, so the
    // order of `moods` has to follow that function's numbering.
    for (int mood = 0; mood < 4; ++mood)
        if (!addImage(pack, std::string("res/face/hero/hero_") + moods[mood] + ".png", Source::GAME,
                      facePicture(96, mood, {240, 200, 160, 255}, {120, 70, 30, 255})))
            return false;
    return true;
}

bool addSplash(DemoPack& pack, DemoDatabase& db) {
    addResource<Res::Sprite>(db, Ids::SPLASH_IMAGE, "splash", "res/image/splash.png", Source::GAME);
    return addImage(pack, "res/image/splash.png", Source::GAME, splashPicture(480, 270));
}

bool addIcons(DemoPack& pack, DemoDatabase& db) {
    // The built-in sheet that the settings' command icons name by default.
    auto& icons = addResource<Res::Icon>(db, 0, "icons", "res/icon/icons.png", Source::SYSTEM);
    // Replaces the id made from 0. The commands, items and skill below take their icons from
    // DEFAULT_ICON_SHEET and would find no sheet under the demo's own id.
    icons.guId = GameSettings::DEFAULT_ICON_SHEET;
    return addImage(pack, "res/icon/icons.png", Source::SYSTEM, iconSheet(8, 4));
}

// The on-screen controller's atlases, at the resource root where the drawing service finds them
// by name ("VRCtrlParts.png"; store names are lower case): 128-pixel cells (768 x 128) and
// 64-pixel cells (768 x 64).
bool addControllerParts(DemoPack& pack) {
    return addImage(pack, "vrctrlparts.png", Source::GAME, controllerParts(128)) &&
           addImage(pack, "vrctrlpartsb.png", Source::GAME, controllerPartsB(64));
}

bool addChips(DemoPack& pack, DemoDatabase& db) {
    // Ids follow the order of the rows: the water, third in the table, gets CHIP_FIRST + 2. A row
    // put in the middle would shift the ids of all the chips after it, so new ones belong at the
    // end.
    int id = Ids::CHIP_FIRST;
    for (const ChipRow& row : kChips) {
        const std::string file = std::string("res/map/terrain/") + row.file;
        auto& chip = addResource<Res::MapChip>(db, id++, row.file, file, Source::GAME);
        // The result is not used: the call is made for what it does to the record, and comes after
        // addResource has set the name and path.
        chip.getChipInfo();
        chip.category = "terrain";
        chip.poison = row.poison;
        if (!addImage(pack, file, Source::GAME, chipSheet(row.colour, row.pattern, row.frames, row.parts)))
            return false;
    }
    return true;
}

// Makes the records and their collision cells only; the model files come from addModels. It has no
// way to fail and returns true just to fit the chain in buildResources.
bool addObjects(DemoDatabase& db) {
    for (const ObjectRow& row : kObjects) {
        auto& object = addResource<Res::MapObject>(db, row.id, row.name, row.file, Source::GAME);
        object.category = row.name;
        object.isFoothold = row.foothold;
        object.isAnimated = row.animated;
        object.isBillboard = row.billboard;
        // The origin lies at cell 32, 32, which leaves room for negative offsets: the house's -1
        // to 1 becomes cells 31 to 33.
        object.resetCollision(32);
        for (int dx = row.fromX; dx <= row.toX; ++dx)
            for (int dz = row.fromZ; dz <= row.toZ; ++dz) {
                // The middle cell of the front row, 32, 33 for the house. The only cell of the
                // tree, the sign and the fountain passes this test too, so of all the rows just
                // the house gets the flag, on eight of its nine cells.
                const bool door = !row.foothold && dx == 0 && dz == row.toZ;
                object.setCell(32 + dx, 32 + dz,
                               {static_cast<std::uint16_t>(row.height), !row.foothold && !door});
            }
        // Called once the cells are final, so that the bounds take in all of them.
        object.updateMinMax();
    }
    return true;
}

bool addBattleGraphics(DemoPack& pack, DemoDatabase& db) {
    addResource<Res::Monster>(db, Ids::MONSTER_SLIME_IMAGE, "slime", "res/monster/slime.png", Source::GAME);
    addResource<Res::Monster>(db, Ids::MONSTER_HORNET_IMAGE, "hornet", "res/monster/hornet.png",
                              Source::GAME);
    auto& sheet = addResource<Res::EffectSource>(db, Ids::EFFECT_BURST_SHEET, "burst", "res/effect/burst.png",
                                                 Source::GAME);
    // Five cells in one row, as effectSheet draws them below. addEffect steps through all five and
    // addHitEffect borrows the first four.
    sheet.xDiv = 5;
    sheet.yDiv = 1;
    return addImage(pack, "res/monster/slime.png", Source::GAME,
                    monsterPicture(128, {80, 200, 120, 255}, 0)) &&
           addImage(pack, "res/monster/hornet.png", Source::GAME,
                    monsterPicture(128, {220, 180, 40, 255}, 2)) &&
           addImage(pack, "res/effect/burst.png", Source::GAME, effectSheet(5, 96, {255, 220, 120, 255}));
}

// The sheets and sounds of the hit and the poison effect: a sheet of four cells in a row and a
// short tone each.
bool addEffectMedia(DemoPack& pack, DemoDatabase& db) {
    // A row holds its finished picture, so both sheets are drawn when the table is built, before
    // the first file is packed.
    struct Row {
        int sheet, sound;
        const char* name;
        Image cells;
        double from, to, seconds;
    };
    const Row rows[] = {
        {Ids::EFFECT_HIT_SHEET, Ids::EFFECT_HIT_SOUND, "hit", slashSheet(4, 64, {255, 200, 120, 255}), 1800,
         250, 0.12},
        {Ids::EFFECT_POISON_SHEET, Ids::EFFECT_POISON_SOUND, "poison",
         bubbleSheet(4, 32, {120, 220, 80, 255}), 260, 420, 0.3},
    };
    for (const Row& row : rows) {
        const std::string image = std::string("res/effect/") + row.name + ".png";
        auto& sheet = addResource<Res::EffectSource>(db, row.sheet, row.name, image, Source::GAME);
        // Matches the 4 given to slashSheet and bubbleSheet. The key frames of the two effects use
        // columns 0 to 3.
        sheet.xDiv = 4;
        sheet.yDiv = 1;
        const std::string sound = std::string("res/se/") + row.name + ".wav";
        // The sound and the sheet share a name, "hit" or "poison", and are told apart by their ids
        // and record types.
        addResource<Res::Se>(db, row.sound, row.name, sound, Source::GAME);
        const std::vector<std::uint8_t> wav = encodeSound(tone(row.from, row.to, row.seconds, 0.5), sound);
        if (!addImage(pack, image, Source::GAME, row.cells) || wav.empty() || !pack.addFile(sound, wav))
            return false;
    }
    return true;
}

// Packs the system sounds as WAV files in the common folder and the music in the game's own, with
// loop points. A sound that cannot be encoded or stored ends the work at once.
bool addSounds(DemoPack& pack, DemoDatabase& db) {
    for (const SeRow& row : kSystemSounds) {
        std::string file = std::string("res/se/") + row.name + ".wav";
        // File names take "_" for a space while the record keeps the name as it is: "text input"
        // is stored as "res/se/text_input.wav".
        for (char& c : file)
            if (c == ' ') c = '_';
        addResource<Res::Se>(db, row.id, row.name, file, Source::SYSTEM);
        const std::vector<std::uint8_t> wav = encodeSound(tone(row.from, row.to, row.seconds, 0.5), file);
        if (wav.empty() || !pack.addFile(packPath(file, Source::SYSTEM), wav)) return false;
    }
    for (const MusicRow& row : musicRows()) {
        // The file holds the intro and then the loop twice. By its note lengths the title has 1.6
        // seconds of intro and twice 2.4 seconds of loop, 6.4 seconds in all.
        std::vector<Note> notes = row.intro;
        for (int repeat = 0; repeat < 2; ++repeat)
            notes.insert(notes.end(), row.loop.begin(), row.loop.end());
        // Rendered only to be measured: its sample count is where the loop begins in the whole
        // tune. This needs the same volume-independent note lengths in both renderings, so the
        // intro must stay the exact start of `notes`.
        const Sound intro = tune(row.intro, 0.35);
        const Sound whole = tune(notes, 0.35);
        std::string file = row.file;
        std::vector<std::uint8_t> bytes = encodeSound(whole, file);
        if (bytes.empty()) { // a libsndfile without Vorbis: the same music as WAV
            // Cuts four characters, so the names in the table need an extension of that length,
            // such as ".ogg".
            file = file.substr(0, file.size() - 4) + ".wav";
            bytes = encodeSound(whole, file);
        }
        // Added only now that the file name is settled, so that the record names the format really
        // written. The check for empty bytes below covers the case in which WAV failed as well.
        auto& bgm = addResource<Res::Bgm>(db, row.id, row.name, file, Source::GAME);
        bgm.isLoop = true;
        // The loop points, in samples: after the intro to the end of the file.
        const std::vector<std::int32_t> loop{static_cast<std::int32_t>(intro.samples.size()),
                                             static_cast<std::int32_t>(whole.samples.size())};
        if (bytes.empty() || !pack.addFile(file, bytes, loop)) return false;
    }
    return true;
}

// ---- Records ----

const GlossaryRow kGlossary[] = {
    {&Rom::Glossary::moneyName, "G"},
    {&Rom::Glossary::innOK, "Stay"},
    {&Rom::Glossary::innCancel, "Leave"},
    {&Rom::Glossary::notEnoughMoney, "You do not have enough money."},
    {&Rom::Glossary::buy, "Buy"},
    {&Rom::Glossary::sell, "Sell"},
    {&Rom::Glossary::item, "Items"},
    {&Rom::Glossary::skill, "Skills"},
    {&Rom::Glossary::equipment, "Equipment"},
    {&Rom::Glossary::status, "Status"},
    {&Rom::Glossary::save, "Save"},
    {&Rom::Glossary::exit, "Quit"},
    {&Rom::Glossary::level, "Lv"},
    {&Rom::Glossary::hp, "HP"},
    {&Rom::Glossary::mp, "MP"},
    {&Rom::Glossary::exp, "Exp"},
    {&Rom::Glossary::gameover, "Game over"},
    {&Rom::Glossary::battle_start, "Monsters appear!"},
    {&Rom::Glossary::battle_win, "You won!"},
    {&Rom::Glossary::battle_lose, "You were defeated..."},
    {&Rom::Glossary::battle_escape, "You got away."},
    {&Rom::Glossary::battle_escape_command, "Run"},
    {&Rom::Glossary::battle_get_money, "Found {0} G."},
    {&Rom::Glossary::battle_get_exp, "Gained {0} experience."},
    {&Rom::Glossary::battle_levelup, "{0} reached level {1}!"},
    {&Rom::Glossary::skillCostStr, "{0} {1}"},
    {&Rom::Glossary::yes, "Yes"},
    {&Rom::Glossary::no, "No"},
    {&Rom::Glossary::config, "Settings"},
    {&Rom::Glossary::bgm, "Music"},
    {&Rom::Glossary::se, "Sounds"},
};

// Fills the game-wide settings. Nearly everything is a reference by id, so the heroes, items and
// effects need not exist yet, but the numbers must be those under which the other functions add
// them.
void addSettings(DemoDatabase& db) {
    auto& s = addRecord<GameSettings>(db.settings, Ids::SETTINGS, "Morva Demo");
    s.description = "A small game that shows what the runtime plays.";
    s.subTitle = "A walk by the lake";
    // Three heroes, so that two followers walk behind the leader.
    s.party = {demoId(Ids::HERO), demoId(Ids::HERO_MIRA), demoId(Ids::HERO_TOBIN)};
    // The player starts with three herbs.
    s.items = {{demoId(Ids::ITEM_HERB), 3}};
    s.money = 100;
    s.startMap = demoId(Ids::MAP_START);
    s.startX = 8;
    s.startY = 10;
    s.messageWindow = demoId(Ids::WINDOW_MESSAGE);
    s.menuWindow = demoId(Ids::WINDOW_MENU);
    s.choicesWindow = demoId(Ids::WINDOW_CHOICES);
    s.selectedBox = demoId(Ids::WINDOW_SELECT);
    s.battleBgm = demoId(Ids::BGM_BATTLE);
    // `row.field` is read first and then applied to `s`, so each pass sets one sound field, seBuy
    // for the first row.
    for (const SeRow& row : kSystemSounds)
        s.*row.field = demoId(row.id);
    s.title.titleMode = GameSettings::TitleScreen::TitleMode::Text;
    s.title.bgm = demoId(Ids::BGM_TITLE);
    s.title.splashImage = demoId(Ids::SPLASH_IMAGE);
    s.title.titleTextColor = {255, 255, 255, 255};
    s.title.selectItemNewGameText = "New game";
    s.title.selectItemContinueText = "Continue";
    s.title.selectItemOptionText = "Settings";
    s.title.selectItemTextColor = {255, 255, 255, 255};
    s.title.titleTextDisplayWindow = demoId(Ids::WINDOW_MESSAGE);
    // The numbers are those of the switches; these names only label them.
    s.switchNames.set(0, "chest opened");
    s.switchNames.set(1, "talked to the guide");
    for (const GlossaryRow& row : kGlossary)
        s.glossary.*row.field = row.text;
    // The position is the attribute's number, which skills use: Spark's attribute 1 is "Fire". The
    // order must therefore not change.
    const char* attributes[] = {"None",      "Fire",      "Water",      "Earth", "Wind",
                                "Light",     "Dark",      "Poison",     "Sleep", "Paralysis",
                                "Knock-out", "Confusion", "Fascination"};
    // Runs over the size of the settings' array, so `attributes` must hold at least as many names
    // as that.
    for (std::size_t i = 0; i < s.glossary.attrNames.size(); ++i)
        s.glossary.attrNames[i] = attributes[i];
}

struct CommandRow {
    int id;
    const char* name;
    Rom::BattleCommand::CommandType type;
    // The column of the icon in the default sheet; addHeroes takes row 0 for all the commands.
    std::uint8_t iconX;
};
const CommandRow kCommands[] = {
    {Ids::CMD_ATTACK, "Attack", Rom::BattleCommand::CommandType::ATTACK, 2},
    {Ids::CMD_SKILL, "Skill", Rom::BattleCommand::CommandType::SKILLMENU, 3},
    {Ids::CMD_ITEM, "Item", Rom::BattleCommand::CommandType::ITEMMENU, 4},
    {Ids::CMD_GUARD, "Guard", Rom::BattleCommand::CommandType::GUARD, 5},
    {Ids::CMD_ESCAPE, "Run", Rom::BattleCommand::CommandType::ESCAPE, 6},
};

void addHeroes(DemoDatabase& db) {
    auto& hero = addRecord<Rom::Hero>(db.heroes, Ids::HERO, "Aldo");
    hero.description = "A traveller from the hills.";
    hero.graphic = demoId(Ids::HERO_SHEET);
    hero.face = demoId(Ids::HERO_FACE);
    hero.hp = 40;
    hero.mp = 12;
    // Learned at level 1, so the hero knows Spark from the start.
    hero.skillLearnLevelsList = {{demoId(Ids::SKILL_SPARK), 1}};
    hero.equipments.weapon = demoId(Ids::ITEM_SWORD);
    hero.equipments.body = demoId(Ids::ITEM_VEST);
    // What the hero wears is also marked as available to him; both items are listed here and in
    // the equipment above.
    for (int item : {Ids::ITEM_SWORD, Ids::ITEM_VEST})
        hero.availableItemsList.set(demoId(item), true);
    // Does two jobs: it lists the commands for this hero and makes their records. The companions
    // only refer to the same ids, so the records are made once.
    for (const CommandRow& row : kCommands) {
        hero.battleCommandList.push_back(demoId(row.id));
        // The commands go into the same file as the heroes while `hero` is still in use. That
        // works because the file holds its records by pointer, and a longer list does not move
        // them.
        auto& command = addRecord<Rom::BattleCommand>(db.heroes, row.id, row.name);
        command.type = row.type;
        command.icon = {GameSettings::DEFAULT_ICON_SHEET, row.iconX, 0};
    }
}

// The leader's companions: their own sheets, the leader's face and battle commands.
void addCompanions(DemoDatabase& db) {
    const struct {
        int id, sheet;
        const char* name;
        const char* description;
    } rows[] = {{Ids::HERO_MIRA, Ids::HERO_MIRA_SHEET, "Mira", "A herbalist from the lake."},
                {Ids::HERO_TOBIN, Ids::HERO_TOBIN_SHEET, "Tobin", "A ferryman who knows the roads."}};
    for (const auto& row : rows) {
        auto& hero = addRecord<Rom::Hero>(db.heroes, row.id, row.name);
        hero.description = row.description;
        hero.graphic = demoId(row.sheet);
        hero.face = demoId(Ids::HERO_FACE);
        hero.hp = 32;
        hero.mp = 16;
        // The command records come from addHeroes. Skills and equipment are not set here, so the
        // companions keep the defaults of a new record.
        for (const CommandRow& command : kCommands)
            hero.battleCommandList.push_back(demoId(command.id));
    }
}

// An item's type and its optional part belong together: the herb has an expendable part, the sword
// an equipable and a weapon part, the vest an equipable part alone. The key sets neither type nor
// part.
void addItems(DemoDatabase& db) {
    const Guid sheet = GameSettings::DEFAULT_ICON_SHEET;
    auto& herb = addRecord<Rom::Item>(db.items, Ids::ITEM_HERB, "Herb");
    herb.description = "Restores 30 HP.";
    herb.price = 10;
    herb.icon = {sheet, 0, 1};
    herb.type = Rom::ItemType::EXPENDABLE;
    herb.expendable = std::make_unique<Rom::Item::Expendable>();
    // A positive number restores hit points; Spark takes them away with a negative one.
    herb.expendable->hitpoint = 30;
    herb.expendable->availableInField = herb.expendable->availableInBattle = true;
    // Names the effect that addEffect adds later; the id is enough.
    herb.expendable->effect = demoId(Ids::EFFECT_BURST);

    auto& sword = addRecord<Rom::Item>(db.items, Ids::ITEM_SWORD, "Bronze sword");
    sword.description = "A plain, sturdy blade.";
    sword.price = 80;
    sword.icon = {sheet, 1, 1};
    sword.type = Rom::ItemType::WEAPON;
    sword.equipable = std::make_unique<Rom::Item::Equipable>();
    // A weapon's accuracy replaces the unarmed 95 %.
    sword.equipable->dexterity = 95;
    // A weapon's numbers are spread over two parts: accuracy sits in `equipable`, which armour has
    // too, attack and the effect of the blow in `weapon`.
    sword.weapon = std::make_unique<Rom::Item::Weapon>();
    sword.weapon->attack = 8;
    sword.weapon->effect = demoId(Ids::EFFECT_HIT);

    auto& vest = addRecord<Rom::Item>(db.items, Ids::ITEM_VEST, "Leather vest");
    vest.description = "Light armour.";
    vest.price = 60;
    vest.icon = {sheet, 2, 1};
    vest.type = Rom::ItemType::ARMOR;
    vest.equipable = std::make_unique<Rom::Item::Equipable>();
    vest.equipable->defense = 5;

    auto& key = addRecord<Rom::Item>(db.items, Ids::ITEM_KEY, "Cellar key");
    key.description = "Found in the chest by the lake.";
    key.price = 0;
    key.icon = {sheet, 3, 1};
    // The player can hold one key at most.
    key.maxNum = 1;
}

void addSkill(DemoDatabase& db) {
    auto& spark = addRecord<Rom::Skill>(db.skills, Ids::SKILL_SPARK, "Spark");
    spark.description = "A small burst of fire at one enemy.";
    spark.icon = {GameSettings::DEFAULT_ICON_SHEET, 4, 1};
    spark.option.availableInBattle = true;
    spark.option.consumptionMagicpoint = 3;
    spark.option.target = Rom::TargetType::ENEMY_ONE;
    // The skill aims at an enemy, so its effect goes into the part for enemies. The part is absent
    // until it is made here and has to exist before its fields are set.
    spark.enemyEffect = std::make_unique<Rom::Skill::SkillEffect>();
    spark.enemyEffect->effect = demoId(Ids::EFFECT_BURST);
    spark.enemyEffect->hitpoint = -15;
    spark.enemyEffect->attribute = 1;
}

struct MonsterRow {
    int id, image;
    const char* name;
    // The rows list the values in this order: the Slime has 18 hit points, attack 6, defence 2 and
    // speed 4, and gives 5 G and 28 experience.
    std::int32_t hitpoint, attack, defense, speed, money, exp;
};
// Either one is worth a level to a party fresh from the start (26 EXP take a hero to level 2).
const MonsterRow kMonsters[] = {
    {Ids::MONSTER_SLIME, Ids::MONSTER_SLIME_IMAGE, "Slime", 18, 6, 2, 4, 5, 28},
    {Ids::MONSTER_HORNET, Ids::MONSTER_HORNET_IMAGE, "Hornet", 12, 9, 1, 12, 8, 32},
};

void addMonsters(DemoDatabase& db) {
    for (const MonsterRow& row : kMonsters) {
        auto& m = addRecord<Rom::Monster>(db.monsters, row.id, row.name);
        m.graphic = demoId(row.image);
        m.attackEffect = demoId(Ids::EFFECT_HIT);
        m.hitpoint = row.hitpoint;
        m.attack = row.attack;
        m.defense = row.defense;
        m.speed = row.speed;
        m.money = row.money;
        m.exp = row.exp;
        // Every one of them leaves a herb behind.
        m.dropItemA = demoId(Ids::ITEM_HERB);
        m.dropItemAPercent = 100;
        // One action with its default values, so that the monster's list is not empty.
        m.actionList.emplace_back();
    }
}

void addEffect(DemoDatabase& db) {
    auto& burst = addRecord<Rom::Effect>(db.effects, Ids::EFFECT_BURST, "Burst");
    burst.graphic = demoId(Ids::EFFECT_BURST_SHEET);
    burst.nodeNum = 1;
    // One key every four frames, each showing the next cell of the sheet at full size.
    for (std::uint8_t cell = 0; cell < 5; ++cell) {
        // The keys fall at 0, 4, 8, 12 and 16. True asks for the key frame to be made, and the
        // same goes for the node; both are used at once without a check.
        Rom::Effect::Frame* frame = burst.getFrameByTiming(cell * 4, true);
        Rom::Effect::NodeDef* node = frame->getNode(0, true);
        node->cell = Rom::Effect::CellDef{cell, 0};
        node->posScale = Rom::Effect::PosScaleDef{0, 0, 100, 100, Rom::Effect::InterpolateType::NONE};
        // Only the first key carries the flash on the target, so it starts with the burst.
        if (cell == 0) frame->targetFlash = Rom::Effect::FlashDef{{255, 255, 200, 160, false}};
    }
    // Four frames past the last key at 16, so the fifth cell shows as long as the others.
    burst.numTiming = 20;
}

// One node's keys in one key frame; an absent part is left to the node's other keys.
struct NodeKey {
    int timing;
    // Counts from 0 and has to stay below the effect's nodeNum.
    std::uint8_t node;
    std::optional<std::uint8_t> srcX; // the cell's sheet (bits 6-7) and column; row 0
    std::optional<Rom::Effect::PosScaleDef> posScale;
    std::optional<Rom::Effect::RotateDef> rotate = std::nullopt;
    std::optional<Rom::Effect::ColorDef> color = std::nullopt;
};

// Turns a flat list of keys into key frames and nodes. Keys with the same timing share one frame,
// so the order of the rows does not matter as long as no timing and node pair appears twice.
void addKeys(Rom::Effect& effect, std::initializer_list<NodeKey> keys) {
    for (const NodeKey& key : keys) {
        Rom::Effect::NodeDef& node = *effect.getFrameByTiming(key.timing, true)->getNode(key.node, true);
        // Tests whether a cell is given, not its value: 0x00, the first column of the main sheet,
        // still counts. The other parts are copied even when absent, which clears what the node
        // had there.
        if (key.srcX) node.cell = Rom::Effect::CellDef{*key.srcX, 0};
        node.posScale = key.posScale;
        node.rotate = key.rotate;
        node.color = key.color;
    }
}

using Ease = Rom::Effect::InterpolateType;
// Used in pairs: kOpaque stands at the key where a fade begins and kFadedOut at its end, frames 12
// and 16 in the hit. Without the first, the fade would have no full-strength start to run from.
constexpr Rom::Effect::ColorDef kOpaque{255, 255, 255, 255, false};
constexpr Rom::Effect::ColorDef kFadedOut{255, 255, 255, 0, true};

// A cut over a burst from the first extra sheet: the cut swings straight and grows, a white flash
// fades out over four frames, and the target blushes red and back.
void addHitEffect(DemoDatabase& db) {
    auto& hit = addRecord<Rom::Effect>(db.effects, Ids::EFFECT_HIT, "Hit");
    hit.graphic = demoId(Ids::EFFECT_HIT_SHEET);
    // The first extra sheet is number 1 in bits 6 and 7 of a cell, so 0x41 is column 1 of the
    // burst, while 0x01 is column 1 of the hit's own sheet.
    hit.extraGraphic = {demoId(Ids::EFFECT_BURST_SHEET)};
    // Node 0 is the cut and node 1 the burst.
    hit.nodeNum = 2;
    addKeys(hit, {
                     {0, 0, 0x00, {{0, 0, 80, 80, Ease::NONE}}, {{-20, Ease::NONE, 0, 0}}},
                     {0, 1, 0x40, {{0, 0, 40, 40, Ease::NONE}}},
                     {4, 0, 0x01, {{0, 0, 110, 110, Ease::EASE_IN}}, {{0, Ease::EASE_IN, 0, 0}}},
                     {4, 1, 0x41, {{0, 0, 70, 70, Ease::EASE_IN}}},
                     {8, 0, 0x02, {{4, -4, 120, 120, Ease::LINEAR}}},
                     {8, 1, 0x42, {{0, 0, 90, 90, Ease::LINEAR}}},
                     {12, 0, 0x03, {{6, -6, 120, 120, Ease::NONE}}, std::nullopt, kOpaque},
                     {12, 1, 0x43, {{0, 0, 100, 100, Ease::LINEAR}}, std::nullopt, kOpaque},
                     {16, 0, std::nullopt, {{8, -8, 125, 125, Ease::LINEAR}}, std::nullopt, kFadedOut},
                     {16, 1, std::nullopt, {{0, 0, 110, 110, Ease::EASE_OUT}}, std::nullopt, kFadedOut},
                 });
    // False asks only for a frame that is there. addKeys has just made those at 0, 4 and 16, so it
    // must run first, and moving one of its timings means changing these calls as well.
    Rom::Effect::Frame& first = *hit.getFrameByTiming(0, false);
    first.se = demoId(Ids::EFFECT_HIT_SOUND);
    first.screenFlash = Rom::Effect::FlashDef{{255, 255, 255, 110, false}};
    first.targetFlash = Rom::Effect::FlashDef{{255, 90, 90, 255, false}};
    hit.getFrameByTiming(4, false)->screenFlash = Rom::Effect::FlashDef{{255, 255, 255, 0, true}};
    // White at full strength ends the red tint of frame 0, in the same frame in which both nodes
    // have faded out.
    hit.getFrameByTiming(16, false)->targetFlash = Rom::Effect::FlashDef{{255, 255, 255, 255, true}};
    // Four frames beyond the last key.
    hit.numTiming = 20;
}

// Three bubbles rising from the target's head and bursting, under a faint green flash; the target
// turns green and back. The field plays it in a loop, without its sound, while anyone is poisoned.
void addPoisonEffect(DemoDatabase& db) {
    auto& poison = addRecord<Rom::Effect>(db.effects, Ids::EFFECT_POISON, "Poison");
    poison.graphic = demoId(Ids::EFFECT_POISON_SHEET);
    // One node for each bubble. They share the sheet's columns and differ in place, size and
    // easing, so that they do not rise in step.
    poison.nodeNum = 3;
    // Negative y is up: node 0 goes from 6 to -32 over 40 frames. Node 2 alone also turns, by 30
    // degrees up to frame 10. The last keys name no cell, so the burst bubble keeps column 3 while
    // it fades.
    addKeys(poison, {
                        {0, 0, 0, {{-12, 6, 80, 80, Ease::NONE}}},
                        {0, 1, 0, {{10, 10, 60, 60, Ease::NONE}}},
                        {0, 2, 0, {{0, -2, 70, 70, Ease::NONE}}, {{0, Ease::NONE, 0, 0}}},
                        {10, 0, 1, {{-14, -10, 100, 100, Ease::EASE_IN}}},
                        {10, 1, 1, {{12, -4, 90, 90, Ease::EASE_OUT}}},
                        {10, 2, 1, {{2, -18, 100, 100, Ease::EASE_IN_3X}}, {{30, Ease::EASE_OUT_3X, 0, 0}}},
                        {20, 0, 2, {{-15, -22, 110, 110, Ease::LINEAR}}},
                        {20, 1, 2, {{13, -16, 100, 100, Ease::LINEAR}}},
                        {20, 2, 2, {{3, -30, 110, 110, Ease::LINEAR}}},
                        {30, 0, 3, {{-16, -28, 120, 120, Ease::LINEAR}}, std::nullopt, kOpaque},
                        {30, 1, 3, {{14, -22, 110, 110, Ease::LINEAR}}, std::nullopt, kOpaque},
                        {30, 2, 3, {{4, -36, 120, 120, Ease::LINEAR}}, std::nullopt, kOpaque},
                        {40, 0, std::nullopt, {{-17, -32, 130, 130, Ease::LINEAR}}, std::nullopt, kFadedOut},
                        {40, 1, std::nullopt, {{15, -26, 120, 120, Ease::LINEAR}}, std::nullopt, kFadedOut},
                        {40, 2, std::nullopt, {{5, -40, 130, 130, Ease::LINEAR}}, std::nullopt, kFadedOut},
                    });
    Rom::Effect::Frame& first = *poison.getFrameByTiming(0, false);
    first.se = demoId(Ids::EFFECT_POISON_SOUND);
    first.screenFlash = Rom::Effect::FlashDef{{90, 220, 70, 48, false}};
    first.targetFlash = Rom::Effect::FlashDef{{140, 255, 120, 255, false}};
    // The screen's flash ends at frame 10, long before the target's colour returns at 40. Both
    // frames exist because addKeys put bubble keys there.
    poison.getFrameByTiming(10, false)->screenFlash = Rom::Effect::FlashDef{{90, 220, 70, 0, true}};
    poison.getFrameByTiming(40, false)->targetFlash = Rom::Effect::FlashDef{{255, 255, 255, 255, true}};
    poison.numTiming = 44;
}

} // namespace

// The 3D hero (with its motions in "motion/" beside it), the map objects with their pictures and
// definition, and the sky dome.
bool addModels(DemoPack& pack, DemoDatabase& db) {
    addResource<Res::MapBackground>(db, Ids::SKY_DOME, "overcast sky", "res/background/sky/sky.fbx",
                                    Source::GAME);
    // Copied into a string so that its bytes can be handed over as a range, without the
    // terminating zero.
    const std::string fountain = kFountainDefinition;
    if (!addImage(pack, "res/mapobject/fountain/texture/fountain_water.png", Source::GAME, fountainWater()) ||
        !addImage(pack, "res/mapobject/fountain/texture/fountain_lamp.png", Source::GAME, fountainLamp()) ||
        !addImage(pack, "res/mapobject/sign/texture/sign_board.png", Source::GAME, signBoard()) ||
        !pack.addFile("res/mapobject/fountain/fountain.def", {fountain.begin(), fountain.end()}) ||
        !pack.addFile("res/mapobject/fountain/fountain.fbx", fountainModel()) ||
        !pack.addFile("res/mapobject/sign/sign.fbx", signModel()) ||
        !pack.addFile("res/background/sky/sky.fbx", skyDomeModel()))
        return false;
    // These four are built ahead and tested for being empty before any of them is packed. The
    // other models go straight to the pack.
    const std::vector<std::uint8_t> hero = heroModel(), walk = heroMotion("walk"), idle = heroMotion("idle"),
                                    tree = treeModel();
    if (hero.empty() || walk.empty() || idle.empty() || tree.empty()) return false;
    // The motions must lie in "motion/" beside the model and start with its name. The records for
    // the hero and the map objects are made in addHeroGraphics and addObjects.
    return pack.addFile("res/character/3d/hero/hero.fbx", hero) &&
           pack.addFile("res/character/3d/hero/motion/hero_walk.fbx", walk) &&
           pack.addFile("res/character/3d/hero/motion/hero_idle.fbx", idle) &&
           pack.addFile("res/mapobject/tree/tree.fbx", tree) &&
           pack.addFile("res/mapobject/house/house.fbx", houseModel()) &&
           pack.addFile("res/mapobject/platform/platform.fbx", platformModel());
}

// Runs the steps in order and stops at the first that fails. What the earlier ones put into the
// pack and the database stays there, so the caller should drop both on false.
bool buildResources(DemoPack& pack, DemoDatabase& db) {
    return addWindows(pack, db) && addSplash(pack, db) && addHeroGraphics(pack, db) && addIcons(pack, db) &&
           addChips(pack, db) && addControllerParts(pack) && addBattleGraphics(pack, db) &&
           addEffectMedia(pack, db) && addSounds(pack, db) && addModels(pack, db) && addObjects(db) &&
           addParticles(pack);
}

// Adds the records that use the resources. As links are ids, the calls could stand in another
// order, but each may run only once or its records would be doubled.
void buildRecords(DemoDatabase& db) {
    addSettings(db);
    addHeroes(db);
    addCompanions(db);
    addItems(db);
    addSkill(db);
    addMonsters(db);
    addEffect(db);
    addHitEffect(db);
    addPoisonEffect(db);
}

// Hands each file's records to the pack as plain pointers, in the order they were added; the
// database goes on owning them. A failure stops the loop, with the files before it already in the
// pack.
bool writeDatabase(DemoPack& pack, DemoDatabase& db) {
    for (DatabaseFile* file : db.files()) {
        std::vector<Common::Rom::RomItem*> records;
        for (const auto& record : file->records)
            records.push_back(record.get());
        // The file's missingList goes along with its records.
        if (!pack.addDatabase(file->path, records, file->missingList)) return false;
    }
    return true;
}

} // namespace Morva::Demo
