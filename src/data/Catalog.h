#pragma once
// The game database in memory: every record in load order and by GUID, filled from the
// ".lmr" container files. One catalog is created at start-up and lives for the whole run;
// it owns its records, everyone else holds plain pointers.
//
// Container file: "MORVA", then the system chunk (int32 length, int16 signature 1, payload:
// int16 version, int32 lastUsedSwitch, optionally the missing-resource list), then record
// chunks up to the end (int32 length, int16 signature, the record as its save writes it).
//
// Record kinds join the signature table through registerRomKind<T>(signature, fileName); a
// chunk of a signature that no kind holds is skipped. Queries over kinds are templates: a
// record answers for T when it is a T or derives from it.
//
// Sections of the class, and the file that builds each:
//   constants          versions, the file tag, result codes, signatures
//   signature table    kinds and their signatures (Catalog.cpp; the kinds: CatalogKinds.cpp)
//   loading            one container file (CatalogFile.cpp); the start-up load, restoring,
//                      downloaded content (CatalogStartup.cpp)
//   adding, removing   the store (CatalogStore.cpp)
//   queries            by GUID, name, path, kind, position (CatalogStore.cpp)
//   writing            one container file (CatalogFile.cpp)
//   state              the catalog's fields and the process-wide statics
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/CatalogDirs.h"
#include "data/DlcInfo.h"
#include "data/Guid.h"
#include "data/MemoryStream.h"
#include "data/OrderedMap.h"
#include "data/RomItem.h"
#include "data/RomVersion.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Morva::Common {

namespace Rom {
class GameSettings;
}
namespace Resource {
class ResourceItem;
}

// A record kind: the exact class of a record.
using RomType = std::type_index;

class Catalog : public CatalogDirs {
public:
    enum class OVERWRITE_RULES : std::int32_t { NEVER = 0, ALWAYS = 1, EQUAL_TO_IGNOREITEM = 2 };
    static constexpr OVERWRITE_RULES NEVER = OVERWRITE_RULES::NEVER;
    static constexpr OVERWRITE_RULES ALWAYS = OVERWRITE_RULES::ALWAYS;
    static constexpr OVERWRITE_RULES EQUAL_TO_IGNOREITEM = OVERWRITE_RULES::EQUAL_TO_IGNOREITEM;

    static constexpr std::int16_t ROM_VERSION = RomVersion::CURRENT;
    static constexpr const char* ROM_HEADER = "MORVA";
    static constexpr const char* ROM_EXTENSION = ".lmr";
    static constexpr int RESULT_ERROR = -1;
    static constexpr int RESULT_NOERROR = 0;
    static constexpr int GUID_SIZE = 16;
    static constexpr int GUID_STR_SIZE = 36;

    static constexpr std::int16_t SIGNATURE_ROOT = 0x0001;
    static constexpr std::int16_t SIGNATURE_SETTINGS = 0x0100;
    static constexpr std::int16_t SIGNATURE_HERO = 0x0200;
    static constexpr std::int16_t SIGNATURE_MAP = 0x0300;
    static constexpr std::int16_t SIGNATURE_FIELD = 0x0310;
    static constexpr std::int16_t SIGNATURE_MAPOBJECT_REF = 0x0320;
    static constexpr std::int16_t SIGNATURE_STAIR_REF = 0x0330;
    static constexpr std::int16_t SIGNATURE_ITEM = 0x0400;
    static constexpr std::int16_t SIGNATURE_SKILL = 0x0500;
    static constexpr std::int16_t SIGNATURE_BATTLE_COMMAND = 0x0600;
    static constexpr std::int16_t SIGNATURE_EVENT = 0x0700;
    static constexpr std::int16_t SIGNATURE_SCRIPT = 0x0710;
    static constexpr std::int16_t SIGNATURE_MONSTER = 0x0800;
    static constexpr std::int16_t SIGNATURE_EFFECT = 0x0900;
    static constexpr std::int16_t SIGNATURE_RESOURCE = 0x1100;
    static constexpr std::int16_t SIGNATURE_BGM = 0x1101;
    static constexpr std::int16_t SIGNATURE_SE = 0x1102;
    static constexpr std::int16_t SIGNATURE_MAPCHIP_OLD = 0x1103;
    static constexpr std::int16_t SIGNATURE_CHARACTER = 0x1104;
    static constexpr std::int16_t SIGNATURE_ICON = 0x1105;
    static constexpr std::int16_t SIGNATURE_MONSTER_IMG = 0x1106;
    static constexpr std::int16_t SIGNATURE_SPRITE = 0x1107;
    static constexpr std::int16_t SIGNATURE_WINDOW = 0x1108;
    static constexpr std::int16_t SIGNATURE_EFFECT_SOURCE = 0x1109;
    static constexpr std::int16_t SIGNATURE_SYSTEM_IMG = 0x1110;
    static constexpr std::int16_t SIGNATURE_BUILDING = 0x1111;
    static constexpr std::int16_t SIGNATURE_MAPITEM = 0x1112;
    static constexpr std::int16_t SIGNATURE_FACE = 0x1113;
    static constexpr std::int16_t SIGNATURE_BGS = 0x1114;
    static constexpr std::int16_t SIGNATURE_BATTLE_BG = 0x1115;
    static constexpr std::int16_t SIGNATURE_MAPCHIP = 0x1116;
    static constexpr std::int16_t SIGNATURE_ITEM_MODEL = 0x1117;
    static constexpr std::int16_t SIGNATURE_MAP_BG = 0x1118;
    static constexpr std::int16_t SIGNATURE_IGNORE = 0x1200;

