/*
 * Builds what the demo's menus show: item, skill and face records, menu texts, a starting bag, and
 * the pictures, which are drawn pixel by pixel from small shape formulas. Control enters at
 * addMenuContent, which first fills the database and then encodes each picture as PNG into the
 * pack. Records refer to each other by the ids demoId gives, so one can name another before it
 * exists. The hero and settings records must be in the database beforehand: they are looked up
 * here, not created, and a missing one is passed over silently.
 */
#include "demo/DemoMenuContent.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Face.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "platform/Image.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace Morva::Demo {

namespace {

using Common::Guid;
using Common::Rom::GameSettings;
using Platform::Image;
using Platform::Rgba8;
namespace Rom = Common::Rom;
namespace Res = Common::Resource;

// Item and skill icons are both cells of this one sheet, so a record gives only the column and
// row.
const Guid kSheet = GameSettings::DEFAULT_ICON_SHEET;

// ---- Pictures ----

// Paints every pixel of the box for which `inside` holds, with coordinates relative to the box's
// centre and scaled to -1..1.
void paint(Image& img, int x0, int y0, int w, int h, Rgba8 colour,
           const std::function<bool(float, float)>& inside) {
    // Pixels outside the shape stay as they were, so later calls lie over earlier ones. Nothing is
    // clipped here: coordinates go to setPixel even where the box is larger than the image.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            // Adding 0.5 samples the pixel's centre, which keeps shapes symmetric: a box 4 wide
            // gives u = -0.75, -0.25, 0.25, 0.75. v grows downward, so v = -1 is the top edge.
            const float u = (x + 0.5f - x0) / w * 2 - 1, v = (y + 0.5f - y0) / h * 2 - 1;
            if (inside(u, v)) img.setPixel(x, y, colour);
        }
}
// A circle touching the box's edges; in a box that is not square it becomes an ellipse.
bool disc(float u, float v) {
    return u * u + v * v <= 1;
}
// Fills the whole box. The unused coordinates are there to fit the predicate paint takes.
bool box(float, float) {
    return true;
}

// A key cap of the button guide: a rounded plate with a mark that differs by cell.
Image buttonGuide() {
    constexpr int cell = 32;
    Image img(4 * cell, 4 * cell);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const int x = col * cell, y = row * cell;
            // The bottom row swaps the scheme to a light plate with a dark mark.
            const Rgba8 plate = row == 3 ? Rgba8{200, 200, 210, 255} : Rgba8{60, 70, 90, 255};
            const Rgba8 mark = row == 3 ? Rgba8{40, 40, 50, 255} : Rgba8{240, 240, 250, 255};
            // The fourth powers give a square with rounded corners: at u = v = 0.8 the sum is
            // about 0.82, still inside, where a circle's 1.28 would be outside. The inset of 2
            // leaves a clear gap of 4 pixels between neighbouring plates.
            paint(img, x + 2, y + 2, cell - 4, cell - 4, plate, [](float u, float v) {
                return std::pow(std::abs(u), 4.0f) + std::pow(std::abs(v), 4.0f) <= 1;
            });
            // row * 4 drops out of the remainder, so the column alone picks the mark: row 2,
            // column 1 gives 9 % 4 = 1, the ring.
            switch ((row * 4 + col) % 4) {
            case 0: // a cross of arrows
                paint(img, x + 8, y + 14, 16, 4, mark, box);
                paint(img, x + 14, y + 8, 4, 16, mark, box);
                break;
            case 1: // a ring
                // Scaling the coordinates up makes the inner disc smaller: 1 / 1.6 = 0.625 of the
                // radius, so a ring of radius 7 has a hole of about 4.4 pixels.
                paint(img, x + 9, y + 9, 14, 14, mark,
                      [](float u, float v) { return disc(u, v) && !disc(u * 1.6f, v * 1.6f); });
                break;
            case 2: // a dot
                paint(img, x + 11, y + 11, 10, 10, mark, disc);
                break;
            default: // a bar
                paint(img, x + 8, y + 14, 16, 4, mark, box);
                break;
            }
        }
    return img;
}

