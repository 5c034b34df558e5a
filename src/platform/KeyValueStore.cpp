#include "platform/KeyValueStore.h"

#include "platform/Folders.h"
#include "platform/Log.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <utility>

namespace Morva::Platform {
namespace {

// One prepared statement; every value reaches SQL through a bound parameter.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    bool bind(int index, std::string_view text) {
        return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    int step() { return sqlite3_step(stmt_); }
    std::string text(int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string(p, static_cast<size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

// Why a store file cannot serve, from SQLite's primary result code; only a file SQLite itself finds
// malformed is called damaged.
std::string cause(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "is damaged or not a store";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "cannot be written (a read-only file, folder or file system)";
    case SQLITE_CANTOPEN:
        return "cannot be opened";
    case SQLITE_FULL:
        return "cannot be written: the disk is full";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "is in use by another process";
    case SQLITE_IOERR:
        return "cannot be read or written (an I/O error)";
    case SQLITE_NOMEM:
        return "cannot be opened: out of memory";
    default:
        return "cannot be opened";
    }
}

// SQLite's message for the last failure, with the system's own word for it when there is one.
std::string detail(sqlite3* db) {
    if (!db) return "out of memory";
    std::string text = sqlite3_errmsg(db);
    if (int err = sqlite3_system_errno(db)) text += std::string(": ") + std::strerror(err);
    return text;
}

// Why a store file that SQLite cannot open could not be: its folder says more than the last attempt.
std::string whyNotOpened(const std::string& path) {
    return whyFolderCannotBeWritten(std::filesystem::path(path).parent_path());
}

// True for a file that exists and is not empty: a store to read when it cannot be written.
bool holdsData(const std::string& path) {
    std::error_code ec;
    return std::filesystem::file_size(path, ec) > 0 && !ec;
}

// Keys and values longer than SQLite's int lengths cannot be bound.
bool bindable(std::string_view s) {
    return s.size() < 0x7fffffffu;
}

} // namespace

KeyValueStore::~KeyValueStore() {
    close();
}

bool KeyValueStore::exec(const char* sql, const std::string& where) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log::error("key-value store " + where + ": " + (message ? message : sqlite3_errmsg(db_)));
    sqlite3_free(message);
    return false;
}

void KeyValueStore::fallBackToMemory() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
    readOnly_ = false;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !exec(kSchema, "(memory)")) {
        Log::error("key-value store: cannot make an in-memory store");
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool KeyValueStore::open(const std::string& path) {
    close();
    path_ = path;
    const std::string where = "\"" + path + "\"";
    auto fail = [&](int code, std::string why) {
        // A full disk has no room for the index of the write-ahead log, which a store closed cleanly
        // left none of: the store is still read.
        if (db_ && ((code & 0xff) == SQLITE_FULL || sqlite3_system_errno(db_) == ENOSPC) && holdsData(path))
            return openReadOnly(where, "the disk is full");
        if ((code & 0xff) == SQLITE_CANTOPEN)
            if (std::string folder = whyNotOpened(path); !folder.empty()) why = folder + "; " + why;
        Log::error("key-value store: " + where + " " + cause(code) + " (" + why +
                   "); the file is left untouched and an empty store is used that is not saved");
        fallBackToMemory();
        return false;
    };
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(db_ ? sqlite3_extended_errcode(db_) : rc, detail(db_));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    // SQLite opens a file it may not write read-only instead.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return openReadOnly(where, "a read-only file, folder or file system");

    {
        // Reading the journal mode back also reads the file header, which finds files that are no store.
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (!wal.ok() || wal.step() != SQLITE_ROW) return fail(sqlite3_extended_errcode(db_), detail(db_));
        if (wal.text(0) != "wal")
            Log::warning("key-value store " + where + ": WAL journal not available, using \"" + wal.text(0) +
                         "\"");
    }
    {
        Statement check(db_, "PRAGMA quick_check(1)");
        if (!check.ok() || check.step() != SQLITE_ROW)
            return fail(sqlite3_extended_errcode(db_), detail(db_));
        // The check itself succeeded: what it found is the detail.
        if (check.text(0) != "ok") return fail(SQLITE_CORRUPT, check.text(0));
    }
    for (const char* sql : {"PRAGMA synchronous=FULL", kSchema})
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return fail(sqlite3_extended_errcode(db_), detail(db_));
    persistent_ = true;
    return true;
}

bool KeyValueStore::readableAsOpened() {
    Statement probe(db_, "SELECT count(*) FROM sqlite_schema");
    return probe.ok() && probe.step() == SQLITE_ROW;
}

bool KeyValueStore::openReadOnly(const std::string& where, std::string_view reason) {
    bool intact = false;
    std::string why;
    if (!readableAsOpened()) {
        // A store in WAL mode needs its shared-memory file to be read; where that cannot be made, the
        // file is read as one that nothing changes, which a read-only file system guarantees and a full
        // disk all but does (no other process can make the shared-memory file either).
        sqlite3_close_v2(db_);
        db_ = nullptr;
        std::string uri = "file:";
        for (unsigned char c : path_) {
            static const char hex[] = "0123456789ABCDEF";
            if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
                uri += '%';
                uri += hex[c >> 4];
                uri += hex[c & 15];
            } else {
                uri += static_cast<char>(c);
            }
        }
        uri += "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            Log::error("key-value store: " + where + " cannot be written nor read (" + detail(db_) +
                       "); the file is left untouched and an empty store is used that is not saved");
            fallBackToMemory();
            return false;
        }
        sqlite3_extended_result_codes(db_, 1);
    }
    {
        Statement check(db_, "PRAGMA quick_check(1)");
        if (check.ok() && check.step() == SQLITE_ROW) {
            intact = check.text(0) == "ok";
            why = check.text(0);
        } else {
            why = detail(db_);
        }
    }
    if (intact) {
        Statement table(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'entries'");
        intact = table.ok() && table.step() == SQLITE_ROW;
        if (!intact) why = "it holds no store";
    }
    if (!intact) {
        Log::error("key-value store: " + where + " cannot be written and is damaged or not a store (" + why +
                   "); the file is left untouched and an empty store is used that is not saved");
        fallBackToMemory();
        return false;
    }
    Log::error("key-value store: " + where + " cannot be written (" + std::string(reason) +
               "); its values are read, every write is refused and nothing is saved");
    persistent_ = true;
    readOnly_ = true;
    return true;
}

