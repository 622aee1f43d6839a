/*
 * Checks how an input recording is read from text and written to disk, at the edges of what is
 * accepted. The reading tests take one good settings line and one good event line, swap single
 * fields in them and parse the result from memory, so a refusal points to the field that was
 * changed. The writing tests provoke failures with a missing folder, a full device and a file size
 * limit on the process, then check the error text and, for a save cut short, that the earlier file
 * still loads. They rely on POSIX calls and on /dev/full.
 */
#include "app/InputRecording.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The tests find fields in this line by their exact text, so a change of spacing or value here
// must be repeated in their replacements. The frame time is the float nearest to 1/60, written out
// as a double.
const std::string kHeader =
    R"({"format":"breakstack-input","version":1,"seed":3,"width":540,"height":960,"language":"en",)"
    R"("frameSeconds":0.01666666753590107,"frames":60,"profile":null})";
const std::string kEvent = R"({"frame":10,"kind":"TouchDown","id":0,"x":270.0,"y":480.0})";

// Changes the first match only. When nothing matches, the expectation names the missing text and
// replace() then throws std::out_of_range, so a case cannot pass on unchanged input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// No file is opened: "r.rec" is just the name that error messages put before the line number, as
// in "r.rec:1:".
Result<InputRecording> Read(const std::string& text) {
    std::istringstream in(text);
    return InputRecording::Read(in, "r.rec");
}

// A recording's lines are read up to this long, and no further.
constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// The settings line with a profile text that makes it `bytes` long.
std::string ProfileLine(std::size_t bytes) {
    // The line is measured with an empty profile, 151 bytes, and the rest is filled with letters:
    // for 1048576 bytes that makes 1048425 of them. The newline is not counted. A length below 151
    // would wrap around in the unsigned subtraction.
    const std::string empty = Replace(kHeader, "\"profile\":null", "\"profile\":\"\"");
    return Replace(empty, "\"profile\":\"\"", "\"profile\":\"" + std::string(bytes - empty.size(), 'p') + "\"");
}

// The reason is a part of the expected message, not the whole of it, so a case may check just the
// field or also the line and the allowed range.
struct Refused {
    const char* name;
    std::string text;
    const char* reason;
};

// Values of the wrong kind or outside their field's range are refused with the line and the field named, before
// any of them is converted: none may abort the program or convert out of range.
TEST(InputRecordingTest, ValuesOfTheWrongKindOrRangeAreRefusedWithTheLineAndTheField) {
    const std::string event = "\n" + kEvent + "\n";
    // Some limits are crossed in both forms of a JSON number: 3e9 and 3000000000 are each above
    // the largest int, 2147483647. In the last case the padding is blanks, which JSON allows
    // before a value, so only the length can be the ground for refusal.
    const Refused cases[] = {
        {"format as a number", "{\"format\":1}\n", "r.rec:1: not a Breakstack input recording"},
        {"version as a text",
         R"({"format":"breakstack-input","version":"1"})"
         "\n",
         "r.rec:1: a recording of another version"},
        {"width far too large", Replace(kHeader, "\"width\":540", "\"width\":1e46"),
         "\"width\" is out of range: it must be a whole number from 1 to 99999"},
        {"height 0", Replace(kHeader, "\"height\":960", "\"height\":0"),
         "\"height\" is out of range: it must be a whole number from 1 to 99999"},
        {"width with a fraction", Replace(kHeader, "\"width\":540", "\"width\":540.5"), "\"width\" is not a whole"},
        {"frames far too large", Replace(kHeader, "\"frames\":60", "\"frames\":1e300"), "\"frames\" is out of range"},
        {"frames past 64 bits", Replace(kHeader, "\"frames\":60", "\"frames\":99999999999999999999"),
         "\"frames\" is out of range: it must be a whole number of 0 or more"},
        {"negative frames", Replace(kHeader, "\"frames\":60", "\"frames\":-1"), "\"frames\" is out of range"},
        {"negative seed", Replace(kHeader, "\"seed\":3", "\"seed\":-1"),
         "\"seed\" is out of range: it must be a whole number of 0 or more"},
        {"seed with a fraction", Replace(kHeader, "\"seed\":3", "\"seed\":1.5"), "\"seed\" is not a whole number"},
        {"language as a number", Replace(kHeader, "\"language\":\"en\"", "\"language\":5"),
         "\"language\" is not a text"},
        {"profile as a number", Replace(kHeader, "\"profile\":null", "\"profile\":7"), "\"profile\" is neither"},
        {"frame time as a text", Replace(kHeader, "\"frameSeconds\":0.01666666753590107", "\"frameSeconds\":\"x\""),
         "\"frameSeconds\" is not a number"},
        {"frame time of a year", Replace(kHeader, "\"frameSeconds\":0.01666666753590107", "\"frameSeconds\":3e7"),
         "\"frameSeconds\" is out of range"},
        {"a missing seed", Replace(kHeader, "\"seed\":3,", ""), "\"seed\" is missing"},
        {"event id far too large", kHeader + Replace(event, "\"id\":0", "\"id\":3e9"), "r.rec:2: bad event: \"id\""},
        {"event id past int", kHeader + Replace(event, "\"id\":0", "\"id\":3000000000"),
         "\"id\" is out of range: it must be a whole number of 0 or more"},
        {"event frame far below 0", kHeader + Replace(event, "\"frame\":10", "\"frame\":-1e300"),
         "\"frame\" is out of range"},
        {"event frame below 0", kHeader + Replace(event, "\"frame\":10", "\"frame\":-1"), "\"frame\" is out of range"},
        {"event x far outside the screen", kHeader + Replace(event, "\"x\":270.0", "\"x\":1e300"),
         "\"x\" is out of range"},
        {"event kind as a number", kHeader + Replace(event, "\"TouchDown\"", "4"), "\"kind\" is not a text"},
        {"settings longer than a mebibyte", ProfileLine(kLongestLine + 1),
         "r.rec:1: a line longer than 1048576 bytes, not a recording"},
        {"an event longer than a mebibyte", kHeader + "\n" + std::string(kLongestLine, ' ') + kEvent + "\n",
         "r.rec:2: a line longer than 1048576 bytes"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<InputRecording> refused = Read(c.text);
        // These are expectations, not assertions, so one wrong case does not hide the ones after
        // it.
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find(c.reason), std::string::npos) << refused.error();
    }
}

