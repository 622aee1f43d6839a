/*
 * Checks sound playback, vibration and the sound and shake switches by driving AudioManager and
 * GameManager frame by frame on headless devices that record what was started or pulsed. A test
 * builds a SoundScene, calls a method, steps the world by a number of frames and compares the
 * recorded starts, pulse frames or listener volume with numbers worked out from the frame length.
 * A duration that is not a whole number of frames ends on the next one, so 0.1 s, which is 6.4
 * frames, ends on frame 7. Game time is slowed or stopped in places to show which durations follow
 * it and which run on real time.
 */
#include "audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/storage/MemoryKeyValueStore.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "player/User_Ctrl.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::AudioClipRef;
using engine::Node;

// Frames of 1/64 s keep every time in these tests exact in binary.
constexpr float kFrame = 1.0f / 64;

// Sets just a name and a length, with no sample data. The length decides how long a player stays
// busy, and the name is what a recorded start is recognised by.
AudioClipRef Clip(float seconds, std::string name = "knock") {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds;
    return clip;
}

// A scene with the scheduler, the sound manager and its player template, the profile and the game manager,
// on headless sound and vibration. One frame has run, so the first step of a task subtracts a whole frame.
class SoundScene {
public:
    // The member initializers have run by now, so the headless devices exist before the first
    // component is created. The store is registered ahead of User_Ctrl::Init, and the template is
    // assigned before the first step.
    SoundScene() {
        world.world().SetService<engine::KeyValueStore>(&store);
        tasks = world.world().CreateNode("Public")->AddComponent<Public_Ctrl>();
        audioCase = world.world().CreateNode("Audio");
        manager = audioCase->AddComponent<AudioManager>();
        Node* prefab = world.world().CreateNode("AudioPrefab", audioCase);
        // A place away from the origin, so that a player left at the default position would fail
        // the position check.
        prefab->SetLocalPosition({1, 2, 3});
        prefab->AddComponent<engine::AudioSource>();
        prefab->SetActive(false);
        manager->AudioPrefab = prefab;
        user = world.world().CreateNode("User")->AddComponent<User_Ctrl>();
        user->Init();
        game = world.world().CreateNode("Game")->AddComponent<GameManager>();
        // Its switches are called directly: the game's start-up and frame are not part of the sound.
        game->SetEnabled(false);
        world.Step();
    }

    // The extra step lets one frame pass under the new scale before a test starts counting, so
    // frame 0 of a case does not mix two scales.
    void SetTimeScale(float scale) {
        world.world().SetTimeScale(scale);
        world.Step();
    }
    std::int64_t Frame() { return world.world().time().frameCount; }
    // The sound players made under the template's parent, in the order they were made.
    std::vector<Node*> Players() {
        std::vector<Node*> players;
        // Index 0 is the template, created first under this parent. Hidden players are included,
        // so the size counts the players made, not those sounding.
        for (int i = 1; i < audioCase->childCount(); ++i) players.push_back(audioCase->GetChild(i));
        return players;
    }

    // Declared before the world, which is given its address as a service, so it is destroyed after
    // the world. The headless devices take the world by reference and therefore come after it;
    // keep this order when adding members.
    engine::MemoryKeyValueStore store;
    test::TestWorld world{kFrame};
    platform::HeadlessAudio audio{world.world()};
    platform::HeadlessHaptics haptics{world.world()};
    Public_Ctrl* tasks = nullptr;
    Node* audioCase = nullptr;
    AudioManager* manager = nullptr;
    User_Ctrl* user = nullptr;
    GameManager* game = nullptr;
};

// ---- Channels ----

