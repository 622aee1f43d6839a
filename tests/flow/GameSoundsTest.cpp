// The settlement card's jingles and the music loop, played through the shipped main scene with headless sound
// that records every play: each is heard at its moment with the sound on, and nothing of them plays with it off.

#include "audio/MusicPlayer.h"
#include "tests/flow/MainScene.h"

#include <string>
#include <vector>

namespace {

constexpr std::string_view kWin = "level_Win";
constexpr std::string_view kLose = "level_Lose";
constexpr std::string_view kMusic = "music_Loop";

SceneSetup WithSound(SceneSetup setup, bool soundOn) {
    setup.profile->haveVoice = soundOn;
    return setup;
}

// The frames in which `clip` was started, oldest first.
std::vector<std::int64_t> PlaysOf(MainScene& main, std::string_view clip) {
    std::vector<std::int64_t> frames;
    for (const auto& start : main.sound().started()) {
        if (start.clip == clip) frames.push_back(start.frame);
    }
    return frames;
}

bool Playing(MainScene& main, std::string_view clip) {
    for (const auto& voice : main.sound().PlayingVoices()) {
        if (voice.clip == clip) return true;
    }
    return false;
}

std::int64_t Frame(MainScene& main) { return main.world().time().frameCount; }

}  // namespace

// A won level's card plays the win jingle and a lost one's the loss jingle, in the frame in which the card shows
// its result, and never the other; with the sound off neither starts.
TEST(SettlementSounds, TheCardPlaysItsResultsJingleAsItShowsAndNothingWithTheSoundOff) {
    struct Case {
        bool win;
        bool soundOn;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.win ? "won" : "lost") + (c.soundOn ? ", sound on" : ", sound off"));
        MainScene main(WithSound(Returning(2), c.soundOn));
        main.Press("StartGame");
        if (c.win) ASSERT_TRUE(main.PlayToTheEnd());
        else ASSERT_TRUE(main.TapInBand("none"));
        ASSERT_TRUE(main.StepUntil([&] { return main.game().isGameFinish; }));
        EXPECT_TRUE(PlaysOf(main, kWin).empty() && PlaysOf(main, kLose).empty()) << "nothing before the card";

        ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }, 2000));
        const std::int64_t shown = Frame(main);
        main.Step(120);
        const std::vector<std::int64_t> wins = PlaysOf(main, kWin);
        const std::vector<std::int64_t> losses = PlaysOf(main, kLose);
        if (!c.soundOn) {
            EXPECT_TRUE(wins.empty());
            EXPECT_TRUE(losses.empty());
            continue;
        }
        EXPECT_EQ(c.win ? wins : losses, std::vector<std::int64_t>{shown});
        EXPECT_TRUE((c.win ? losses : wins).empty());
    }
}

// The music starts with the game once the profile says the sound is on, and one voice of it loops on through the
// menu, a level, its card and the next level without starting over.
TEST(Music, OneLoopPlaysFromTheStartThroughLevelsWithoutStartingOver) {
    SceneSetup setup = WithSound(Returning(2), true);
    // No rate prompt over the second level.
    setup.profile->alreadRate = true;
    MainScene main(setup);
    EXPECT_EQ(PlaysOf(main, kMusic), std::vector<std::int64_t>{1}) << "started in the start-up frame";
    for (const auto& start : main.sound().started()) {
        if (start.clip == kMusic) {
            EXPECT_TRUE(start.looping);
        }
    }

    for (int level = 0; level < 2; ++level) {
        main.Press("StartGame");
        ASSERT_TRUE(main.PlayToTheEnd());
        ASSERT_TRUE(main.StepUntil([&] { return main.Shown("Settlement_Panel", "Settlement_Case"); }, 2000));
        EXPECT_TRUE(Playing(main, kMusic)) << "level " << level;
        main.Press("OnContinue");
        main.Step(30);
    }
    // Well past the loop's 8 s, still the first voice.
    EXPECT_GT(main.world().time().unscaledTime, 16);
    EXPECT_EQ(PlaysOf(main, kMusic).size(), 1u);
    EXPECT_TRUE(Playing(main, kMusic));
}

// The sound option rules the music: off at start-up, it never starts; switched on, it starts at once; switched off,
// it stops in that very call, while the listener volume is still fading out.
TEST(Music, TheSoundOptionStopsItAtOnceAndStartsItAgain) {
    MainScene main(WithSound(Returning(2), false));
    main.Step(60);
    EXPECT_TRUE(PlaysOf(main, kMusic).empty());
    ASSERT_NE(MusicPlayer::instance, nullptr);

    main.Press("ChangeVoice");
    EXPECT_TRUE(main.user().haveVoice());
    EXPECT_EQ(PlaysOf(main, kMusic), std::vector<std::int64_t>{Frame(main)});
    main.Step(60);
    EXPECT_TRUE(Playing(main, kMusic));

    main.Press("ChangeVoice");
    EXPECT_FALSE(Playing(main, kMusic));
    EXPECT_GT(main.sound().ListenerVolume(), 0.9f) << "the other sounds have only begun to fade";
    main.Step(60);
    EXPECT_FALSE(Playing(main, kMusic));

    main.Press("ChangeVoice");
    EXPECT_EQ(PlaysOf(main, kMusic).size(), 2u) << "on again: the loop from its beginning";
    EXPECT_TRUE(Playing(main, kMusic));
}