TEST(InputRecordingTest, EveryValueInRangeIsTakenAsWritten) {
    // The seed is the largest 64-bit value, 2^64 - 1. A double cannot hold it exactly, so the
    // comparison below also shows that it was not rounded on the way. Width and id sit on their
    // upper limits too.
    const std::string text =
        Replace(Replace(kHeader, "\"seed\":3", "\"seed\":18446744073709551615"), "\"width\":540", "\"width\":99999") +
        "\n" + Replace(kEvent, "\"id\":0", "\"id\":2147483647") + "\n";
    const Result<InputRecording> recording = Read(text);
    ASSERT_TRUE(recording) << recording.error();
    EXPECT_EQ(recording.error(), "");
    EXPECT_EQ(recording->seed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(recording->width, 99999);
    EXPECT_EQ(recording->height, 960);
    EXPECT_EQ(recording->frames, 60);
    ASSERT_EQ(recording->events.size(), 1u);
    EXPECT_EQ(recording->events[0].frame, 10);
    EXPECT_EQ(recording->events[0].event.id, std::numeric_limits<int>::max());
    EXPECT_FLOAT_EQ(recording->events[0].event.position.y, 480.0f);

    // A line of the longest length is taken whole.
    const Result<InputRecording> longest = Read(ProfileLine(kLongestLine) + "\n" + kEvent + "\n");
    ASSERT_TRUE(longest) << longest.error();
    // Swapping the four letters of null for two quotes gives 153 - 4 + 2 = 151 bytes around the
    // profile, the same amount ProfileLine sets aside. The event read after it shows that reading
    // goes on at the right place.
    const std::size_t settingsAround = kHeader.size() - std::string("null").size() + std::string("\"\"").size();
    EXPECT_EQ(longest->profile, std::string(kLongestLine - settingsAround, 'p'));
    EXPECT_EQ(longest->events.size(), 1u);
}

TEST(InputRecordingTest, ASaveThatCannotBeWrittenSaysWhy) {
    InputRecording recording;
    recording.Add(3, engine::InputEvent{});
    // The two messages tell a file that cannot be opened from one that opens but does not take its
    // contents.
    const Result<void> noFolder = recording.Save("/nonexistent-folder/r.rec");
    EXPECT_FALSE(noFolder);
    EXPECT_EQ(noFolder.error(), "the recording /nonexistent-folder/r.rec cannot be written");
    // A full disk takes the file but not its lines.
    const Result<void> full = recording.Save("/dev/full");
    EXPECT_FALSE(full);
    EXPECT_EQ(full.error(), "the recording /dev/full was not written completely");
}

// While it lives, no file of this process may grow past `bytes`: a write beyond fails as on a full disk.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. It is ignored before the
    // limit is set, so the write returns an error instead. Only the soft limit is lowered, which
    // lets the destructor raise it again without special rights.
    explicit FileSizeLimit(rlim_t bytes) : oldSignal(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Undone in reverse: the limit goes first, so the signal's old handling is not back while the
    // limit still holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
    }
    // A copy would restore the limit and the signal a second time, perhaps while another object
    // still needs them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old{};
    void (*oldSignal)(int);
};

TEST(InputRecordingTest, ASaveThatFailsHalfWayLeavesThePreviousRecordingWhole) {
    // The process id keeps test runs at the same time apart. Anything left under that name is
    // removed first, because the entries are counted at the end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("breakstack-recording-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "session.rec";
    InputRecording previous;
    // Seed 5 and frame 7 mark this recording, so the load below can tell it from the longer one.
    previous.seed = 5;
    previous.Add(7, engine::InputEvent{});
    ASSERT_TRUE(previous.Save(file));

    InputRecording longer;
    // 20000 events fill 64 KiB at little more than 3 bytes each, and an event's line is far
    // longer, so the save is sure to hit the limit part of the way through.
    for (int frame = 0; frame < 20000; ++frame) longer.Add(frame, engine::InputEvent{});
    {
        // The limit covers every file the process writes, so it lasts for this one save and ends
        // with the block.
        const FileSizeLimit limit(rlim_t{64} * 1024);
        const Result<void> saved = longer.Save(file);
        EXPECT_FALSE(saved);
        EXPECT_EQ(saved.error(), "the recording " + file.string() + " was not written completely");
    }
    const Result<InputRecording> kept = InputRecording::Load(file);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_EQ(kept->seed, 5u);
    ASSERT_EQ(kept->events.size(), 1u);
    EXPECT_EQ(kept->events[0].frame, 7);
    // One entry in the folder means that the recording itself is all that remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
        << "the part written is not left beside it";
    std::filesystem::remove_all(folder);
}

}  // namespace
