#include "engine/storage/KeyValueStore.h"

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::SqliteKeyValueStore;
using ReadStatus = engine::KeyValueStore::ReadStatus;
using engine::Debug::Capture;
using engine::Debug::Level;

// Reads the whole file without newline translation, so before and after can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadBytes(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A scratch folder per test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
        : path(fs::temp_directory_path() / ("breakstack-kv-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name())) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path path;
};

// Records a failure but still returns, so the result can be null and callers assert it before they
// go on using it. The move is spelled out because a member of a local is not moved implicitly on
// return.
std::unique_ptr<KeyValueStore> OpenOrFail(const fs::path& file) {
    SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
    EXPECT_TRUE(opened.store) << opened.error;
    EXPECT_EQ(opened.error, "");
    return std::move(opened.store);
}

// ---- Behaviour shared by both stores -------------------------------------------------------------

enum class Kind { Memory, Sqlite };

// Runs each test below once per Kind. Tests swap the store with store = Reopen(), which closes and
// opens the SQLite file but leaves the memory store as it is.
class EveryStore : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { store = Reopen(); }

    // The memory store cannot be reopened; it hands back the same store.
    std::unique_ptr<KeyValueStore> Reopen() {
        // On the first call, from SetUp, store is null and a new one is made. Later the member is
        // moved out and stays null until the caller assigns the result back.
        if (GetParam() == Kind::Memory)
            return store ? std::move(store) : std::make_unique<engine::MemoryKeyValueStore>();
        // Closes the old connection before the new one opens, so later reads depend on the file
        // and not on anything the old connection still held.
        store.reset();
        return OpenOrFail(scratch.path / "save.db");
    }

    // Declared before store because members are destroyed in reverse order: the database closes
    // first, then its folder is deleted.
    ScratchFolder scratch;
    std::unique_ptr<KeyValueStore> store;
};

struct Entry {
    std::string key;
    std::string value;
};

// Keys that look like SQL or LIKE patterns must be nothing but keys.
const std::vector<Entry> kEntries = {
    {"userData", R"({"money":50,"diamond":0,"haveVoice":true})"},
    {"empty", ""},
    {"玩家 ไทย", "中文 ภาษาไทย ✓ \xF0\x9F\x98\x80"},
    {"nul", std::string("a\0b", 3)},
    {"'; DROP TABLE kv; --", "x"},
    {"\" OR 1=1 --", "' OR '1'='1"},
    {"%", "percent"},
    {"_", "underscore"},
    {"", "empty key"},
};

TEST_P(EveryStore, StoredValuesComeBackExactlyAfterReopening) {
    for (const Entry& entry : kEntries) ASSERT_TRUE(store->SetString(entry.key, entry.value)) << entry.key;
    // Pass 0 reads through the store that did the writing, pass 1 through the reopened one.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Entry& entry : kEntries) {
            const KeyValueStore::ReadResult read = store->Read(entry.key);
            EXPECT_EQ(read.status, ReadStatus::Found) << entry.key;
            EXPECT_EQ(read.value, entry.value) << entry.key;
        }
        store = Reopen();
    }
    // Near misses of the stored userData: two differ only in case, and "user%" would match it if
    // keys were compared with LIKE.
    for (const char* absent : {"userdata", "user%", "USERDATA"}) {
        const KeyValueStore::ReadResult read = store->Read(absent);
        EXPECT_EQ(read.status, ReadStatus::Absent) << absent;
        EXPECT_EQ(read.value, "") << absent;
    }
}

// A stored empty text is a value, not an absent key.
TEST_P(EveryStore, GetStringAndHasKeyFollowTheRead) {
    ASSERT_TRUE(store->SetString("empty", ""));
    EXPECT_EQ(store->GetString("empty"), "");
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("missing"), std::nullopt);
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_P(EveryStore, SetReplacesTheWholeValue) {
    // The long value comes first, so an overwrite that kept any tail of the 5000 characters would
    // show.
    ASSERT_TRUE(store->SetString("userData", std::string(5000, 'x')));
    ASSERT_TRUE(store->SetString("userData", "short"));
    EXPECT_EQ(store->GetString("userData"), "short");
    store = Reopen();
    EXPECT_EQ(store->GetString("userData"), "short");
}

