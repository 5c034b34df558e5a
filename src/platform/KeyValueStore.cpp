#include "platform/KeyValueStore.h"

#include "platform/Log.h"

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
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !exec(kSchema, "(memory)") || !exec("BEGIN", "(memory)")) {
        Log::error("key-value store: cannot make an in-memory store");
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool KeyValueStore::open(const std::string& path) {
    close();
    path_ = path;
    const std::string where = "\"" + path + "\"";
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Log::error("key-value store: cannot open " + where + ": " +
                   (db_ ? sqlite3_errmsg(db_) : "out of memory") +
                   "; using an empty store that is not saved");
        fallBackToMemory();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);

    bool ok = true;
    {
        // Reading the journal mode back also reads the file header, which finds files that are no store.
        Statement wal(db_, "PRAGMA journal_mode=WAL");
        if (!wal.ok() || wal.step() != SQLITE_ROW) {
            ok = false;
        } else if (wal.text(0) != "wal") {
            Log::warning("key-value store " + where + ": WAL journal not available, using \"" + wal.text(0) +
                         "\"");
        }
    }
    if (ok) {
        Statement check(db_, "PRAGMA quick_check(1)");
        ok = check.ok() && check.step() == SQLITE_ROW && check.text(0) == "ok";
    }
    ok = ok && exec("PRAGMA synchronous=FULL", where) && exec(kSchema, where) && exec("BEGIN", where);
    if (!ok) {
        Log::error("key-value store: " + where + " is damaged or not a store (" + sqlite3_errmsg(db_) +
                   "); the file is left untouched and an empty store is used that is not saved");
        fallBackToMemory();
        return false;
    }
    persistent_ = true;
    return true;
}

void KeyValueStore::close() {
    if (!db_) return;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    persistent_ = false;
    lostWrites_ = false;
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
    if (!bindable(key) || !bindable(value)) {
        Log::error("key-value store: key or value too long");
        return false;
    }
    Statement st(db_, "INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)");
    if (!st.ok() || !st.bind(1, key) || !st.bind(2, value) || st.step() != SQLITE_DONE) {
        Log::error("key-value store: cannot write \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
        keepTransaction();
        return false;
    }
    return true;
}

void KeyValueStore::keepTransaction() {
    // SQLite rolls the whole transaction back on some failures (a full disk, an I/O error). The writes
    // since the last save are gone then; later ones must still wait for a save, which reports the loss.
    if (!db_ || !sqlite3_get_autocommit(db_)) return;
    Log::error("key-value store \"" + path_ + "\": the writes since the last save were lost");
    lostWrites_ = true;
    exec("BEGIN", "\"" + path_ + "\"");
}

bool KeyValueStore::remove(std::string_view key) {
    if (!db_ || !bindable(key)) return false;
    Statement st(db_, "DELETE FROM entries WHERE key = ?1");
    if (!st.ok() || !st.bind(1, key) || st.step() != SQLITE_DONE) {
        Log::error("key-value store: cannot remove \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
        keepTransaction();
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
    bool committed = exec("COMMIT", where);
    // A failed commit may leave the transaction open (busy) or end it; either way writes go on in one.
    if (sqlite3_get_autocommit(db_)) exec("BEGIN", where);
    const bool lost = std::exchange(lostWrites_, false);
    if (!committed) return false;
    if (lost) {
        Log::error("key-value store " + where + ": saved without the writes lost before");
        return false;
    }
    if (!persistent_) {
        Log::warning("key-value store: not saved, the store has no file");
        return false;
    }
    return true;
}

} // namespace Morva::Platform
