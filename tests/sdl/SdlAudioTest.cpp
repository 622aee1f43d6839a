/*
 * Checks the sound backend against the real clock: a test plays a clip, polls the voice until it
 * ends and compares the elapsed time with the length the clip should have at its pitch. The
 * fixture gives each test a fresh world, a backend registered with that world and one clip loaded
 * from the game's sounds. Voice ids are the thread through the tests: Play hands one out, and
 * IsPlaying, SetPitch and Stop take it back. Because the tests wait in real seconds, their limits
 * and tolerances matter as much as the calls.
 */
#include "tests/sdl/SdlTestSupport.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::AudioBackend;

// Real seconds since `start`.
double Since(Uint64 start) {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Waits until `seconds` after `start`.
void WaitUntil(Uint64 start, double seconds) {
    while (Since(start) < seconds) SDL_Delay(5);
}

// Seconds after `start` at which `voice` stops playing, or `limit` if it plays on that long.
double EndOf(const AudioBackend& audio, AudioBackend::Voice voice, Uint64 start, double limit) {
    while (audio.IsPlaying(voice) && Since(start) < limit) SDL_Delay(5);
    // On a timeout this is at least `limit`. Callers pass a limit more than 0.4 s past the
    // expected end, so a voice that never stops fails EndsAbout instead of hanging the test.
    return Since(start);
}

// A voice may end a little late on a busy machine (the driver's thread waits for the processor), never early.
::testing::AssertionResult EndsAbout(double end, double expected) {
    // An expected end of 0.3 s accepts 0.2 to 0.7 s; the 0.1 s on the early side is slack for
    // measuring.
    if (end >= expected - 0.1 && end <= expected + 0.4) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ended after " << end << " s, expected about " << expected << " s";
}

class SdlAudioTest : public ::testing::Test {
protected:
    // Runs once before the suite's first fixture is built, so the drivers are chosen before the
    // `audio` member opens a device.
    static void SetUpTestSuite() { sdltest::UseHeadlessDrivers(); }

    // Declared before `audio` so that it is destroyed after it: the backend still has a world to
    // withdraw its service from.
    engine::World world;
    // Held by pointer so that a test can destroy the backend while the world lives on.
    std::unique_ptr<platform::SdlAudio> audio = std::make_unique<platform::SdlAudio>(world);
    engine::AudioClipRef clip = engine::AudioClip::Load("sounds/focus_0");
};

TEST_F(SdlAudioTest, OpensOnTheDummyDriverWithoutASoundCardAndServesTheWorld) {
    ASSERT_TRUE(audio->isOpen());
    EXPECT_EQ(audio->driver(), "dummy");
    EXPECT_EQ(world.GetService<AudioBackend>(), audio.get());
    audio.reset();
    EXPECT_EQ(world.GetService<AudioBackend>(), nullptr);
}

TEST(SdlAudioFallback, ADriverThatCannotOpenFallsBackToTheDummyWithOneLogLine) {
    // Overrides whatever driver the environment names. This is a plain TEST, so no fixture has
    // opened a backend beforehand.
    setenv("SDL_AUDIODRIVER", "no_such_sound_system", 1);
    // Has to exist before the backend is constructed, since the fallback is logged while the
    // device opens.
    engine::Debug::Capture log;
    engine::World world;
    platform::SdlAudio audio(world);
    EXPECT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_EQ(log.Count("no sound device"), 1);
    EXPECT_EQ(static_cast<int>(log.Lines().size()), 1);
    // The setting belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which carry on after a failure, so this line is still reached.
    sdltest::UseHeadlessDrivers();
}

TEST_F(SdlAudioTest, AClipPlaysForItsLengthAndThenHasFinished) {
    ASSERT_TRUE(clip);
    ASSERT_GT(clip->length, 0.5f);
    // Taken before Play, so the time spent starting the voice can only make the measured end
    // later, not earlier.
    const Uint64 start = SDL_GetPerformanceCounter();
    const AudioBackend::Voice voice = audio->Play(clip, 1, 1);
    ASSERT_NE(voice, AudioBackend::kNoVoice);
    EXPECT_TRUE(audio->IsPlaying(voice));
    EXPECT_EQ(audio->playingCount(), 1);
    WaitUntil(start, clip->length * 0.5);
    EXPECT_TRUE(audio->IsPlaying(voice));
    const double end = EndOf(*audio, voice, start, clip->length + 1.0);
    EXPECT_FALSE(audio->IsPlaying(voice));
    EXPECT_TRUE(EndsAbout(end, clip->length));
    EXPECT_EQ(audio->playingCount(), 0);
}

TEST_F(SdlAudioTest, PitchChangesHowLongTheRestPlays) {
    struct Case {
        float pitch;
        float changeAt;  // seconds into the play; below 0: set at the start
        float newPitch;
    };
    // The first two cases keep one pitch throughout: double speed halves the time, half speed
    // doubles it. The third speeds up while the clip is playing.
    const Case cases[] = {{2, -1, 2}, {0.5f, -1, 0.5f}, {1, 0.3f, 3}};
    for (const Case& c : cases) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const AudioBackend::Voice voice = audio->Play(clip, 1, c.pitch);
        ASSERT_NE(voice, AudioBackend::kNoVoice);
        double expected = clip->length / c.pitch;
        if (c.changeAt >= 0) {
            WaitUntil(start, c.changeAt);
            audio->SetPitch(voice, c.newPitch);
            // By the change, changeAt * pitch seconds of the clip are used up, and the rest runs
            // at the new pitch. For a 0.9 s clip changed from 1 to 3 at 0.3 s: 0.3 + (0.9 - 0.3) /
            // 3 = 0.5 s.
            expected = c.changeAt + (clip->length - c.changeAt * c.pitch) / c.newPitch;
            EXPECT_TRUE(audio->IsPlaying(voice));
        }
        const double end = EndOf(*audio, voice, start, expected + 1.5);
        EXPECT_TRUE(EndsAbout(end, expected)) << "pitch " << c.pitch << " then " << c.newPitch;
    }
}

