#include "data/rom/Map.h"

#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "data/RomVersion.h"
#include "data/Util.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapChipOld.h"
#include "data/rom/Monster.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace Morva::Common::Rom {

namespace MapVersion = RomVersion::MapVersion;

namespace {

// One stored colour component (an int32 0..255) as a component in 0..1, and back.
float componentOf(std::int32_t stored) {
    return static_cast<float>(stored) / 255.0f;
}
// Cut to a byte's range, so that a component outside 0..1 (or not a number) is written as a
// colour that reads back the same.
std::int32_t storedComponent(float c) {
    const float v = c * 255.0f;
    return v >= 0.0f ? static_cast<std::int32_t>(std::min(v, 255.0f)) : 0;
}

Map::ColorF readColorF(BinaryReader& r) {
    Map::ColorF c;
    c.R = componentOf(r.ReadInt32());
    c.G = componentOf(r.ReadInt32());
    c.B = componentOf(r.ReadInt32());
    c.A = componentOf(r.ReadInt32());
    return c;
}
void writeColorF(BinaryWriter& w, const Map::ColorF& c) {
    for (float v : {c.R, c.G, c.B, c.A})
        w.WriteInt32(storedComponent(v));
}

// A light: alpha (dropped; lights are opaque), red, green, blue, each cut to 0..255.
Map::Color readLight(BinaryReader& r) {
    auto component = [&r] { return static_cast<std::uint8_t>(std::clamp(r.ReadInt32(), 0, 255)); };
    component();
    Map::Color c;
    c.R = component();
    c.G = component();
    c.B = component();
    c.A = 255;
    return c;
}
void writeLight(BinaryWriter& w, const Map::Color& c) {
    for (std::uint8_t v : {c.A, c.R, c.G, c.B})
        w.WriteInt32(v);
}

// A table of index to GUID: a count, then {index, GUID} entries. A repeated index takes the
// later GUID; the reverse table keeps the first index of each GUID.
void readTable(BinaryReader& r, OrderedMap<std::int32_t, Guid>& table, OrderedMap<Guid, std::int32_t>& rev) {
    const std::int32_t n = r.ReadInt32();
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, 20); ++i) {
        const std::int32_t index = r.ReadInt32();
        const Guid chip = r.ReadGuid();
        table.set(index, chip);
        rev.tryAdd(chip, index);
    }
}

// Marks which 16-bit values occur, for the writer's choice of table entries.
class UsedValues {
public:
    void mark(std::int32_t v) {
        if (v >= INT16_MIN && v <= INT16_MAX) used_[static_cast<std::size_t>(v - INT16_MIN)] = true;
    }
    bool has(std::int32_t v) const {
        return v >= INT16_MIN && v <= INT16_MAX && used_[static_cast<std::size_t>(v - INT16_MIN)];
    }

private:
    std::vector<bool> used_ = std::vector<bool>(1u << 16);
};

// Runs at the end of a scope, also when the scope ends in an error.
template <class F> struct AtExit {
    F f;
    ~AtExit() { f(); }
};
template <class F> AtExit(F) -> AtExit<F>;

} // namespace

// ---- Battle settings ----

void Map::BattleSetting::save(BinaryWriter& w) {
    RomItem::save(w);
    saveContent(w);
}

void Map::BattleSetting::saveContent(BinaryWriter& w) {
    w.WriteInt32(encountMinSteps);
    w.WriteInt32(encountMaxSteps);
    w.WriteInt32(encountPercent);
    w.WriteInt32(static_cast<std::int32_t>(encounts.size()));
    for (const Encount& e : encounts) {
        w.WriteInt32(e.weight);
        w.WriteGuid(e.enemy);
    }
    w.WriteInt32(maxMonsters);
    w.WriteGuid(battleBg);
    w.WriteInt32(battleBgCenterX);
    w.WriteInt32(battleBgCenterY);
    w.WriteBoolean(useDefaultBattleBgm);
    w.WriteGuid(battleBgm);
    w.WriteGuid(battleBgs);
}

void Map::BattleSetting::load(BinaryReader& r) {
    RomItem::load(r);
    Load(r);
}

void Map::BattleSetting::Load(BinaryReader& r) {
    // Both steps are taken together, so that a setting that ends between them never holds a
    // minimum above its maximum.
    const std::int32_t lo = std::clamp(r.ReadInt32(), minEncountSteps, maxEncountSteps);
    const std::int32_t hi = std::clamp(r.ReadInt32(), minEncountSteps, maxEncountSteps);
    encountMinSteps = std::min(lo, hi);
    encountMaxSteps = std::max(lo, hi);
    encountPercent = r.ReadInt32();
    const std::int32_t n = r.ReadInt32();
    encounts.reserve(encounts.size() + r.countBound(n, 20));
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, 20); ++i) {
        Encount e;
        e.weight = r.ReadInt32();
        e.enemy = r.ReadGuid();
        encounts.push_back(e);
    }
    maxMonsters = r.ReadInt32();
    battleBg = r.ReadGuid();
    battleBgCenterX = r.ReadInt32();
    battleBgCenterY = r.ReadInt32();
    useDefaultBattleBgm = r.ReadBoolean();
    battleBgm = r.ReadGuid();
    battleBgs = r.ReadGuid();
}

