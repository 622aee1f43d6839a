/*
 * Exercises what happens to a stored profile when loading or saving it goes wrong: damaged text, a
 * refused copy, a failed read, a killed process and a locked save file. The tests put text under
 * "userData", start a User_Ctrl on that store, change the profile through its methods and then
 * look at what the store holds and what was logged. Text that loads with faults must reach
 * "userData.unreadable" before "userData" is overwritten. The early tests use RecordingStore to
 * see the order of writes and to cause failures, while those on killing, BLOBs and locks use real
 * SQLite files.
 */
#include "player/User_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "player/Formula_Data.h"
#include "player/ProfileJson.h"
#include "tests/player/ProfileTestSupport.h"
#include "tests/support/TestWorld.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace {

using engine::Debug::Capture;
using engine::Debug::Level;
using profile_test::RecordingStore;

// The key that receives the text which did not load completely. It is written before the first
// save replaces "userData".
constexpr char kUnreadable[] = "userData.unreadable";

// The store is registered before Init, because Init loads the profile from the world's store.
// Whatever a test wants loaded must therefore be in the store before this call.
User_Ctrl& StartOn(test::TestWorld& world, engine::KeyValueStore& store) {
    world.world().SetService<engine::KeyValueStore>(&store);
    User_Ctrl* user = world.world().CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
    user->Init();
    return *user;
}

// Builds an expected profile from the defaults plus a few changes. The parameter is a plain
// function pointer, so a lambda passed here cannot capture anything.
UserData Defaults(void (*change)(UserData&)) {
    UserData data;
    change(data);
    return data;
}

// One stored text and the profile it must load as. `isFirstPlay` is true where the text gives no
// record at all, and false where an object was read but some of its fields had to be corrected.
struct BadSave {
    // Shown by SCOPED_TRACE, so a failure names its case without printing a text of 10 MB.
    const char* name;
    // A std::string and not a C string, since some texts hold a NUL that must count as part of the
    // text.
    std::string text;
    bool isFirstPlay;
    UserData loaded;
};

// Follows each text through three stages: the load warns once and writes nothing, the first save
// makes the copy and then stores the profile, and the second save stores the profile alone.
TEST(SaveRobustnessTest, BadSavesLoadSafelyAndAreKeptAsideBeforeTheFirstSave) {
    const std::size_t tenMegabytes = std::size_t{10} * 1024 * 1024;
    // The two texts with a NUL give their length by hand, as a C string would end at the NUL: 11
    // characters of JSON, the NUL and 7 more make 19, and 11 plus a closing NUL make 12. The
    // readable first part must not be taken for a whole record.
    const BadSave cases[] = {
        {"not JSON", "money=50;diamond=3", true, UserData{}},
        {"an array", "[50,0,0]", true, UserData{}},
        {"cut short", "{\"money\":500,\"diam", true, UserData{}},
        {"white space only", " \n", true, UserData{}},
        {"wrong types", "{\"money\":\"500\",\"diamond\":7,\"gameLevel\":[3],\"haveVoice\":\"off\"}", false,
         Defaults([](UserData& d) { d.diamond = 7; })},
        {"negatives", "{\"money\":-500,\"diamond\":4,\"gameLevel\":-1,\"helmetLevel\":-100}", false,
         Defaults([](UserData& d) {
             // A negative amount becomes 0 and not the default of 50. The two negative levels also
             // end at 0, which is their default, so they need no line here.
             d.money = 0;
             d.diamond = 4;
         })},
        {"huge numbers", "{\"money\":2147483647,\"diamond\":99999999999,\"userLevel\":1e12,\"gameLevel\":8}", false,
         Defaults([](UserData& d) {
             // A number that is too large is lowered to its field's own limit: amounts stop at
             // kMaxAmount, and a level such as 1e12 stops at kMaxCount. The valid gameLevel beside
             // them loads unchanged.
             d.money = UserData::kMaxAmount;
             d.diamond = UserData::kMaxAmount;
             d.userLevel = UserData::kMaxCount;
             d.gameLevel = 8;
         })},
        {"a 10 MB text", "\"" + std::string(tenMegabytes, 'x') + "\"", true, UserData{}},
        {"a NUL inside", std::string("{\"money\":5}\0take me", 19), true, UserData{}},
        {"a NUL at the end", std::string("{\"money\":5}\0", 12), true, UserData{}},
        {"text after the record", "{\"money\":5} take me", true, UserData{}},
        {"10 MB of nesting", std::string(tenMegabytes, '['), true, UserData{}},
    };
    for (const BadSave& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is static and outlives the world of each case, so it is reset to keep one
        // case's answer from passing for the next one's.
        User_Ctrl::isFirstPlay = false;
        test::TestWorld world;
        RecordingStore store;
        store.SetString("userData", c.text);
        // Seeding the store is recorded as a write too. Clearing the list leaves just the writes
        // that User_Ctrl makes.
        store.writes.clear();
        // Capturing begins before the start, because the warning about the text is logged while it
        // loads.
        Capture capture;

        User_Ctrl& user = StartOn(world, store);
        EXPECT_EQ(User_Ctrl::isFirstPlay, c.isFirstPlay);
        EXPECT_EQ(user.userData, c.loaded);
        // Together these two counts allow a single warning, and it must be the one that names the
        // key of the copy.
        EXPECT_EQ(capture.Count("", Level::Warning), 1);
        EXPECT_EQ(capture.Count("userData.unreadable", Level::Warning), 1);
        // The lines stay short whatever the text's size.
        for (const engine::Debug::Line& line : capture.Lines()) EXPECT_LT(line.text.size(), 600u);
        EXPECT_TRUE(store.writes.empty());

        // Adding 0 changes no amount but still saves, so this is the first save and makes the
        // copy. The second call must not copy again.
        user.AddMoney(0, {}, false, "");
        user.AddMoney(1, {}, false, "");
        EXPECT_EQ(store.GetString(kUnreadable), c.text);
        EXPECT_EQ(store.GetString("userData"), ProfileJson::Write(user.userData));
        // The copy comes first, so a stop between the two writes still leaves the damaged text
        // under one of the keys.
        EXPECT_EQ(store.writes, (std::vector<std::string>{kUnreadable, "userData", "userData"}));
        EXPECT_EQ(capture.Count("", Level::Warning), 1);
    }
}

