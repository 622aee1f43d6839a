#include "engine/storage/SqliteKeyValueStore.h"

#include "engine/core/Debug.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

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
    if (read < sizeof header || std::memcmp(header, kSqliteHeader, sizeof header) != 0)
        return HeaderCheck::NotDatabase;
    return HeaderCheck::Database;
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

void SqliteKeyValueStore::FinalizeStatement::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteKeyValueStore::OpenResult SqliteKeyValueStore::Open(const std::filesystem::path& file,
                                                          std::chrono::milliseconds busyTimeout) {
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
    } else if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), error);
        if (error) return refuse(fmt::format("its folder cannot be created ({})", error.message()));
    }

    sqlite3* opened = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (exists ? 0 : SQLITE_OPEN_CREATE);
    const int openCode = sqlite3_open_v2(file.c_str(), &opened, flags, nullptr);
    // SQLite hands back a connection even when opening fails; it must be closed all the same.
    Database database(opened);
    if (openCode != SQLITE_OK)
        return refuse(fmt::format("it cannot be opened ({})", database ? sqlite3_errmsg(database.get())
                                                                       : sqlite3_errstr(openCode)));
    sqlite3_busy_timeout(database.get(), static_cast<int>(busyTimeout.count()));
    if (sqlite3_db_readonly(database.get(), "main") == 1) return refuse("it is read-only");

    // Reading the schema writes nothing, and a file that only starts like a database fails here.
    if (const std::string reason = Execute(database.get(), "SELECT count(*) FROM sqlite_master"); !reason.empty())
        return refuse(fmt::format("it is not a usable SQLite database ({})", reason));

    // Full sync: a commit has reached the disk when it returns, in either journal mode.
    if (const std::string reason = Execute(database.get(), "PRAGMA synchronous=FULL"); !reason.empty())
        return refuse(fmt::format("it cannot be set up ({})", reason));
    if (const std::string reason =
            Execute(database.get(), "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        !reason.empty())
        return refuse(fmt::format("its table cannot be created ({})", reason));

    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(file, std::move(database)));
    if (const std::string reason = store->PrepareStatements(); !reason.empty())
        return refuse(fmt::format("its table kv cannot be used ({})", reason));

    // Only now, with the file known to be ours, switch to the write-ahead log, so readers never wait for
    // a writer. Where the log is unavailable the rollback journal stays, with the same all-or-nothing
    // commits.
    Execute(store->database.get(), "PRAGMA journal_mode=WAL");
    return OpenResult{std::move(store), {}};
}

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path path, Database opened)
    : file(std::move(path)), database(std::move(opened)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::string SqliteKeyValueStore::PrepareStatements() {
    const auto prepare = [this](const char* sql, Statement& statement) {
        sqlite3_stmt* prepared = nullptr;
        const int code = sqlite3_prepare_v3(database.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        statement.reset(prepared);
        return code == SQLITE_OK;
    };
    if (!prepare("SELECT value FROM kv WHERE key = ?1", selectValue) ||
        !prepare("INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 upsertValue) ||
        !prepare("DELETE FROM kv WHERE key = ?1", deleteValue))
        return sqlite3_errmsg(database.get());
    return {};
}

KeyValueStore::ReadResult SqliteKeyValueStore::Read(std::string_view key) {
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
    StatementUse use(upsertValue.get());
    if (!use.BindText(1, key) || !use.BindText(2, value)) {
        LogFailure("store", key);
        return false;
    }
    return RunChange(upsertValue.get(), "store", key);
}

bool SqliteKeyValueStore::DeleteKey(std::string_view key) {
    StatementUse use(deleteValue.get());
    if (!use.BindText(1, key)) {
        LogFailure("delete", key);
        return false;
    }
    return RunChange(deleteValue.get(), "delete", key);
}

bool SqliteKeyValueStore::RunChange(sqlite3_stmt* statement, std::string_view action, std::string_view key) {
    // Outside an explicit transaction one statement is one transaction: done means committed.
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    LogFailure(action, key);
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