Map::BattleSetting& Map::BattleSetting::Empty() {
    static BattleSetting empty = [] {
        BattleSetting s;
        s.encountMinSteps = s.encountMaxSteps = 0;
        s.encountPercent = 0;
        s.maxMonsters = 0;
        s.battleBgCenterX = s.battleBgCenterY = 0;
        return s;
    }();
    return empty;
}

std::vector<Map::Encount> Map::BattleSetting::getAvailableEncounts(const Catalog& catalog) const {
    std::vector<Encount> list;
    for (const Encount& e : encounts)
        if (catalog.getItemFromGuid<Monster>(e.enemy)) list.push_back(e);
    return list;
}

std::int32_t Map::BattleSetting::getAvailableMonsterCount(const Catalog& catalog) const {
    return static_cast<std::int32_t>(std::ranges::count_if(
        encounts, [&](const Encount& e) { return catalog.getItemFromGuid<Monster>(e.enemy) != nullptr; }));
}

void Map::AreaBattleSetting::saveContent(BinaryWriter& w) {
    BattleSetting::saveContent(w);
    w.WriteInt32(areaRect.X);
    w.WriteInt32(areaRect.Y);
    w.WriteInt32(areaRect.Width);
    w.WriteInt32(areaRect.Height);
    w.WriteBoolean(enable);
}

void Map::AreaBattleSetting::Load(BinaryReader& r) {
    BattleSetting::Load(r);
    areaRect.X = r.ReadInt32();
    areaRect.Y = r.ReadInt32();
    areaRect.Width = r.ReadInt32();
    areaRect.Height = r.ReadInt32();
    enable = r.ReadBoolean();
}

// ---- Battle backgrounds ----

