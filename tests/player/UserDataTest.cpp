/*
 * Pins down the JSON text of a profile and how tolerant its reader is. ProfileJson::Write must
 * give one exact form, and ProfileJson::Read must take that form and looser ones back. A read ends
 * in one of three ways: a complete record, a record with a list of corrected fields, or no record
 * and a reason. The tables below are grouped by these outcomes, and small helpers build the
 * expected profiles from the defaults.
 */
#include "player/ProfileJson.h"
#include "player/UserData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Spelled out by hand and not taken from Write, so a renamed key, a changed default or a new field
// order fails the comparison.
constexpr char kNewProfileText[] =
    "{\"money\":50,\"diamond\":0,\"experience\":0,\"userLevel\":0,\"helmetLevel\":0,\"gloveLevel\":0,"
    "\"unlockItemIndex\":0,\"gameLevel\":0,\"cityLevel\":0,\"haveVoice\":true,\"haveShake\":true,"
    "\"alreadRate\":false,\"isDontBackToCity\":false}";

// Every field except haveShake differs from its default, so a field lost in writing or reading
// shows up.
UserData Played() {
    UserData data;
    data.money = 1234;
    data.diamond = 56;
    data.experience = 150;
    data.userLevel = 3;
    data.helmetLevel = 2;
    data.gloveLevel = 1;
    data.unlockItemIndex = 4;
    data.gameLevel = 17;
    data.cityLevel = 2;
    data.haveVoice = false;
    data.haveShake = true;
    data.alreadRate = true;
    data.isDontBackToCity = true;
    return data;
}

// Stored profiles are compared as text elsewhere in these tests, so the exact bytes matter and not
// just the values.
TEST(ProfileJsonWriteTest, NewProfileIsTheStoredFormByteForByte) {
    EXPECT_EQ(ProfileJson::Write(UserData{}), kNewProfileText);
}

TEST(ProfileJsonWriteTest, KeysFollowFieldOrderWithNoWhiteSpace) {
    EXPECT_EQ(ProfileJson::Write(Played()),
              "{\"money\":1234,\"diamond\":56,\"experience\":150,\"userLevel\":3,\"helmetLevel\":2,\"gloveLevel\":1,"
              "\"unlockItemIndex\":4,\"gameLevel\":17,\"cityLevel\":2,\"haveVoice\":false,\"haveShake\":true,"
              "\"alreadRate\":true,\"isDontBackToCity\":true}");
}

TEST(ProfileJsonReadTest, WhatIsWrittenReadsBackCompletely) {
    // The defaults and a played profile together cover both values of each switch except
    // haveShake, which is true in both.
    for (const UserData& data : {UserData{}, Played()}) {
        const ProfileJson::ReadResult read = ProfileJson::Read(ProfileJson::Write(data));
        // The record is dereferenced on the next line, so an incomplete read has to end the test
        // here.
        ASSERT_TRUE(read.Complete()) << read.failure;
        EXPECT_EQ(*read.record, data);
    }
}

// A text that must load without any problem being reported.
struct TolerantCase {
    const char* name;
    const char* text;
    UserData expected;
};

// Sets one amount, one count and one switch, which is enough to show how each kind of field is
// read. The others stay at their defaults.
UserData With(int money, int cityLevel, bool haveVoice) {
    UserData data;
    data.money = money;
    data.cityLevel = cityLevel;
    data.haveVoice = haveVoice;
    return data;
}

TEST(ProfileJsonReadTest, AcceptsAnyLayoutIgnoresUnknownKeysAndKeepsDefaultsOfMissingFields) {
    // The nested "money":9 must not be taken for the profile's own money, which is 81. The last
    // case shows that amounts and counts have different limits: 99999999 for money, and the
    // largest int for cityLevel.
    const TolerantCase cases[] = {
        {"white space and another key order", " {\n\t\"cityLevel\" : 3 ,\r\n \"haveVoice\": false, \"money\":7 }\n",
         With(7, 3, false)},
        {"without cityLevel", "{\"money\":80,\"haveVoice\":false}", With(80, 0, false)},
        {"an extra key", "{\"money\":80,\"cityLevel\":1,\"haveVoice\":true,\"newFeature\":12}", With(80, 1, true)},
        {"unknown keys of every kind",
         "{\"a\":\"text\",\"b\":[1,[2,{\"money\":9}]],\"c\":{\"money\":9,\"d\":null},\"e\":1.5,\"money\":81}",
         With(81, 0, true)},
        {"an empty record", "{}", UserData{}},
        {"a key given twice takes the last value", "{\"money\":1,\"money\":2}", With(2, 0, true)},
        {"a whole number written with a fraction", "{\"money\":12.0,\"cityLevel\":3e0}", With(12, 3, true)},
        {"the largest amounts", "{\"money\":99999999,\"cityLevel\":2147483647}", With(99'999'999, 2147483647, true)},
    };
    for (const TolerantCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileJson::ReadResult read = ProfileJson::Read(c.text);
        ASSERT_TRUE(read.record) << read.failure;
        // The message after << is evaluated only when the check fails, and then the list is not
        // empty, so front() has an element to return.
        EXPECT_TRUE(read.problems.empty()) << read.problems.front();
        EXPECT_EQ(*read.record, c.expected);
    }
}

// A text that loads with corrections: the profile it must give and the fields it must complain
// about.
struct DamagedCase {
    const char* name;
    const char* text;
    UserData expected;
    // Each problem must name its field; in field order.
    std::vector<std::string> fields;
};