TEST(AudioManagerTest, AChannelPlaysAtMostOncePerGap) {
    struct Case {
        std::string name;
        std::string channel;
        float gap;
        // With false the gap follows game time and stops at scale 0. With true it still follows
        // game time at scale 0.5, but runs on real time at scale 0.
        bool real;
        float timeScale;
        std::vector<int> calls;    // frames after the first call at which PlayVoice is called, in order
        std::vector<bool> played;  // per call
    };
    // A channel stays closed for the smallest whole number of frames that covers the gap: 0.1 s is
    // 6.4 frames, so frame 6 is refused and frame 7 plays; 0.16 s is 10.24 frames, so 10 is
    // refused and 11 plays. At half speed a frame is worth 1/128 s, which makes 0.1 s 12.8 frames,
    // hence 12 and 13. Refused calls do not extend the gap: the knocks at 3 and 6 do not stop the
    // one at 7.
    const std::vector<Case> cases = {
        {"knocks within 0.1 s play once, 0.1 s later again",
         "plateKnock",
         0.1f,
         true,
         1,
         {0, 3, 6, 7, 8},
         {true, false, false, true, false}},
        {"breaks keep 0.16 s apart", "plateBroken", 0.16f, true, 1, {0, 10, 11}, {true, false, true}},
        {"a gap of 0 never closes", "FocusEnergy", 0, true, 1, {0, 0, 1, 2}, {true, true, true, true}},
        {"a real gap counts real time while the game stands still",
         "attackFull",
         0.1f,
         true,
         0,
         {0, 6, 7},
         {true, false, true}},
        {"a real gap counts game time while the game runs slowly",
         "attackFull",
         0.1f,
         true,
         0.5f,
         {0, 12, 13},
         {true, false, true}},
        {"a game-time gap counts game time at half speed",
         "failAttack",
         0.1f,
         false,
         0.5f,
         {0, 12, 13},
         {true, false, true}},
        {"a game-time gap stands still with the game", "failAttack", 0.1f, false, 0, {0, 7, 60}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SoundScene scene;
        scene.SetTimeScale(c.timeScale);
        const AudioClipRef clip = Clip(0.05f);
        int frame = 0;
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            // Offsets count from the first call, so the step is the difference from the previous
            // one. Two equal offsets step by 0 and put both calls in one frame.
            scene.world.Step(c.calls[i] - frame);
            frame = c.calls[i];
            // Whether a call played is read from the device: its running total of starts rises if
            // it did and stays put if the channel refused it.
            const std::int64_t before = scene.audio.startedCount();
            scene.manager->PlayVoice(c.channel, c.gap, c.real, clip, 1, 1);
            EXPECT_EQ(scene.audio.startedCount() > before, c.played[i]) << c.name << ", call at frame " << frame;
        }
    }
}

TEST(AudioManagerTest, AClosedGameTimeChannelOpensWhenTheGameRunsAgain) {
    SoundScene scene;
    scene.SetTimeScale(0);
    const AudioClipRef clip = Clip(0.05f);
    scene.manager->PlayVoice("plateKnock", 0.1f, false, clip, 1, 1);
    // Thirty frames would cover the gap four times over at full speed, but at scale 0 they use up
    // none of it.
    scene.world.Step(30);
    EXPECT_FALSE(scene.manager->Pool.at("plateKnock").OnOff);
    // The scale is set on the world directly, without the settling step of
    // SoundScene::SetTimeScale. The gap needs 7 running frames, and the channel is expected to be
    // still closed after 7 steps and to open with the eighth.
    scene.world.world().SetTimeScale(1);
    scene.world.Step(7);
    EXPECT_FALSE(scene.manager->Pool.at("plateKnock").OnOff);
    scene.world.Step();
    EXPECT_TRUE(scene.manager->Pool.at("plateKnock").OnOff);
}

TEST(AudioManagerTest, APlayUsesTheGivenClipVolumeAndPitchOnAPlayerBesideTheTemplate) {
    SoundScene scene;
    // Volume and pitch differ from each other and from 1, so swapped or ignored arguments would
    // show.
    scene.manager->PlayVoice("attackFull", 0.1f, true, Clip(0.5f, "full_Attack"), 0.6f, 1.2f);
    ASSERT_EQ(scene.audio.started().size(), 1u);
    const platform::HeadlessAudio::Started& started = scene.audio.started().back();
    EXPECT_EQ(started.clip, "full_Attack");
    EXPECT_FLOAT_EQ(started.volume, 0.6f);
    EXPECT_FLOAT_EQ(started.pitch, 1.2f);
    ASSERT_EQ(scene.Players().size(), 1u);
    Node* player = scene.Players()[0];
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(player->parent(), scene.manager->AudioPrefab->parent());
    EXPECT_EQ(player->position(), scene.manager->AudioPrefab->position());
    EXPECT_EQ(scene.tasks->PoolCount("Audio", "attackFull"), 1);
}

// ---- Sound players ----

