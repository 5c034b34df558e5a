#pragma once
// The publisher's preference store: typed values under case-insensitive string keys, kept in the file
// "xsavevault.sav" in the app's data folder and, as a whole second copy, in the host's key-value store.
//
// Sections: entries and pools; CRC32; the model (XSaveVaultSaveModel); the facade (XSaveVault); the app
// listener that saves on quit and when the app goes to the background.
//
// File: "SAVE" "DATA", the CRC-32 of the JSON (int32 LE), the JSON's length N (int32 LE), then N bytes
// of compact JSON. The copy is the Base64 text of the whole file under "xsavevault.sav_bkdata". The
// CRC only finds damage; it proves nothing about where a file came from.
#include "platform/HostMath.h"
#include "publisher/SingletonScene.h"

#include <tsl/ordered_map.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

// ---- Entries and pools ----

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

struct UString {
    std::string Key;
    std::string Value;
};
struct UFloat {
    std::string Key;
    float Value = 0;
};
struct UInteger {
    std::string Key;
    std::int32_t Value = 0;
};
struct UBoolean {
    std::string Key;
    bool Value = false;
};
struct UVector2 {
    std::string Key;
    float ValueX = 0, ValueY = 0;
};
struct UVector3 {
    std::string Key;
    float ValueX = 0, ValueY = 0, ValueZ = 0;
};

// The key compared without regard to case (simple upper-case mapping of each code point).
std::string foldKey(std::string_view key);

// A key folded once, for asking several pools about it.
struct FoldedKey {
    explicit FoldedKey(std::string_view key) : text(foldKey(key)) {}
    std::string text;
};

// Entries by key, case-insensitive, in insertion order; each keeps the key text it was first stored with.
template <class Entry> class XSavePool {
public:
    struct Item {
        std::string key; // the map key as first stored
        Entry entry;
    };
    const Entry* find(const FoldedKey& key) const {
        auto it = items_.find(key.text);
        return it == items_.end() ? nullptr : &it->second.entry;
    }
    const Entry* find(std::string_view key) const { return find(FoldedKey(key)); }
    // The entry of the key, added with Key = key when missing.
    Entry& put(std::string_view key) {
        auto [it, added] = items_.try_emplace(foldKey(key));
        if (added) {
            it.value().key = std::string(key);
            it.value().entry.Key = std::string(key);
        }
        return it.value().entry;
    }
    bool erase(const FoldedKey& key) { return items_.erase(key.text) > 0; }
    bool erase(std::string_view key) { return erase(FoldedKey(key)); }
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }
    template <class F> void forEach(F f) const {
        for (const auto& [folded, item] : items_)
            f(item.key, item.entry);
    }
    // From a stored file: the map key and the entry as read (a second key of the same case-folded
    // text replaces the value of the first).
    void load(const std::string& key, Entry entry) {
        auto [it, added] = items_.try_emplace(foldKey(key));
        if (added) {
            it.value().key = key;
            it.value().entry = std::move(entry);
        } else {
            std::string keep = std::move(it.value().entry.Key);
            it.value().entry = std::move(entry);
            it.value().entry.Key = std::move(keep);
        }
    }

private:
    tsl::ordered_map<std::string, Item> items_;
};

// ---- CRC32 ----

class CRC32 {
public:
    // The standard CRC-32 (zlib's and PKZIP's).
    static std::uint32_t Compute(std::span<const std::uint8_t> bytes);
};

// ---- The model ----

class XSaveVaultSaveModel {
public:
    static constexpr const char* BK_SUFFIX = "_bkdata";
    static constexpr std::int32_t kNoCrc = -255;