// The six equipment-slot marks in a row: accessory (a ring), an unused cell, head (a helmet),
// shield, weapon (a sword) and armour (a breastplate).
Image equipIcons() {
    constexpr int cell = 32;
    Image img(6 * cell, cell);
    const Rgba8 metal{210, 215, 225, 255}, gold{230, 190, 80, 255}, wood{150, 100, 60, 255};
    // Cell 0. The next picture starts at 2 * cell, which leaves cell 1 transparent and keeps the
    // later marks in their places.
    paint(img, 6, 6, 20, 20, gold, [](float u, float v) { return disc(u, v) && !disc(u * 1.5f, v * 1.5f); });
    // The dome's centre is raised to v = -0.3, so the box cuts its top a little. From v = 0.3 to
    // 0.6 a brim of full width follows, wider than the dome's 0.8 at that height; below it nothing
    // is drawn.
    paint(img, 2 * cell + 5, 6, 22, 22, metal,
          [](float u, float v) { return v < 0.3f ? disc(u, v + 0.3f) : v < 0.6f; });
    // Straight sides in the upper half, a half ellipse below.
    paint(img, 3 * cell + 6, 4, 20, 24, wood, [](float u, float v) { return v < 0 ? true : disc(u, v); });
    // Blade, guard and grip from top to bottom. The blade covers rows 3 to 22 and the guard starts
    // at row 22, so the guard must be painted after it to lie on top.
    paint(img, 4 * cell + 14, 3, 4, 20, metal, box);
    paint(img, 4 * cell + 8, 22, 16, 3, gold, box);
    paint(img, 4 * cell + 14, 25, 4, 5, wood, box);
    // Full width down to the middle, then narrowing to 0.7 of it at the bottom edge.
    paint(img, 5 * cell + 5, 5, 22, 23, metal,
          [](float u, float v) { return std::abs(u) < 1 - 0.3f * std::max(0.0f, v); });
    return img;
}

// The status marks in cells of 32: row 1 holds knock-out (6, 1), a grey cross, and poison
// (7, 1), a purple drop; the other cells hold plain coloured dots.
Image statusIcons() {
    constexpr int cell = 32;
    Image img(8 * cell, 2 * cell);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col) {
            const int x = col * cell, y = row * cell;
            if (row == 1 && col == 6) {
                const Rgba8 grey{170, 170, 180, 255};
                // Two diagonal bands: u - v is near 0 along one diagonal, u + v along the other.
                paint(img, x + 4, y + 4, 24, 24, grey,
                      [](float u, float v) { return std::abs(u - v) < 0.25f || std::abs(u + v) < 0.25f; });
            } else if (row == 1 && col == 7) {
                const Rgba8 purple{150, 80, 210, 255};
                // The upper half is a triangle with its tip at the top edge, reaching half the
                // width at the middle. The lower half is an ellipse squeezed into v = 0 to 1,
                // widest at v = 0.5.
                paint(img, x + 7, y + 3, 18, 26, purple, [](float u, float v) {
                    return v > 0 ? disc(u, v * 2 - 1) : std::abs(u) < (v + 1) * 0.5f;
                });
            } else {
                // The factors keep each channel within a byte: column 7 gives red 230 and green
                // 95, row 1 gives blue 180. With more columns the red would wrap from column 9 on
                // (270).
                const Rgba8 c{std::uint8_t(90 + col * 20), std::uint8_t(200 - col * 15),
                              std::uint8_t(120 + row * 60), 255};
                paint(img, x + 10, y + 10, 12, 12, c, disc);
            }
        }
    return img;
}

// The highlighted page arrow: 24 x 32, pointing left, in gold.
Image selectedArrow() {
    Image img(24, 32);
    // The allowed height grows with u, from nothing at the left edge to the full box at the right,
    // which puts the tip on the left.
    paint(img, 2, 2, 20, 28, {250, 210, 90, 255},
          [](float u, float v) { return std::abs(v) < (u + 1) * 0.5f; });
    return img;
}

