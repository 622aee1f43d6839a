/*
 * Covers the player's profile while a game runs: starting with or without a stored one, changing
 * money and diamonds, gaining levels, switching settings, and saving to stores that work, forget
 * or fail. The fixture gives each test a world and a store in memory, and Start registers a store
 * before it creates and initialises the User_Ctrl. Stored results are compared as whole texts,
 * built from a new profile's text with some values replaced. Handlers, tuning and profile fields
 * are set directly on the object, so a test can reach a state without playing up to it.
 */
#include "player/User_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "engine/storage/SqliteKeyValueStore.h"
#include "player/Formula_Data.h"
#include "player/ProfileJson.h"
#include "tests/player/ProfileTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Debug::Capture;
using engine::Debug::Level;

// Used both as an extreme input and as the value at which an experience limit saturates.
constexpr int kIntMax = std::numeric_limits<int>::max();
// The starting point for the expected texts. NewProfileWith edits it in place, which keeps the key
// order and the absence of white space that a save produces.
constexpr char kNewProfileText[] =
    "{\"money\":50,\"diamond\":0,\"experience\":0,\"userLevel\":0,\"helmetLevel\":0,\"gloveLevel\":0,"
    "\"unlockItemIndex\":0,\"gameLevel\":0,\"cityLevel\":0,\"haveVoice\":true,\"haveShake\":true,"
    "\"alreadRate\":false,\"isDontBackToCity\":false}";

// The stored text of a new profile with some values changed, given as they are written ("57", "true").
std::string NewProfileWith(std::initializer_list<std::pair<std::string, std::string>> changes) {
    std::string text = kNewProfileText;
    for (const auto& [key, value] : changes) {
        // The quotes and the colon are part of the search, so a key matches as a whole and not as
        // a piece of a longer one.
        const std::string field = "\"" + key + "\":";
        const std::size_t at = text.find(field);
        EXPECT_NE(at, std::string::npos) << key;
        // The failed expectation does not leave the function, so the loop has to skip the key
        // itself before the position is used.
        if (at == std::string::npos) continue;
        const std::size_t from = at + field.size();
        // The old value runs up to the next comma or closing brace. For {"money", "57"} the 50
        // between the colon and the comma is replaced. This holds for numbers and switches, but
        // not for a value with a comma or brace inside.
        text.replace(from, text.find_first_of(",}", from) - from, value);
    }
    return text;
}

// A world with one User_Ctrl, its store given as the world's service (none when null).
class UserCtrlTest : public ::testing::Test {
protected:
    // The flag is static, so an earlier test's first play would otherwise still be set here.
    void SetUp() override { User_Ctrl::isFirstPlay = false; }

    // The service is set before the component exists and Init runs, as the profile is loaded from
    // it. It may be called more than once in a test, and each call adds another User_Ctrl to the
    // same world.
    User_Ctrl& Start(engine::KeyValueStore* service) {
        if (service) world.world().SetService<engine::KeyValueStore>(service);
        User_Ctrl* user = world.world().CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
        user->Init();
        return *user;
    }
    User_Ctrl& StartWith(const std::string& stored) {
        store.SetString("userData", stored);
        return Start(&store);
    }
    // Reads the fixture's own store, so tests that start on another store have to ask that one
    // instead.
    std::optional<std::string> Stored() { return store.GetString("userData"); }

    test::TestWorld world;
    engine::MemoryKeyValueStore store;
};

// The static pointer must not outlast its object, or later code would reach a destroyed component.
TEST_F(UserCtrlTest, InstanceIsSetOnWakeAndClearedOnDestroy) {
    User_Ctrl& user = Start(&store);
    EXPECT_EQ(User_Ctrl::instance, &user);
    world.world().Destroy(user.node());
    EXPECT_EQ(User_Ctrl::instance, nullptr);
}