// Covers a copy left by an earlier run. An equal text needs no second write, while a different one
// is replaced, so the key holds the text that is about to be overwritten.
TEST(SaveRobustnessTest, AnEarlierCopyOfTheSameTextIsNotWrittenAgain) {
    const std::string damaged = "{\"money\":-1}";
    struct Case {
        const char* name;
        const char* earlierCopy;
        bool copied;
    };
    const Case cases[] = {
        {"the same text is kept already", "{\"money\":-1}", false},
        {"an older, different text gives way to this one", "{\"money\":-2}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestWorld world;
        RecordingStore store;
        store.SetString("userData", damaged);
        store.SetString(kUnreadable, c.earlierCopy);
        // Both seeded keys are dropped from the record, or the count of copies below would start
        // at 1.
        store.writes.clear();
        User_Ctrl& user = StartOn(world, store);
        // Save is called with nothing changed since the load, and it still has to settle the copy
        // before writing.
        user.Save();
        EXPECT_EQ(store.GetString(kUnreadable), damaged);
        EXPECT_EQ(std::count(store.writes.begin(), store.writes.end(), kUnreadable), c.copied ? 1 : 0);
        EXPECT_EQ(store.GetString("userData"), ProfileJson::Write(user.userData));
    }
}

// The order of copy and save is a condition and not just a sequence: if the copy fails, the save
// is held back as well.
TEST(SaveRobustnessTest, WhileTheCopyCannotBeMadeTheDamagedTextStaysInPlace) {
    const std::string damaged = "{\"money\":\"12\",\"gameLevel\":30}";
    test::TestWorld world;
    RecordingStore store;
    store.SetString("userData", damaged);
    // Only the copy's key is refused. The store would accept "userData", so it is User_Ctrl itself
    // that must hold back the save.
    store.failing.insert(kUnreadable);
    User_Ctrl& user = StartOn(world, store);
    // Started after the load, so the load's own warning is left out and the count below covers the
    // two failed saves.
    Capture capture;
    user.AddMoney(5, {}, false, "");
    user.AddMoney(5, {}, false, "");
    EXPECT_EQ(store.GetString("userData"), damaged);
    EXPECT_FALSE(user.IsSaving());
    EXPECT_EQ(capture.Count("", Level::Warning), 1);

    store.failing.clear();
    user.Save();
    EXPECT_EQ(store.GetString(kUnreadable), damaged);
    // The level of 30 was valid in the damaged text, so it was loaded, kept in memory during the
    // failures and stored once the copy succeeded.
    EXPECT_EQ(ProfileJson::Read(*store.GetString("userData")).record->gameLevel, 30);
    EXPECT_TRUE(user.IsSaving());
}

// A read error at start-up is not a missing profile: the run plays on a new one and never saves over the stored
// text, not even once the store reads again.
TEST(SaveRobustnessTest, AProfileThatCouldNotBeReadIsNeverSavedOver) {
    // Values unlike the defaults, so a new profile saved over this text could not be mistaken for
    // it.
    UserData saved;
    saved.money = 4321;
    saved.diamond = 12;
    saved.userLevel = 2;
    saved.gameLevel = 17;
    const std::string text = ProfileJson::Write(saved);
    User_Ctrl::isFirstPlay = false;
    test::TestWorld world;
    RecordingStore store;
    store.SetString("userData", text);
    store.writes.clear();
    // Set after the seeding, so the store really holds a good profile that the start cannot see.
    store.failReads = true;
    Capture capture;

    User_Ctrl& user = StartOn(world, store);
    // Reads work again before the first save is tried. The block on saving must come from the
    // failed load and not from a new look at the store.
    store.failReads = false;
    // A failed read says nothing about whether a profile exists, so it must not count as a first
    // play.
    EXPECT_FALSE(User_Ctrl::isFirstPlay);
    EXPECT_EQ(user.userData, UserData{});
    EXPECT_EQ(user.userForce, Formula_Data::GetUnitLevelDamage(0));
    EXPECT_FALSE(user.IsSaving());

    // Play goes on in memory: every call is accepted and the amount becomes 50 + 0 + 100 = 150,
    // yet none of these five calls may reach the store.
    EXPECT_TRUE(user.AddMoney(0, {}, false, ""));
    EXPECT_TRUE(user.AddMoney(100, {}, true, ""));
    user.ChangeExp(40);
    user.haveVoice(false);
    user.Save();
    EXPECT_EQ(user.userData.money, 150);
    EXPECT_EQ(store.GetString("userData"), text);
    EXPECT_TRUE(store.writes.empty());
    EXPECT_FALSE(user.IsSaving());
    EXPECT_EQ(capture.Count("could not be read", Level::Error), 1);
    EXPECT_EQ(capture.Count("", Level::Warning), 1);
}

// The profile the killed child stores with a given amount of money: every field follows from it, so a record that
// mixed two saves would show.
UserData Expected(int money) {
    // For 51 this gives diamond 51, experience 153, helmetLevel 12, gloveLevel 2, cityLevel 1,
    // haveVoice false and alreadRate true. The different divisors make neighbouring saves differ
    // in many fields. unlockItemIndex, haveShake and isDontBackToCity keep their defaults.
    UserData data;
    data.money = money;
    data.diamond = money % 1009;
    data.experience = money * 3 % 1000;
    data.userLevel = money % 97;
    data.helmetLevel = money % 13;
    data.gloveLevel = money % 7;
    data.gameLevel = money;
    data.cityLevel = money % 5;
    data.haveVoice = money % 2 == 0;
    data.alreadRate = money % 3 == 0;
    return data;
}

// Runs in the forked child until it is killed: saves a changing profile as fast as it can, and reports on
// `ready` once its first save has been committed. Exits on its own after a while if nobody kills it.
[[noreturn]] void SaveUntilKilled(const std::filesystem::path& file, int ready) {
    engine::Debug::SetConsoleLevel(Level::Error);
    auto opened = engine::SqliteKeyValueStore::Open(file);
    // _exit ends the child without running the exit handlers and destructors it inherited from the
    // test process. The codes 2, 3 and 4 tell the parent which step failed.
    if (!opened.store) _exit(2);
    test::TestWorld world;
    User_Ctrl& user = StartOn(world, *opened.store);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool reported = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Sets up the next record so that AddMoney completes it. From 50, the other fields are set
        // as for 51, money goes back to 50, and adding 1 makes the whole record match Expected(51)
        // as it is saved. Each turn thus makes one save, which is never of a half-changed profile.
        const int money = user.userData.money;
        user.userData = Expected(money + 1);
        user.userData.money = money;
        if (!user.AddMoney(1, {}, false, "") || !user.IsSaving()) _exit(3);
        if (!reported) {
            // One byte is sent once, after the first successful save, so the parent does not kill
            // a child that has stored nothing.
            reported = write(ready, "r", 1) == 1;
            if (!reported) _exit(4);
        }
    }
    _exit(0);
}

