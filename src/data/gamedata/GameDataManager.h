#pragma once
// The saved game state as a whole (party, system data, start settings) and its forty save slots
// in the key-value store.
//
// Sections: the slot format; the state; slots in the store; chunks.
//
// A slot is two entries of the store: its key K (see GetDataPath) holds the Base64 text of the
// slot bytes, K + ".date" the local time of the save ("yyyy-MM-dd HH:mm:ss"). The slot bytes are
// the signature "MORVDATA", an int32 version, then the party, the system data and the start
// settings, each as a chunk (an int32 byte count, then the record).
//
// A slot that is missing loads as a new game. So does a damaged one (logged, and left as it is
// in the store): text that is not strict Base64, a wrong signature, bytes that end before the
// three chunks, a chunk whose count is negative or runs past its data, or more switches or
// variables than the store has. A record that ends early inside its chunk keeps its defaults
// for the rest (logged) and reading goes on after the chunk.
#include "data/gamedata/GameData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {
class KeyValueStore;
}

namespace Morva::Common::GameData {

class GameDataManager {
public:
    // ---- The slot format ----

    static constexpr const char* SAVE_FILENAME = "Save_{0:D2}.lms";
    static constexpr const char* SAVE_DATENAME = ".date";
    static constexpr std::array<std::uint8_t, 8> SIGNATURE = {'M', 'O', 'R', 'V', 'D', 'A', 'T', 'A'};
    static constexpr std::int32_t CURRENT_DATA_VERSION = 1;

    // The version of the slot loaded last; 0 until one is.
    static inline std::int32_t sRecentDataVersion = 0;
    // The prefix of every slot key.
    static inline std::string dataPath;

    // ---- The state ----

    // No party, system data or start settings.
    GameDataManager();
    ~GameDataManager();

    // The state of a new game: the start party with the start money, a new system data (keeping
    // the options of the one held before, if any) and start settings at the start map and cell.
    // Nothing changes when the catalog has no game settings.
    void inititalize(Catalog& catalog);
    void InititalizeAccount() {}

    std::unique_ptr<Party> party;
    std::unique_ptr<SystemData> system;
    std::unique_ptr<StartSettings> start;

    // ---- Slots in the store ----

    // The store the slots live in; not owned. Without one nothing is saved and every slot is
    // empty.
    static void setKeyValueStore(Platform::KeyValueStore* store) { sStore = store; }
    static Platform::KeyValueStore* keyValueStore() { return sStore; }

    // K: dataPath + "savedata/" + "Save_{0:D2}.lms" of n ("savedata/Save_07.lms"); with
    // legacyPath without the "savedata/" folder.
    static std::string GetDataPath(int n, bool legacyPath = false);
    // Writes the slot and its date in one transaction of the store. False (logged) when the state
    // lacks a part, there is no store, or a write or the commit fails; the slot then keeps what
    // it held before.
    static bool Save(const GameDataManager& state, int n);
    // The state in slot n; a new game's state when the slot is missing or damaged.
    static std::unique_ptr<GameDataManager> Load(Catalog& catalog, int n);
    // Empty when the slot is missing; else its date text, or now when it has none.
    static std::string LoadDate(int n);

    // The slot bytes and their Base64 text; the state must hold all three parts.
    static std::vector<std::uint8_t> writeSlotBytes(const GameDataManager& state);
    static std::string writeSlotText(const GameDataManager& state);
    // The state that slot bytes (or text) hold; none when they are damaged, and why says why.
    static std::unique_ptr<GameDataManager>
    readSlotBytes(Catalog& catalog, std::span<const std::uint8_t> bytes, std::string& why);
    static std::unique_ptr<GameDataManager> readSlotText(Catalog& catalog, std::string_view text,
                                                         std::string& why);

    // The local date and time now (platform/WallClock.h: a test may fix it), as the ".date" entry
    // holds it.
    static std::string currentDateText();

    // ---- Chunks ----

    // The record's byte count as int32, then the record.
    static void saveChunk(const IGameDataItem& record, BinaryWriter& writer);
    // Reads a chunk into the record from its own bytes; the reader goes on right after the chunk.
    // A count that is negative or runs past the data is a FormatError; the end of the chunk's
    // data inside the record is logged and ends its reading.
    static void readChunk(Catalog& catalog, IGameDataItem& record, BinaryReader& reader);

    // The device's system language ("Japanese", "English", ...): the save date's form follows it.
    static inline std::string sSystemLanguage;

private:
    static inline Platform::KeyValueStore* sStore = nullptr;
};

// The save date line of slot n for the save and load screens: "yy/MM/dd" in Japanese, else
// "MM/dd/yy", then a line break (multiLine) or a space, then "HH:mm:ss"; empty for an empty slot.
// A date text that does not parse is shown as it stands.
std::string formatSaveDate(std::string_view dateText, bool multiLine, bool japanese);

} // namespace Morva::Common::GameData

namespace Morva::Common {
using GameData::GameDataManager;
}
