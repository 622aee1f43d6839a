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

// The person's part, each step waiting on what the game shows rather than on the clock: its log (with the
// information lines of --verbose), read line by line through a pipe, and the screenshot it writes once the menu
// has been drawn (at frame 45 of the recorded clock's 60 a second, past the menu's fade-in of 0.64 s). The start
// button is clicked once the menu is on the screen, a press is held on the game area once the level has started
// and let go once the held finger has struck, and the session is closed (the window's quit, as SIGTERM gives it)
// once the X server has passed the release on. The frame limit only ends a session whose step never comes.
// Window coordinates, from the top left of the 540 x 960 window.
constexpr const char* kPerson = R"(
set -e
mkfifo "$DATA/log.fifo"
"$GAME" --verbose --data-dir "$DATA" play --frames 3600 --record "$DATA/person.replay" --screenshot-at 45 "$DATA/menu.png" \
  --screenshot "$DATA/recorded.png" 2>"$DATA/log.fifo" &
game=$!
exec 3<"$DATA/log.fifo"
show() {
  while IFS= read -r line <&3; do
    printf '%s\n' "$line" >>"$DATA/log"
    case $line in *"$1"*) return 0 ;; esac
  done
  echo "the game ended before its log showed: $1" >&2
  return 1
}
show "screenshot saved to $DATA/menu.png"
window=$(xdotool search --onlyvisible --name Breakstack | head -n 1)
xdotool mousemove --window "$window" 270 670 click 1
show "starts: "
xdotool mousemove --window "$window" 270 500 mousedown 1
show "Tap at "
xdotool mouseup 1
xdotool getmouselocation >/dev/null
kill -TERM $game
cat <&3 >>"$DATA/log"
wait $game
)";

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The log line that holds `what`, without its time stamp; empty when there is none.
std::string LoggedLine(const std::string& log, const std::string& what) {
    const std::size_t at = log.find(what);
    if (at == std::string::npos) return {};
    return log.substr(at, log.find('\n', at) - at);
}

}  // namespace

TEST(PersonSession, ClicksOnTheWindowAreRecordedAndReplayToTheSamePicture) {
    ASSERT_TRUE(OnPath("xvfb-run") && OnPath("xdotool")) << "needs xvfb-run and xdotool: make deps installs them";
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
                    " xvfb-run -a -s '-screen 0 1080x1920x24' sh " +
                    script.string() + " >" + (data / "script.log").string() + " 2>&1"),
              0)
        << Read(data / "script.log") << Read(data / "log");

    const Picture menu = Load(data / "menu.png");
    ASSERT_EQ(menu.width, 540);
    EXPECT_GT(menu.Count(130, 635, 410, 705, Green), 10000) << "the start button was up when it was clicked";
    const std::string log = Read(data / "log");
    EXPECT_NE(log.find("Level 2 starts"), std::string::npos) << "the click started the level";
    const std::string tap = LoggedLine(log, "Tap at ");
    ASSERT_FALSE(tap.empty()) << "the held press struck";

    const std::string events = Read(data / "person.replay");
    EXPECT_NE(events.find("\"MouseDown\""), std::string::npos) << "the person's presses are recorded";
    EXPECT_NE(events.find("\"MouseUp\""), std::string::npos);

    ASSERT_EQ(Shell("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + game +
                    " --verbose play --replay " + (data / "person.replay").string() + " --screenshot " +
                    (data / "replayed.png").string() + " >/dev/null 2>" + (data / "replay.log").string()),
              0);
    EXPECT_EQ(LoggedLine(Read(data / "replay.log"), "Tap at "), tap) << "the replay taps where the person did";
    const Picture recorded = Load(data / "recorded.png");
    const Picture replayed = Load(data / "replayed.png");
    ASSERT_EQ(recorded.width, 540);
    EXPECT_EQ(recorded.rgb, replayed.rgb) << "the replay ends on the picture the person's session ended on";
    std::filesystem::remove_all(data);
}