// Each child carries on from the profile its predecessor left in the same file, so the amount must
// rise across all 200 kills.
TEST(SaveRobustnessTest, KillingTheGameMidSaveAlwaysLeavesOneCompleteProfile) {
    profile_test::TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::filesystem::path file = folder / "save.db";
    // A fixed seed gives the same series of delays on every run, though where in a save each kill
    // lands still depends on timing.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    int lastMoney = UserData{}.money;

    // The counter hides the function of the same name, which is why the call below is written
    // ::kill.
    for (int kill = 0; kill < 200; ++kill) {
        SCOPED_TRACE(kill);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // The parent has no store open here, as `opened` below closes at the end of each turn. An
        // SQLite connection must not be carried across a fork.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveUntilKilled(file, ready[1]);
        }
        // With the parent's own write end closed, a child that dies early hangs up the pipe and
        // ends the poll at once instead of after 10 s. A hang-up also makes poll return 1, so the
        // exit status below has to tell the two apart.
        close(ready[1]);
        pollfd wait{ready[0], POLLIN, 0};
        const bool started = poll(&wait, 1, 10'000) == 1;
        close(ready[0]);
        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // The child is killed and collected before `started` is checked, so a failing check leaves
        // no child running.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the child never saved";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself with " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);

        // Opens the file as the next start of the game would, which is when SQLite discards a
        // transaction that the kill left unfinished.
        auto opened = engine::SqliteKeyValueStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        const std::optional<std::string> text = opened.store->GetString("userData");
        ASSERT_TRUE(text.has_value());
        const ProfileJson::ReadResult read = ProfileJson::Read(*text);
        ASSERT_TRUE(read.Complete()) << *text;
        // The expected record is computed from the stored amount, so any save may be the last one,
        // but a mixture of two does not match.
        EXPECT_EQ(*read.record, Expected(read.record->money));
        // Each child commits at least one save before it may be killed, and a commit is never undone.
        ASSERT_GT(read.record->money, lastMoney);
        lastMoney = read.record->money;
        EXPECT_FALSE(opened.store->HasKey(kUnreadable));
    }
}