namespace {

struct BgRow {
    Guid value;
    std::vector<Guid> keys;
};

std::unordered_map<Guid, Guid> table2Dto3D() {
    const BgRow rows[] = {
        {Guid::fromText("583e5d5c-2f45-4561-a85a-57ab8b90164f"),
         {Guid::fromText("4fc25e2d-f086-4152-90fe-20046fa51d8b"),
          Guid::fromText("d9352417-a126-4306-a9a8-6d5c3fb12467"),
          Guid::fromText("b30db9bb-3089-4b6c-aca6-40cb2d7eb95e"),
          Guid::fromText("a31c3939-cdc6-4a04-bd3d-ac823097be37"),
          Guid::fromText("6770b48c-579d-4fcc-aea2-455d5037bdaf"),
          Guid::fromText("c02db15f-8841-4a30-bd53-8e6c92a664f9"),
          Guid::fromText("a25dc5e2-ac24-4f09-9bff-e2091b950be6"),
          Guid::fromText("3ed2c266-b0aa-42b2-b20d-3d94dfc1fc61"),
          Guid::fromText("7fc243a3-ebdf-49ec-b92e-1760004be599"),
          Guid::fromText("15660036-7dd8-4b59-ae70-4a27f7ec806f"),
          Guid::fromText("6605feb9-36ab-4e4c-8b25-a5febacbe90a"),
          Guid::fromText("501e54c6-2dc1-43e0-88fc-fa0837ea3e42"),
          Guid::fromText("38a567c5-265c-47ac-9c9b-b24574673d01"),
          Guid::fromText("1ba5c9b3-63bd-4ce4-a0ae-80c77eed6920")}},
        {Guid::fromText("2fa5391e-3333-4455-b2dc-3f48bf55302c"),
         {Guid::fromText("1bcf9ef9-5c7e-4360-85d1-3ab99fde91b3"),
          Guid::fromText("ca74b28c-a80f-431f-a542-b39be3844bd6"),
          Guid::fromText("19ed58ea-c086-42e6-b319-f82726e4a9b5"),
          Guid::fromText("742d2da7-da90-40ff-9765-8ed929fdc80c")}},
        {Guid::fromText("3acf943d-d900-4262-b02e-16caaabab41d"),
         {Guid::fromText("0a4cbcd3-97da-4857-83df-88d576d37f1a")}},
        {Guid::fromText("426b9544-412a-44de-87b6-1fc076b4211d"),
         {Guid::fromText("380d15bf-235f-46c9-9680-771e5cf10848"),
          Guid::fromText("c3fca8eb-4d96-42a3-af43-2a6cc6cafb12"),
          Guid::fromText("397027d5-5028-4369-ac87-3318fa2d6658"),
          Guid::fromText("9f1dd16d-0436-4513-a70c-5053b5962ebd"),
          Guid::fromText("69e39b6f-571a-4e50-8d74-f1deda2c6252")}},
        {Guid::fromText("3491b6e6-0054-4664-9805-bc6781220f1a"),
         {Guid::fromText("ae3c6331-a4ca-4c4d-b3fa-03b98ef1cd52"),
          Guid::fromText("c510d390-bc98-4491-8d37-666ec43825e0"),
          Guid::fromText("a0de789a-1660-47e2-988e-78c466b96fa9"),
          Guid::fromText("4eba59cd-eac5-4ae4-95db-c86f82511749")}},
        {Guid::fromText("16f91c50-9f93-4ef1-b98d-69f069138454"),
         {Guid::fromText("ff8f1a26-fd69-4c62-9a1d-ffa7b09d8667"),
          Guid::fromText("88d3feb8-ad04-453c-89c7-aef7afc257bf"),
          Guid::fromText("b7e97fe2-007e-4e9e-9443-9a7f4a61c86b"),
          Guid::fromText("4ae1c218-922e-4171-8e04-0f3a34dd712e")}},
        {Guid::fromText("02581a36-cdb6-4360-a919-ba51f3358b70"),
         {Guid::fromText("29b6104b-9a4c-454b-8f00-c8664d308641")}},
        {Guid::fromText("8be48803-c7f9-45d1-847e-e8dc3a5ccd81"),
         {Guid::fromText("8b90911e-1bc3-4cb7-a1eb-196ff5f300c3"),
          Guid::fromText("909796bb-aedc-4d58-a19c-02fe360e56ec"),
          Guid::fromText("508e2250-3d51-4f61-983b-79e15d14514b"),
          Guid::fromText("7f30da90-ad0e-4502-b010-d9f3c2fdc3b6"),
          Guid::fromText("dfc92408-34e2-4327-9be6-7a2402fdddb9")}},
        {Guid::fromText("2c37a119-3642-4b7b-b126-3f96c67f26f3"),
         {Guid::fromText("133d4641-29e6-44dd-9186-a48159392397"),
          Guid::fromText("a6b7e9a4-f956-44d5-91aa-83d061e52773"),
          Guid::fromText("f9425fa3-adee-466b-8af4-a95abd567fd1"),
          Guid::fromText("90a1817d-6a5c-4043-9804-d170757fa36e"),
          Guid::fromText("64381a2a-69a1-4285-bf6a-8c94403359ea")}},
        {Guid::fromText("7e1741b3-371c-43c3-b9b2-049d39cd5980"),
         {Guid::fromText("a3dc1d62-3882-423d-8c75-016b483740e0"),
          Guid::fromText("987d6d2b-d777-475f-825e-91d84bd90702"),
          Guid::fromText("50636ca3-9e3f-4b6f-bf21-c8cdbce93a93"),
          Guid::fromText("8106c59b-841e-4c09-9e57-69754388c60b")}},
        {Guid::fromText("704022b6-97a2-4f06-a071-59a29287e173"),
         {Guid::fromText("13ee4d1b-274b-422d-9531-7b13d30db4f2")}},
        {Guid::fromText("0f2ca7ce-e199-48f8-beb4-861ba14ea44a"),
         {Guid::fromText("3ed1d8e5-16ee-40f9-9ffd-b0909c4a17c5")}},
        {Guid::fromText("e312dec3-04fb-491b-af89-e1570dab6460"),
         {Guid::fromText("7cd94cda-c4dd-4a15-9c75-155d1cd910e9"),
          Guid::fromText("998ba3a0-50e2-440c-93de-eed9125d704f"),
          Guid::fromText("a18499c3-8fbc-4c6b-b7b3-aab1a67a8ee6"),
          Guid::fromText("f6de5e8c-b37c-4c0f-904a-f3ed81d424d3"),
          Guid::fromText("c88108a3-fa45-4253-ae5f-22aacf4dcc25")}},
        {Guid::fromText("c206dd8f-74a4-4dd2-9cfb-b38e9dc352d9"),
         {Guid::fromText("1a4eec0d-887c-4cc3-bdbd-54140fa6ca4b"),
          Guid::fromText("86950b84-cf1f-463c-bb17-517a1f345938"),
          Guid::fromText("75d744d0-7323-49a0-b52d-a19dbaa245ae"),
          Guid::fromText("26147144-a0f3-468a-8ef8-dd6a13c7ed78")}},
        {Guid::fromText("753d0d06-30f4-435a-b996-d3ac860c2318"),
         {Guid::fromText("2f659b07-3766-4f1c-aae8-3660b2354764"),
          Guid::fromText("33f9d684-2d80-44c7-bb05-c223df642c6a"),
          Guid::fromText("619d663a-19b0-42a8-adc0-2d4db3bc0359"),
          Guid::fromText("28a9ea76-1092-474e-911d-d0340f473eed"),
          Guid::fromText("68f4a94f-5df9-4b2f-8925-15d98e46f69d"),
          Guid::fromText("774467f9-cf47-41a6-a6e1-cb3c8e1bc380")}},
        {Guid::fromText("7a5928c8-5c74-4965-a44f-e90131ee3c6d"),
         {Guid::fromText("eeb1e440-6cc9-4394-bcbf-76b6526fb37c"),
          Guid::fromText("0c03778e-5a71-4bd3-9338-9fc0e7faa96f")}},
        {Guid::fromText("4a33c11a-11ca-43e6-9079-c2b403348456"),
         {Guid::fromText("ed78b8ca-7188-45dc-8766-49c3427d7899"),
          Guid::fromText("53c2ae6e-b5e9-42d8-9884-10d5e77539e7"),
          Guid::fromText("3d148f7d-b167-4511-aa5f-54641490bfd3"),
          Guid::fromText("6a5ca315-852a-42f1-9312-361d4fa8dc43"),
          Guid::fromText("a6711cce-5215-4594-95a8-fc1a9118a305")}},
    };
    std::unordered_map<Guid, Guid> table;
    for (const BgRow& row : rows)
        for (const Guid& key : row.keys)
            table.emplace(key, row.value);
    return table;
}

std::unordered_map<Guid, Guid> table3Dto2D() {
    const std::pair<Guid, Guid> entries[] = {
        {Guid::fromText("426b9544-412a-44de-87b6-1fc076b4211d"),
         Guid::fromText("380d15bf-235f-46c9-9680-771e5cf10848")},
        {Guid::fromText("2c37a119-3642-4b7b-b126-3f96c67f26f3"),
         Guid::fromText("133d4641-29e6-44dd-9186-a48159392397")},
        {Guid::fromText("c206dd8f-74a4-4dd2-9cfb-b38e9dc352d9"),
         Guid::fromText("1a4eec0d-887c-4cc3-bdbd-54140fa6ca4b")},
        {Guid::fromText("3491b6e6-0054-4664-9805-bc6781220f1a"),
         Guid::fromText("ae3c6331-a4ca-4c4d-b3fa-03b98ef1cd52")},
        {Guid::fromText("7a5928c8-5c74-4965-a44f-e90131ee3c6d"),
         Guid::fromText("eeb1e440-6cc9-4394-bcbf-76b6526fb37c")},
        {Guid::fromText("2fa5391e-3333-4455-b2dc-3f48bf55302c"),
         Guid::fromText("1bcf9ef9-5c7e-4360-85d1-3ab99fde91b3")},
        {Guid::fromText("16f91c50-9f93-4ef1-b98d-69f069138454"),
         Guid::fromText("ff8f1a26-fd69-4c62-9a1d-ffa7b09d8667")},
        {Guid::fromText("7e1741b3-371c-43c3-b9b2-049d39cd5980"),
         Guid::fromText("a3dc1d62-3882-423d-8c75-016b483740e0")},
        {Guid::fromText("583e5d5c-2f45-4561-a85a-57ab8b90164f"),
         Guid::fromText("7fc243a3-ebdf-49ec-b92e-1760004be599")},
        {Guid::fromText("e312dec3-04fb-491b-af89-e1570dab6460"),
         Guid::fromText("7cd94cda-c4dd-4a15-9c75-155d1cd910e9")},
        {Guid::fromText("3acf943d-d900-4262-b02e-16caaabab41d"),
         Guid::fromText("0a4cbcd3-97da-4857-83df-88d576d37f1a")},
        {Guid::fromText("02581a36-cdb6-4360-a919-ba51f3358b70"),
         Guid::fromText("29b6104b-9a4c-454b-8f00-c8664d308641")},
        {Guid::fromText("704022b6-97a2-4f06-a071-59a29287e173"),
         Guid::fromText("13ee4d1b-274b-422d-9531-7b13d30db4f2")},
        {Guid::fromText("0f2ca7ce-e199-48f8-beb4-861ba14ea44a"),
         Guid::fromText("3ed1d8e5-16ee-40f9-9ffd-b0909c4a17c5")},
        {Guid::fromText("6d2e2dd5-099e-4743-9098-350acfcdc541"),
         Guid::fromText("7cd94cda-c4dd-4a15-9c75-155d1cd910e9")},
        {Guid::fromText("2f823b5a-5701-4214-a981-293a195c8606"),
         Guid::fromText("998ba3a0-50e2-440c-93de-eed9125d704f")},
        {Guid::fromText("4fe4d044-5bf4-4399-bd65-2f59e896d452"),
         Guid::fromText("998ba3a0-50e2-440c-93de-eed9125d704f")},
        {Guid::fromText("753d0d06-30f4-435a-b996-d3ac860c2318"),
         Guid::fromText("2f659b07-3766-4f1c-aae8-3660b2354764")},
        {Guid::fromText("4a33c11a-11ca-43e6-9079-c2b403348456"),
         Guid::fromText("ed78b8ca-7188-45dc-8766-49c3427d7899")},
        {Guid::fromText("0d8ccc56-8415-4ad7-9cfd-067bd361ed67"),
         Guid::fromText("619d663a-19b0-42a8-adc0-2d4db3bc0359")},
        {Guid::fromText("eabd5723-42e6-4417-b614-9a3b727539d1"),
         Guid::fromText("c510d390-bc98-4491-8d37-666ec43825e0")},
        {Guid::fromText("8be48803-c7f9-45d1-847e-e8dc3a5ccd81"),
         Guid::fromText("8b90911e-1bc3-4cb7-a1eb-196ff5f300c3")},
    };
    return {std::begin(entries), std::end(entries)};
}

} // namespace