TEST_F(UserCtrlTest, FirstStartGivesDefaultsStoresNothingUntilTheFirstChange) {
    // In place before the start, since the notice about a store that forgets is logged while
    // User_Ctrl starts.
    Capture capture;
    User_Ctrl& user = Start(&store);
    EXPECT_TRUE(User_Ctrl::isFirstPlay);
    EXPECT_EQ(user.userData, UserData{});
    EXPECT_TRUE(user.haveVoice());
    EXPECT_TRUE(user.haveShake());
    EXPECT_EQ(user.userForce, 40) << "no outfit level: ceil(0.7 x 0) x 36 + 40";
    // Starting alone stores nothing.
    EXPECT_FALSE(Stored().has_value());
    EXPECT_EQ(capture.Count("", Level::Warning), 1);  // only that the memory store forgets on exit

    // The start-up's return to the menu adds 0 to refresh the displays, which stores the new profile.
    EXPECT_TRUE(user.AddMoney(0, {}, false, ""));
    EXPECT_EQ(Stored(), kNewProfileText);
    EXPECT_FALSE(store.HasKey("userData.unreadable"));
}

// The force is worked out from the loaded levels during the start, with no change or save needed
// first.
TEST_F(UserCtrlTest, StoredProfileLoadsAndSetsTheFightersForce) {
    UserData saved;
    saved.money = 900;
    saved.userLevel = 1;
    saved.helmetLevel = 1;
    saved.gloveLevel = 1;
    saved.haveShake = false;
    User_Ctrl& user = StartWith(NewProfileWith(
        {{"money", "900"}, {"userLevel", "1"}, {"helmetLevel", "1"}, {"gloveLevel", "1"}, {"haveShake", "false"}}));
    EXPECT_FALSE(User_Ctrl::isFirstPlay);
    EXPECT_EQ(user.userData, saved);
    EXPECT_EQ(user.allLevel(), 3);
    // The three levels add up to 3, and the formula takes the square: ceil(0.7 x 9) = 7, and 7 x
    // 36 + 40 = 292.
    EXPECT_EQ(user.userForce, 292);
    EXPECT_FALSE(user.haveShake());
}

// Differences in layout, missing fields and unknown keys are not damage, so they cause neither a
// warning nor a copy.
TEST_F(UserCtrlTest, ReadableVariantsLoadWithoutComplaintAndAreNotCopied) {
    const char* const texts[] = {
        "{\"money\":70,\"diamond\":3,\"experience\":0,\"userLevel\":0,\"helmetLevel\":0,\"gloveLevel\":0,"
        "\"unlockItemIndex\":0,\"gameLevel\":4,\"haveVoice\":true,\"haveShake\":true,\"alreadRate\":false,"
        "\"isDontBackToCity\":false}",
        "{\"money\":70,\"diamond\":3,\"gameLevel\":4,\"cityLevel\":0,\"extra\":\"ignored\"}",
        "{ \"gameLevel\" : 4 , \"diamond\" : 3 , \"money\" : 70 }",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Each text gets a world and store of its own, so that a profile saved for one text is not
        // what the next one loads.
        test::TestWorld local;
        engine::MemoryKeyValueStore memory;
        memory.SetString("userData", text);
        local.world().SetService<engine::KeyValueStore>(&memory);
        User_Ctrl::isFirstPlay = false;
        Capture capture;
        User_Ctrl* user = local.world().CreateNode("User_Ctrl")->AddComponent<User_Ctrl>();
        user->Init();
        EXPECT_FALSE(User_Ctrl::isFirstPlay);
        EXPECT_EQ(user->userData.money, 70);
        EXPECT_EQ(user->userData.diamond, 3);
        EXPECT_EQ(user->userData.gameLevel, 4);
        EXPECT_EQ(user->userData.cityLevel, 0);
        user->Save();
        EXPECT_FALSE(memory.HasKey("userData.unreadable"));
        // The save writes the full standard form: a missing field appears with its default, and
        // the unknown key is gone.
        EXPECT_EQ(memory.GetString("userData"),
                  NewProfileWith({{"money", "70"}, {"diamond", "3"}, {"gameLevel", "4"}}));
        EXPECT_EQ(capture.Count("userData", Level::Warning), 0);
    }
}