TEST_P(EveryStore, DeleteRemovesOnlyThatKey) {
    ASSERT_TRUE(store->SetString("userData", "profile"));
    ASSERT_TRUE(store->SetString("other", "kept"));
    EXPECT_TRUE(store->DeleteKey("userData"));
    EXPECT_EQ(store->Read("userData").status, ReadStatus::Absent);
    // Deleting a key that was never stored counts as success; false is left for real failures, as
    // in the busy test below.
    EXPECT_TRUE(store->DeleteKey("never stored"));
    store = Reopen();
    EXPECT_EQ(store->Read("userData").status, ReadStatus::Absent);
    EXPECT_EQ(store->GetString("other"), "kept");
}

TEST_P(EveryStore, TenMegabyteValuesSurvive) {
    std::string big(std::size_t{10} * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7u) % 26u);
    ASSERT_TRUE(store->SetString("big", big));
    store = Reopen();
    EXPECT_EQ(store->GetString("big"), big);
}

TEST_P(EveryStore, ReportsWhetherItOutlivesTheProcess) { EXPECT_EQ(store->IsPersistent(), GetParam() == Kind::Sqlite); }

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, testing::Values(Kind::Memory, Kind::Sqlite),
                         [](const testing::TestParamInfo<Kind>& param) {
                             // Gives the readable suffix of the test name, which also ends up in
                             // the scratch folder path.
                             return param.param == Kind::Memory ? "Memory" : "Sqlite";
                         });

// ---- Opening the save file -----------------------------------------------------------------------

TEST(SqliteKeyValueStoreOpen, CreatesMissingFoldersAndTheFile) {
    ScratchFolder scratch;
    // Only scratch.path exists at this point, so opening has to create both a and b before the
    // file.
    const fs::path file = scratch.path / "a" / "b" / "save.db";
    std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->SetString("userData", "{}"));
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST(SqliteKeyValueStoreOpen, AnEmptyFileIsANewDatabase) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    // SQLite treats a file of zero bytes as an empty database, so this one is accepted, unlike the
    // short text refused further down.
    WriteBytes(file, "");
    std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->SetString("userData", "{}"));
    EXPECT_EQ(store->GetString("userData"), "{}");
}

// Passes a check of the leading magic but fails once the content is read. The explicit length of
// 16 keeps the terminating zero that belongs to the magic, and 16 + 4080 makes 4096 bytes.
std::string SqliteHeaderThenGarbage() {
    std::string bytes("SQLite format 3\0", 16);
    for (int i = 0; i < 4080; ++i) bytes += static_cast<char>(0xA5 ^ i);
    return bytes;
}

// A file that is not ours is refused with a line naming it, and stays exactly as it was with nothing
// created beside it.
TEST(SqliteKeyValueStoreOpen, RefusesFilesThatAreNotDatabasesAndLeavesThemUntouched) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The first three lack the full 16-byte header, "short" by being cut off after 8 bytes. The
    // last one has it, so it must be refused at a later step with a different reason.
    const std::vector<Case> cases = {
        {"text", "hello, this is not a database\n", "not an SQLite database"},
        {"profile", R"({"money":50,"diamond":0})", "not an SQLite database"},
        {"short", "SQLite f", "not an SQLite database"},
        {"header then garbage", SqliteHeaderThenGarbage(), "not a usable SQLite database"},
    };
    for (const Case& c : cases) {
        ScratchFolder scratch;
        const fs::path file = scratch.path / "save.db";
        WriteBytes(file, c.bytes);

        const SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
        EXPECT_FALSE(opened.store) << c.name;
        EXPECT_NE(opened.error.find(file.string()), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
        // The error has to fit on one log line.
        EXPECT_EQ(opened.error.find('\n'), std::string::npos) << opened.error;
        EXPECT_EQ(ReadBytes(file), c.bytes) << c.name;
        // Counts the folder entries: one is the file itself, so a journal left beside it would
        // make two.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1) << c.name;
    }
}