// A portrait of 320 x 512 for the menu: shoulders, neck, head and hair on a clear ground, the
// figure standing on the bottom edge.
struct PortraitColours {
    // The brows share the hair's colour; eyes and lips have fixed colours, the same in each
    // portrait.
    Rgba8 skin, hair, cloth;
};
// `mood` 0 normal, 1 smile, 2 anger, 3 sorrow shapes the mouth and the brows.
Image portrait(const PortraitColours& c, int mood) {
    Image img(320, 512);
    // Painted from back to front: shoulders, neck, head, hair, then the features, so the order
    // matters. This ellipse spans rows 330 to 590 in a picture 512 high, so the bottom edge cuts
    // it and no lower curve shows.
    paint(img, 20, 330, 280, 260, c.cloth, disc);
    paint(img, 130, 260, 60, 90, c.skin, box);
    paint(img, 90, 110, 140, 180, c.skin, disc);
    // The cut at v = 0.35 ends the hair near row 161, which leaves the forehead clear above the
    // brows at 172 and the eyes at 190.
    paint(img, 80, 80, 160, 120, c.hair, [](float u, float v) { return disc(u, v) && v < 0.35f; });
    const Rgba8 eye{40, 40, 60, 255};
    paint(img, 125, 190, 16, 20, eye, disc);
    paint(img, 179, 190, 16, 20, eye, disc);
    const Rgba8 lips{170, 80, 80, 255};
    // Both curved mouths are bands along a parabola. For sorrow v grows towards the ends, so the
    // corners hang down; the smile negates v and lifts them. Normal and anger share the straight
    // bar.
    if (mood == 3)
        paint(img, 135, 235, 50, 20, lips,
              [](float u, float v) { return v > 0.6f * u * u - 0.2f && v < 0.6f * u * u + 0.4f; });
    else if (mood == 1)
        paint(img, 135, 240, 50, 16, lips,
              [](float u, float v) { return -v > 0.6f * u * u - 0.6f && -v < 0.6f * u * u; });
    else
        paint(img, 140, 245, 40, 6, lips, box);
    // Only anger and sorrow have brows. With slope 0.5 the left brow's inner end (u = 1) lies at v
    // = 0.5, lower than its outer end, which frowns; -0.5 raises the inner ends. The right brow
    // uses the opposite sign to mirror the left.
    if (mood == 2 || mood == 3) {
        const float slope = mood == 2 ? 0.5f : -0.5f;
        paint(img, 118, 172, 30, 10, c.hair,
              [slope](float u, float v) { return std::abs(v - slope * u) < 0.5f; });
        paint(img, 172, 172, 30, 10, c.hair,
              [slope](float u, float v) { return std::abs(v + slope * u) < 0.5f; });
    }
    return img;
}

// An empty encoding counts as failure and adds no file; otherwise the result is that of addFile.
bool addPicture(DemoPack& pack, const std::string& file, const Image& image) {
    const std::vector<std::uint8_t> png = image.encodePng();
    return !png.empty() && pack.addFile(file, png);
}

// ---- Records ----

Rom::Item& addItem(DemoDatabase& db, int id, const char* name, const char* description, int price,
                   std::uint8_t iconX, std::uint8_t iconY, Rom::ItemType type) {
    // Sets only what the kinds of item have in common. The caller attaches the part that suits
    // `type`, and finishes with the returned reference before adding the next item.
    auto& item = addRecord<Rom::Item>(db.items, id, name);
    item.description = description;
    item.price = price;
    item.icon = {kSheet, iconX, iconY};
    item.type = type;
    return item;
}

// Attaches a fresh block, replacing one already there. Use in the field is always allowed; only
// use in battle varies.
Rom::Item::Expendable& expendable(Rom::Item& item, bool inBattle) {
    item.expendable = std::make_unique<Rom::Item::Expendable>();
    item.expendable->availableInField = true;
    item.expendable->availableInBattle = inBattle;
    return *item.expendable;
}

// Holds the bonuses that worn things share, weapons included; a weapon's attack goes in a separate
// block.
Rom::Item::Equipable& equipable(Rom::Item& item) {
    item.equipable = std::make_unique<Rom::Item::Equipable>();
    return *item.equipable;
}