// Money and diamonds follow the same rules; each case runs on both.
struct AmountCase {
    // `start` is put into the balance, `value` is added, and `result` and `after` are the expected
    // answer and balance. A refused change leaves the balance at `start`.
    const char* name;
    int start;
    int value;
    bool result;
    int after;
};

// Pointers to the members that differ between the two currencies, so one test body can run on
// either. They are applied to an object with .* when used.
struct Currency {
    const char* name;
    int UserData::*field;
    bool (User_Ctrl::*add)(int, const VoidEvent&, bool, const std::string&);
    BoolEvent User_Ctrl::*changed;
    StringsEvent User_Ctrl::*unchanged;
};

const Currency kCurrencies[] = {
    {"money", &UserData::money, &User_Ctrl::AddMoney, &User_Ctrl::changedMoneyEvent, &User_Ctrl::unchangedMoneyEvent},
    {"diamond", &UserData::diamond, &User_Ctrl::AddDiamond, &User_Ctrl::changedDiamondEvent,
     &User_Ctrl::unchangedDiamondEvent},
};

// A change is either refused whole, when it would go below zero, or accepted and cut off at the
// cap. An amount lost to the cap still counts as success.
TEST_F(UserCtrlTest, AmountsRefuseGoingBelowZeroAndClampAtTheCap) {
    // For example, 99,999,994 + 10 = 100,000,004 is stored as 99,999,999. Adding the largest int
    // to the cap gives a sum that no int can hold, so the limit has to be applied without forming
    // that sum as an int.
    const AmountCase cases[] = {
        {"a price above the balance is refused whole", 50, -60, false, 50},
        {"paying everything leaves 0", 50, -50, true, 0},
        {"adding 0 succeeds", 50, 0, true, 50},
        {"a reward near the cap stops at the cap", 99'999'994, 10, true, 99'999'999},
        {"the largest reward does not wrap", 99'999'999, kIntMax, true, 99'999'999},
        {"the most negative change does not wrap", 10, std::numeric_limits<int>::min(), false, 10},
        {"an ordinary reward", 0, 105, true, 105},
    };
    User_Ctrl& user = Start(&store);
    for (const Currency& currency : kCurrencies) {
        for (const AmountCase& c : cases) {
            SCOPED_TRACE(std::string(currency.name) + ": " + c.name);
            // The start value is written straight into the profile, so no case depends on the
            // result of the one before.
            user.userData.*currency.field = c.start;
            EXPECT_EQ((user.*currency.add)(c.value, {}, false, ""), c.result);
            EXPECT_EQ(user.userData.*currency.field, c.after);
        }
    }
}

// A refused price must leave no trace except the signal that tells the player's display about it.
TEST_F(UserCtrlTest, RefusalRaisesOnlyTheUnchangedSignalAndStoresNothing) {
    User_Ctrl& user = Start(&store);
    for (const Currency& currency : kCurrencies) {
        SCOPED_TRACE(currency.name);
        // The key has to be absent at the start of each turn, so that finding it later would prove
        // a save.
        store.DeleteKey("userData");
        int changedCalls = 0;
        int changeEventCalls = 0;
        std::vector<std::pair<std::string, std::vector<std::string>>> unchanged;
        // The handlers refer to variables of this turn and stay set on the object, so this
        // currency must not be changed again after the turn ends.
        user.*currency.changed = [&](bool) { return ++changedCalls > 0; };
        user.*currency.unchanged = [&](const std::string& type, const std::vector<std::string>& signs) {
            unchanged.emplace_back(type, signs);
        };
        // 21 is one more than the balance of 20, the smallest price that has to be refused.
        user.userData.*currency.field = 20;
        EXPECT_FALSE((user.*currency.add)(
            -21, [&] { ++changeEventCalls; }, true, "upgrade"));
        ASSERT_EQ(unchanged.size(), 1u);
        EXPECT_EQ(unchanged[0].first, "upgrade");
        EXPECT_TRUE(unchanged[0].second.empty());
        EXPECT_EQ(changedCalls, 0);
        EXPECT_EQ(changeEventCalls, 0);
        EXPECT_FALSE(Stored().has_value());
    }
}