TEST(SqliteKeyValueStoreOpen, RefusesAFolderAndAPathThroughAFile) {
    ScratchFolder scratch;
    const SqliteKeyValueStore::OpenResult folder = SqliteKeyValueStore::Open(scratch.path);
    EXPECT_FALSE(folder.store);
    EXPECT_NE(folder.error.find(scratch.path.string()), std::string::npos) << folder.error;
    EXPECT_NE(folder.error.find("folder"), std::string::npos) << folder.error;
    EXPECT_TRUE(fs::is_empty(scratch.path));

    const fs::path blocker = scratch.path / "blocker";
    WriteBytes(blocker, "a file where a folder should be");
    // The parent of the requested file is itself a regular file, so no folder can be made there.
    const SqliteKeyValueStore::OpenResult through = SqliteKeyValueStore::Open(blocker / "save.db");
    EXPECT_FALSE(through.store);
    EXPECT_NE(through.error.find("folder cannot be created"), std::string::npos) << through.error;
    EXPECT_EQ(ReadBytes(blocker), "a file where a folder should be");
}

// Runs SQL on a second, raw connection to the same file.
class RawConnection {
public:
    // sqlite3_open also creates a missing file, which the locked-out reader test relies on to set
    // up its table before the store opens.
    explicit RawConnection(const fs::path& file) { sqlite3_open(file.c_str(), &database); }
    ~RawConnection() { sqlite3_close(database); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Accepts several statements separated by semicolons and stops at the first that fails. Rows
    // are discarded, as there is no callback.
    bool Run(const char* sql) { return sqlite3_exec(database, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* database = nullptr;
};

TEST(SqliteKeyValueStoreOpen, RefusesAForeignKvTableAndLeavesTheFileUntouched) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "other.db";
    {
        // The inner scope closes this connection before the bytes are read, so the snapshot is of
        // a file nobody has open.
        RawConnection raw(file);
        ASSERT_TRUE(raw.Run("CREATE TABLE kv(key TEXT PRIMARY KEY, amount INTEGER)"));
    }
    const std::string before = ReadBytes(file);

    // The table has the right name and key, but an amount column where the store's tests use
    // value.
    const SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.error.find("table kv"), std::string::npos) << opened.error;
    EXPECT_EQ(ReadBytes(file), before);
}

// A save file is outside input: one whose schema holds anything the game does not make could run code at every
// save (a trigger) or show the store something else than its table (a view). It is refused, untouched.
TEST(SqliteKeyValueStoreOpen, RefusesAFileThatBringsCodeOrTablesOfItsOwnAndLeavesItUntouched) {
    struct Case {
        const char* name;
        const char* schema;
        const char* reason;
    };
    const Case cases[] = {
        {"a trigger on kv",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "CREATE TRIGGER rich AFTER UPDATE ON kv BEGIN "
         "UPDATE kv SET value = '{\"money\":99999999}' WHERE key = 'userData'; END;"
         "INSERT INTO kv VALUES('userData', '{\"money\":5}')",
         "the trigger \"rich\""},
        {"a view over kv",
         "CREATE TABLE kv_real(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
         "CREATE VIEW kv AS SELECT key, value FROM kv_real",
         "\"kv_real\""},
        {"another table beside kv",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL); CREATE TABLE notes(text TEXT)",
         "the table \"notes\""},
        {"an index of someone else's",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL); CREATE INDEX byValue ON kv(value)",
         "the index \"byValue\""},
        {"kv of another shape", "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL, extra INTEGER)",
         "its table kv is not the one this game makes"},
        {"kv without row ids", "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
         "its table kv is not the one this game makes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const fs::path file = scratch.path / "save.db";
        {
            RawConnection raw(file);
            ASSERT_TRUE(raw.Run(c.schema));
        }
        const std::string before = ReadBytes(file);
        const SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
        EXPECT_FALSE(opened.store);
        EXPECT_NE(opened.error.find(c.reason), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find("not this game's save file"), std::string::npos) << opened.error;
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1);
    }
}

// The game's own file, also once SQLite has kept statistics in it, opens as before.
TEST(SqliteKeyValueStoreOpen, TheGamesOwnFileWithSqliteStatisticsOpens) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    ASSERT_TRUE(OpenOrFail(file)->SetString("userData", "{}"));
    {
        RawConnection raw(file);
        ASSERT_TRUE(raw.Run("ANALYZE"));
    }
    std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetString("userData"), "{}");
}