    // Told (current, maximum, text) about load progress; its answer is ignored.
    using ProgressListener = std::function<bool(int, int, const std::string&)>;

    Catalog();
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    // ---- The signature table ----

    // Makes T a record kind stored under signature, in the file fileName + ".lmr": its chunks
    // are read into a new T. The kinds built into the program are listed in CatalogKinds.cpp;
    // this adds others (tests, tools). Again with the same pair is harmless; a signature held
    // by another kind is a programming error (std::logic_error).
    template <class T> static void registerRomKind(std::int16_t signature, std::string fileName) {
        static_assert(std::is_base_of_v<Rom::RomItem, T> && std::is_default_constructible_v<T>);
        registerKind(signature, RomType(typeid(T)), &Rom::makeForLoading<T>, std::move(fileName));
    }
    // A kind that has a signature but is not a record on its own (parts stored inside other
    // records): its chunks at the top level of a file are skipped.
    template <class T> static void registerPartKind(std::int16_t signature) {
        registerKind(signature, RomType(typeid(T)), nullptr, {});
    }
    static std::int16_t getSignatureFromType(RomType type);      // throws std::out_of_range when none
    static RomType getTypeFromSignature(std::int16_t signature); // throws std::out_of_range when none
    // Reads an int16 signature; none when the table has no such signature (EndOfData when
    // fewer than two bytes remain).
    static std::optional<RomType> getType(BinaryReader& reader);
    // Writes the kind's signature as int16; std::out_of_range for a kind without one.
    static void writeType(BinaryWriter& writer, RomType type);
    // The file name the kind was registered with, followed by ".lmr"; std::out_of_range for a
    // kind without a signature or without a file of its own.
    static std::string getRomFileName(RomType type);
    // "Morva.Common.Rom.IgnoreItem" for the class Morva::Common::Rom::IgnoreItem.
    static std::string getTypeFullName(RomType type);

    // A new, empty record of the kind; none when the kind is none (logged) or is not a record kind.
    static std::unique_ptr<Rom::RomItem> createItem(std::optional<RomType> kind);
    template <class T> static std::unique_ptr<Rom::RomItem> createItem() {
        return createItem(RomType(typeid(T)));
    }

    // ---- Loading ----

    // The start-up load of the whole database; returns 0. A file that cannot be read, or whose
    // reading fails, is logged and costs only its own records. (autoAddNewResource asks for
    // the editor's scan for new resource files, which the game never uses: it is not offered.)
    int load(bool autoAddNewResource);
    // Reads one container file from the stream's position; RESULT_NOERROR when read,
    // RESULT_ERROR when refused (bad tag, or a version above ROM_VERSION). A system chunk that
    // runs short is logged and reading goes on; any other error in it (FormatError) goes to the
    // caller and nothing of the file is added. A chunk cut by the end of the file reads its
    // missing bytes as zeros, and the file ends after it. A file ending inside a chunk header
    // keeps the records before it and throws EndOfData to the caller. The stream is left after
    // what was read.
    int load(MemoryStream& stream, OVERWRITE_RULES overwrite);
    // Lists the downloaded-content folders of sDlcDir into sDlcDictionary; folders that are
    // unreadable or lack a title are left out (logged where they could not be read).
    static void createDlcList(bool jpPreferred);
    // Tells the progress listener (when one is set) of the file just read, then counts it.
    void reportProgress(const std::string& path);
    static void resetCurrentRomVersion() { sRomVersion = ROM_VERSION; }
    // Reads the common folder's file of that name again, letting its records replace
    // IgnoreItems; nothing without a common folder, logged when the file cannot be read.
    void restoreSystemResources(const std::string& fileName);
    // Not offered by this platform: always throws NotImplemented.
    [[noreturn]] static void SetCurrentDirectory(const std::string& dir);

