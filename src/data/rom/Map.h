#pragma once
// A map: its cell grid (a height and a terrain attribute per cell), the tables that turn
// attributes and stair graphic ids into chip records, the placed events, map objects and
// stairs, groups of map objects, the encounter settings, sound, camera, lights, fog,
// background and weather, and the name of its pre-built scene. Events, objects, chips, sounds
// and models are named by GUID and live in the catalog.
//
// A map stores a format version of its own right after its record header
// (RomVersion::MapVersion); the writer produces nowVersion. The 3D battle copies a map by
// writing and reading it back, so what save writes reads back to the same map.
//
// Sections:
//   constants and enumerations
//   encounters        Encount, BattleSetting, AreaBattleSetting, the battle background
//                     conversion and its tables
//   placed things     MapObjectBase, EventRef, MapObjectRef, StairRef, ObjectGroup
//   the grid          Grid, sizes, cells
//   lists and tables  placed things by index, cell and GUID; chip and stair tables
//   stored form       save, load
//   vertex cache      CacheInfo and the cache shared by every map
//   fields
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/RomItem.h"
#include "data/RomVersion.h"
#include "data/rom/FirstPersonCameraSettings.h"
#include "data/rom/ThirdPersonCameraSettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morva::Common {
class Catalog;
}

namespace Morva::Common::Rom {

class Map : public RomItem {
public:
    // ---- Constants and enumerations ----

    static constexpr std::int32_t nowVersion = RomVersion::MapVersion::CURRENT;
    static constexpr std::int32_t MAX_CACHE_NUM = 512;
    // The bytes the vertex cache's lists may hold together (a large cluster's list is about a
    // third of a megabyte, so 512 of them would hold some 175 MB); beyond it the oldest stored go,
    // and are built again, the same, when their map is shown again.
    static constexpr std::size_t MAX_CACHE_BYTES = std::size_t(48) << 20;
    static constexpr std::int32_t TERRAIN_DEFAULT_WIDTH = 30;
    static constexpr std::int32_t TERRAIN_DEFAULT_HEIGHT = 30;
    static constexpr std::int32_t DEFAULT_WIDTH = 20;
    static constexpr std::int32_t DEFAULT_HEIGHT = 12;
    // The largest side of a map. A stored size outside 0..MAXMAPSIZE is a format error.
    static constexpr std::int32_t MAXMAPSIZE = 256;
    // The state of stairs from maps that stored none.
    static constexpr std::int32_t ILLEGAL_STAIR_STAT = -100;
    static constexpr std::string_view READ_ONLY_CATEGORY = "!ReadOnly";
    // Chip indexes (attribute values and stair graphic ids) lie in 0..MAX_CHIP_INDEX.
    static constexpr std::int32_t MAX_CHIP_INDEX = 32766;
    // An old encounter list longer than this ends the reading of its map.
    static constexpr std::int32_t MAX_OLD_ENCOUNTS = 64;

    // Encounter limits and defaults.
    static constexpr std::int32_t maxAreaBattleSettings = 999;
    static constexpr std::int32_t maxEncounts = 999;
    static constexpr std::int32_t minEncountSteps = 1;
    static constexpr std::int32_t maxEncountSteps = 100;
    // The single step count of old maps, and the percentages that turn it into a range.
    static constexpr std::int32_t defaultEncountSteps = 20;
    static constexpr std::int32_t defaultEncountMinStepPercent = 75;
    static constexpr std::int32_t defaultEncountMaxStepPercent = 125;
    static constexpr std::int32_t defaultEncountMinSteps = 15;
    static constexpr std::int32_t defaultEncountMaxSteps = 25;
    static constexpr std::int32_t defaultEncountPercent = 100;
    static constexpr std::int32_t defaultMaxMonsters = 3;
    static constexpr std::int32_t defaultEncountWeight = 10;

    // The sky models of old maps, by the background id they stored; 0 is none.
    static constexpr std::array<Guid, 7> MAPBG_DICT_ID_TO_GUID = {
        Guid{},
        Guid::fromText("609eb589-9654-44b2-a1ad-697cf801e40c"),
        Guid::fromText("c9ffcd55-d068-4f9b-b8bc-abca51877db4"),
        Guid::fromText("01aee58b-c33d-463d-8a8b-c6bbeb2b8b54"),
        Guid::fromText("1144dcf8-8241-43cb-bb07-13cda28ec782"),
        Guid::fromText("b2886a53-ef64-4b75-bde4-52839bc894fc"),
        Guid::fromText("7b0c731e-dc34-4561-a765-a93b2257916a"),
    };