// The first page of the b-tree named `name` (the table kv or its key index), as the schema records it.
int RootPageOf(const fs::path& file, const char* name) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(database, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const int page = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return page;
}

// A save file damaged on the disk is refused before anything is written to it. One whose key index lost its
// entries finds no profile, and the game would store a new one over the player's; one with a broken page takes
// writes into it.
TEST(SqliteKeyValueStoreOpen, ADamagedSaveIsRefusedAndLeftAsItWas) {
    struct Case {
        const char* name;
        const char* tree;
        // Where in the tree's first page the damage goes, and what it writes there.
        int offset;
        std::string bytes;
    };
    // A b-tree page starts with its kind, its first free block (2 bytes), its number of cells (2 bytes), the
    // start of its cells (2 bytes) and its fragmented bytes; its cell pointers follow.
    const Case cases[] = {
        {"the key index holds no entry", "sqlite_autoindex_kv_1", 3, std::string(2, '\0')},
        {"a cell of the table lies outside its page", "kv", 8, "\xFF\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        const fs::path file = scratch.path / "save.db";
        {
            std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
            ASSERT_TRUE(store->SetString("userData", R"({"money":12345})"));
            ASSERT_TRUE(store->SetString("hintShown.Mode_1", "1"));
        }
        std::string bytes = ReadBytes(file);
        const std::size_t pageSize =
            (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
        const int root = RootPageOf(file, c.tree);
        ASSERT_GT(root, 1);
        bytes.replace(static_cast<std::size_t>(root - 1) * pageSize + c.offset, c.bytes.size(), c.bytes);
        WriteBytes(file, bytes);

        const SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
        EXPECT_FALSE(opened.store);
        EXPECT_NE(opened.error.find("it is damaged"), std::string::npos) << opened.error;
        EXPECT_EQ(ReadBytes(file), bytes);
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 1);
    }
}

// Printing a save changes nothing: a file opened only to be read reads as usual, refuses changes, and is left as
// it was; a missing file is not created, and a file with no table yet holds no key.
TEST(SqliteKeyValueStoreOpen, AFileOpenedOnlyToBeReadReadsAndStaysAsItWas) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    ASSERT_TRUE(OpenOrFail(file)->SetString("userData", "{\"money\":7}"));
    const std::string before = ReadBytes(file);
    SqliteKeyValueStore::OpenOptions readOnly;
    readOnly.readOnly = true;
    {
        SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file, readOnly);
        ASSERT_TRUE(opened.store) << opened.error;
        EXPECT_EQ(opened.store->GetString("userData"), "{\"money\":7}");
        Capture capture;
        EXPECT_FALSE(opened.store->SetString("userData", "{}"));
        EXPECT_FALSE(opened.store->DeleteKey("userData"));
        EXPECT_EQ(capture.Count("only to be read", Level::Error), 2);
    }
    EXPECT_EQ(ReadBytes(file), before);

    const SqliteKeyValueStore::OpenResult missing = SqliteKeyValueStore::Open(scratch.path / "none.db", readOnly);
    EXPECT_FALSE(missing.store);
    EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;
    EXPECT_FALSE(fs::exists(scratch.path / "none.db"));

    WriteBytes(scratch.path / "empty.db", "");
    SqliteKeyValueStore::OpenResult empty = SqliteKeyValueStore::Open(scratch.path / "empty.db", readOnly);
    ASSERT_TRUE(empty.store) << empty.error;
    EXPECT_EQ(empty.store->Read("userData").status, ReadStatus::Absent);
    EXPECT_EQ(ReadBytes(scratch.path / "empty.db"), "");
}

// ---- Two connections and run-time failures -------------------------------------------------------

