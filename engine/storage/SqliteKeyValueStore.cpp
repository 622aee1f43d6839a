#include "engine/storage/SqliteKeyValueStore.h"

#include "engine/core/Debug.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <utility>

namespace engine {

namespace {

// Every SQLite database starts with these 16 bytes, the terminating NUL included.
constexpr char kSqliteHeader[] = "SQLite format 3";
constexpr std::size_t kSqliteHeaderSize = sizeof kSqliteHeader;

enum class HeaderCheck { Database, Empty, NotDatabase, Unreadable };

HeaderCheck CheckHeader(const std::filesystem::path& file, std::string& reason) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream) {
        reason = std::strerror(errno);
        return HeaderCheck::Unreadable;
    }
    char header[kSqliteHeaderSize] = {};
    const std::size_t read = std::fread(header, 1, sizeof header, stream);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed) {
        reason = "read error";
        return HeaderCheck::Unreadable;
    }
    // An empty file is what a new database looks like before its first write (a crash right after
    // creating it leaves one), so it holds nothing to protect.
    if (read == 0) return HeaderCheck::Empty;
    if (read < sizeof header || std::memcmp(header, kSqliteHeader, sizeof header) != 0) return HeaderCheck::NotDatabase;
    return HeaderCheck::Database;
}

// The only table the game makes, exactly as it makes it; SQLite keeps this text in the schema.
constexpr char kCreateTable[] = "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)";
// The index SQLite makes itself for the table's primary key.
constexpr char kKeyIndex[] = "sqlite_autoindex_kv_1";

bool IsLocked(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// Settings that keep a file from running anything it brings along: no triggers or views, no function of the
// schema that is not harmless, and no writes that could corrupt the file on purpose (defensive mode).
std::string MakeDefensive(sqlite3* database) {
    const std::pair<int, int> settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto& [setting, value] : settings) {
        int now = -1;
        if (sqlite3_db_config(database, setting, value, &now) != SQLITE_OK || now != value)
            return sqlite3_errmsg(database);
    }
    return {};
}

// The file as an SQLite URI that reads it as it lies on disk, with the characters URIs reserve escaped.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        else uri += c;
    }
    return uri + "?immutable=1";
}

// NeedsWriting: the file can be read only by writing beside it (the shared memory of the write-ahead log).
enum class SchemaCheck { Ours, Empty, Foreign, Locked, NeedsWriting, Unreadable };

// Reads the schema, which writes nothing, and tells whether it holds anything the game did not make: a trigger,
// a view or an index of someone else's, another table, or a kv table of another shape. Such a file is not the
// game's save, and nothing in it may run. `reason` says what was found.
SchemaCheck CheckSchema(sqlite3* database, std::string& reason) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(database, "SELECT type, name, sql FROM sqlite_master", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const auto text = [&statement](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
        return std::string(value ? value : "");
    };
    bool table = false;
    while (code == SQLITE_OK && (code = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const std::string type = text(0), name = text(1), sql = text(2);
        const bool ourTable = type == "table" && name == "kv";
        if (ourTable && sql != kCreateTable) {
            reason = "its table kv is not the one this game makes";
            return SchemaCheck::Foreign;
        }
        // SQLite's own statistics tables (after ANALYZE) hold numbers only.
        const bool statistics = type == "table" && name.rfind("sqlite_stat", 0) == 0;
        const bool keyIndex = type == "index" && name == kKeyIndex && sql.empty();
        if (!ourTable && !statistics && !keyIndex) {
            reason = fmt::format("it holds the {} \"{}\", which this game never makes", type, name);
            return SchemaCheck::Foreign;
        }
        table = table || ourTable;
        code = SQLITE_OK;
    }
    if (code == SQLITE_DONE) return table ? SchemaCheck::Ours : SchemaCheck::Empty;
    reason = sqlite3_errmsg(database);
    if (IsLocked(code)) return SchemaCheck::Locked;
    return (code & 0xff) == SQLITE_READONLY ? SchemaCheck::NeedsWriting : SchemaCheck::Unreadable;
}

enum class IntegrityCheck { Whole, Damaged, Locked };

// Checks every page and index of the file, which writes nothing. A damaged file can hide a key from a lookup (an
// index that lost entries) and take writes into broken pages, so the game would store a new profile over the
// player's one. `reason` says the first problem found.
IntegrityCheck CheckIntegrity(sqlite3* database, std::string& reason) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(database, "PRAGMA integrity_check(1)", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    if (code == SQLITE_OK) code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        if (verdict && std::string_view(verdict) == "ok") return IntegrityCheck::Whole;
        reason = verdict ? verdict : "no verdict";
        return IntegrityCheck::Damaged;
    }
    reason = sqlite3_errmsg(database);
    return IsLocked(code) ? IntegrityCheck::Locked : IntegrityCheck::Damaged;
}