    enum class CameraControlMode : std::int32_t { UNKNOWN = -1, NORMAL = 0, VIEW = 1, NUM = 2 };
    // What lies beyond the map's edge: nothing, the map repeated, or bgChip.
    enum class OutsideType : std::int32_t { NOTHING = 0, REPEAT = 1, MAPCHIP = 2 };
    // The background is bgcolor or skyModel.
    enum class BgType : std::int32_t { COLOR = 0, MODEL = 1 };
    enum class EnvironmentEffectType : std::int32_t {
        NONE = 0,
        RAIN = 1,
        SNOW = 2,
        STORM = 3,
        MIST = 4,
        COLD_WIND = 5,
        CONFETTI = 6
    };

    // A light colour as four bytes.
    struct Color {
        std::uint8_t R = 0, G = 0, B = 0, A = 255;
        friend bool operator==(const Color&, const Color&) = default;
    };
    // A colour as four components in 0..1; stored as bytes 0..255.
    struct ColorF {
        float R = 0, G = 0, B = 0, A = 0;
        friend bool operator==(const ColorF&, const ColorF&) = default;
    };

    // ---- Encounters ----

    // A monster that may lead an encounter, with its relative chance of being drawn.
    struct Encount {
        std::int32_t weight = defaultEncountWeight;
        // The Monster record.
        Guid enemy;
        friend bool operator==(const Encount&, const Encount&) = default;
    };

    // The encounter settings of a map, and what a battle there looks and sounds like. As a
    // chunk it is stored with its record header; in maps of version
    // MapVersion::BATTLE_SETTINGS_INLINE_IN its content stands in line, without one (Load).
    class BattleSetting : public RomItem {
    public:
        BattleSetting() = default;
        BattleSetting(const BattleSetting&) = default;
        BattleSetting& operator=(const BattleSetting&) = default;
        BattleSetting(BattleSetting&&) = default;
        BattleSetting& operator=(BattleSetting&&) = default;

        // The record header, then the content.
        void save(BinaryWriter& writer) override;
        // The record header, then Load.
        void load(BinaryReader& reader) override;
        // The content without the record header. Both step counts are clamped to
        // minEncountSteps..maxEncountSteps, and swapped when the maximum is then below the
        // minimum; entries are appended to encounts.
        virtual void Load(BinaryReader& reader);

        // A setting shared by every caller, made on first use: steps, percent, monsters and
        // centre all 0.
        static BattleSetting& Empty();

        // The entries whose enemy is a Monster record of the catalog, in list order.
        std::vector<Encount> getAvailableEncounts(const Catalog& catalog) const;
        std::int32_t getAvailableMonsterCount(const Catalog& catalog) const;

        std::int32_t encountMinSteps = defaultEncountMinSteps;
        std::int32_t encountMaxSteps = defaultEncountMaxSteps;
        // The chance in percent that a due encounter happens; taken as stored.
        std::int32_t encountPercent = defaultEncountPercent;
        std::vector<Encount> encounts;
        std::int32_t maxMonsters = defaultMaxMonsters;
        // A 2D battle background record, or a map for the 3D battle stage.
        Guid battleBg;
        // The centre of the battle field on a 3D battle map: x and z cell.
        std::int32_t battleBgCenterX = 0;
        std::int32_t battleBgCenterY = 0;
        // The game's battle music instead of battleBgm.
        bool useDefaultBattleBgm = true;
        Guid battleBgm;
        Guid battleBgs;

    protected:
        // What Load reads, without the record header.
        virtual void saveContent(BinaryWriter& writer);
    };

    // The encounter settings of a rectangle of cells: the first enabled one in list order
    // that holds the hero's cell wins over the map's own.
    class AreaBattleSetting : public BattleSetting {
    public:
        // A rectangle of cells; Y is the z coordinate.
        struct Rect {
            std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
            // Whether the cell (x, z) lies in X .. X + Width - 1, Y .. Y + Height - 1.
            bool Contains(std::int32_t x, std::int32_t z) const {
                return x >= X && z >= Y &&
                       static_cast<std::int64_t>(x) < static_cast<std::int64_t>(X) + Width &&
                       static_cast<std::int64_t>(z) < static_cast<std::int64_t>(Y) + Height;
            }
            friend bool operator==(const Rect&, const Rect&) = default;
        };