const std::unordered_map<Guid, Guid> Map::BATTLEBG_DICT_2D_TO_3D = table2Dto3D();
const std::unordered_map<Guid, Guid> Map::BATTLEBG_DICT_3D_TO_2D = table3Dto2D();

Guid Map::getBattleBg(Catalog& catalog, BattleSetting& s) {
    s.battleBg = doConvertBattleBg(catalog, s.battleBg);
    return s.battleBg;
}

Guid Map::doConvertBattleBg(Catalog& catalog, const Guid& bg) {
    if (catalog.getGameSettings()->battleType == GameSettings::BattleType::MODERN) {
        if (auto it = BATTLEBG_DICT_2D_TO_3D.find(bg); it != BATTLEBG_DICT_2D_TO_3D.end()) return it->second;
        if (bg.isEmpty() || catalog.getItemFromGuid<Resource::BattleBackground>(bg))
            return DEFAULT_3D_BATTLEBG;
        return bg;
    }
    if (auto it = BATTLEBG_DICT_3D_TO_2D.find(bg); it != BATTLEBG_DICT_3D_TO_2D.end()) return it->second;
    if (catalog.getItemFromGuid<Map>(bg)) return Guid{};
    return bg;
}

// ---- Object groups ----

void Map::ObjectGroup::save(BinaryWriter& w) {
    if (!currentMap) return;
    std::vector<std::int32_t> positions;
    const auto& all = currentMap->mapobjects;
    for (const auto& o : mapobjects) {
        auto it = std::find(all.begin(), all.end(), o);
        if (it != all.end()) positions.push_back(static_cast<std::int32_t>(it - all.begin()));
    }
    if (positions.empty()) return;
    w.WriteInt32(static_cast<std::int32_t>(positions.size()));
    for (std::int32_t p : positions)
        w.WriteInt32(p);
}