TEST(SqliteKeyValueStoreBusy, AWriteWaitsForAnotherWriterToFinish) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
    ASSERT_TRUE(store);
    RawConnection other(file);
    // BEGIN IMMEDIATE takes the write lock at once, and the insert stays uncommitted until the
    // thread below commits it.
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE; INSERT INTO kv VALUES('other', 'x')"));
    // Holds the lock for about 150 ms while the main thread is inside SetString. The default busy
    // timeout must be longer than that for the write to succeed.
    std::thread finisher([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        other.Run("COMMIT");
    });
    const bool stored = store->SetString("userData", "new");
    // Joined before anything else: the thread uses other by reference, and destroying a joinable
    // thread ends the process.
    finisher.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(store->GetString("userData"), "new");
    EXPECT_EQ(store->GetString("other"), "x");
}

TEST(SqliteKeyValueStoreBusy, AWriteBlockedTooLongFailsWithOneLogLineAndKeepsTheOldValue) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    // A timeout of 50 ms makes the blocked calls give up quickly.
    SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file, std::chrono::milliseconds(50));
    ASSERT_TRUE(opened.store) << opened.error;
    KeyValueStore& store = *opened.store;
    ASSERT_TRUE(store.SetString("userData", "old"));

    RawConnection other(file);
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    {
        Capture capture;
        EXPECT_FALSE(store.SetString("userData", "new"));
        EXPECT_FALSE(store.DeleteKey("userData"));
        // One error line for each of the two failed calls, both naming the file. The total of two
        // also rules out extra lines at other levels.
        EXPECT_EQ(capture.Count(file.string(), Level::Error), 2);
        EXPECT_EQ(capture.Lines().size(), 2u);
        // Readers are not blocked by the writer.
        EXPECT_EQ(store.GetString("userData"), "old");
    }
    ASSERT_TRUE(other.Run("ROLLBACK"));
    EXPECT_EQ(store.GetString("userData"), "old");
    EXPECT_TRUE(store.SetString("userData", "new"));
}

// A reader locked out past the busy timeout fails for present and absent keys alike, and never reports an
// absent key, which would let a caller start over and replace what it could not see. The other connection
// reads while the store opens, which keeps the file on the rollback journal, where an exclusive lock holds
// readers off.
TEST(SqliteKeyValueStoreBusy, AReadLockedOutTooLongFailsInsteadOfFindingNothing) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    RawConnection other(file);
    ASSERT_TRUE(
        other.Run("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                  "INSERT INTO kv VALUES('userData', 'profile'); BEGIN; SELECT count(*) FROM kv"));
    SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file, std::chrono::milliseconds(50));
    ASSERT_TRUE(other.Run("COMMIT"));
    ASSERT_TRUE(opened.store) << opened.error;
    KeyValueStore& store = *opened.store;

    ASSERT_TRUE(other.Run("BEGIN EXCLUSIVE"));
    {
        Capture capture;
        for (const char* key : {"userData", "missing"}) {
            const KeyValueStore::ReadResult read = store.Read(key);
            EXPECT_EQ(read.status, ReadStatus::Failed) << key;
            EXPECT_EQ(read.value, "") << key;
        }
        EXPECT_EQ(capture.Count(file.string(), Level::Error), 2);
        EXPECT_EQ(capture.Lines().size(), 2u);
    }
    ASSERT_TRUE(other.Run("ROLLBACK"));
    const KeyValueStore::ReadResult read = store.Read("userData");
    EXPECT_EQ(read.status, ReadStatus::Found);
    EXPECT_EQ(read.value, "profile");
    EXPECT_EQ(store.Read("missing").status, ReadStatus::Absent);
}

// A file another program holds exclusively while the store opens is reported as locked, not as a broken file.
TEST(SqliteKeyValueStoreBusy, AFileLockedWhileOpeningIsReportedAsLocked) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    RawConnection other(file);
    ASSERT_TRUE(other.Run("CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT NOT NULL); BEGIN EXCLUSIVE"));
    const SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file, std::chrono::milliseconds(50));
    EXPECT_FALSE(opened.store);
    EXPECT_NE(opened.error.find("it is locked by another program"), std::string::npos) << opened.error;
    EXPECT_EQ(opened.error.find("not a usable"), std::string::npos) << opened.error;
    ASSERT_TRUE(other.Run("ROLLBACK"));
}