// The caller's callback comes before the signal, so handlers of the signal see whatever the
// callback has set up.
TEST_F(UserCtrlTest, ChangeRunsTheCallbackThenSignalsThePerformanceFlagAndSaves) {
    User_Ctrl& user = Start(&store);
    for (const Currency& currency : kCurrencies) {
        for (const bool isPerformance : {false, true}) {
            SCOPED_TRACE(std::string(currency.name) + (isPerformance ? " rolled" : " at once"));
            std::vector<std::string> order;
            std::vector<bool> flags;
            int unchangedCalls = 0;
            // New handlers are set in every turn, since the previous ones refer to lists that no
            // longer exist.
            user.*currency.changed = [&](bool flag) {
                order.push_back("changed");
                flags.push_back(flag);
                return true;
            };
            user.*currency.unchanged = [&](const std::string&, const std::vector<std::string>&) { ++unchangedCalls; };
            const int before = user.userData.*currency.field;
            EXPECT_TRUE((user.*currency.add)(
                7, [&] { order.push_back("changeEvent"); }, isPerformance, ""));
            EXPECT_EQ(order, (std::vector<std::string>{"changeEvent", "changed"}));
            EXPECT_EQ(flags, std::vector<bool>{isPerformance});
            EXPECT_EQ(unchangedCalls, 0);
            EXPECT_EQ(user.userData.*currency.field, before + 7);
            // Both amounts are compared because they build up over the turns: money goes from 50
            // to 57 and 64, and stays there while diamonds go to 7 and 14.
            EXPECT_EQ(Stored(), NewProfileWith({{"money", std::to_string(user.userData.money)},
                                                {"diamond", std::to_string(user.userData.diamond)}}));
        }
    }
}

// Neither the signals nor the callback are set here, so each must be checked before it is called,
// on success as well as on refusal.
TEST_F(UserCtrlTest, ChangesWithoutHandlersStillApply) {
    User_Ctrl& user = Start(&store);
    EXPECT_TRUE(user.AddMoney(5, {}, true, ""));
    EXPECT_FALSE(user.AddDiamond(-1, {}, true, ""));
    EXPECT_EQ(user.userData.money, 55);
    EXPECT_EQ(user.userData.diamond, 0);
}

// The limit is initExperience + experienceAdditive x (level + 1) + experiencePowerAdditive x
// level². With 50 for all three, level 3 gives 50 + 200 + 450 = 700.
TEST_F(UserCtrlTest, ExperienceCurveFollowsTheTuning) {
    struct Case {
        int level;
        int limit;
    };
    const Case cases[] = {
        {0, 100},
        {1, 200},
        {2, 400},
        {3, 700},
        {10, 5600},
        // 50 × 7000² is past the int range: the limit saturates instead of turning negative.
        {7000, kIntMax},
        {kIntMax, kIntMax},
    };
    User_Ctrl& user = Start(&store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(user.LevelExperienceLimit(c.level), c.limit);
    }
    // The current limit is the limit of the profile's own level, read at the time of the call.
    user.userData.userLevel = 3;
    EXPECT_EQ(user.currentExperienceLimit(), 700);

    // Three different values show which factor each belongs to. With equal ones, two of them could
    // be swapped without any case above noticing.
    user.initExperience = 10;
    user.experienceAdditive = 20;
    user.experiencePowerAdditive = 3;
    EXPECT_EQ(user.LevelExperienceLimit(4), 10 + 20 * 5 + 3 * 16);
}

