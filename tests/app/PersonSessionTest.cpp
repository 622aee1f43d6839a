// A person's session: a real X display, a real mouse moved by xdotool over the game's window, the input recorded
// by the game as it comes from the window, and then replayed to the same picture.
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace apptest;

namespace {

bool OnPath(const std::string& program) { return Shell("command -v " + program + " >/dev/null 2>&1") == 0; }

// The person's part: once the window is up, a click on the menu's start button, then a press held on the game
// area. Window coordinates, from the top left of the 540 x 960 window.
constexpr const char* kPerson = R"(
set -e
"$GAME" --data-dir "$DATA" play --frames 420 --record "$DATA/person.replay" --screenshot "$DATA/recorded.png" &
game=$!
window=$(xdotool search --sync --onlyvisible --name Breakstack | head -n 1)
sleep 2
xdotool mousemove --window "$window" 270 670 click 1
sleep 1.5
xdotool mousemove --window "$window" 270 500 mousedown 1
sleep 0.8
xdotool mouseup 1
wait $game
)";

}  // namespace

TEST(PersonSession, ClicksOnTheWindowAreRecordedAndReplayToTheSamePicture) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (make deps installs them)";
    const std::string game = apptest::GamePath();
    const auto data = std::filesystem::temp_directory_path() / ("breakstack-person-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    // A returning player, so that the game opens on the menu.
    ASSERT_EQ(Shell(game + " --data-dir " + data.string() + " sim --levels 1 >/dev/null 2>&1"), 0);
    const auto script = data / "person.sh";
    std::ofstream(script) << kPerson;
    // The software GL driver leaves a few allocations of its own at exit; the in-process suites check ours.
    ASSERT_EQ(Shell("env GAME=" + game + " DATA=" + data.string() +
                  " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"
                  " xvfb-run -a -s '-screen 0 1080x1920x24' sh " + script.string() + " >" + (data / "log").string() +
                  " 2>&1"),
              0)
        << "see " << (data / "log").string();

    std::ifstream recording(data / "person.replay");
    std::stringstream text;
    text << recording.rdbuf();
    const std::string events = text.str();
    EXPECT_NE(events.find("\"MouseDown\""), std::string::npos) << "the person's presses are recorded";
    EXPECT_NE(events.find("\"MouseUp\""), std::string::npos);

    const Picture recorded = Load(data / "recorded.png");
    ASSERT_EQ(recorded.width, 540);
    EXPECT_LT(recorded.Count(130, 635, 410, 705, Green), 1000) << "the click on the start button left the menu";
    EXPECT_GT(recorded.Count(100, 700, 440, 840, Navy), 20000) << "the level's dial is up";

    ASSERT_EQ(apptest::RunGame("play --replay " + (data / "person.replay").string() + " --screenshot " +
                               (data / "replayed.png").string()),
              0);
    const Picture replayed = Load(data / "replayed.png");
    EXPECT_EQ(recorded.rgb, replayed.rgb) << "the replay ends on the picture the person's session ended on";
    std::filesystem::remove_all(data);
}