TEST(AudioManagerTest, APlayerIsHiddenInTheFrameItsSoundEndsAndThenReused) {
    SoundScene scene;
    const AudioClipRef clip = Clip(4 * kFrame);
    scene.manager->PlayVoice("plateKnock", 0.1f, true, clip, 1, 1);
    ASSERT_EQ(scene.Players().size(), 1u);
    Node* player = scene.Players()[0];
    // The clip lasts 4 frames, so the player is visible at frames 0 to 3 and hidden from 4 on. The
    // loop checks before it steps and makes 7 steps in all, which also lets the 0.1 s gap run out;
    // with fewer, the second play below would be refused.
    for (int frame = 0; frame <= 6; ++frame) {
        EXPECT_EQ(player->activeSelf(), frame < 4) << "frame " << frame;
        scene.world.Step();
    }
    scene.manager->PlayVoice("plateKnock", 0.1f, true, clip, 1, 1);
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(scene.Players().size(), 1u);
    EXPECT_EQ(scene.tasks->PoolCount("Audio", "plateKnock"), 1);
}

// A gap of 0 leaves the channel open, so the call at frame 2 finds the first player busy and a
// second one is made. The 10-frame clips end at frames 10 and 12. At frame 10 the first player is
// free and the second is not, so the third call takes the first and the pool stays at two.
TEST(AudioManagerTest, OverlappingPlaysTakeMorePlayersAndEndedOnesAreReusedFirst) {
    SoundScene scene;
    const AudioClipRef clip = Clip(10 * kFrame);
    scene.manager->PlayVoice("FocusEnergy", 0, true, clip, 0.8f, 1);
    scene.world.Step(2);
    scene.manager->PlayVoice("FocusEnergy", 0, true, clip, 0.8f, 1);
    ASSERT_EQ(scene.Players().size(), 2u);
    Node* first = scene.Players()[0];
    Node* second = scene.Players()[1];
    scene.world.Step(8);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    scene.manager->PlayVoice("FocusEnergy", 0, true, clip, 0.8f, 1);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(scene.tasks->PoolCount("Audio", "FocusEnergy"), 2);

    // Another channel keeps players of its own.
    scene.manager->PlayVoice("plateKnock", 0.1f, true, clip, 1, 1);
    EXPECT_EQ(scene.tasks->PoolCount("Audio", "plateKnock"), 1);
    EXPECT_EQ(scene.Players().size(), 3u);
}

TEST(AudioManagerTest, AMissingClipPlaysSilenceAndStillClosesTheChannel) {
    SoundScene scene;
    scene.manager->PlayVoice("plateBroken", 0.16f, true, nullptr, 0.2f, 0.32f);
    EXPECT_TRUE(scene.audio.started().empty());
    ASSERT_EQ(scene.Players().size(), 1u);
    EXPECT_FALSE(scene.Players()[0]->activeSelf());
    // This call brings a real clip in the same frame, so its silence shows that the null clip
    // before it closed the channel.
    scene.manager->PlayVoice("plateBroken", 0.16f, true, Clip(0.5f), 0.2f, 0.32f);
    EXPECT_TRUE(scene.audio.started().empty());
}

TEST(AudioManagerTest, AManagerWithoutAPlayerTemplateLogsOnceAndStaysSilent) {
    SoundScene scene;
    scene.manager->AudioPrefab = nullptr;
    engine::Debug::Capture capture;
    // With a gap of 0 the channel does not silence the later calls, so the single error is not
    // just the effect of a closed channel.
    for (int i = 0; i < 3; ++i) scene.manager->PlayVoice("FocusEnergy", 0, true, Clip(0.5f), 1, 1);
    EXPECT_EQ(capture.Count("has no AudioPrefab", engine::Debug::Level::Error), 1);
    EXPECT_TRUE(scene.audio.started().empty());
}

// ---- Vibration ----

std::vector<std::int64_t> PulsesFrom(const SoundScene& scene, std::int64_t first) {
    std::vector<std::int64_t> offsets;
    for (std::int64_t frame : scene.haptics.pulseFrames()) offsets.push_back(frame - first);
    return offsets;
}

// Both ends are included, so Range(0, 32) has 33 entries; a start beyond the end gives an empty
// list.
std::vector<std::int64_t> Range(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> frames;
    for (std::int64_t f = from; f <= to; ++f) frames.push_back(f);
    return frames;
}