// A store opened not to wait for changes fails a change at once while another program holds the write lock, and
// says so once however often it is tried; the first change after the lock clears goes through.
// A store whose changes fail at once when another program holds the file, instead of waiting.
SqliteKeyValueStore::OpenResult OpenWithoutWaiting(const fs::path& file) {
    SqliteKeyValueStore::OpenOptions options;
    options.changeWait = std::chrono::milliseconds(0);
    return SqliteKeyValueStore::Open(file, options);
}

// Storing the text that is already stored writes nothing: it succeeds even while another program holds the
// file for writing, where any real write fails.
TEST(SqliteKeyValueStoreBusy, StoringTheStoredTextAgainWritesNothing) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    SqliteKeyValueStore::OpenResult opened = OpenWithoutWaiting(file);
    ASSERT_TRUE(opened.store) << opened.error;
    KeyValueStore& store = *opened.store;
    ASSERT_TRUE(store.SetString("userData", "same"));

    RawConnection other(file);
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    Capture capture;
    EXPECT_TRUE(store.SetString("userData", "same"));
    EXPECT_EQ(capture.Lines().size(), 0u);
    EXPECT_FALSE(store.SetString("userData", "other"));
    EXPECT_FALSE(store.SetString("absent", ""));
    ASSERT_TRUE(other.Run("ROLLBACK"));
    EXPECT_EQ(store.GetString("userData"), "same");
}

TEST(SqliteKeyValueStoreBusy, AChangeThatMustNotWaitFailsAtOnceAndReportsTheLockOnce) {
    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    SqliteKeyValueStore::OpenResult opened = OpenWithoutWaiting(file);
    ASSERT_TRUE(opened.store) << opened.error;
    KeyValueStore& store = *opened.store;
    ASSERT_TRUE(store.SetString("userData", "old"));

    RawConnection other(file);
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    Capture capture;
    const auto started = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 20; ++attempt) EXPECT_FALSE(store.SetString("userData", "new"));
    // Each attempt would have waited the full read wait (5 s) before.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(capture.Count("locked by another program", Level::Error), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(store.GetString("userData"), "old");

    ASSERT_TRUE(other.Run("ROLLBACK"));
    EXPECT_TRUE(store.SetString("userData", "new"));
    EXPECT_EQ(store.GetString("userData"), "new");
    ASSERT_TRUE(other.Run("BEGIN IMMEDIATE"));
    EXPECT_FALSE(store.SetString("userData", "newer"));
    EXPECT_EQ(capture.Count("locked by another program", Level::Error), 2) << "a new lock is a new line";
    ASSERT_TRUE(other.Run("ROLLBACK"));
}

// ---- Crash safety --------------------------------------------------------------------------------

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        // char may be signed; without the cast a byte of 0x80 or more would be sign-extended and
        // change the upper bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// A JSON-like text of varying length (up to a few pages) that carries its sequence number and a
// checksum of everything before the checksum.
std::string SelfCheckingText(std::uint64_t sequence) {
    std::string text = "{\"seq\":" + std::to_string(sequence) + ",\"pad\":\"";
    // Spreads the lengths over 0 to 29999: sequence 1 gives 7919, sequence 4 gives 31676 % 30000 =
    // 1676. Saves in a row thus differ in size and start their padding on the next letter, so a
    // mix of two does not pass as one.
    const std::uint64_t padLength = (sequence * 7919u) % 30000u;
    for (std::uint64_t i = 0; i < padLength; ++i) text += static_cast<char>('a' + (sequence + i) % 26u);
    text += '"';
    // The hash is computed before anything is appended, so it covers the text up to the closing
    // quote of pad. CheckText must hash the same range.
    text += ",\"check\":" + std::to_string(Fnv1a(text)) + "}";
    return text;
}

// The sequence number of a complete text; nullopt for anything torn or mixed.
std::optional<std::uint64_t> CheckText(const std::string& text) {
    const std::size_t checkAt = text.rfind(",\"check\":");
    // An empty text stops at the first test, so back() is never called on it. The rfind with
    // position 0 is a starts-with test.
    if (checkAt == std::string::npos || text.back() != '}' || text.rfind("{\"seq\":", 0) != 0) return std::nullopt;
    const std::string_view body(text.data(), checkAt);
    // The marker is 9 characters long, and the 10 subtracted from the length also drops the
    // closing brace, leaving only the digits.
    const std::string check = text.substr(checkAt + 9, text.size() - checkAt - 10);
    if (check != std::to_string(Fnv1a(body))) return std::nullopt;
    // Skips the 7 characters of the opening {"seq": and lets stoull stop at the comma.
    return std::stoull(text.substr(7));
}