// JudgeUpLevel only answers, while JudgeUpLevelAndUp also takes the step. From 250 the limit of
// 100 is paid, which leaves 150, and that is below the 200 needed at level 1.
TEST_F(UserCtrlTest, LevelUpTakesOneStepPerCallAndDoesNotSave) {
    User_Ctrl& user = Start(&store);
    user.userData.experience = 250;
    EXPECT_TRUE(user.JudgeUpLevel());
    EXPECT_TRUE(user.JudgeUpLevelAndUp());
    EXPECT_EQ(user.userData.userLevel, 1);
    EXPECT_EQ(user.userData.experience, 150);
    EXPECT_FALSE(user.JudgeUpLevel());
    EXPECT_FALSE(user.JudgeUpLevelAndUp());
    EXPECT_EQ(user.userData.userLevel, 1);
    EXPECT_EQ(user.userData.experience, 150);
    // Levelling changes the profile in memory, so a caller that wants it stored must save
    // afterwards.
    EXPECT_FALSE(Stored().has_value());
}

// Callers may loop until no step is left, so each call must use up experience or return false.
TEST_F(UserCtrlTest, RepeatedLevelUpsAlwaysEnd) {
    // `tuning` is used for all three parts of the curve, and `steps` is how many calls must
    // succeed before one is refused.
    struct Case {
        const char* name;
        int userLevel;
        int experience;
        int tuning;
        int steps;
        int levelAfter;
        int experienceAfter;
    };
    // The first case pays 100, 200, 400, 700, 1100 and 1600 out of 5000, which leaves 900, less
    // than the 2200 for level 6. At the largest level the experience is still spent though the
    // level cannot rise. A limit of 0 must refuse, as it would use nothing up and the loop would
    // not end.
    const Case cases[] = {
        {"an ordinary career", 0, 5000, 50, 6, 6, 900},
        {"a huge level saturates its limit", 7000, kIntMax, 50, 1, 7001, 0},
        {"the largest level stays put", kIntMax, kIntMax, 50, 1, kIntMax, 0},
        {"a curve of zeros lets nobody pass", 0, 1000, 0, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        User_Ctrl& user = Start(&store);
        user.initExperience = user.experienceAdditive = user.experiencePowerAdditive = c.tuning;
        user.userData.userLevel = c.userLevel;
        user.userData.experience = c.experience;
        // Bounded, so that a limit that never stops fails the test instead of hanging it.
        int steps = 0;
        while (steps <= c.steps && user.JudgeUpLevelAndUp()) ++steps;
        // The loop may go one step past the expected number, so a surplus step shows up here as a
        // count that is too high.
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(user.userData.userLevel, c.levelAfter);
        EXPECT_EQ(user.userData.experience, c.experienceAfter);
    }
}

// These setters save by themselves, so the stored text is read again after each one. haveVoice and
// haveShake read the switch when called without an argument and set it when given one.
TEST_F(UserCtrlTest, ExperienceAndSwitchesSaveWhenSet) {
    User_Ctrl& user = Start(&store);
    user.ChangeExp(123);
    EXPECT_EQ(ProfileJson::Read(*Stored()).record->experience, 123);
    user.haveVoice(false);
    EXPECT_FALSE(user.haveVoice());
    EXPECT_FALSE(ProfileJson::Read(*Stored()).record->haveVoice);
    user.haveShake(false);
    EXPECT_FALSE(user.haveShake());
    EXPECT_FALSE(ProfileJson::Read(*Stored()).record->haveShake);
}

// With no store the game must still be playable, and the warning must not come back with every
// change.
TEST_F(UserCtrlTest, WithoutAStoreTheProfileLivesInMemoryAndSaysSoOnce) {
    Capture capture;
    User_Ctrl& user = Start(nullptr);
    EXPECT_TRUE(User_Ctrl::isFirstPlay);
    EXPECT_FALSE(user.IsSaving());
    EXPECT_TRUE(user.AddMoney(10, {}, false, ""));
    user.haveVoice(false);
    EXPECT_EQ(user.userData.money, 60);
    EXPECT_EQ(capture.Count("will not be saved", Level::Warning), 1);
    EXPECT_EQ(capture.Count("", Level::Warning), 1);
}

// Saves do go into this store and can be read back during the run, yet IsSaving stays false
// because the store reports that it is not persistent.
TEST_F(UserCtrlTest, AStoreThatForgetsKeepsSavesForTheRunAndSaysSoOnce) {
    Capture capture;
    User_Ctrl& user = Start(&store);
    EXPECT_FALSE(user.IsSaving());
    user.AddMoney(1, {}, false, "");
    user.AddDiamond(2, {}, false, "");
    EXPECT_EQ(Stored(), NewProfileWith({{"money", "51"}, {"diamond", "2"}}));
    EXPECT_EQ(capture.Count("will not be saved", Level::Warning), 1);
    EXPECT_EQ(capture.Count("", Level::Warning), 1);
}

TEST_F(UserCtrlTest, FailingSavesLogOnceAndRecover) {
    // This store reports itself as persistent, so IsSaving begins as true and its later changes
    // come from the failed writes alone.
    profile_test::RecordingStore failing;
    User_Ctrl& user = Start(&failing);
    EXPECT_TRUE(user.IsSaving());
    failing.failAll = true;
    {
        // Opened after the start, so it counts just what the three failing saves log.
        Capture capture;
        EXPECT_TRUE(user.AddMoney(1, {}, false, ""));
        user.ChangeExp(5);
        user.haveVoice(false);
        EXPECT_EQ(capture.Count("", Level::Warning), 1);
        EXPECT_EQ(capture.Count("not being saved", Level::Error), 1);
        EXPECT_FALSE(user.IsSaving());
    }
    failing.failAll = false;
    // One successful save stores all three changes, as each save writes the whole profile and not
    // only the latest change.
    user.Save();
    EXPECT_TRUE(user.IsSaving());
    EXPECT_EQ(failing.GetString("userData"),
              NewProfileWith({{"money", "51"}, {"experience", "5"}, {"haveVoice", "false"}}));
}

TEST_F(UserCtrlTest, ProfileSurvivesARestartOnTheSaveFile) {
    profile_test::TempFolder folder;
    ASSERT_TRUE(folder.Made());
    const std::filesystem::path file = folder / "save.db";
    UserData played;
    {
        auto opened = engine::SqliteKeyValueStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        Capture capture;
        User_Ctrl& user = Start(opened.store.get());
        EXPECT_TRUE(User_Ctrl::isFirstPlay);
        EXPECT_TRUE(user.IsSaving());
        EXPECT_EQ(capture.Count("", Level::Warning), 0);
        user.AddMoney(1000, {}, true, "");
        user.AddDiamond(30, {}, true, "");
        // Writing to the fields directly saves nothing. These three reach the file through
        // haveShake(false), which saves the whole profile.
        user.userData.userLevel = 2;
        user.userData.gameLevel = 11;
        user.userData.isDontBackToCity = true;
        user.haveShake(false);
        played = user.userData;
        // The component and the world's service go before the block ends, because the store is
        // destroyed there and the world would be left with a dangling pointer.
        world.world().Destroy(user.node());
        world.world().SetService<engine::KeyValueStore>(nullptr);
    }
    // A new connection can see only what reached the file, not what the first store held in
    // memory.
    auto reopened = engine::SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(reopened.store) << reopened.error;
    EXPECT_EQ(reopened.store->GetString("userData"), NewProfileWith({{"money", "1050"},
                                                                     {"diamond", "30"},
                                                                     {"userLevel", "2"},
                                                                     {"gameLevel", "11"},
                                                                     {"haveShake", "false"},
                                                                     {"isDontBackToCity", "true"}}));
    // The first start set this flag, so without the reset the check below could not show that a
    // stored profile was found.
    User_Ctrl::isFirstPlay = false;
    User_Ctrl& again = Start(reopened.store.get());
    EXPECT_FALSE(User_Ctrl::isFirstPlay);
    EXPECT_EQ(again.userData, played);
    EXPECT_EQ(again.userForce, 148) << "two outfit levels: ceil(0.7 x 4) x 36 + 40 = 3 x 36 + 40";
}

}  // namespace