TEST(MachineShakeTest, PulsesEveryFrameForTheTimeOrOnceAndNotAtAllWhenSwitchedOff) {
    struct Case {
        float time;
        float timeScale;
        bool haveShake;
        std::vector<std::int64_t> pulses;  // frames after the call
    };
    // 0.5 s is exactly 32 frames, and the pulses run from the frame of the call through frame 32.
    // Scale 0 gives the same list, so the shake runs on real time. A time of zero or less gives
    // one pulse at once, and with shake off in the profile neither form pulses.
    const std::vector<Case> cases = {
        {0.5f, 1, true, Range(0, 32)},
        {0.5f, 0, true, Range(0, 32)},
        {0, 1, true, {0}},
        {-1, 1, true, {0}},
        {0.5f, 1, false, {}},
        {0, 1, false, {}},
    };
    for (const Case& c : cases) {
        SoundScene scene;
        scene.user->haveShake(c.haveShake);
        scene.SetTimeScale(c.timeScale);
        const std::int64_t start = scene.Frame();
        scene.game->MachineShake(c.time, 2);
        // Runs past the last expected pulse at frame 32, so a shake that lasted too long would add
        // entries.
        scene.world.Step(40);
        EXPECT_EQ(PulsesFrom(scene, start), c.pulses)
            << "time " << c.time << " scale " << c.timeScale << " shake " << c.haveShake;
    }
}

TEST(MachineShakeTest, ASinglePulseEndsARunningShakeAndANewerShakeReplacesIt) {
    {
        SoundScene scene;
        const std::int64_t start = scene.Frame();
        scene.game->MachineShake(0.5f, 0);
        scene.world.Step(4);
        scene.game->MachineShake(0, 1);
        scene.world.Step(20);
        // Frame 4 is listed twice, once for the running shake and once for the single pulse.
        // Without the replacement the first shake would go on to frame 32, well inside the 20
        // steps made after it.
        EXPECT_EQ(PulsesFrom(scene, start), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 4}));
    }
    {
        SoundScene scene;
        const std::int64_t start = scene.Frame();
        scene.game->MachineShake(0.5f, 0);
        scene.world.Step(10);
        scene.game->MachineShake(0.25f, 1);
        scene.world.Step(30);
        // The new shake starts at frame 10 and lasts 0.25 s, 16 frames, so it ends at 26. Both
        // shakes pulse in frame 10, and the lack of pulses from 27 to 32 shows that the first one
        // has stopped.
        std::vector<std::int64_t> expected = Range(0, 10);
        for (std::int64_t frame : Range(10, 26)) expected.push_back(frame);
        EXPECT_EQ(PulsesFrom(scene, start), expected);
    }
}

// ---- Switches ----

TEST(SwitchVoiceTest, FadesTheListenerVolumeOver064SecondsOfRealTime) {
    struct Case {
        bool onOff;
        float startVolume;
        float timeScale;
    };
    // The fade takes the same time whatever the distance: the start at 0.5 needs as long as the
    // start at 1. The last case starts at its target and must stay there.
    const std::vector<Case> cases = {{false, 1, 0}, {false, 1, 1}, {true, 0, 0}, {false, 0.5f, 1}, {true, 1, 1}};
    for (const Case& c : cases) {
        SoundScene scene;
        scene.SetTimeScale(c.timeScale);
        scene.audio.SetListenerVolume(c.startVolume);
        scene.game->SwitchVoice(c.onOff);
        const float target = c.onOff ? 1.0f : 0.0f;
        for (int frame = 0; frame <= 45; ++frame) {
            // Linear from the start volume to the target. Fading from 0.5 to 0, at frame 16 0.25 s
            // are gone and 0.39 s remain, which gives 0.5 x 0.39 / 0.64, about 0.305. The clamp
            // keeps the expected value at the target once the time is over.
            const float remaining = std::max(0.0f, 0.64f - static_cast<float>(frame) * kFrame);
            const float expected = target + (c.startVolume - target) * remaining / 0.64f;
            EXPECT_NEAR(scene.audio.ListenerVolume(), expected, 1e-5f)
                << "on " << c.onOff << " from " << c.startVolume << " scale " << c.timeScale << " frame " << frame;
            // 0.64 s is 40.96 frames, so frame 41 is the first past the end. From there the volume
            // must equal the target exactly, with no rounding rest from the fade.
            if (frame >= 41) {
                EXPECT_EQ(scene.audio.ListenerVolume(), target) << "frame " << frame;
            }
            scene.world.Step();
        }
    }
}