    // ---- Adding and removing ----

    // Adds the record at the end; a GUID already held decides by the rule (NEVER drops the new
    // record, ALWAYS replaces, EQUAL_TO_IGNOREITEM replaces an IgnoreItem only). Null records
    // and the empty GUID are ignored.
    void addItem(std::unique_ptr<Rom::RomItem> item, OVERWRITE_RULES overwrite);
    // 0 when added or left out (the empty GUID, or a GUID held without overwrite); otherwise
    // the record's non-zero verify() code, and nothing is added.
    int addNewItem(std::unique_ptr<Resource::ResourceItem> item, bool overwrite);
    // A removed record stays alive (unreachable) until the catalog goes, so that plain
    // pointers handed out earlier never dangle. Nothing for null or an unknown GUID.
    void deleteItem(Rom::RomItem* item);
    void deleteItem(const Guid& guid);
    // Removes oldItem (when held), then adds newItem under NEVER.
    void appendItem(Rom::RomItem* oldItem, std::unique_ptr<Rom::RomItem> newItem);
    // Replaces the record by an IgnoreItem of the same GUID and name; nothing for null.
    void deleteAndIgnoreItem(Rom::RomItem* rom);
    // Removes every record, or with userResOnly the resources that are not RES_SYSTEM.
    void clear(bool userResOnly);
    // Keeps the records that are not resources and the resources whose path is packaged.
    void verifyAllResource();
    // Moves the records of kind T (or derived) to the end, by descending signature, then name.
    template <class T> void sort() { sortMatching(&isKind<T>); }

    // ---- Queries ----

    // None when no record has the GUID, or when it is an IgnoreItem (unless includeIgnoreItem).
    Rom::RomItem* getItemFromGuid(const Guid& guId, bool includeIgnoreItem = false) const;
    // The record as a T; none when it is absent or of another kind.
    template <class T> T* getItemFromGuid(const Guid& guId) const {
        return dynamic_cast<T*>(getItemFromGuid(guId));
    }
    // The first record in load order with exactly this name (as it is now, renamed or not) and
    // of kind T (or derived); none when there is none. (One case is not seen: a record renamed
    // to a name that a later record already answers for; that later one is given.)
    template <class T> T* getItemFromName(std::string_view name) const {
        return static_cast<T*>(firstNamed(name, &isKind<T>));
    }
    // The first resource record one of whose present paths, made absolute and ASCII
    // upper-cased, equals path's; none when there is none.
    Resource::ResourceItem* getItemFromPath(const std::string& path) const;
    // Every record of kind T (or derived), in load order. (A Map-only filter, should one be
    // wanted, takes its own name: a bool overload here would capture string literals.)
    template <class T> std::vector<T*> getFilteredItemList() const {
        return castAll<T>(matching(&isKind<T>, nullptr));
    }
    // Every record of kind T (or derived) whose isOptionMatched(option) is true.
    template <class T> std::vector<T*> getFilteredItemList(const std::string& option) const {
        return castAll<T>(matching(&isKind<T>, &option));
    }
    // The first record of kind T (or derived) in load order; none when there is none.
    template <class T> T* findFirstItem() const { return static_cast<T*>(firstMatching(&isKind<T>)); }
    // The catalog's own load-ordered list; valid until the catalog next changes.
    const std::vector<Rom::RomItem*>& getFullList() const;
    // The record at that position of the load order; none outside the list.
    Rom::RomItem* getItemFromIndex(int idx) const;
    // The cached settings; else the first in load order; else a new default one, added.
    Rom::GameSettings* getGameSettings();
    // The registered downloaded content that the game settings name, in their order, each once.
    std::vector<DlcInfo> getUsingDlcInfoList();
    // A resource record that was read but whose file is not packaged; none otherwise.
    Resource::ResourceItem* getRemovedRomInfo(const Guid& guid) const;

    // ---- Writing ----

