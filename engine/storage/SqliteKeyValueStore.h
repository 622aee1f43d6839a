#pragma once

#include "engine/storage/KeyValueStore.h"

#include <chrono>
#include <filesystem>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save file: one SQLite database holding the table kv(key TEXT PRIMARY KEY, value TEXT NOT NULL).
// Every SetString and DeleteKey is one committed transaction with full synchronisation, so a crash or a
// power cut at any moment leaves either the old or the new value, never a mix. Keys and values only
// ever travel as bound parameters. Two processes may share the file; a reader waits a few seconds for the
// other before it gives up, a change as long as it was opened to wait (no time at all, for the game, which
// tries again later rather than hold up a frame).
//
// A save file is outside input: every file is opened with SQLite's defensive settings (no triggers, no views,
// no untrusted functions of the schema), and a file whose schema holds anything the game does not make is
// refused untouched.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    struct OpenResult {
        std::unique_ptr<KeyValueStore> store;  // Null when the file cannot be used.
        std::string error;                     // One line naming the file and the reason; empty on success.
    };

    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};

    struct OpenOptions {
        // How long a read (and opening) waits while another program holds the file, then fails.
        std::chrono::milliseconds readWait = kDefaultBusyTimeout;
        // How long a change waits for another program's lock, then fails.
        std::chrono::milliseconds changeWait = kDefaultBusyTimeout;
        // Opens an existing file only to read it: nothing is created or changed, and a file without the table
        // reads as holding no key. Changes fail.
        bool readOnly = false;
    };

    // Opens `file`, or creates it (with its folders) when it does not exist. A file that is not an
    // SQLite database, cannot be read or cannot take the table is refused and left exactly as it was:
    // nothing is written to it before its header and schema have been read. A read or change waits up
    // to `busyTimeout` while another connection holds the file, then fails.
    static OpenResult Open(const std::filesystem::path& file,
                           std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
    // The same with waits of their own for reads and changes, or only to read. A file locked past the read
    // wait while it opens is refused as locked.
    static OpenResult Open(const std::filesystem::path& file, const OpenOptions& options);

    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    // Failed when the row cannot be looked up (the file is locked past the busy timeout, damaged or
    // unreadable), as opposed to Absent when the lookup ran and found no row.
    ReadResult Read(std::string_view key) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool DeleteKey(std::string_view key) override;
    bool IsPersistent() const override { return true; }

    const std::filesystem::path& File() const { return file; }

private:
    struct CloseDatabase {
        void operator()(sqlite3* connection) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, CloseDatabase>;
    using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

    // A connection with the defensive settings and the wait; null, with the reason in `failure`, when it fails.
    static Database Connect(const std::string& name, int flags, std::chrono::milliseconds wait, std::string& failure);
    SqliteKeyValueStore(std::filesystem::path file, Database database, const OpenOptions& options, bool withoutTable);
    // Empty on success, else SQLite's reason (a kv table of another layout fails here).
    std::string PrepareStatements();
    // Runs a prepared statement that changes the table; logs and returns false when it fails.
    bool RunChange(sqlite3_stmt* statement, std::string_view action, std::string_view key);
    bool RefuseChange(std::string_view action, std::string_view key) const;
    ReadResult ReadFailed(std::string_view key) const;
    void LogFailure(std::string_view action, std::string_view key) const;

    std::filesystem::path file;
    std::chrono::milliseconds readWait;
    std::chrono::milliseconds changeWait;
    bool readOnly;
    // Opened only to read a file that has no table yet.
    bool noTable;
    // A change locked out has been reported; cleared by the next one that succeeds.
    bool storeLockReported = false;
    bool deleteLockReported = false;
    // Declared before the statements so that they are finalised before the database closes.
    Database database;
    Statement selectValue;
    Statement upsertValue;
    Statement deleteValue;
};

}  // namespace engine
