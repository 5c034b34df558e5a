/*
 * Starts new games and turns a game state into a save slot and back. Saving writes the party,
 * system data and start settings as length-prefixed chunks behind a signature and a version,
 * encodes the bytes as Base64 and stores that text under the slot's key, with the date under a
 * second key. Loading takes the same path backwards and falls back to a new game when the slot is
 * absent or unreadable. The store, the data path and the last read version are static, so all
 * managers share them; without a store, saving fails and loading starts afresh.
 */
#include "data/gamedata/GameDataManager.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/Util.h"
#include "data/rom/Hero.h"
#include "platform/Base64.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/WallClock.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace Morva::Common::GameData {

using Platform::Log;

GameDataManager::GameDataManager() = default;
GameDataManager::~GameDataManager() = default;

// ---- A new game ----

void GameDataManager::inititalize(Catalog& catalog) {
    // Without a settings record nothing is touched: party, system and start keep what they held,
    // so a caller cannot count on this call to set them.
    if (!catalog.findFirstItem<Rom::GameSettings>()) return;
    Rom::GameSettings& settings = *catalog.getGameSettings();

    party = std::make_unique<Party>(catalog);
    for (const Guid& guid : settings.party)
        if (Hero* hero = party->AddMember(catalog.getItemFromGuid<Rom::Hero>(guid))) hero->consistency();
    party->SetMoney(settings.money);

    auto fresh = std::make_unique<SystemData>();
    // The configuration carries over into the new game. It has to be copied before the move below
    // destroys the old object.
    if (system) fresh->copyConfigFrom(*system);
    system = std::move(fresh);

    start = std::make_unique<StartSettings>();
    start->map = settings.startMap;
    start->x = settings.startX;
    start->y = settings.startY;
}

// ---- Slot keys and dates ----

std::string GameDataManager::GetDataPath(int n, bool legacyPath) {
    // Saving, loading and the date lookup share this key, so a change here hides existing slots.
    // No separator is added after dataPath, so one that names a folder must end in its own.
    const std::string file = formatComposite(SAVE_FILENAME, {std::to_string(n)});
    return legacyPath ? dataPath + file : dataPath + "savedata/" + file;
}

std::string GameDataManager::currentDateText() {
    std::tm local{};
    Platform::WallClock::localTime(Platform::WallClock::now(), local);
    // Digits only, whatever the locale.
    char text[48];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024 and 01.
    // formatSaveDate parses this exact layout.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string GameDataManager::LoadDate(int n) {
    if (!sStore) return {};
    const std::string key = GetDataPath(n);
    if (!sStore->has(key)) return {};
    if (auto date = sStore->get(key + SAVE_DATENAME)) return *date;
    // Empty text stands for an empty slot, so a slot that has data but no date entry shows the
    // present time instead.
    return currentDateText();
}

std::string formatSaveDate(std::string_view text, bool multiLine, bool japanese) {
    if (text.empty()) return {};
    // "yyyy-MM-dd HH:mm:ss", as the slot writer writes it.
    int part[6];
    const char* p = text.data();
    const char* end = p + text.size();
    static constexpr char separators[] = {'-', '-', ' ', ':', ':', '\0'};
    bool ok = true;
    // Each round reads one number and, except after the last, the separator behind it. The number
    // parser accepts a minus sign: "2024--5-01" gives month -5, which the range checks below
    // refuse.
    for (int i = 0; i < 6 && ok; ++i) {
        auto [next, ec] = std::from_chars(p, end, part[i]);
        ok = ec == std::errc() && next != p;
        p = next;
        if (ok && i < 5) ok = p < end && *p++ == separators[i];
    }
    // The test of ok must stay first, because the parts after a failed one are unset. Text left
    // over after the seconds is refused too, while second 60 leaves room for a leap second.
    if (!ok || p != end || part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > 31 || part[3] < 0 ||
        part[3] > 23 || part[4] < 0 || part[4] > 59 || part[5] < 0 || part[5] > 60) {
        Log::warning("save date \"" + std::string(text) + "\" is not a date and time");
        return std::string(text);
    }
    char out[48];
    // The remainder keeps the sign of the year, so 100 is added before the second one: 2024 gives
    // 24, and -1 gives 99 instead of -1.
    const int yy = ((part[0] % 100) + 100) % 100;
    const char* gap = multiLine ? "\n" : " ";
    // 5 March 2024 reads 24/03/05 in Japanese and 03/05/24 otherwise.
    if (japanese)
        std::snprintf(out, sizeof out, "%02d/%02d/%02d%s%02d:%02d:%02d", yy, part[1], part[2], gap, part[3],
                      part[4], part[5]);
    else
        std::snprintf(out, sizeof out, "%02d/%02d/%02d%s%02d:%02d:%02d", part[1], part[2], yy, gap, part[3],
                      part[4], part[5]);
    return out;
}

// ---- Chunks ----

void GameDataManager::saveChunk(const IGameDataItem& record, BinaryWriter& w) {
    // readChunk expects the length in front of the record, yet it is known only once the record is
    // written, so the count opens before save() and finishes after it.
    ChunkCount count(w);
    record.save(w);
    count.finish();
}