// A profile stored as a BLOB with a NUL inside, as another program may leave it, is damaged text: it is kept whole
// under "userData.unreadable", not read up to the NUL and saved over.
TEST(SaveRobustnessTest, ABlobWithANulInsideIsKeptWholeBeforeTheFirstSave) {
    profile_test::TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::filesystem::path file = folder / "save.db";
    // Opening once creates the file and its table, and the temporary store closes at the end of
    // the statement. The plain connection below can then insert a row.
    ASSERT_TRUE(engine::SqliteKeyValueStore::Open(file).store);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        // {"money":5} NUL take me
        EXPECT_EQ(sqlite3_exec(raw, "INSERT INTO kv VALUES('userData', X'7B226D6F6E6579223A357D0074616B65206D65')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    engine::SqliteKeyValueStore::OpenResult opened = engine::SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    test::TestWorld world;
    User_Ctrl& user = StartOn(world, *opened.store);
    EXPECT_EQ(user.userData, UserData{});
    user.Save();
    EXPECT_EQ(opened.store->GetString(kUnreadable), std::string("{\"money\":5}\0take me", 19));
    EXPECT_EQ(opened.store->GetString("userData"), ProfileJson::Write(UserData{}));
}

// Another program holds the save file's write lock: no save waits for it, each later frame's try fails at once
// too, and once the lock clears the newest profile lands by itself, with no further change needed.
TEST(SaveRobustnessTest, ALockedSaveNeverHoldsUpAFrameAndTheNewestProfileLandsOnceTheLockClears) {
    profile_test::TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::filesystem::path file = folder / "save.db";
    engine::SqliteKeyValueStore::OpenOptions options;
    // Without a wait, a write that meets the lock fails at once.
    options.changeWait = std::chrono::milliseconds(0);
    engine::SqliteKeyValueStore::OpenResult opened = engine::SqliteKeyValueStore::Open(file, options);
    ASSERT_TRUE(opened.store) << opened.error;
    engine::KeyValueStore& store = *opened.store;
    test::TestWorld world;
    User_Ctrl& user = StartOn(world, store);
    user.Save();
    // This save made before the lock gives a known text to compare with while nothing can be
    // written.
    const std::string before = *store.GetString("userData");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock now, where a plain BEGIN would wait for the first write.
    // Others can still read, which the check of the stored text relies on.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    Capture capture;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(user.AddMoney(100, {}, true, ""));
    EXPECT_TRUE(user.AddDiamond(3, {}, true, ""));
    // Enough frames for several retries while the lock is held, so the counts below also show that
    // repeated failures log once.
    world.Step(User_Ctrl::kSaveRetryFrames * 4);
    EXPECT_TRUE(user.AddMoney(1, {}, true, ""));
    // A wait for the lock would take the store's read wait, 5 s, for each save.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(store.GetString("userData"), before);
    EXPECT_TRUE(user.SavePending());
    EXPECT_FALSE(user.IsSaving());
    EXPECT_EQ(capture.Count("locked by another program", Level::Error), 1);
    EXPECT_EQ(capture.Count("progress is not being saved", Level::Error), 1);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // One retry interval is enough for the waiting profile to be stored, without another call to
    // Save or a change.
    world.Step(User_Ctrl::kSaveRetryFrames);
    EXPECT_FALSE(user.SavePending());
    EXPECT_TRUE(user.IsSaving());
    const ProfileJson::ReadResult saved = ProfileJson::Read(*store.GetString("userData"));
    ASSERT_TRUE(saved.Complete());
    // The stored record holds the changes made on both sides of the failed retries: 50 + 100 + 1 =
    // 151.
    EXPECT_EQ(saved.record->money, UserData{}.money + 101);
    EXPECT_EQ(saved.record->diamond, 3);
}

}  // namespace