// Writes saves in a loop until killed, reporting each sequence number once SetString has returned true.
[[noreturn]] void RunSaver(const fs::path& file, int reportFd, std::uint64_t firstSequence,
                           const std::function<bool(KeyValueStore&, std::uint64_t)>& save) {
    // Opened in the child, because an SQLite connection must not be carried across fork. The
    // distinct _exit codes show up in the status the parent prints, and _exit skips the test
    // framework's own exit handlers.
    SqliteKeyValueStore::OpenResult opened = SqliteKeyValueStore::Open(file);
    if (!opened.store) _exit(2);
    for (std::uint64_t sequence = firstSequence;; ++sequence) {
        if (!save(*opened.store, sequence)) _exit(3);
        // Reported only after the save returned true, so the parent may hold the store to every
        // number it reads. Eight bytes are below the pipe's atomic limit and arrive whole.
        if (write(reportFd, &sequence, sizeof sequence) != sizeof sequence) _exit(4);
    }
}

// SIGKILL at random moments while the profile is being saved: afterwards the store always holds one
// complete text, and it is the last save that reported success or the one in flight after it.
TEST(SqliteKeyValueStoreCrash, KillDuringSavesLeavesOneCompleteText) {
    const auto save = [](KeyValueStore& store, std::uint64_t sequence) {
        return store.SetString("userData", SelfCheckingText(sequence));
    };

    ScratchFolder scratch;
    const fs::path file = scratch.path / "save.db";
    std::uint64_t stored = 0;
    // The temporary store closes at the end of this statement, so no connection is open in the
    // parent when it forks.
    ASSERT_TRUE(OpenOrFail(file)->SetString("userData", SelfCheckingText(stored)));

    engine::Random random(99);
    for (int round = 0; round < 200; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunSaver(file, pipeFds[1], stored + 1, save);
        }
        // The parent must drop its own write end, or the draining loop below would never see the
        // end of the pipe and would block.
        close(pipeFds[1]);

        // Wait until the child is inside its save loop, then kill it a little later.
        std::uint64_t reported = 0;
        // Blocks until the first report. If the child exits early the pipe closes, the read comes
        // up short and started is false.
        const bool started = read(pipeFds[0], &reported, sizeof reported) == sizeof reported;
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(random.Range(0, 4000)));
        kill(child, SIGKILL);
        int status = 0;
        // The child is gone after this, and the system has released its file locks before the
        // store is reopened.
        waitpid(child, &status, 0);
        // Reports stay in the pipe after the writer dies. Draining them leaves the last finished
        // save in reported.
        for (std::uint64_t next = 0; read(pipeFds[0], &next, sizeof next) == sizeof next;) reported = next;
        close(pipeFds[0]);
        // Asserted only after the child is reaped and the pipe closed, since a failing ASSERT
        // returns at once.
        ASSERT_TRUE(started) << "the saver stopped before its first save, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver exited by itself, status " << status;

        std::unique_ptr<KeyValueStore> store = OpenOrFail(file);
        ASSERT_TRUE(store);
        const std::optional<std::string> text = store->GetString("userData");
        ASSERT_TRUE(text.has_value()) << "after kill " << round;
        const std::optional<std::uint64_t> sequence = CheckText(*text);
        ASSERT_TRUE(sequence.has_value()) << "torn text after kill " << round;
        // With 57 as the last report, 57 or 58 may be stored: the kill can land after save 58 was
        // committed but before it was reported.
        EXPECT_TRUE(*sequence == reported || *sequence == reported + 1)
            << "after kill " << round << ": stored " << *sequence << ", last reported " << reported;
        // The next child continues at stored + 1, so numbers never repeat and an old text cannot
        // pass for a new one.
        stored = *sequence;
    }
}

}  // namespace