// money has to be given in every case because its default is 50. A result of 0 and a kept default
// are therefore different outcomes.
UserData Levels(int money, int diamond, int userLevel, int helmetLevel, int gloveLevel) {
    UserData data;
    data.money = money;
    data.diamond = diamond;
    data.userLevel = userLevel;
    data.helmetLevel = helmetLevel;
    data.gloveLevel = gloveLevel;
    return data;
}

TEST(ProfileJsonReadTest, DamagedFieldsKeepSafeValuesWhileTheRestLoads) {
    // Problems come in the order of the profile's fields and not of the text: the third case
    // writes gloveLevel before helmetLevel but expects them the other way round. Its userLevel of
    // 4294967296 would be 0 if cut to 32 bits, and must become 2147483647 instead.
    const DamagedCase cases[] = {
        {"negative amounts and levels",
         "{\"money\":-500,\"diamond\":-1,\"userLevel\":2,\"helmetLevel\":-100}",
         Levels(0, 0, 2, 0, 0),
         {"money", "diamond", "helmetLevel"}},
        {"amounts above the cap",
         "{\"money\":2147483647,\"diamond\":100000000,\"userLevel\":5}",
         Levels(99'999'999, 99'999'999, 5, 0, 0),
         {"money", "diamond"}},
        {"numbers outside the int range",
         "{\"money\":99999999999999999999999,\"diamond\":-9223372036854775808,\"userLevel\":4294967296,"
         "\"gloveLevel\":1e300,\"helmetLevel\":-1e300}",
         Levels(99'999'999, 0, 2147483647, 0, 2147483647),
         {"money", "diamond", "userLevel", "helmetLevel", "gloveLevel"}},
        {"fractions are truncated",
         "{\"money\":12.7,\"diamond\":0.5,\"userLevel\":-0.5}",
         Levels(12, 0, 0, 0, 0),
         {"money", "diamond", "userLevel"}},
        {"wrong kinds keep their defaults",
         "{\"money\":\"lots\",\"diamond\":[5],\"userLevel\":{\"v\":1},\"helmetLevel\":null,\"gloveLevel\":true,"
         "\"haveVoice\":0,\"haveShake\":\"no\",\"gameLevel\":9}",
         [] {
             // Money keeps 50 because a value of the wrong kind is ignored and not turned into 0.
             // The gameLevel of 9 shows that a valid field still loads after seven bad ones.
             UserData data = Levels(50, 0, 0, 0, 0);
             data.gameLevel = 9;
             return data;
         }(),
         {"money", "diamond", "userLevel", "helmetLevel", "gloveLevel", "haveVoice", "haveShake"}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileJson::ReadResult read = ProfileJson::Read(c.text);
        ASSERT_TRUE(read.record) << read.failure;
        // A record can be present without being complete, which is how a caller learns that the
        // stored text held more or other data than was loaded.
        EXPECT_FALSE(read.Complete());
        EXPECT_EQ(*read.record, c.expected);
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(read.problems.size(), c.fields.size());
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(read.problems[i].rfind(c.fields[i] + ":", 0), 0u) << read.problems[i];
    }
}

// Fixes the wording for each kind of correction: raised, wrong kind, lowered and truncated.
TEST(ProfileJsonReadTest, ProblemsSayWhatWasFoundAndWhatWasKept) {
    const ProfileJson::ReadResult read =
        ProfileJson::Read("{\"money\":-500,\"diamond\":\"x\",\"userLevel\":12.7,\"experience\":2147483648}");
    ASSERT_EQ(read.problems.size(), 4u);
    EXPECT_EQ(read.problems[0], "money: -500 raised to 0");
    EXPECT_EQ(read.problems[1], "diamond: a text where a whole number belongs, kept 0");
    // The value is one above the largest int. It is reported before userLevel, though the text has
    // it later.
    EXPECT_EQ(read.problems[2], "experience: 2147483648 lowered to 2147483647");
    EXPECT_EQ(read.problems[3], "userLevel: 12.7 truncated to 12");
}

// Anything but a single object is refused whole, even when it begins with a valid one, so no
// partial record comes out of a text that was cut short or has something after it.
TEST(ProfileJsonReadTest, TextThatIsNotOneObjectGivesNoRecord) {
    // In the last text 1e400 does not fit a double, so the number itself cannot be read and the
    // whole text fails. The 1e300 in the damaged fields above does fit, and is merely lowered to
    // its field's limit.
    const char* const texts[] = {
        "",
        "not json",
        "   ",
        "[1,2,3]",
        "[{\"money\":5}]",
        "null",
        "42",
        "\"userData\"",
        "{\"money\":50,\"diam",
        "{\"money\":50}{\"money\":60}",
        "{\"money\":50} trailing",
        "{\"money\":50,}",
        "{'money':50}",
        "{\"money\":1e400}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const ProfileJson::ReadResult read = ProfileJson::Read(text);
        EXPECT_FALSE(read.record.has_value());
        // Without a record, the reason is all a caller has to report.
        EXPECT_FALSE(read.failure.empty());
    }
}

TEST(ProfileJsonReadTest, AHugeUnknownValueIsSkippedAndTheRecordLoads) {
    // Over a million nested arrays: a reader that called itself for each level could run out of
    // stack.
    const std::size_t depth = std::size_t{1024} * 1024;
    // The junk sits between two known fields, so gameLevel loads only if reading goes on correctly
    // after the last bracket.
    const std::string text =
        "{\"money\":77,\"junk\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"gameLevel\":3}";
    const ProfileJson::ReadResult read = ProfileJson::Read(text);
    ASSERT_TRUE(read.Complete()) << read.failure;
    EXPECT_EQ(read.record->money, 77);
    EXPECT_EQ(read.record->gameLevel, 3);
}

}  // namespace
