/*
 * Plays scripted touch, mouse, key and screen events into a world and checks what the input
 * service reports after each frame. The table tests build timed events with small helpers;
 * RunCases queues them, steps the world once per expected entry and compares the input state,
 * flattened to a string, with that entry. The remaining tests drive the script directly to check
 * pointer position, screen size, playback timing, removal from the world and how many events it
 * holds. Events have to be queued before their frame runs, since a late one is dropped with a
 * warning.
 */
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using engine::InputEvent;
using engine::KeyCode;
using engine::Vector2;
using Kind = engine::InputEvent::Kind;

namespace {

// One event and the frame that plays it. Frames count from 0, and the first Step of a world runs
// frame 0.
struct Line {
    int frame;
    InputEvent event;
};

Line Down(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchDown, finger, at}}; }
Line Move(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchMove, finger, at}}; }
Line Up(int frame, int finger, Vector2 at) { return {frame, {Kind::TouchUp, finger, at}}; }
// A cancel brings no position of its own; the cancelled touch is expected to stay at its last
// place, 100,200 in the table below.
Line Cancel(int frame, int finger) { return {frame, {Kind::TouchCancel, finger, {}}}; }
Line Press(int frame, int button) { return {frame, {Kind::MouseDown, button, {}}}; }
Line Release(int frame, int button) { return {frame, {Kind::MouseUp, button, {}}}; }
// The integer that holds the finger for touches and the button for the mouse holds the key code
// here.
Line Key(int frame, KeyCode key) { return {frame, {Kind::KeyDown, static_cast<int>(key), {}}}; }
Line KeyRelease(int frame, KeyCode key) { return {frame, {Kind::KeyUp, static_cast<int>(key), {}}}; }

const char* PhaseName(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "Began";
        case engine::TouchPhase::Moved: return "Moved";
        case engine::TouchPhase::Stationary: return "Stationary";
        case engine::TouchPhase::Ended: return "Ended";
        case engine::TouchPhase::Canceled: return "Canceled";
    }
    // Reached for a value outside the enumerators. With no default label, compilers can warn when
    // a new phase has no case.
    return "?";
}

// "finger phase x,y" for every touch, in list order.
std::string DescribeTouches(const engine::Input& input) {
    std::string text;
    for (int i = 0; i < input.touchCount(); ++i) {
        const engine::Touch& t = input.GetTouch(i);
        if (!text.empty()) text += " | ";
        // Whole coordinates print without a decimal point, so the expected strings say 100,200.
        text += fmt::format("{} {} {},{}", t.fingerId, PhaseName(t.phase), t.position.x, t.position.y);
    }
    return text;
}

// Gives nothing for an idle button, otherwise its flags and a trailing space: a fresh press of m0
// gives "m0:held,down ". The space separates entries, and DescribeButtons strips the last one.
std::string DescribeButton(const std::string& name, bool held, bool down, bool up) {
    if (!held && !down && !up) return {};
    std::string flags;
    if (held) flags += "held";
    if (down) flags += flags.empty() ? "down" : ",down";
    if (up) flags += flags.empty() ? "up" : ",up";
    return name + ":" + flags + " ";
}

// Every mouse button and key that is held or changed this frame.
std::string DescribeButtons(const engine::Input& input) {
    std::string text;
    for (int b = 0; b < engine::Input::kMouseButtons; ++b) {
        text += DescribeButton(fmt::format("m{}", b), input.GetMouseButton(b), input.GetMouseButtonDown(b),
                               input.GetMouseButtonUp(b));
    }
    // Starts at 1 because code 0 is no key: the table below expects an event with code 0, or with
    // Count, to be dropped.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        const auto key = static_cast<KeyCode>(k);
        text += DescribeButton(fmt::format("k{}", k), input.GetKey(key), input.GetKeyDown(key), input.GetKeyUp(key));
    }
    // Calling pop_back on an empty string is undefined, and a frame with nothing pressed or
    // changed leaves the text empty.
    if (!text.empty()) text.pop_back();
    return text;
}

// The length of frames sets how many steps run, so a script event timed after the last entry would
// not be played. The warning count is exact, so with the default 0 an unexpected warning fails the
// case.
struct FrameCase {
    const char* name;
    std::vector<Line> script;
    std::vector<std::string> frames;  // the description after each frame
    int warnings = 0;
};

