#pragma once
// The format versions of database files, as named rules. A record never compares a version
// against a bare number: it asks its reader for the version of the file being read
// (BinaryReader::romVersion) and compares it with one of these.
#include <cstdint>

namespace Morva::Common::RomVersion {

// The version this program writes, and the highest it reads.
inline constexpr std::int32_t CURRENT = 9;

// Above this version a record header stores its GUID before its name; up to it, the name first.
inline constexpr std::int32_t HEADER_GUID_FIRST_AFTER = 5;

// Record kinds add their own rules here, named after what changed at that version.

// Up to this version a weapon with an ailment attribute (above 6) and no stored chance
// inflicts it at 20 percent; above it the stored chance holds, 0 included.
inline constexpr std::int32_t WEAPON_AILMENT_CHANCE_STORED_AFTER = 7;

// In files of this version a monster's action rules are stored inline; in all others as chunks.
inline constexpr std::int32_t MONSTER_ACTIONS_INLINE_IN = 0;

// From this version on a map object stores only its occupied collision cells (each with its
// position); before it, every cell's height in row order.
inline constexpr std::int32_t MAPOBJECT_SPARSE_COLLISION_FROM = 2;

// Scripts: from this version on, shop and inn commands store their own ELSE and ENDIF; before
// it the reader adds the pair right after each of them.
inline constexpr std::int32_t SCRIPT_SHOP_INN_BRANCHES_FROM = 5;

// Events: before this version an event stores only a script GUID per page and one set of
// movement settings for all its pages, and no template; from it on, pages are stored whole.
inline constexpr std::int32_t EVENT_WHOLE_PAGES_FROM = 3;
// Event pages store their motion name from this version on.
inline constexpr std::int32_t EVENT_PAGE_MOTION_FROM = 7;
// Event pages are stored as chunks, and carry their moving limits, from this version on.
inline constexpr std::int32_t EVENT_PAGE_CHUNKS_FROM = 9;

// The version of the file being read; CURRENT whenever no file is being read. A reader takes
// it when it is made, so that what it reads never changes under it. (Catalog::sRomVersion is
// the same value under the name the catalog's callers use.)
inline std::int32_t sReading = CURRENT;

// A map carries a format version of its own, stored right after its record header; these
// rules compare with it, not with the file's version.
namespace MapVersion {
// The version the map writer produces.
inline constexpr std::int32_t CURRENT = 8;
// Above this version a map object stores its rotation; up to it every object faces 0.
inline constexpr std::int32_t OBJECT_ROTATION_STORED_AFTER = 1;
// Above this version a stair stores its state; up to it the state is Map::ILLEGAL_STAIR_STAT.
inline constexpr std::int32_t STAIR_STATE_STORED_AFTER = 2;
// From this version on a map stores the time of its last change.
inline constexpr std::int32_t MODIFIED_TIME_FROM = 4;
// From this version on the grids hold signed 16-bit values; before it, unsigned bytes.
inline constexpr std::int32_t INT16_GRIDS_FROM = 5;
// Above this version a map stores its category.
inline constexpr std::int32_t CATEGORY_STORED_AFTER = 5;
// From this version on the encounter settings are battle setting records (in this version
// inline without a record header, chunked after it); before it, a step count and a monster
// list in the map's own layout, with the battle background and its sounds further on.
inline constexpr std::int32_t BATTLE_SETTINGS_FROM = 7;
inline constexpr std::int32_t BATTLE_SETTINGS_INLINE_IN = 7;
} // namespace MapVersion

} // namespace Morva::Common::RomVersion