void Map::ObjectGroup::load(BinaryReader& r) {
    if (!currentMap) return;
    mapobjects.clear();
    const std::int32_t n = r.ReadInt32();
    const auto& all = currentMap->mapobjects;
    mapobjects.reserve(r.countBound(n, 4));
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, 4); ++i) {
        const std::int32_t p = r.ReadInt32();
        if (p >= 0 && static_cast<std::size_t>(p) < all.size())
            mapobjects.push_back(all[static_cast<std::size_t>(p)]);
    }
}

// ---- The grid ----

std::int32_t Map::getTerrainAttrib(std::int32_t x, std::int32_t z) const {
    return InnerOfData(x, z) ? attribMap(x, z) : 0;
}

std::int32_t Map::getTerrainHeight(std::int32_t x, std::int32_t z) const {
    return InnerOfData(x, z) ? heightMap(x, z) : 0;
}

void Map::setTerrain(std::int32_t x, std::int32_t z, std::int32_t attrib, std::int32_t height) {
    setTerrainAttrib(x, z, attrib);
    setTerrainHeight(x, z, height);
}

void Map::setTerrainAttrib(std::int32_t x, std::int32_t z, std::int32_t attrib) {
    if (InnerOfData(x, z)) attribMap(x, z) = static_cast<std::int16_t>(attrib);
}

void Map::setTerrainHeight(std::int32_t x, std::int32_t z, std::int32_t height) {
    if (InnerOfData(x, z)) heightMap(x, z) = static_cast<std::int16_t>(height);
}

void Map::setSize(std::int32_t w, std::int32_t h) {
    w = std::clamp(w, 0, MAXMAPSIZE);
    h = std::clamp(h, 0, MAXMAPSIZE);
    Grid heights(w, h, 1), attribs(w, h, 0);
    const std::int32_t keepW = std::min(w, Width()), keepH = std::min(h, Height());
    for (std::int32_t z = 0; z < keepH; ++z)
        for (std::int32_t x = 0; x < keepW; ++x) {
            heights(x, z) = heightMap(x, z);
            attribs(x, z) = attribMap(x, z);
        }
    heightMap = std::move(heights);
    attribMap = std::move(attribs);
}

// ---- Lists ----