// Runs the script frame by frame through a real world and compares each frame's state.
void RunCases(const std::vector<FrameCase>& cases, std::string (*describe)(const engine::Input&)) {
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own log, world and script, so nothing held carries over. The script
        // is declared last and so destroyed first, while its world still exists.
        engine::Debug::Capture log;
        test::TestWorld world;
        headless::ScriptedInput script(world.world());
        for (const Line& line : c.script) script.Add(line.frame, line.event);
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            world.Step();
            EXPECT_EQ(describe(script.input()), c.frames[f]) << "frame " << f;
        }
        EXPECT_EQ(log.Count("Input:", engine::Debug::Level::Warning), c.warnings);
    }
}

}  // namespace

// A finger shows one phase per frame, so events that would hide a phase wait for a later frame:
// two taps queued in frame 0 read Began, Ended, Began, Ended over frames 0 to 3. A move in the
// frame of the down changes the position but not the phase. An ended or cancelled touch stays
// listed for one frame.
TEST(InputTouches, PhasesFollowTheFingersFrameByFrame) {
    const Vector2 a(100, 200), b(110, 200), c(120, 210);
    RunCases(
        {
            {"down, held, moved, lifted, gone",
             {Down(0, 0, a), Move(2, 0, b), Up(3, 0, c)},
             {"0 Began 100,200", "0 Stationary 100,200", "0 Moved 110,200", "0 Ended 120,210", ""}},
            {"a move in the first frame keeps it began",
             {Down(0, 0, a), Move(0, 0, b)},
             {"0 Began 110,200", "0 Stationary 110,200"}},
            {"a move to the same place is no move",
             {Down(0, 0, a), Move(1, 0, a)},
             {"0 Began 100,200", "0 Stationary 100,200"}},
            {"a cancelled touch",
             {Down(0, 4, a), Cancel(2, 4)},
             {"4 Began 100,200", "4 Stationary 100,200", "4 Canceled 100,200", ""}},
            {"down and up between two frames are seen in two frames",
             {Down(0, 0, a), Up(0, 0, c)},
             {"0 Began 100,200", "0 Ended 120,210", ""}},
            {"a finger that taps twice between two frames keeps its order",
             {Down(0, 0, a), Up(0, 0, a), Down(0, 0, b), Up(0, 0, b)},
             {"0 Began 100,200", "0 Ended 100,200", "0 Began 110,200", "0 Ended 110,200", ""}},
            {"fingers are listed in the order they went down, an ended one for its last frame",
             {Down(0, 3, a), Down(1, 7, b), Up(2, 3, a)},
             {"3 Began 100,200", "3 Stationary 100,200 | 7 Began 110,200", "3 Ended 100,200 | 7 Stationary 110,200",
              "7 Stationary 110,200"}},
            {"moves and ends of a finger that is not down are dropped",
             {Move(0, 5, a), Up(1, 5, a), Cancel(1, 6)},
             {"", ""},
             3},
            {"a second down of a held finger is taken as a move",
             {Down(0, 0, a), Down(1, 0, b)},
             {"0 Began 100,200", "0 Moved 110,200"},
             1},
        },
        &DescribeTouches);
}

// A press and a release of the same button never share a frame; the later one waits. The wait is
// per button: in frame 1, m0 goes down while m1 goes up. Releasing something not held gives no
// warning, unlike lifting a finger that is not down.
TEST(InputButtons, MouseButtonsAndKeysAreHeldPressedAndReleased) {
    // Taken from the enum, so the expected strings follow if the codes are renumbered.
    const int kA = static_cast<int>(KeyCode::A);
    const int kF12 = static_cast<int>(KeyCode::F12);
    RunCases(
        {
            {"a click over three frames", {Press(0, 0), Release(2, 0)}, {"m0:held,down", "m0:held", "m0:up", ""}},
            {"a click between two frames is seen down, then up",
             {Press(0, 0), Release(0, 0)},
             {"m0:held,down", "m0:up", ""}},
            {"a press in the frame of the release shows the frame after",
             {Press(0, 0), Release(1, 0), Press(1, 0)},
             {"m0:held,down", "m0:up", "m0:held,down"}},
            {"buttons are independent",
             {Press(0, 1), Press(1, 0), Release(1, 1)},
             {"m1:held,down", "m0:held,down m1:up", "m0:held"}},
            {"a button outside 0..2 is dropped", {Press(0, 3), Press(0, -1)}, {""}, 2},
            {"key repeat is one press",
             {Key(0, KeyCode::A), Key(1, KeyCode::A), KeyRelease(2, KeyCode::A)},
             {fmt::format("k{}:held,down", kA), fmt::format("k{}:held", kA), fmt::format("k{}:up", kA), ""}},
            {"a tapped key is pressed in one frame and released in the next",
             {Key(0, KeyCode::F12), KeyRelease(0, KeyCode::F12)},
             {fmt::format("k{}:held,down", kF12), fmt::format("k{}:up", kF12), ""}},
            {"a release of a key that is not held is nothing", {KeyRelease(0, KeyCode::A), Release(0, 0)}, {""}},
            {"unknown key codes are dropped",
             {{0, {Kind::KeyDown, 0, {}}}, {0, {Kind::KeyDown, static_cast<int>(KeyCode::Count), {}}}},
             {""},
             2},
        },
        &DescribeButtons);
}