TEST_F(SdlAudioTest, StoppedAndUnknownVoicesAreNotPlaying) {
    const AudioBackend::Voice voice = audio->Play(clip, 1, 1);
    ASSERT_TRUE(audio->IsPlaying(voice));
    audio->Stop(voice);
    EXPECT_FALSE(audio->IsPlaying(voice));
    // The channel it had plays the next voice; the old id stays ended.
    const AudioBackend::Voice next = audio->Play(clip, 1, 1);
    EXPECT_NE(next, voice);
    EXPECT_TRUE(audio->IsPlaying(next));
    EXPECT_FALSE(audio->IsPlaying(voice));
    EXPECT_FALSE(audio->IsPlaying(AudioBackend::kNoVoice));
    // An id that has not been handed out must read as ended too, just like kNoVoice.
    EXPECT_FALSE(audio->IsPlaying(next + 100));
    EXPECT_EQ(audio->Play(nullptr, 1, 1), AudioBackend::kNoVoice);
}

// The clip is built by hand with only a name and a length, so its timing has to come from `length`
// alone.
TEST_F(SdlAudioTest, AClipWithoutAFilePlaysSilenceForItsLength) {
    auto silent = std::make_shared<engine::AudioClip>();
    silent->name = "pause";
    silent->length = 0.3f;
    const Uint64 start = SDL_GetPerformanceCounter();
    const AudioBackend::Voice voice = audio->Play(silent, 1, 1);
    ASSERT_NE(voice, AudioBackend::kNoVoice);
    EXPECT_TRUE(EndsAbout(EndOf(*audio, voice, start, 2.0), 0.3));
}

TEST_F(SdlAudioTest, ALoopingVoicePlaysOnPastItsClipAtAnyPitchUntilStopped) {
    auto beat = std::make_shared<engine::AudioClip>();
    beat->name = "beat";
    beat->length = 0.2f;
    const Uint64 start = SDL_GetPerformanceCounter();
    const AudioBackend::Voice voice = audio->PlayLooping(beat, 1, 1);
    ASSERT_NE(voice, AudioBackend::kNoVoice);
    WaitUntil(start, 0.7);
    EXPECT_TRUE(audio->IsPlaying(voice)) << "three and a half times round";
    // From 0.7 to 1.2 s at pitch 2.5 the voice covers 1.25 s of a 0.2 s clip, about six more
    // rounds, so the new pitch must not turn the loop into a single play.
    audio->SetPitch(voice, 2.5f);
    WaitUntil(start, 1.2);
    EXPECT_TRUE(audio->IsPlaying(voice)) << "faster, and round again";
    audio->Stop(voice);
    EXPECT_FALSE(audio->IsPlaying(voice));
    EXPECT_EQ(audio->playingCount(), 0);
}

TEST_F(SdlAudioTest, ManyVoicesAtOnceGetChannelsOfTheirOwn) {
    std::vector<AudioBackend::Voice> voices;
    voices.reserve(platform::SdlAudio::kStartChannels + 8);
    // Eight more voices than the backend starts with channels for, so it has to make room without
    // cutting off a voice already playing. The clip must outlast this loop and the checks after
    // it.
    for (int i = 0; i < platform::SdlAudio::kStartChannels + 8; ++i) voices.push_back(audio->Play(clip, 0.1f, 1));
    for (const AudioBackend::Voice voice : voices) EXPECT_TRUE(audio->IsPlaying(voice));
    EXPECT_EQ(audio->playingCount(), static_cast<int>(voices.size()));
}

TEST_F(SdlAudioTest, ListenerVolumeIsClampedAndSourcesPlayThroughTheBackend) {
    audio->SetListenerVolume(2);
    EXPECT_FLOAT_EQ(audio->ListenerVolume(), 1);
    audio->SetListenerVolume(-1);
    EXPECT_FLOAT_EQ(audio->ListenerVolume(), 0);

    // The listener volume is still 0 here: a silenced source counts as playing until it is
    // stopped.
    auto* source = world.CreateNode("Speaker")->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
