#pragma once
// The pause menu's part of the demo game: the items, skills and faces its screens show, the
// glossary texts they read and the fixed pictures they load by name.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the menu's records, in a range of their own.
namespace MenuIds {
enum : int {
    ITEM_POTION = 1310,
    ITEM_REVIVAL,
    ITEM_SEED,
    ITEM_ANTIDOTE,
    ITEM_CHIME, // carries the party heal
    ITEM_FLAME_BLADE,
    ITEM_SHIELD,
    ITEM_CAP,
    ITEM_MAIL,
    ITEM_RING,
    ITEM_LETTER, // a second key item, worth nothing
    SKILL_HEAL = 1330,
    SKILL_PARTY_HEAL,
    SKILL_REVIVE,
    FACE_ALDO = 1340,
    FACE_MIRA,
    FACE_TOBIN,
};
} // namespace MenuIds

// Adds the menu's items and skills (with icons on the built-in sheet), a portrait face for each
// hero, the menu's glossary texts where none is set yet, the start inventory and skills that
// show them, and the pictures "page_icons.png", "button_guide.png", "equip_icons.png",
// "icon_system.png", "arrow.png" and "arrow_selected.png". Call after buildRecords. False when a
// picture cannot be written.
bool addMenuContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