    bool isChanged = false;
    XSavePool<UString> strPool;
    XSavePool<UFloat> floatPool;
    XSavePool<UInteger> intPool;
    XSavePool<UBoolean> boolPool;
    XSavePool<UVector2> vector2Pool;
    XSavePool<UVector3> vector3Pool;
    std::string savePath;
    std::string saveName;
    std::int32_t lastCrc = kNoCrc;
    bool inFSWrite = false;
    std::vector<std::uint8_t> chunkdata;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = {}) const;
    bool GetBool(std::string_view key, bool defaultValue = false) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    Vector2 GetVector2(std::string_view key, Vector2 defaultValue = {}) const;
    Morva::Platform::Vec3 GetVector3(std::string_view key, Morva::Platform::Vec3 defaultValue = {}) const;

    // The float setters throw std::invalid_argument for a value that is not finite (JSON cannot hold it).
    void SetInt(std::string_view key, std::int32_t value);
    void SetString(std::string_view key, const std::string& value);
    void SetBool(std::string_view key, bool value);
    void SetFloat(std::string_view key, float value);
    void SetVector2(std::string_view key, Vector2 value);
    void SetVector3(std::string_view key, Morva::Platform::Vec3 value);

    // Looked up in the order bool, string, int, float, 2D, 3D.
    bool HasKey(std::string_view key) const;
    void RemoveKey(std::string_view key);
    void DeleteAll();

    // Writes the copy, then the file (through a temporary file renamed over the old one). Returns at
    // once, without the completion action, when nothing changed or a save is running; writes nothing
    // but calls it when the JSON is the one written last. A failure is logged and retried next time.
    void Save(const std::string& folder, const std::string& fileName,
              const std::function<void()>& onComplete);
    // Loads the file, or the copy when the file is short, mislabelled, damaged or its JSON does not
    // parse (logged); a missing file leaves the store empty; an unreadable file is logged and changes
    // nothing.
    void LoadFromData(const std::string& folder, const std::string& fileName);
    // Loads the copy; any failure leaves the store as it is, without a message.
    void LoadFromBackup(const std::string& folder, const std::string& fileName);

    // The compact JSON text of the pools (members in their fixed order).
    std::string toJson() const;
    // The file image of that JSON.
    static std::vector<std::uint8_t> buildImage(const std::string& json);
    // The JSON of a file image whose labels, length and CRC hold; nothing otherwise.
    static std::optional<std::string_view> checkImage(std::span<const std::uint8_t> image);
    // Takes over the pools of the JSON; throws (std::exception) for malformed JSON, leaving them as they
    // were.
    void takePools(std::string_view json);
    // LoadFromData's work on the file's bytes.
    void loadFileBytes(std::span<const std::uint8_t> bytes, const std::string& fileName);

private:
    bool isLoaded = false;
};

// ---- The facade ----

class XSaveVault {
public:
    static constexpr const char* SaveFileName = "xsavevault.sav";
    static inline bool isLoaded = false;

    static XSaveVaultSaveModel& saveModel();

    static void Init() { PreCheckSaveData(); }
    static void PreCheckSaveData();

    static bool TrySetInt(std::string_view key, std::int32_t value);
    static bool TrySetFloat(std::string_view key, float value);
    static bool TrySetBool(std::string_view key, bool value);
    static bool TrySetString(std::string_view key, const std::string& value);
    static bool TrySetVector2(std::string_view key, Vector2 value);
    static bool TrySetVector3(std::string_view key, Morva::Platform::Vec3 value);
    static void SetInt(std::string_view key, std::int32_t value) { TrySetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { TrySetFloat(key, value); }
    static void SetBool(std::string_view key, bool value) { TrySetBool(key, value); }
    static void SetString(std::string_view key, const std::string& value) { TrySetString(key, value); }
    static void SetVector2(std::string_view key, Vector2 value) { TrySetVector2(key, value); }
    static void SetVector3(std::string_view key, Morva::Platform::Vec3 value) { TrySetVector3(key, value); }

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, const std::string& defaultValue = {});
    static Vector2 GetVector2(std::string_view key, Vector2 defaultValue = {});
    static Morva::Platform::Vec3 GetVector3(std::string_view key, Morva::Platform::Vec3 defaultValue = {});

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();

    static std::string GetSaveDirectory();
    static std::string GetSavePath();

    // Forgets the loaded store, so that the next operation loads it again (a restart, for tests).
    static void unload();

private:
    static std::unique_ptr<XSaveVaultSaveModel>& model();
};

// ---- The app listener ----

class XSaveVaultAppListener : public SingletonScene<XSaveVaultAppListener> {
public:
    XSaveVaultAppListener();
    ~XSaveVaultAppListener() override;

    bool isPause = false;
    bool isFocus = false;

    void start() override;
    void OnApplicationPause(bool state);
    void OnApplicationFocus(bool state);
    void OnApplicationQuit();

    void Init() { XSaveVault::Init(); }
    void NormalSave() { XSaveVault::Save(); }
    void HookListener() {}

private:
    int lifecycleListener_ = 0;
};

} // namespace com::varnok::playforge