// Item icons take columns 0 to 7 of row 2 and 0 to 2 of row 3; the skills continue in row 3 from
// column 3, so no cell is used twice.
void addItems(DemoDatabase& db) {
    using T = Rom::ItemType;
    using namespace MenuIds;
    expendable(addItem(db, ITEM_POTION, "Potion", "Restores 50 HP.", 30, 0, 2, T::EXPENDABLE), true)
        .hitpoint = 50;
    auto& revival =
        expendable(addItem(db, ITEM_REVIVAL, "Revival leaf", "Revives a fallen friend with half of their HP.",
                           120, 1, 2, T::EXPENDABLE),
                   true);
    revival.recoveryDown = true;
    revival.hitpointPercent = 50;
    // The one consumable here that cannot be used in battle.
    expendable(addItem(db, ITEM_SEED, "Power seed", "Raises power for good.", 200, 2, 2, T::EXPENDABLE),
               false)
        .power = 2;
    expendable(addItem(db, ITEM_ANTIDOTE, "Antidote", "Cures poison.", 15, 3, 2, T::EXPENDABLE), true)
        .recoveryPoison = true;
    auto& chime = addItem(db, ITEM_CHIME, "Healing chime", "Its ring heals the whole party.", 150, 4, 2,
                          T::EXPENDABLE_WITH_SKILL);
    chime.expendableWithSkill = std::make_unique<Rom::Item::ExpendableWithSkill>();
    // The chime holds no healing values of its own: it points to the party healing skill, so
    // changing that skill changes the chime too.
    chime.expendableWithSkill->skill = demoId(SKILL_PARTY_HEAL);
    chime.expendableWithSkill->availableInField = chime.expendableWithSkill->availableInBattle = true;

    auto& blade = addItem(db, ITEM_FLAME_BLADE, "Flame blade", "A sword that burns what it strikes.", 300, 5,
                          2, T::WEAPON);
    equipable(blade).dexterity = 90;
    blade.weapon = std::make_unique<Rom::Item::Weapon>();
    blade.weapon->attack = 14;
    blade.weapon->attribute = 1; // fire
    blade.weapon->attrAttack = 10;
    blade.weapon->effect = demoId(Ids::EFFECT_HIT);
    // This reference is the item's equipment block, not the item itself; the same goes for `mail`
    // and `ring` below.
    auto& shield = equipable(
        addItem(db, ITEM_SHIELD, "Wooden shield", "Light, and quick to raise.", 50, 6, 2, T::SHIELD));
    shield.defense = 3;
    shield.evasion = 5;
    equipable(
        addItem(db, ITEM_CAP, "Leather cap", "Keeps off the rain and a blow or two.", 40, 7, 2, T::HEAD))
        .defense = 2;
    auto& mail = equipable(addItem(db, ITEM_MAIL, "Chain mail", "Heavy rings of iron.", 250, 0, 3, T::ARMOR));
    mail.defense = 10;
    mail.weight = 4;
    mail.speed = -1;
    auto& ring =
        equipable(addItem(db, ITEM_RING, "Silver ring", "Sharpens the mind.", 180, 1, 3, T::ACCESSORY));
    ring.magic = 3;
    ring.dexterity = 5;
    // Has no effect block at all, and the limit of one matches the single letter put in the
    // starting bag.
    addItem(db, ITEM_LETTER, "Old letter", "A letter to the ferryman, never sent.", 0, 2, 3, T::NO_EFFECT)
        .maxNum = 1;
}

// Returns the effect on friends rather than the skill, since that is the part in which the
// callers' skills differ. Target and cost are already set by then.
Rom::Skill::SkillEffect& addSkill(DemoDatabase& db, int id, const char* name, const char* description,
                                  std::uint8_t iconX, Rom::TargetType target, int mp) {
    auto& skill = addRecord<Rom::Skill>(db.skills, id, name);
    skill.description = description;
    skill.icon = {kSheet, iconX, 3};
    skill.option.availableInField = skill.option.availableInBattle = true;
    skill.option.consumptionMagicpoint = mp;
    skill.option.target = target;
    skill.friendEffect = std::make_unique<Rom::Skill::SkillEffect>();
    skill.friendEffect->effect = demoId(Ids::EFFECT_BURST);
    return *skill.friendEffect;
}

void addSkills(DemoDatabase& db) {
    using namespace MenuIds;
    auto& heal = addSkill(db, SKILL_HEAL, "Heal", "Heals one friend; stronger with magic.", 3,
                          Rom::TargetType::PARTY_ONE, 4);
    // A flat 20 plus a share that depends on magic; the healing circle below has the flat part
    // only.
    heal.hitpoint = 20;
    heal.hitpoint_magicParcent = 50;
    addSkill(db, SKILL_PARTY_HEAL, "Healing circle", "Heals the whole party a little.", 4,
             Rom::TargetType::PARTY_ALL, 10)
        .hitpoint = 20;
    auto& revive = addSkill(db, SKILL_REVIVE, "Revive", "Brings a fallen friend back.", 5,
                            Rom::TargetType::PARTY_ONE, 12);
    // Lifts the fallen state and gives back 25 percent, half of what the revival leaf restores.
    revive.down = true;
    revive.hitpointPercent = 25;
}

// The database keeps ownership of the result. A record with the right id but another type is
// passed over, and null means no such hero, so callers must check.
Rom::Hero* findHero(DemoDatabase& db, int id) {
    for (const auto& record : db.heroes.records)
        if (record->guId == demoId(id))
            if (auto* hero = dynamic_cast<Rom::Hero*>(record.get())) return hero;
    return nullptr;
}