TEST(SwitchVoiceTest, SwitchingBackMidFadeStartsFromTheVolumeReached) {
    SoundScene scene;
    scene.game->SwitchVoice(false);
    scene.world.Step(16);
    // 16 frames are 0.25 s of the 0.64 s, so the volume has fallen by 0.390625 to 0.609375. The
    // switch back must not jump away from it.
    const float reached = scene.audio.ListenerVolume();
    EXPECT_NEAR(reached, 1 - 16 * kFrame / 0.64f, 1e-5f);
    scene.game->SwitchVoice(true);
    EXPECT_FLOAT_EQ(scene.audio.ListenerVolume(), reached);
    scene.world.Step(41);
    EXPECT_EQ(scene.audio.ListenerVolume(), 1);
}

TEST(SwitchVoiceTest, WithSoundOffSoundsKeepPlayingAtVolumeZero) {
    SoundScene scene;
    scene.game->SwitchVoice(false);
    scene.world.Step(41);
    // The 2 s clip outlasts the 41 frames of the fade back, so the voice begun in silence is still
    // playing at the end. Switching off acts on the listener volume while the voice keeps its own
    // 0.8, and a start total of 1 shows that nothing was restarted.
    scene.manager->PlayVoice("FocusEnergy", 0, true, Clip(2), 0.8f, 1);
    ASSERT_EQ(scene.audio.PlayingVoices().size(), 1u);
    EXPECT_FLOAT_EQ(scene.audio.PlayingVoices()[0].volume, 0.8f);
    EXPECT_EQ(scene.audio.ListenerVolume(), 0);
    scene.game->SwitchVoice(true);
    scene.world.Step(41);
    EXPECT_EQ(scene.audio.ListenerVolume(), 1);
    EXPECT_EQ(scene.audio.PlayingVoices().size(), 1u);
    EXPECT_EQ(scene.audio.startedCount(), 1);
}

TEST(SwitchesTest, EverySwitchStoresTheProfileAndRefreshesItsButton) {
    struct Case {
        std::string name;
        // A plain function pointer, so the lambdas in the table cannot capture and receive the
        // game as an argument.
        void (*operation)(GameManager&);
        bool haveVoice;
        bool haveShake;
        std::vector<bool> voiceButton;  // what refreshVoiceButton was called with
        std::vector<bool> shakeButton;
    };
    // Run in order on one scene: each starts from where the one before left the switches.
    const std::vector<Case> cases = {
        {"SwitchVoice(false)", [](GameManager& g) { g.SwitchVoice(false); }, false, true, {false}, {}},
        {"ChangeVoice", [](GameManager& g) { g.ChangeVoice(); }, true, true, {true}, {}},
        {"SwitchVoice(true) when already on", [](GameManager& g) { g.SwitchVoice(true); }, true, true, {true}, {}},
        {"SwitchShake(false)", [](GameManager& g) { g.SwitchShake(false); }, true, false, {}, {false}},
        {"ChangeShake", [](GameManager& g) { g.ChangeShake(); }, true, true, {}, {true}},
        {"ChangeShake again", [](GameManager& g) { g.ChangeShake(); }, true, false, {}, {false}},
    };
    SoundScene scene;
    std::vector<bool> voiceButton;
    std::vector<bool> shakeButton;
    scene.game->refreshVoiceButton = [&](bool on) { voiceButton.push_back(on); };
    scene.game->refreshShakeButton = [&](bool on) { shakeButton.push_back(on); };
    for (const Case& c : cases) {
        voiceButton.clear();
        shakeButton.clear();
        // With the saved profile removed, the text read below must have been written by this
        // operation, even where it changes no value, as when the voice is already on.
        scene.store.DeleteKey("userData");
        c.operation(*scene.game);
        EXPECT_EQ(scene.user->haveVoice(), c.haveVoice) << c.name;
        EXPECT_EQ(scene.user->haveShake(), c.haveShake) << c.name;
        EXPECT_EQ(voiceButton, c.voiceButton) << c.name;
        EXPECT_EQ(shakeButton, c.shakeButton) << c.name;
        const std::string stored = scene.store.GetString("userData").value_or("");
        // Searches the raw text, so it relies on the profile being stored as JSON with no space
        // after the colon. A missing key reads as empty text and fails here under the case's name.
        EXPECT_NE(stored.find(std::string("\"haveVoice\":") + (c.haveVoice ? "true" : "false")), std::string::npos)
            << c.name << ": " << stored;
        EXPECT_NE(stored.find(std::string("\"haveShake\":") + (c.haveShake ? "true" : "false")), std::string::npos)
            << c.name << ": " << stored;
    }
}

}  // namespace