void KeyValueStore::close() {
    if (!db_) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
    readOnly_ = false;
    lostWrites_ = false;
    failedWrites_ = false;
}

std::optional<std::string> KeyValueStore::get(std::string_view key) const {
    if (!db_ || !bindable(key)) return std::nullopt;
    Statement st(db_, "SELECT value FROM entries WHERE key = ?1");
    if (!st.ok() || !st.bind(1, key)) return std::nullopt;
    int rc = st.step();
    if (rc == SQLITE_ROW) return st.text(0);
    if (rc != SQLITE_DONE)
        Log::error("key-value store: cannot read \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    return std::nullopt;
}

std::string KeyValueStore::get(std::string_view key, std::string_view defaultValue) const {
    auto v = get(key);
    return v ? std::move(*v) : std::string(defaultValue);
}

bool KeyValueStore::has(std::string_view key) const {
    return get(key).has_value();
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
    if (!db_) {
        Log::error("key-value store: write of \"" + std::string(key) + "\" while closed");
        return false;
    }
    if (refuseWhenReadOnly(key)) return false;
    if (!bindable(key) || !bindable(value)) {
        Log::error("key-value store: key or value too long");
        failedWrites_ = true;
        return false;
    }
    if (!takeWriteLock("write \"" + std::string(key) + "\"")) return false;
    Statement st(db_, "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)");
    if (!st.ok() || !st.bind(1, key) || !st.bind(2, value) || st.step() != SQLITE_DONE) {
        failedWrite("write", key);
        return false;
    }
    return true;
}

bool KeyValueStore::refuseWhenReadOnly(std::string_view key) {
    if (!readOnly_) return false;
    Log::error("key-value store \"" + path_ + "\" is read-only: \"" + std::string(key) + "\" is not written");
    failedWrites_ = true;
    return true;
}

void KeyValueStore::failedWrite(std::string_view what, std::string_view key) {
    Log::error("key-value store: cannot " + std::string(what) + " \"" + std::string(key) +
               "\": " + detail(db_));
    failedWrites_ = true;
    keepTransaction();
}

void KeyValueStore::keepTransaction() {
    // SQLite rolls the whole transaction back on some failures (a full disk, an I/O error). The writes
    // since the last save are gone then; later ones open a new transaction and still wait for a save,
    // which reports the loss.
    if (!db_ || !sqlite3_get_autocommit(db_)) return;
    Log::error("key-value store \"" + path_ + "\": the writes since the last save were lost");
    lostWrites_ = true;
}

bool KeyValueStore::beginWrite() {
    if (!db_) {
        Log::error("key-value store: write while closed");
        return false;
    }
    if (readOnly_) {
        Log::error("key-value store \"" + path_ + "\" is read-only: nothing is written");
        failedWrites_ = true;
        return false;
    }
    return takeWriteLock("write");
}

bool KeyValueStore::takeWriteLock(std::string_view what) {
    if (!sqlite3_get_autocommit(db_)) return true;
    // The lock is taken before anything of the write is read: another process's save is then waited
    // for up to the busy timeout, where upgrading a read to a write would be refused at once.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Log::error("key-value store \"" + path_ + "\": cannot " + std::string(what) + ": " + detail(db_));
    failedWrites_ = true;
    return false;
}

bool KeyValueStore::remove(std::string_view key) {
    if (!db_ || !bindable(key)) return false;
    if (refuseWhenReadOnly(key)) return false;
    if (!takeWriteLock("remove \"" + std::string(key) + "\"")) return false;
    Statement st(db_, "DELETE FROM entries WHERE key = ?1");
    if (!st.ok() || !st.bind(1, key) || st.step() != SQLITE_DONE) {
        failedWrite("remove", key);
        return false;
    }
    return true;
}

bool KeyValueStore::save() {
    if (!db_) {
        Log::error("key-value store: save while closed");
        return false;
    }
    const std::string where = "\"" + path_ + "\"";
    if (readOnly_) {
        failedWrites_ = false;
        Log::error("key-value store " + where + " is read-only: nothing is saved");
        return false;
    }
    // Nothing written since the last save leaves nothing to commit.
    bool committed = sqlite3_get_autocommit(db_) || exec("COMMIT", where);
    // A failed commit may leave the transaction open or end it; a later write opens a new one then.
    const bool lost = std::exchange(lostWrites_, false);
    const bool failed = std::exchange(failedWrites_, false);
    if (!committed) return false;
    if (lost) {
        Log::error("key-value store " + where + ": saved without the writes lost before");
        return false;
    }
    if (failed) {
        Log::error("key-value store " + where + ": saved without the writes that failed since the last save");
        return false;
    }
    if (!persistent_) {
        Log::warning("key-value store: not saved, the store has no file");
        return false;
    }
    return true;
}

} // namespace Morva::Platform