// Runs one statement that returns no rows the caller needs. Empty on success, else SQLite's reason.
std::string Execute(sqlite3* database, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(database, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string reason = message ? message : sqlite3_errmsg(database);
    sqlite3_free(message);
    return reason;
}

// An empty view may carry a null pointer, which SQLite would store as NULL instead of "".
const char* TextOf(std::string_view text) { return text.data() ? text.data() : ""; }

// Leaves a statement ready for its next use and drops its bindings, which point at the caller's text.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* used) : statement(used) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    bool BindText(int index, std::string_view text) {
        return sqlite3_bind_text64(statement, index, TextOf(text), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }

private:
    sqlite3_stmt* statement;
};

}  // namespace

void SqliteKeyValueStore::CloseDatabase::operator()(sqlite3* connection) const { sqlite3_close(connection); }

void SqliteKeyValueStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteKeyValueStore::Database SqliteKeyValueStore::Connect(const std::string& name, int flags,
                                                           std::chrono::milliseconds wait, std::string& failure) {
    sqlite3* opened = nullptr;
    const int openCode = sqlite3_open_v2(name.c_str(), &opened, flags, nullptr);
    // SQLite hands back a connection even when opening fails; it must be closed all the same.
    Database database(opened);
    if (openCode != SQLITE_OK) {
        failure = fmt::format("it cannot be opened ({})",
                              database ? sqlite3_errmsg(database.get()) : sqlite3_errstr(openCode));
        return nullptr;
    }
    if (const std::string reason = MakeDefensive(database.get()); !reason.empty()) {
        failure = fmt::format("it cannot be opened safely ({})", reason);
        return nullptr;
    }
    sqlite3_busy_timeout(database.get(), static_cast<int>(wait.count()));
    return database;
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::Open(const std::filesystem::path& file,
                                                          std::chrono::milliseconds busyTimeout) {
    OpenOptions options;
    options.readWait = busyTimeout;
    options.changeWait = busyTimeout;
    return Open(file, options);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::Open(const std::filesystem::path& file,
                                                          const OpenOptions& options) {
    const auto refuse = [&file](std::string_view reason) {
        return OpenResult{nullptr, fmt::format("Cannot use the save file {}: {}", file.string(), reason)};
    };
    namespace fs = std::filesystem;

    // Look at what is there before SQLite can touch it.
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    const bool exists = status.type() != fs::file_type::not_found;
    if (exists && error) return refuse(fmt::format("it cannot be examined ({})", error.message()));
    if (fs::is_directory(status)) return refuse("it is a folder, not a file");
    if (exists && !fs::is_regular_file(status)) return refuse("it is not a regular file");
    if (exists) {
        std::string reason;
        switch (CheckHeader(file, reason)) {
            case HeaderCheck::Unreadable: return refuse(fmt::format("it cannot be read ({})", reason));
            case HeaderCheck::NotDatabase: return refuse("it is not an SQLite database");
            case HeaderCheck::Empty:
            case HeaderCheck::Database: break;
        }
    } else if (options.readOnly) {
        return refuse("it does not exist");
    } else if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
        if (error) return refuse(fmt::format("its folder cannot be created ({})", error.message()));
    }

    const int flags =
        options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    std::string failure;
    Database database = Connect(file.string(), flags, options.readWait, failure);
    if (!database) return refuse(failure);
    if (!options.readOnly && sqlite3_db_readonly(database.get(), "main") == 1) return refuse("it is read-only");

    // A file that only starts like a database fails here, and so does one that brings code or tables of its own.
    std::string reason;
    SchemaCheck schema = CheckSchema(database.get(), reason);
    if (options.readOnly && schema == SchemaCheck::NeedsWriting) {
        // A file on the write-ahead log needs its shared-memory file to be read, which a reader without write
        // access to the folder cannot create. Its absence means no program has the file open, so reading it as
        // it lies on disk is reading it whole.
        database = Connect(ImmutableUri(file), flags | SQLITE_OPEN_URI, options.readWait, failure);
        if (!database) return refuse(failure);
        schema = CheckSchema(database.get(), reason);
    }
    switch (schema) {
        case SchemaCheck::Locked: return refuse(fmt::format("it is locked by another program ({})", reason));
        case SchemaCheck::NeedsWriting:
        case SchemaCheck::Unreadable: return refuse(fmt::format("it is not a usable SQLite database ({})", reason));
        case SchemaCheck::Foreign: return refuse(fmt::format("{}: it is not this game's save file", reason));
        case SchemaCheck::Ours:
        case SchemaCheck::Empty: break;
    }

    if (!options.readOnly && schema == SchemaCheck::Ours) {
        // Only a file that is to be written needs to be whole: a reader changes nothing, and may still find a key.
        switch (CheckIntegrity(database.get(), reason)) {
            case IntegrityCheck::Locked: return refuse(fmt::format("it is locked by another program ({})", reason));
            case IntegrityCheck::Damaged: return refuse(fmt::format("it is damaged ({})", reason));
            case IntegrityCheck::Whole: break;
        }
    }
    if (!options.readOnly) {
        // Full sync: a commit has reached the disk when it returns, in either journal mode.
        if (const std::string failed = Execute(database.get(), "PRAGMA synchronous=FULL"); !failed.empty())
            return refuse(fmt::format("it cannot be set up ({})", failed));
        if (schema == SchemaCheck::Empty) {
            if (const std::string failed = Execute(database.get(), kCreateTable); !failed.empty())
                return refuse(fmt::format("its table cannot be created ({})", failed));
        }
    }

    std::unique_ptr<SqliteKeyValueStore> store(
        new SqliteKeyValueStore(file, std::move(database), options, schema == SchemaCheck::Empty && options.readOnly));
    if (const std::string failed = store->PrepareStatements(); !failed.empty())
        return refuse(fmt::format("its table kv cannot be used ({})", failed));

    // Only now, with the file known to be ours, switch to the write-ahead log, so readers never wait for
    // a writer. Where the log is unavailable the rollback journal stays, with the same all-or-nothing
    // commits.
    if (!options.readOnly) Execute(store->database.get(), "PRAGMA journal_mode=WAL");
    return OpenResult{std::move(store), {}};
}

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path path, Database opened, const OpenOptions& options,
                                         bool withoutTable)
    : file(std::move(path)),
      readWait(options.readWait),
      changeWait(options.changeWait),
      readOnly(options.readOnly),
      noTable(withoutTable),
      database(std::move(opened)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::string SqliteKeyValueStore::PrepareStatements() {
    // A file opened only to be read may hold no table yet: every key is then absent.
    if (noTable) return {};
    const auto prepare = [this](const char* sql, Statement& statement) {
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v3(database.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        statement.reset(prepared);
        return code == SQLITE_OK;
    };
    if (!prepare("SELECT value FROM kv WHERE key = ?1", selectValue)) return sqlite3_errmsg(database.get());
    if (readOnly) return {};
    if (!prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 upsertValue) ||
        !prepare("DELETE FROM kv WHERE key = ?1", deleteValue))
        return sqlite3_errmsg(database.get());
    return {};
}

KeyValueStore::ReadResult SqliteKeyValueStore::Read(std::string_view key) {
    if (noTable) return {ReadStatus::Absent, {}};
    sqlite3_busy_timeout(database.get(), static_cast<int>(readWait.count()));
    StatementUse use(selectValue.get());
    if (!use.BindText(1, key)) return ReadFailed(key);
    const int code = sqlite3_step(selectValue.get());
    if (code == SQLITE_DONE) return {ReadStatus::Absent, {}};
    if (code != SQLITE_ROW) return ReadFailed(key);
    // Ask for the text before its size: the text call may convert the value, changing the size.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(selectValue.get(), 0));
    // No text is a NULL value, or SQLite running out of memory while converting the value.
    if (!text && sqlite3_errcode(database.get()) == SQLITE_NOMEM) return ReadFailed(key);
    const int size = sqlite3_column_bytes(selectValue.get(), 0);
    return {ReadStatus::Found, text ? std::string(text, static_cast<std::size_t>(size)) : std::string()};
}

bool SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (readOnly) return RefuseChange("store", key);
    // Every write is a full sync of the file; the game saves the same profile again often (a tap on a setting
    // that is already so, a menu that saves on opening), and a text that is stored needs no sync.
    if (const ReadResult stored = Read(key); stored.status == ReadStatus::Found && stored.value == value) return true;
    StatementUse use(upsertValue.get());
    if (!use.BindText(1, key) || !use.BindText(2, value)) {
        LogFailure("store", key);
        return false;
    }
    return RunChange(upsertValue.get(), "store", key);
}