TEST(InputPointer, MousePositionAndScreenSizeFollowTheirEvents) {
    engine::Debug::Capture log;
    test::TestWorld world;
    headless::ScriptedInput script(world.world(), {720, 1280});
    EXPECT_EQ(script.input().screenSize(), Vector2(720, 1280));

    script.MouseDown(0, 0, {10, 20});
    script.MouseMove(1, {30, 40});
    script.SetScreenSize(1, 1080, 2340);
    script.SetScreenSize(2, 0, 500);
    // NaN compares false with everything, so a plain "not above zero" test would let it through.
    // Both bad sizes of frame 2 must leave 1080 by 2340 in place and warn once each.
    script.Add(2, {Kind::ScreenSize, 0, {std::numeric_limits<float>::quiet_NaN(), 500}});

    world.Step();
    EXPECT_EQ(script.input().mousePosition(), Vector2(10, 20));
    EXPECT_TRUE(script.input().GetMouseButtonDown(0));
    world.Step();
    EXPECT_EQ(script.input().mousePosition(), Vector2(30, 40));
    EXPECT_EQ(script.input().screenSize(), Vector2(1080, 2340));
    world.Step();
    EXPECT_EQ(script.input().screenSize(), Vector2(1080, 2340));
    EXPECT_EQ(log.Count("screen size", engine::Debug::Level::Warning), 2);
}

TEST(ScriptedInputPlayback, ServesTheWorldAndPlaysEachEventInItsFrame) {
    engine::Debug::Capture log;
    test::TestWorld world;
    {
        headless::ScriptedInput script(world.world());
        EXPECT_EQ(world.world().GetService<engine::Input>(), &script.input());
        // No frame has begun yet; the first Step makes this 0.
        EXPECT_EQ(script.currentFrame(), -1);

        script.TouchDown(2, 1, {5, 5});
        script.TouchUp(4, 1, {5, 5});
        EXPECT_EQ(script.pendingCount(), 2u);
        // Runs frames 0 and 1, stopping just before the touch of frame 2.
        world.Step(2);
        EXPECT_EQ(script.currentFrame(), 1);
        EXPECT_EQ(script.input().touchCount(), 0) << "frame 2 has not run yet";
        world.Step();
        EXPECT_EQ(script.input().touchCount(), 1);
        EXPECT_EQ(script.pendingCount(), 1u);

        script.TouchMove(2, 1, {9, 9});  // that frame is over
        EXPECT_EQ(log.Count("has already begun", engine::Debug::Level::Warning), 1);
        EXPECT_EQ(script.pendingCount(), 1u);
    }
    // The script withdrew its service when the block above ended, while the world lives on.
    EXPECT_EQ(world.world().GetService<engine::Input>(), nullptr);
    // The lift for frame 4 was still pending, so a leftover hook would reach into the destroyed
    // script here.
    world.Step();  // no hook is left behind
}

TEST(ScriptedInputPlayback, LetsPlayedEventsGo) {
    test::TestWorld world;
    headless::ScriptedInput script(world.world());
    // A tap every other frame for an hour of play at 60 frames per second, queued a few frames ahead as the
    // autoplay bot does: what the script holds stays within the events still to come and a small remainder.
    std::size_t mostHeld = 0;
    for (int f = 0; f < 216000; f += 2) {
        // With the current frame at -1, the first tap goes down in frame 2 and lifts in frame 3.
        // Each pass then steps two frames, so the next tap falls in frames 4 and 5, always ahead
        // of playback.
        script.TouchDown(script.currentFrame() + 3, 0, {5, 5});
        script.TouchUp(script.currentFrame() + 4, 0, {5, 5});
        world.Step(2);
        mostHeld = std::max(mostHeld, script.heldCount());
    }
    // The loop queues 216000 events in all, so a script that kept the played ones would go far
    // past this bound.
    EXPECT_LT(mostHeld, 200u);
    // The last tap lies in frames 216000 and 216001, while the loop ends after frame 215999. Five
    // steps play both events and also pass the frame in which the ended touch is still listed.
    world.Step(5);
    EXPECT_EQ(script.pendingCount(), 0u);
    EXPECT_EQ(script.input().touchCount(), 0) << "every lift was played";
}