        // The battle setting's content, then the rectangle and enable.
        void Load(BinaryReader& reader) override;

        bool enable = true;
        Rect areaRect;

    protected:
        void saveContent(BinaryWriter& writer) override;
    };

    // The 3D battle map used when no other is known.
    static constexpr Guid DEFAULT_3D_BATTLEBG = Guid::fromText("bc5b2bff-f36d-44d2-a306-fafa11ef8a77");
    // 2D battle backgrounds to the 3D battle maps that stand for them (71 entries), and 3D
    // battle maps to 2D backgrounds (22 entries).
    static const std::unordered_map<Guid, Guid> BATTLEBG_DICT_2D_TO_3D;
    static const std::unordered_map<Guid, Guid> BATTLEBG_DICT_3D_TO_2D;

    // The battle background of s converted for the game's battle type; stored back into
    // s.battleBg and returned.
    static Guid getBattleBg(Catalog& catalog, BattleSetting& s);
    // For 3D battles: the table's 3D map of a 2D background; DEFAULT_3D_BATTLEBG for none or
    // an unlisted 2D background; bg itself otherwise (a map, or no record). For 2D battles:
    // the table's 2D background of a 3D map; none for an unlisted map; bg itself otherwise.
    static Guid doConvertBattleBg(Catalog& catalog, const Guid& bg);

    // ---- Placed things ----

    struct MapObjectBase {
        // The cell; y is the z coordinate.
        std::int32_t x = 0;
        std::int32_t y = 0;
        friend bool operator==(const MapObjectBase&, const MapObjectBase&) = default;
    };
    // A placed event.
    struct EventRef : MapObjectBase {
        // The Event record.
        Guid guId;
        // Not stored.
        std::int32_t prevX = 0;
        std::int32_t prevY = 0;
        friend bool operator==(const EventRef&, const EventRef&) = default;
    };
    // A placed map object.
    struct MapObjectRef : MapObjectBase {
        // The rotation of the object.
        std::int32_t r = 0;
        // The MapObject record.
        Guid guId;
        friend bool operator==(const MapObjectRef&, const MapObjectRef&) = default;
    };
    // A placed stair.
    struct StairRef : MapObjectBase {
        // A key of stairList.
        std::int32_t gfxId = 0;
        std::int32_t stat = 0;
        friend bool operator==(const StairRef&, const StairRef&) = default;
    };

    // A group of the map's placed objects: the same objects as in the map's list, shared.
    // Stored as the objects' positions in currentMap's list, without a record header; both
    // directions do nothing unless currentMap is set (the map sets it while it reads or
    // writes its groups).
    class ObjectGroup : public RomItem {
    public:
        ObjectGroup() = default;
        ObjectGroup(const ObjectGroup&) = default;
        ObjectGroup& operator=(const ObjectGroup&) = default;
        ObjectGroup(ObjectGroup&&) = default;
        ObjectGroup& operator=(ObjectGroup&&) = default;

        // The positions of the group's objects that are still in the map's list, in group
        // order: a count and the positions, or nothing at all when none is left.
        void save(BinaryWriter& writer) override;
        // Replaces the group's objects by the map's objects at the stored positions; a
        // position outside the map's list is skipped.
        void load(BinaryReader& reader) override;

        std::vector<std::shared_ptr<MapObjectRef>> mapobjects;
        static inline Map* currentMap = nullptr;
    };

    // ---- The grid ----

    // A width × depth grid of values indexed [x, z], kept as the signed 16-bit values that
    // maps store (old maps' bytes fit them too).
    class Grid {
    public:
        Grid(std::int32_t width, std::int32_t depth, std::int16_t fill)
            : width_(width), depth_(depth),
              cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth), fill) {}
        std::int32_t GetLength(int dimension) const { return dimension == 0 ? width_ : depth_; }
        // Unchecked: the cell must lie inside the grid.
        std::int16_t operator()(std::int32_t x, std::int32_t z) const { return cells_[index(x, z)]; }
        std::int16_t& operator()(std::int32_t x, std::int32_t z) { return cells_[index(x, z)]; }
        // The values with z outer and x inner, the stored order.
        const std::vector<std::int16_t>& cells() const { return cells_; }
        std::vector<std::int16_t>& cells() { return cells_; }
        friend bool operator==(const Grid&, const Grid&) = default;