namespace {

template <class T> T* entryAt(std::vector<T>& list, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace

void Map::removeEvent(const EventRef* e) {
    std::erase_if(events, [e](const EventRef& x) { return &x == e; });
}

void Map::removeMapObject(const MapObjectRef* o) {
    std::erase_if(mapobjects, [o](const std::shared_ptr<MapObjectRef>& x) { return x.get() == o; });
}

void Map::removeStair(const StairRef* s) {
    std::erase_if(stairs, [s](const StairRef& x) { return &x == s; });
}

Map::EventRef* Map::getEvent(std::int32_t index) {
    return entryAt(events, index);
}

Map::MapObjectRef* Map::getMapObject(std::int32_t index) {
    auto* o = entryAt(mapobjects, index);
    return o ? o->get() : nullptr;
}

Map::StairRef* Map::getStair(std::int32_t index) {
    return entryAt(stairs, index);
}

Map::EventRef* Map::getEvent(std::int32_t x, std::int32_t z) {
    auto it = std::ranges::find_if(events, [&](const EventRef& e) { return e.x == x && e.y == z; });
    return it == events.end() ? nullptr : &*it;
}

Map::EventRef* Map::getEvent(const Guid& event) {
    auto it = std::ranges::find(events, event, &EventRef::guId);
    return it == events.end() ? nullptr : &*it;
}

// ---- Chip tables ----

void Map::buildChipTables() {
    Catalog* catalog = Catalog::sInstance;
    if (!catalog) return;
    auto* old = catalog->getItemFromGuid<Resource::MapChipOld>(chipSet);
    if (!old) return;
    for (const Resource::ChipItemInfoOld& info : old->getChipPathList()) {
        auto* chip = dynamic_cast<Resource::MapChip*>(catalog->getItemFromPath(info.path));
        if (!chip || chip->wave) continue;
        chipList.set(info.index, chip->guId);
        chipListRev.tryAdd(chip->guId, info.index);
    }
}

void Map::buildStairTables() {
    Catalog* catalog = Catalog::sInstance;
    if (!catalog) return;
    auto* old = catalog->getItemFromGuid<Resource::MapChipOld>(chipSet);
    if (!old) return;
    for (const Resource::StairItemInfoOld& info : old->getStairPathList()) {
        Resource::ResourceItem* stair = catalog->getItemFromPath(info.path);
        if (!stair) continue;
        stairList.tryAdd(info.index, stair->guId);
        stairListRev.tryAdd(stair->guId, info.index);
    }
}

const OrderedMap<std::int32_t, Guid>& Map::getChipList() {
    if (chipList.empty()) buildChipTables();
    return chipList;
}

const OrderedMap<std::int32_t, Guid>& Map::getStairList() {
    if (stairList.empty()) buildStairTables();
    return stairList;
}

const OrderedMap<Guid, std::int32_t>& Map::getChipListRev() {
    getChipList();
    return chipListRev;
}

const OrderedMap<Guid, std::int32_t>& Map::getStairListRev() {
    getStairList();
    return stairListRev;
}

// ---- Stored form ----

void Map::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteInt32(nowVersion);
    w.WriteString(category);
    w.WriteInt64(modifiedTime);

    w.WriteInt32(static_cast<std::int32_t>(events.size()));
    for (const EventRef& e : events) {
        w.WriteInt32(e.x);
        w.WriteInt32(e.y);
        w.WriteGuid(e.guId);
    }

    writeChunk(w, mapBattleSetting);
    w.WriteInt32(static_cast<std::int32_t>(areaBattleSettings.size()));
    for (AreaBattleSetting& area : areaBattleSettings)
        writeChunk(w, area);

    w.WriteInt32(static_cast<std::int32_t>(outsideType));
    writeColorF(w, bgcolor);
    w.WriteGuid(chipSet);
    w.WriteInt32(Width());
    w.WriteInt32(Height());
    // Little-endian int16 values, z outer and x inner: the grid's own order.
    w.WriteBytes(heightMap.cells().data(), heightMap.cells().size() * sizeof(std::int16_t));
    w.WriteBytes(attribMap.cells().data(), attribMap.cells().size() * sizeof(std::int16_t));

    w.WriteInt32(static_cast<std::int32_t>(mapobjects.size()));
    for (const auto& o : mapobjects) {
        w.WriteInt32(o->x);
        w.WriteInt32(o->y);
        w.WriteInt32(o->r);
        w.WriteGuid(o->guId);
    }
    w.WriteInt32(static_cast<std::int32_t>(stairs.size()));
    for (const StairRef& s : stairs) {
        w.WriteInt32(s.x);
        w.WriteInt32(s.y);
        w.WriteInt32(s.gfxId);
        w.WriteInt32(s.stat);
    }

    writeLight(w, dirLightColor);
    writeLight(w, ambLightColor);
    w.WriteGuid(mapBgm);
    w.WriteGuid(mapBgs);
    w.WriteBoolean(fixCamera);

    // Only the table entries something on the map uses.
    UsedValues attribs, gfx;
    for (std::int16_t a : attribMap.cells())
        attribs.mark(a);
    for (const StairRef& s : stairs)
        gfx.mark(s.gfxId);
    auto writeTable = [&w](const OrderedMap<std::int32_t, Guid>& table, auto&& used) {
        std::int32_t count = 0;
        for (const auto& [index, chip] : table)
            count += used(index, chip) ? 1 : 0;
        w.WriteInt32(count);
        for (const auto& [index, chip] : table)
            if (used(index, chip)) {
                w.WriteInt32(index);
                w.WriteGuid(chip);
            }
    };
    writeTable(chipList,
               [&](std::int32_t index, const Guid& chip) { return attribs.has(index) || chip == bgChip; });
    writeTable(stairList, [&](std::int32_t index, const Guid&) { return gfx.has(index); });

    w.WriteBoolean(lightOnForBuildings);
    w.WriteGuid(bgChip);
    w.WriteInt32(static_cast<std::int32_t>(envEffect));
    // The old background id: the sky model follows further on.
    w.WriteInt32(0);
    w.WriteSingle(shadowRotateX);
    w.WriteSingle(shadowRotateY);
    writeColorF(w, fogColor);
    w.WriteBoolean(fixCameraMode);
    w.WriteInt32(static_cast<std::int32_t>(cameraMode));
    RomItem* camera = nullptr;
    if (cameraMode != CameraControlMode::NORMAL) {
        if (fpCamera) camera = &*fpCamera;
    } else if (tpCamera) {
        camera = &*tpCamera;
    }
    w.WriteBoolean(camera != nullptr);
    if (camera) writeChunk(w, *camera);

    {
        ObjectGroup::currentMap = this;
        AtExit reset{[] { ObjectGroup::currentMap = nullptr; }};
        w.WriteInt32(static_cast<std::int32_t>(groups.size()));
        for (ObjectGroup& g : groups)
            writeChunk(w, g);
    }

    w.WriteInt32(static_cast<std::int32_t>(bgType));
    w.WriteGuid(skyModel);
    for (float v : skyPos)
        w.WriteSingle(v);
    w.WriteBoolean(skyFollowPlayer);
    w.WriteString(mapSceneName);
    w.WriteBoolean(mapSceneNameModified);
}

void Map::load(BinaryReader& r) {
    RomItem::load(r);
    const std::int32_t v = r.ReadInt32();
    if (v > MapVersion::CATEGORY_STORED_AFTER) category = r.ReadString();
    if (v >= MapVersion::MODIFIED_TIME_FROM) {
        modifiedTime = r.ReadInt64();
        loadedTime = modifiedTime;
    }

    // Placed events; an event placed twice keeps its first place.
    events.clear();
    {
        const std::int32_t n = r.ReadInt32();
        events.reserve(r.countBound(n, 24));
        std::unordered_set<Guid> placed;
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, 24); ++i) {
            EventRef e;
            e.x = r.ReadInt32();
            e.y = r.ReadInt32();
            e.guId = r.ReadGuid();
            if (placed.insert(e.guId).second) events.push_back(e);
        }
    }

    if (v < MapVersion::BATTLE_SETTINGS_FROM) {
        // One step count, turned into a range, and the monsters with their weights. The range
        // is held to the limits the settings' own reader applies, so that the map reads back
        // the same once it is written in the current form.
        const std::int64_t steps = r.ReadInt32();
        auto toRange = [steps](std::int64_t percent) {
            return static_cast<std::int32_t>(
                std::clamp<std::int64_t>(steps * percent / 100, minEncountSteps, maxEncountSteps));
        };
        mapBattleSetting.encountMinSteps = toRange(defaultEncountMinStepPercent);
        mapBattleSetting.encountMaxSteps = toRange(defaultEncountMaxStepPercent);
        const std::int32_t m = r.ReadInt32();
        if (m > MAX_OLD_ENCOUNTS) return;
        for (std::int32_t i = 0; i < m && r.entryStored(m - i, 24); ++i) {
            Encount e;
            e.weight = r.ReadInt32();
            r.ReadInt32();
            e.enemy = r.ReadGuid();
            mapBattleSetting.encounts.push_back(e);
        }
    } else {
        const bool inline_ = v == MapVersion::BATTLE_SETTINGS_INLINE_IN;
        if (inline_)
            mapBattleSetting.Load(r);
        else
            readChunk(r, mapBattleSetting);
        const std::int32_t n = r.ReadInt32();
        // An area stored in line takes at least 94 bytes; a chunk at least its byte count.
        areaBattleSettings.reserve(areaBattleSettings.size() + r.countBound(n, inline_ ? 94 : 4));
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, inline_ ? 94 : 4); ++i) {
            AreaBattleSetting area;
            if (inline_)
                area.Load(r);
            else
                readChunk(r, area);
            areaBattleSettings.push_back(std::move(area));
        }
    }

    outsideType = static_cast<OutsideType>(r.ReadInt32());
    bgcolor = readColorF(r);
    chipSet = r.ReadGuid();

    const std::int32_t width = r.ReadInt32();
    const std::int32_t depth = r.ReadInt32();
    if (width < 0 || width > MAXMAPSIZE || depth < 0 || depth > MAXMAPSIZE)
        throw FormatError("map " + name + ": its size " + std::to_string(width) + " x " +
                          std::to_string(depth) + " is outside 0.." + std::to_string(MAXMAPSIZE));
    const bool bytes = v < MapVersion::INT16_GRIDS_FROM;
    const std::size_t cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
    const std::size_t gridBytes = cellCount * (bytes ? 1 : 2);
    if (2 * gridBytes > r.remaining())
        throw FormatError("map " + name + ": its " + std::to_string(width) + " x " + std::to_string(depth) +
                          " grids need more bytes than remain");
    auto readGrid = [&](Grid& grid) {
        grid = Grid(width, depth, 0);
        std::span<const std::uint8_t> stored = r.readSpan(gridBytes);
        std::vector<std::int16_t>& cells = grid.cells();
        if (bytes) {
            std::copy(stored.begin(), stored.end(), cells.begin());
        } else if (!stored.empty()) {
            // Cells beyond the stored bytes of a cut chunk stay 0.
            std::memcpy(cells.data(), stored.data(), stored.size() & ~std::size_t{1});
        }
    };
    readGrid(heightMap);
    readGrid(attribMap);

    {
        const bool rotation = v > MapVersion::OBJECT_ROTATION_STORED_AFTER;
        const std::int32_t n = r.ReadInt32();
        mapobjects.reserve(mapobjects.size() + r.countBound(n, rotation ? 28 : 24));
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, rotation ? 28 : 24); ++i) {
            auto o = std::make_shared<MapObjectRef>();
            o->x = r.ReadInt32();
            o->y = r.ReadInt32();
            o->r = rotation ? r.ReadInt32() : 0;
            o->guId = r.ReadGuid();
            mapobjects.push_back(std::move(o));
        }
    }
    {
        const bool state = v > MapVersion::STAIR_STATE_STORED_AFTER;
        const std::int32_t n = r.ReadInt32();
        stairs.reserve(stairs.size() + r.countBound(n, state ? 16 : 12));
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, state ? 16 : 12); ++i) {
            StairRef s;
            s.x = r.ReadInt32();
            s.y = r.ReadInt32();
            s.gfxId = r.ReadInt32();
            s.stat = state ? r.ReadInt32() : ILLEGAL_STAIR_STAT;
            stairs.push_back(s);
        }
    }

    // Maps that end among their lights keep the default of each light not read.
    try {
        dirLightColor = readLight(r);
        ambLightColor = readLight(r);
    } catch (const EndOfData&) {
    }

    if (v < MapVersion::BATTLE_SETTINGS_FROM) mapBattleSetting.battleBg = r.ReadGuid();
    mapBgm = r.ReadGuid();
    mapBgs = r.ReadGuid();
    if (v < MapVersion::BATTLE_SETTINGS_FROM) {
        mapBattleSetting.battleBgm = r.ReadGuid();
        mapBattleSetting.battleBgs = r.ReadGuid();
        mapBattleSetting.maxMonsters = r.ReadInt32();
        fixCamera = r.ReadBoolean();
        mapBattleSetting.useDefaultBattleBgm = r.ReadBoolean();
    } else {
        fixCamera = r.ReadBoolean();
    }

    readTable(r, chipList, chipListRev);
    readTable(r, stairList, stairListRev);

    lightOnForBuildings = r.ReadBoolean();
    bgChip = r.ReadGuid();
    envEffect = static_cast<EnvironmentEffectType>(r.ReadInt32());
    {
        const std::int32_t id = r.ReadInt32();
        skyModel = id >= 0 && static_cast<std::size_t>(id) < MAPBG_DICT_ID_TO_GUID.size()
                       ? MAPBG_DICT_ID_TO_GUID[static_cast<std::size_t>(id)]
                       : Guid{};
        bgType = skyModel.isEmpty() ? BgType::COLOR : BgType::MODEL;
    }
    shadowRotateX = r.ReadSingle();
    shadowRotateY = r.ReadSingle();
    fogColor = readColorF(r);
    fixCameraMode = r.ReadBoolean();
    cameraMode = static_cast<CameraControlMode>(r.ReadInt32());
    origCameraMode = cameraMode;
    if (r.ReadBoolean()) {
        if (cameraMode != CameraControlMode::NORMAL) {
            fpCamera.emplace();
            readChunk(r, *fpCamera);
        } else {
            tpCamera.emplace();
            readChunk(r, *tpCamera);
        }
    }
    if (Resource::ResourceItem::sCurrentSourceMode == Resource::ResourceSource::RES_SYSTEM) setToReadOnly();

    if (v < MapVersion::BATTLE_SETTINGS_FROM) {
        mapBattleSetting.battleBgCenterX = r.ReadInt32();
        mapBattleSetting.battleBgCenterY = r.ReadInt32();
    }

    groups.clear();
    {
        ObjectGroup::currentMap = this;
        AtExit reset{[] { ObjectGroup::currentMap = nullptr; }};
        const std::int32_t n = r.ReadInt32();
        groups.reserve(r.countBound(n, 4));
        for (std::int32_t i = 0; i < n && r.entryStored(n - i, 4); ++i) {
            ObjectGroup g;
            readChunk(r, g);
            groups.push_back(std::move(g));
        }
    }

    bgType = static_cast<BgType>(r.ReadInt32());
    skyModel = r.ReadGuid();
    for (float& p : skyPos)
        p = r.ReadSingle();
    skyFollowPlayer = r.ReadBoolean();
    mapSceneName = r.ReadString();
    mapSceneNameModified = r.ReadBoolean();
}