// Each hero gets a portrait of its own; Mira learns the healing skills and Aldo wears a cap.
bool addHeroFaces(DemoPack& pack, DemoDatabase& db) {
    // `folder` serves three times: as the directory, as the face's name and as the prefix of its
    // picture files.
    const struct {
        int hero, face;
        const char* folder;
        PortraitColours colours;
    } rows[] = {
        {Ids::HERO,
         MenuIds::FACE_ALDO,
         "aldo",
         {{240, 200, 160, 255}, {120, 70, 30, 255}, {60, 90, 180, 255}}},
        {Ids::HERO_MIRA,
         MenuIds::FACE_MIRA,
         "mira",
         {{235, 190, 165, 255}, {40, 30, 20, 255}, {170, 60, 70, 255}}},
        {Ids::HERO_TOBIN,
         MenuIds::FACE_TOBIN,
         "tobin",
         {{210, 170, 130, 255}, {210, 190, 90, 255}, {70, 140, 70, 255}}},
    };
    for (const auto& row : rows) {
        const std::string folder = std::string("res/face/") + row.folder;
        auto face = std::make_unique<Res::Face>();
        face->guId = demoId(row.face);
        face->name = row.folder;
        // The record's path carries the resource directory in front, while the pack's file names
        // below use `folder` alone.
        face->path = Common::CatalogDirs::sResourceDir + folder;
        face->source = Res::ResourceSource::RES_USER;
        db.resources.records.push_back(std::move(face));
        const char* moods[] = {"normal", "smile", "anger", "sorrow"};
        // The index picks both the file's suffix and the drawn expression, so `moods` must keep
        // portrait's numbering: mood 2 for Aldo writes res/face/aldo/aldo_anger.png with frowning
        // brows. A failure stops here and leaves the records added so far in the database.
        for (int mood = 0; mood < 4; ++mood)
            if (!addPicture(pack, folder + "/" + row.folder + "_" + moods[mood] + ".png",
                            portrait(row.colours, mood)))
                return false;
        if (Rom::Hero* hero = findHero(db, row.hero)) hero->face = demoId(row.face);
    }
    if (Rom::Hero* mira = findHero(db, Ids::HERO_MIRA))
        for (int skill : {MenuIds::SKILL_HEAL, MenuIds::SKILL_PARTY_HEAL, MenuIds::SKILL_REVIVE})
            mira->skillLearnLevelsList.push_back({demoId(skill), 1});
    if (Rom::Hero* aldo = findHero(db, Ids::HERO)) {
        // Aldo wears the cap from the start, which is why the starting bag does not list one.
        aldo->equipments.head = demoId(MenuIds::ITEM_CAP);
        // The cap is his to keep: the slot is fixed.
        aldo->fixEquipments[2] = true;
    }
    return true;
}