    private:
        std::size_t index(std::int32_t x, std::int32_t z) const {
            return static_cast<std::size_t>(z) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x);
        }
        std::int32_t width_;
        std::int32_t depth_;
        std::vector<std::int16_t> cells_;
    };

    Map() = default;
    // A copy would share the placed objects with the original: copy a map with copyFrom.
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
    Map(Map&&) = default;
    Map& operator=(Map&&) = default;

    // The first and second dimension of heightMap.
    std::int32_t Width() const { return heightMap.GetLength(0); }
    std::int32_t Height() const { return heightMap.GetLength(1); }
    bool InnerOfData(std::int32_t x, std::int32_t z) const {
        return x >= 0 && z >= 0 && x < Width() && z < Height();
    }
    bool outOfData(std::int32_t x, std::int32_t z) const { return !InnerOfData(x, z); }
    // The cell's value; 0 outside the map.
    std::int32_t getTerrainAttrib(std::int32_t x, std::int32_t z) const;
    std::int32_t getTerrainHeight(std::int32_t x, std::int32_t z) const;
    // Set the cell (as the 16-bit value it is stored as); nothing outside the map.
    void setTerrain(std::int32_t x, std::int32_t z, std::int32_t attrib, std::int32_t height);
    void setTerrainAttrib(std::int32_t x, std::int32_t z, std::int32_t attrib);
    void setTerrainHeight(std::int32_t x, std::int32_t z, std::int32_t height);
    // New w × h grids (each side cut to 0..MAXMAPSIZE); cells inside both sizes keep their
    // values, new cells get height 1 and attribute 0.
    void setSize(std::int32_t w, std::int32_t h);

    // ---- Lists and tables ----

    void addEvent(const EventRef& e) { events.push_back(e); }
    // Removes the entry that e points at; nothing when it is not in the list.
    void removeEvent(const EventRef* e);
    void addMapObject(std::shared_ptr<MapObjectRef> o) { mapobjects.push_back(std::move(o)); }
    void removeMapObject(const MapObjectRef* o);
    void addStair(const StairRef& s) { stairs.push_back(s); }
    void removeStair(const StairRef* s);
    // The entry; none for an index outside the list.
    EventRef* getEvent(std::int32_t index);
    MapObjectRef* getMapObject(std::int32_t index);
    StairRef* getStair(std::int32_t index);
    // The first placed event on the cell; none when there is none.
    EventRef* getEvent(std::int32_t x, std::int32_t z);
    // The first placed event of that Event record; none when there is none.
    EventRef* getEvent(const Guid& event);
    std::vector<EventRef>& getEvents() { return events; }
    std::int32_t getMapObjectNum() const { return static_cast<std::int32_t>(mapobjects.size()); }

    // The chip tables. A map that stores none derives them, on first use, from its old chip
    // set (chipSet) through the catalog being used (Catalog::sInstance): each chip image of the
    // set that names a chip record of the catalog (not a wave chip) or, for stairs, any record.
    const OrderedMap<std::int32_t, Guid>& getChipList();
    const OrderedMap<std::int32_t, Guid>& getStairList();
    const OrderedMap<Guid, std::int32_t>& getChipListRev();
    const OrderedMap<Guid, std::int32_t>& getStairListRev();

    bool HasCategory() const { return !category.empty(); }
    bool isReadOnly() const { return category == READ_ONLY_CATEGORY; }
    void setToReadOnly() { category = READ_ONLY_CATEGORY; }
    bool isOptionMatched(const std::string& option) override { return category == option; }

    // ---- Stored form ----

    // Writes version nowVersion. Of the chip table only the entries whose index is the
    // attribute of a cell or whose GUID is bgChip are written; of the stair table only those
    // whose index is the graphic of a placed stair.
    void save(BinaryWriter& writer) override;
    // Reads every map version. A stored size outside 0..MAXMAPSIZE, or grids that need more
    // bytes than remain, is a FormatError (the map keeps its default grids and what follows).
    // An old encounter list longer than MAX_OLD_ENCOUNTS ends the reading there. A map read
    // while the catalog reads the common system resources becomes read-only.
    void load(BinaryReader& reader) override;

    // ---- Vertex cache ----

    // The key of a built cluster of a map's terrain.
    struct CacheInfo {
        Guid guid;
        std::int32_t x = 0;
        std::int32_t y = 0;
        friend bool operator==(const CacheInfo&, const CacheInfo&) = default;
    };
    struct CacheInfoHash {
        std::size_t operator()(const CacheInfo& c) const noexcept {
            return GuidHash{}(c.guid) ^ static_cast<std::size_t>(c.x + 256 * static_cast<std::int64_t>(c.y));
        }
    };
    // A built vertex list, of the terrain builder's vertex type; the cache keeps the list
    // itself, not a copy.
    using CachedVertices = std::shared_ptr<void>;

    // Stores (or replaces) the list of the cluster (x, z) of this map, of `bytes` bytes, and makes
    // its key the newest; beyond MAX_CACHE_NUM keys, or MAX_CACHE_BYTES bytes, the oldest stored
    // are dropped (the newest stays, however large).
    void setCache(std::int32_t x, std::int32_t z, CachedVertices list, std::size_t bytes = 0);
    // The stored list; none when there is none.
    CachedVertices getCache(std::int32_t x, std::int32_t z) const;
    // Drops every list of this map.
    void clearCache();
    // Drops every list of every map.
    static void clearAllCaches();
    // The keys held, oldest stored first.
    static const std::list<CacheInfo>& cacheLog() { return cachesLog; }
    // The bytes the lists held take, as their setCache calls gave them.
    static std::size_t cacheBytes() { return cachesBytes; }

    // ---- Fields ----

    Grid heightMap{TERRAIN_DEFAULT_WIDTH, TERRAIN_DEFAULT_HEIGHT, 1};
    // Keys of chipList.
    Grid attribMap{TERRAIN_DEFAULT_WIDTH, TERRAIN_DEFAULT_HEIGHT, 0};
    // The old chip set (MapChipOld) that tables are derived from when the map stores none.
    Guid chipSet;
    Color dirLightColor{214, 202, 188, 255};
    Color ambLightColor{188, 174, 156, 255};
    // Map object models with a motion "lightON" play it when placed.
    bool lightOnForBuildings = false;
    std::string category;
    std::vector<EventRef> events;
    std::vector<std::shared_ptr<MapObjectRef>> mapobjects;
    std::vector<StairRef> stairs;
    std::vector<ObjectGroup> groups;
    BattleSetting mapBattleSetting;
    std::vector<AreaBattleSetting> areaBattleSettings;
    Guid mapBgm;
    Guid mapBgs;
    // The player may not turn or zoom the camera / switch the camera mode.
    bool fixCamera = false;
    bool fixCameraMode = false;
    // The camera mode on entering, and the stored one it is restored from.
    CameraControlMode cameraMode = CameraControlMode::NORMAL;
    CameraControlMode origCameraMode = CameraControlMode::NORMAL;
    std::optional<ThirdPersonCameraSettings> tpCamera;
    std::optional<FirstPersonCameraSettings> fpCamera;
    OutsideType outsideType = OutsideType::NOTHING;
    ColorF bgcolor;
    // The terrain chip that fills the outside for OutsideType::MAPCHIP.
    Guid bgChip;
    EnvironmentEffectType envEffect = EnvironmentEffectType::NONE;
    BgType bgType = BgType::COLOR;
    // The sky model (MapBackground).
    Guid skyModel;
    ColorF fogColor;
    std::array<float, 3> skyPos{};
    bool skyFollowPlayer = true;
    // Ticks of 100 ns; loadedTime is set to modifiedTime when the map is read.
    std::int64_t modifiedTime = 0;
    std::int64_t loadedTime = 0;
    // Attribute value to MapChip record, stair graphic id to chip record, and the reverse
    // tables (the first index of each GUID).
    OrderedMap<std::int32_t, Guid> chipList;
    OrderedMap<std::int32_t, Guid> stairList;
    OrderedMap<Guid, std::int32_t> chipListRev;
    OrderedMap<Guid, std::int32_t> stairListRev;
    float shadowRotateY = -0.7f;
    float shadowRotateX = -1.2f;
    // The map's pre-built scene; when empty the map's GUID names it.
    std::string mapSceneName;
    bool mapSceneNameModified = false;

private:
    void buildChipTables();
    void buildStairTables();

    struct CacheEntry {
        CachedVertices list;
        std::list<CacheInfo>::iterator inLog;
        std::size_t bytes = 0;
    };
    static void dropOldestCache();
    static inline std::unordered_map<CacheInfo, CacheEntry, CacheInfoHash> caches;
    static inline std::list<CacheInfo> cachesLog;
    static inline std::size_t cachesBytes = 0;
};

} // namespace Morva::Common::Rom