bool SqliteKeyValueStore::DeleteKey(std::string_view key) {
    if (readOnly) return RefuseChange("delete", key);
    StatementUse use(deleteValue.get());
    if (!use.BindText(1, key)) {
        LogFailure("delete", key);
        return false;
    }
    return RunChange(deleteValue.get(), "delete", key);
}

bool SqliteKeyValueStore::RunChange(sqlite3_stmt* statement, std::string_view action, std::string_view key) {
    sqlite3_busy_timeout(database.get(), static_cast<int>(changeWait.count()));
    // Outside an explicit transaction one statement is one transaction: done means committed.
    const int code = sqlite3_step(statement);
    const bool store = action == "store";
    bool& lockReported = store ? storeLockReported : deleteLockReported;
    if (code == SQLITE_DONE) {
        lockReported = false;
        return true;
    }
    // While another program holds the file, the caller tries again later: one line for the whole wait.
    if (IsLocked(sqlite3_extended_errcode(database.get()))) {
        if (!lockReported)
            Debug::LogError("Save file {}: could not {} \"{}\": it is locked by another program", file.string(), action,
                            key);
        lockReported = true;
        return false;
    }
    LogFailure(action, key);
    return false;
}

bool SqliteKeyValueStore::RefuseChange(std::string_view action, std::string_view key) const {
    Debug::LogError("Save file {}: could not {} \"{}\": it was opened only to be read", file.string(), action, key);
    return false;
}

KeyValueStore::ReadResult SqliteKeyValueStore::ReadFailed(std::string_view key) const {
    LogFailure("read", key);
    return {ReadStatus::Failed, {}};
}

void SqliteKeyValueStore::LogFailure(std::string_view action, std::string_view key) const {
    Debug::LogError("Save file {}: could not {} \"{}\" ({})", file.string(), action, key,
                    sqlite3_errmsg(database.get()));
}

}  // namespace engine
