#pragma once
// A persistent store of string keys and string values with an explicit save.
//
// Writes go into one open transaction: reads see them at once, save() makes them durable, and
// closing (or a killed process) without a save drops them. The first write after a save takes the
// file's write lock, waiting up to two seconds for another process's save, and holds it until the
// next save; reads between saves see what other processes saved. A file that cannot be opened or is not a
// store gives a logged error naming the cause (damaged, read-only, disk full, in use) and an empty store
// that lives in memory only; the file is left as it is, and save() reports false. A store file that
// cannot be written, or that a full disk leaves no room to open, is opened read-only: its values can be
// read, every write is refused (logged), and save() reports false.
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace Morva::Platform {

class KeyValueStore {
public:
    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (creating when missing) the store file; any store already open is closed first, without a
    // save. False when the file cannot serve: the store is then empty and in memory only. True, with
    // isReadOnly(), for an intact store file that cannot be written.
    bool open(const std::string& path);
    // Drops the unsaved writes and closes the file.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // True while backed by a file (false for the in-memory fallback and when closed).
    bool isPersistent() const { return persistent_; }
    // True while backed by a file that cannot be written.
    bool isReadOnly() const { return readOnly_; }

    std::optional<std::string> get(std::string_view key) const;
    std::string get(std::string_view key, std::string_view defaultValue) const;
    bool has(std::string_view key) const;
    // False (logged) when the store is closed or the write fails.
    bool set(std::string_view key, std::string_view value);
    bool remove(std::string_view key);

    // Takes the write lock now, so that what is read before the writes is what they replace. True when
    // the writes since the last save hold it already; false (logged, and the next save reports false)
    // when another process holds it past the busy timeout, or the store is read-only or closed.
    bool beginWrite();

    // Commits the writes since the last save and opens the next transaction. False (logged) when
    // anything written since the last save is not stored: a write that failed, a failed commit, a
    // read-only store or one without a file.
    bool save();

private:
    bool exec(const char* sql, const std::string& where);
    void fallBackToMemory();
    void keepTransaction();
    bool takeWriteLock(std::string_view what);
    bool refuseWhenReadOnly(std::string_view key);
    void failedWrite(std::string_view what, std::string_view key);
    bool openReadOnly(const std::string& where, std::string_view reason);
    bool readableAsOpened();

    sqlite3* db_ = nullptr;
    bool persistent_ = false;
    bool readOnly_ = false;
    bool lostWrites_ = false;   // a failed write ended the transaction since the last save
    bool failedWrites_ = false; // a write failed since the last save
    std::string path_;
};

} // namespace Morva::Platform