// ---- Vertex cache ----

void Map::setCache(std::int32_t x, std::int32_t z, CachedVertices list, std::size_t bytes) {
    const CacheInfo key{guId, x, z};
    auto it = caches.find(key);
    if (it != caches.end()) {
        cachesBytes -= it->second.bytes;
        it->second.list = std::move(list);
        it->second.bytes = bytes;
        cachesLog.splice(cachesLog.end(), cachesLog, it->second.inLog);
    } else {
        cachesLog.push_back(key);
        caches.emplace(key, CacheEntry{std::move(list), std::prev(cachesLog.end()), bytes});
    }
    cachesBytes += bytes;
    while (cachesLog.size() > static_cast<std::size_t>(MAX_CACHE_NUM) ||
           (cachesBytes > MAX_CACHE_BYTES && cachesLog.size() > 1))
        dropOldestCache();
}

void Map::dropOldestCache() {
    auto it = caches.find(cachesLog.front());
    cachesBytes -= it->second.bytes;
    caches.erase(it);
    cachesLog.pop_front();
}

Map::CachedVertices Map::getCache(std::int32_t x, std::int32_t z) const {
    auto it = caches.find(CacheInfo{guId, x, z});
    return it == caches.end() ? nullptr : it->second.list;
}

void Map::clearCache() {
    for (auto it = cachesLog.begin(); it != cachesLog.end();) {
        if (it->guid == guId) {
            auto entry = caches.find(*it);
            cachesBytes -= entry->second.bytes;
            caches.erase(entry);
            it = cachesLog.erase(it);
        } else {
            ++it;
        }
    }
}

void Map::clearAllCaches() {
    caches.clear();
    cachesLog.clear();
    cachesBytes = 0;
}

} // namespace Morva::Common::Rom

namespace Morva::Common {

Rom::Map* Util::searchEventContainsMap(const Catalog& catalog, const Guid& event) {
    for (Rom::Map* map : catalog.getFilteredItemList<Rom::Map>()) {
        if (map->isReadOnly()) continue;
        if (map->getEvent(event)) return map;
    }
    return nullptr;
}

} // namespace Morva::Common