void GameDataManager::readChunk(Catalog& catalog, IGameDataItem& record, BinaryReader& r) {
    const std::int32_t n = r.ReadInt32();
    if (n < 0) throw FormatError("a chunk claims a negative length (" + std::to_string(n) + ")");
    // A length of 500 with 200 bytes left is refused here, before any of the record is read.
    if (static_cast<std::size_t>(n) > r.remaining())
        throw FormatError("a chunk claims " + std::to_string(n) + " bytes where " +
                          std::to_string(r.remaining()) + " remain");
    // The record gets a reader of its own over just its n bytes. It cannot run into the next
    // chunk, and bytes it leaves unread do not shift that chunk.
    BinaryReader sub(r.readSpan(static_cast<std::size_t>(n)), r.romVersion());
    // A record that runs out of bytes is tolerated and keeps what load() had filled in by then. A
    // format error inside it is not caught here and makes the whole slot unreadable.
    try {
        record.load(catalog, sub);
    } catch (const EndOfData& e) {
        Log::warning(std::string("a saved record ends early: ") + e.what());
    }
}

// ---- Slot bytes ----

std::vector<std::uint8_t> GameDataManager::writeSlotBytes(const GameDataManager& state) {
    // The chunks carry no names, so their order is the format and must match readSlotBytes. All
    // three parts are dereferenced unchecked; Save tests them first.
    BinaryWriter w;
    w.WriteBytes(SIGNATURE.data(), SIGNATURE.size());
    w.WriteInt32(CURRENT_DATA_VERSION);
    saveChunk(*state.party, w);
    saveChunk(*state.system, w);
    saveChunk(*state.start, w);
    return w.stream().takeBuffer();
}

std::string GameDataManager::writeSlotText(const GameDataManager& state) {
    return Platform::Base64::encode(writeSlotBytes(state));
}

std::unique_ptr<GameDataManager>
GameDataManager::readSlotBytes(Catalog& catalog, std::span<const std::uint8_t> bytes, std::string& why) {
    if (bytes.size() < SIGNATURE.size() || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin())) {
        why = "it does not begin with the signature";
        return nullptr;
    }
    BinaryReader r(bytes.subspan(SIGNATURE.size()), RomVersion::CURRENT);
    // The version is shared state, set before the records load. A refused slot puts the old value
    // back; after a success it stays at the slot's version.
    const std::int32_t previousVersion = sRecentDataVersion;
    try {
        sRecentDataVersion = r.ReadInt32();
        auto state = std::make_unique<GameDataManager>();
        state->party = std::make_unique<Party>(catalog);
        state->system = std::make_unique<SystemData>();
        state->start = std::make_unique<StartSettings>();
        readChunk(catalog, *state->party, r);
        readChunk(catalog, *state->system, r);
        readChunk(catalog, *state->start, r);
        return state;
    } catch (const EndOfData&) {
        // Only a cut in the version or in a chunk's length field arrives here, since readChunk
        // handles records that end early.
        why = "it ends before its three parts";
    } catch (const FormatError& e) {
        why = e.what();
    }
    sRecentDataVersion = previousVersion;
    return nullptr;
}

std::unique_ptr<GameDataManager> GameDataManager::readSlotText(Catalog& catalog, std::string_view text,
                                                               std::string& why) {
    auto bytes = Platform::Base64::decode(text);
    if (!bytes) {
        why = "its text is not Base64";
        return nullptr;
    }
    return readSlotBytes(catalog, *bytes, why);
}

// ---- Slots in the store ----

bool GameDataManager::Save(const GameDataManager& state, int n) {
    const std::string key = GetDataPath(n);
    if (!state.party || !state.system || !state.start) {
        Log::error("save slot " + key +
                   ": the state has no party, system data or start settings; nothing saved");
        return false;
    }
    if (!sStore) {
        Log::error("save slot " + key + ": no key-value store; nothing saved");
        return false;
    }
    Platform::KeyValueStore& store = *sStore;
    const std::string dateKey = key + SAVE_DATENAME;
    // Encoded before the store is locked, so an exception while writing the records leaves the
    // stored slot alone.
    const std::string text = writeSlotText(state);
    auto failed = [&] {
        store.save();
        Log::error("save slot " + key + ": the store could not be written; the slot keeps what it held");
        return false;
    };
    // Locked before the slot is read, so that another copy of the game saving into the same store is
    // waited for and what is put back on a failure is what this save replaced.
    if (!store.beginWrite()) return failed();
    const auto oldText = store.get(key);
    const auto oldDate = store.get(dateKey);
    // The chain stops at the first failure, and success needs the text, the date and the final
    // save() together.
    if (store.set(key, text) && store.set(dateKey, currentDateText()) && store.save()) return true;

    // Put back what the slot held, so that no later save of the store commits half of this one.
    auto restore = [&store](const std::string& k, const std::optional<std::string>& old) {
        // A key that was absent is removed, not set to empty text, because LoadDate takes any
        // present key for a used slot.
        if (old)
            store.set(k, *old);
        else
            store.remove(k);
    };
    restore(key, oldText);
    restore(dateKey, oldDate);
    return failed();
}

std::unique_ptr<GameDataManager> GameDataManager::Load(Catalog& catalog, int n) {
    auto state = std::make_unique<GameDataManager>();
    const std::string key = GetDataPath(n);
    const auto text = sStore ? sStore->get(key) : std::nullopt;
    if (text) {
        std::string why;
        if (auto loaded = readSlotText(catalog, *text, why)) return loaded;
        Log::warning("save slot " + key + " is damaged (" + why +
                     "); a new game is started and the slot is left as it is");
    }
    // Reached with no store, an empty slot or a damaged one, so the caller gets an object and
    // never null.
    state->inititalize(catalog);
    return state;
}

} // namespace Morva::Common::GameData

namespace Morva::Common {

// An empty slot passes through as empty text. The language must equal "Japanese" exactly; any
// other value puts the month first.
std::string Util::getSaveDate(int n, bool multiLine) {
    return GameData::formatSaveDate(GameData::GameDataManager::LoadDate(n), multiLine,
                                    GameData::GameDataManager::sSystemLanguage == "Japanese");
}

} // namespace Morva::Common