// The texts the pause menu, its screens and its save and options windows read beyond those the
// demo's settings already have. A text another part of the demo has set already is kept.
const std::pair<std::string Rom::Glossary::*, const char*> kMenuTexts[] = {
    {&Rom::Glossary::close, "Close"},
    {&Rom::Glossary::noItem, "No items"},
    {&Rom::Glossary::noSkill, "No skills"},
    {&Rom::Glossary::holdNum, "Held"},
    {&Rom::Glossary::use, "Use"},
    {&Rom::Glossary::throwaway, "Discard"},
    {&Rom::Glossary::nextLevel, "Next level"},
    {&Rom::Glossary::ailments, "State"},
    {&Rom::Glossary::normal, "Normal"},
    {&Rom::Glossary::poison, "Poison"},
    {&Rom::Glossary::dead, "Fallen"},
    {&Rom::Glossary::skillUser, "Who uses a skill?"},
    {&Rom::Glossary::equipTarget, "Who changes equipment?"},
    {&Rom::Glossary::showStatus, "Whose status?"},
    {&Rom::Glossary::removeItem, "Remove"},
    {&Rom::Glossary::nothing, "(nothing)"},
    {&Rom::Glossary::power, "Power"},
    {&Rom::Glossary::vitarity, "Vitality"},
    {&Rom::Glossary::magic, "Magic"},
    {&Rom::Glossary::speed, "Speed"},
    {&Rom::Glossary::attackPower, "Attack"},
    {&Rom::Glossary::elementAttackPower, "Element attack"},
    {&Rom::Glossary::defense, "Defence"},
    {&Rom::Glossary::dexterity, "Accuracy"},
    {&Rom::Glossary::evasion, "Evasion"},
    {&Rom::Glossary::weapon, "Weapon"},
    {&Rom::Glossary::shield, "Shield"},
    {&Rom::Glossary::head, "Head"},
    {&Rom::Glossary::armor, "Armour"},
    {&Rom::Glossary::accessory, "Accessory"},
    {&Rom::Glossary::expendableItem, "Item"},
    {&Rom::Glossary::decide, "Decide"},
    {&Rom::Glossary::moveCursor, "Move"},
    {&Rom::Glossary::changeCharacter, "Change hero"},
    {&Rom::Glossary::changeSetting, "Change"},
    {&Rom::Glossary::battle_cancel, "Back"},
    {&Rom::Glossary::money, "Money"},
    {&Rom::Glossary::playTime, "Play time"},
    {&Rom::Glossary::saveData, "Save data"},
    {&Rom::Glossary::saved, "Saved."},
    {&Rom::Glossary::askOverwrite, "Overwrite this save?"},
    {&Rom::Glossary::askExitGame, "Return to the title?"},
    {&Rom::Glossary::message_speed, "Message speed"},
    {&Rom::Glossary::message_moment, "Instant"},
    {&Rom::Glossary::message_fast, "Fast"},
    {&Rom::Glossary::message_normal, "Normal"},
    {&Rom::Glossary::message_slow, "Slow"},
    {&Rom::Glossary::cursor_position, "Cursor"},
    {&Rom::Glossary::config_memory, "Remember"},
    {&Rom::Glossary::config_not_memory, "Reset"},
    {&Rom::Glossary::restore_defaults, "Restore defaults"},
    {&Rom::Glossary::battle_result, "Battle result"},
    {&Rom::Glossary::inventoryFull, "You cannot carry any more."},
    {&Rom::Glossary::inventoryWitchItemThrowAway, "Which item will you leave?"},
    {&Rom::Glossary::inventoryAllOfStackThrowAway, "Left all of {0}."},
    {&Rom::Glossary::inventoryAbandonItem, "Left {0}."},
    {&Rom::Glossary::inventoryFullRemoveEquip, "No room in the bag to take that off."},
};

// Texts are filled only where empty, so repeating the call leaves them alone, but the bag's items
// are appended each time and a second call would list them twice.
void addMenuTexts(DemoDatabase& db) {
    for (const auto& record : db.settings.records) {
        // The list may hold other kinds of record; those are skipped, and each game settings
        // record gets both the texts and the items.
        auto* settings = dynamic_cast<GameSettings*>(record.get());
        if (!settings) continue;
        for (const auto& [field, text] : kMenuTexts)
            if ((settings->glossary.*field).empty()) settings->glossary.*field = text;
        // Enough in the bag to fill a page and a half of the item list and show each kind.
        using namespace MenuIds;
        // Spelling out std::pair in the first entry fixes the element type, which lets the others
        // be plain braces.
        for (const auto& [id, num] : {std::pair{ITEM_POTION, 3},
                                      {ITEM_REVIVAL, 1},
                                      {ITEM_SEED, 1},
                                      {ITEM_ANTIDOTE, 2},
                                      {ITEM_CHIME, 1},
                                      {ITEM_FLAME_BLADE, 1},
                                      {ITEM_SHIELD, 1},
                                      {ITEM_MAIL, 1},
                                      {ITEM_RING, 1},
                                      {ITEM_LETTER, 1}})
            settings->items.push_back({demoId(id), num});
    }
}

} // namespace

// Records come first, then the pictures in a chain that stops at the first failure. False
// therefore means an incomplete pack, while the items, skills and texts already added remain in
// the database.
bool addMenuContent(DemoPack& pack, DemoDatabase& db) {
    addItems(db);
    addSkills(db);
    addMenuTexts(db);
    return addHeroFaces(pack, db) &&
           addPicture(pack, "samples/common/res/system/button_guide.png", buttonGuide()) &&
           addPicture(pack, "samples/common/res/system/equip_icons.png", equipIcons()) &&
           addPicture(pack, "samples/common/res/icon/icon_system.png", statusIcons()) &&
           addPicture(pack, "samples/common/res/system/arrow_selected.png", selectedArrow());
}

} // namespace Morva::Demo