    // Writes a container file of the given records (null entries and kinds without a signature
    // are left out, logged); with writeMissingRomList the system chunk carries missingItemDic.
    // RESULT_ERROR (nothing written) for a stream that cannot be written.
    int save(const std::vector<Rom::RomItem*>& romList, MemoryStream& stream, bool writeMissingRomList);
    // Every record of the catalog, without the missing-resource list.
    int save(MemoryStream& stream) { return save(getFullList(), stream, false); }

    // ---- State ----

    std::int32_t romVersion = ROM_VERSION;
    std::int32_t lastUsedSwitch = 0;
    std::int32_t currentProgress = 0;
    std::int32_t maxProgress = 0;

    static inline Catalog* sInstance = nullptr;
    // The version of the file being read; ROM_VERSION whenever no file is being read. Readers
    // take it when they are made (it is RomVersion::sReading under the catalog's name).
    static inline std::int32_t& sRomVersion = RomVersion::sReading;
    static inline OrderedMap<Guid, DlcInfo> sDlcDictionary;
    static inline ProgressListener sProgressListener;
    static inline bool sEngineMode = false;

private:
    using Match = bool (*)(Rom::RomItem*);
    template <class T> static bool isKind(Rom::RomItem* item) { return dynamic_cast<T*>(item) != nullptr; }
    template <class T> static std::vector<T*> castAll(const std::vector<Rom::RomItem*>& items) {
        std::vector<T*> out;
        out.reserve(items.size());
        for (Rom::RomItem* item : items)
            out.push_back(static_cast<T*>(item));
        return out;
    }

    struct Entry {
        std::uint64_t seq;
        Rom::RomItem* item;
    };
    struct Owned {
        std::unique_ptr<Rom::RomItem> item;
        std::uint64_t seq;
    };
    struct KindBucket {
        std::vector<Entry> entries; // load order; removed records leave null items
        std::size_t holes = 0;
    };

    static void registerKind(std::int16_t signature, RomType type, std::unique_ptr<Rom::RomItem> (*create)(),
                             std::string fileName);
    static std::optional<std::int16_t> findSignature(RomType type);

    void loadFile(const std::string& path, OVERWRITE_RULES overwrite);
    void append(std::unique_ptr<Rom::RomItem> item);
    void place(Owned& slot, std::unique_ptr<Rom::RomItem> item);
    std::unique_ptr<Rom::RomItem> remove(const Guid& guid);
    // Closes the holes that removals left in the load-ordered and per-kind lists.
    void closeHoles() const;
    // Whether the entry's record is still in the catalog.
    bool isLive(const Entry& e) const;
    // Every record, in load order, out of the catalog's hands (the lists are left stale).
    std::vector<std::unique_ptr<Rom::RomItem>> takeAll();
    void rebuild(std::vector<std::unique_ptr<Rom::RomItem>> ordered);
    // Keeps the records that keep answers true for, in load order; the rest are retired.
    void keepOnly(Match keep);
    void sortMatching(Match match);
    std::vector<Rom::RomItem*> matching(Match match, const std::string* option) const;
    Rom::RomItem* firstMatching(Match match) const;
    Rom::RomItem* firstNamed(std::string_view name, Match match) const;
    void buildNameIndex() const;
    void buildPathIndex() const;
    void indexPaths(const Entry& e) const;

    // Load order, with the sequence number of each place; removed records leave null places
    // until closeHoles.
    mutable std::vector<Rom::RomItem*> itemList;
    mutable std::vector<std::uint64_t> listSeq_;
    mutable std::size_t listHoles_ = 0;
    std::unordered_map<Guid, Owned> itemDic;
    OrderedMap<Guid, std::unique_ptr<Resource::ResourceItem>> missingItemDic;
    Rom::GameSettings* gameSettings = nullptr;

    std::uint64_t nextSeq_ = 0;
    mutable std::unordered_map<RomType, KindBucket> kinds_;
    KindBucket& kindBucket(RomType type);
    KindBucket* lastBucket_ = nullptr;
    RomType lastKind_ = typeid(void);
    // Built on the first query that needs them, then kept up to date as records are added
    // and removed; each list in load order. A record's name and paths are taken as it is
    // indexed, so every hit is verified against the record as it is now.
    mutable bool namesIndexed_ = false;
    mutable std::unordered_map<std::string, std::vector<Entry>> nameIndex_;
    mutable bool pathsIndexed_ = false;
    mutable std::unordered_map<std::string, std::vector<Entry>> pathIndex_;
    std::vector<std::unique_ptr<Rom::RomItem>> retired_;
};

} // namespace Morva::Common
