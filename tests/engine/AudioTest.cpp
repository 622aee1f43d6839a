/*
 * Checks sound from raw WAV bytes up to playing voices, in memory and on a back end that makes no
 * sound. The first part builds whole and damaged headers from one table, which feeds both the
 * header reader and the clip loader. The second writes such bytes under a temporary asset root and
 * loads them directly or through a scene. The third steps a world by fixed frames and asks sources
 * and the headless back end what is still playing. The last tests cover how the headless services
 * attach to a world and record calls.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RegisterAudioComponents.h"
#include "engine/audio/WavFormat.h"
#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/scene/SceneLoader.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioClipRef;
using engine::AudioSource;
using engine::Debug::Capture;
using engine::Debug::Level;

// Frames of 1/64 s keep every time in these tests exact in binary.
constexpr float kFrame = 1.0f / 64;

// ---- WAV headers ----

void Put16(std::string& out, std::uint32_t value) {
    // WAV numbers are little-endian, so the low byte goes first whatever the host's own order:
    // 22050 is 0x5622 and is written as 22 56.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
// Builds on Put16 with the low half first, so 22050 becomes 22 56 00 00.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
// RIFF chunks start on even offsets. The size states the body alone, without the pad byte: a body
// of "abc" states 3 but takes 4 bytes, and a reader that skips only the stated size would look for
// the next chunk one byte too early.
std::string Chunk(const std::string& id, const std::string& body) {
    std::string out = id;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2) out += '\0';
    return out;
}

// A WAV file as a writer might make it, with every part that a broken file could get wrong open to change.
struct WavSpec {
    std::string riff = "RIFF";
    int format = 1;
    int channels = 1;
    std::uint32_t rate = 22050;
    int bits = 16;
    bool extensible = false;
    std::uint32_t dataBytes = 22050;           // what the data chunk states
    std::size_t dataHeld = std::string::npos;  // bytes actually there; npos: as stated
    std::string between;                       // chunks between the format and the data chunk
    bool withFormat = true;
    bool withData = true;
    std::size_t cutTo = std::string::npos;  // the file ends after this many bytes
};

// Turns a spec into file bytes from the inside out: the format body, then the chunks after "WAVE",
// then the outer header. The sizes are taken before the final cut, so a file that is cut short
// still states its full length.
std::string MakeWav(const WavSpec& spec) {
    std::string format;
    Put16(format, spec.extensible ? 0xFFFE : static_cast<std::uint32_t>(spec.format));
    Put16(format, static_cast<std::uint32_t>(spec.channels));
    Put32(format, spec.rate);
    // Bytes for one sample of every channel: mono 16-bit gives 2, which at 22050 Hz is 44100 bytes
    // a second. With zero channels this is 0, and nothing here divides by it, so such a header can
    // still be written.
    const std::uint32_t block = static_cast<std::uint32_t>(spec.channels * spec.bits / 8);
    Put32(format, spec.rate * block);
    Put16(format, block);
    Put16(format, static_cast<std::uint32_t>(spec.bits));
    if (spec.extensible) {
        // The extension is 22 bytes long: 2 for the valid bits, 4 for the channel mask and 16 for
        // the sub-format. The real sample format sits in the first two bytes of the sub-format,
        // since the tag above only says that the header is extensible.
        Put16(format, 22);
        Put16(format, static_cast<std::uint32_t>(spec.bits));
        Put32(format, 4);
        Put16(format, static_cast<std::uint32_t>(spec.format));
        // These 14 bytes are filler and not the standard tail of the identifier, so a reader that
        // compared all 16 bytes would refuse the extensible PCM case.
        format += std::string(14, '\x01');
    }
    std::string body = "WAVE";
    if (spec.withFormat) body += Chunk("fmt ", format);
    body += spec.between;
    if (spec.withData) {
        // Written by hand instead of through Chunk, so that the stated size and the bytes held can
        // differ. No pad byte follows either: the 24-bit case ends on an odd 33075 bytes and must
        // still be read.
        body += "data";
        Put32(body, spec.dataBytes);
        body += std::string(spec.dataHeld == std::string::npos ? spec.dataBytes : spec.dataHeld, '\x10');
    }
    std::string file = spec.riff;
    Put32(file, static_cast<std::uint32_t>(body.size()));
    file += body;
    // A cut at npos keeps the whole file, and a cut at 0 gives the empty file.
    return file.substr(0, spec.cutTo);
}

// The optional length decides which half of the checks a case gets; the problem text is compared
// only for refused cases.
struct HeaderCase {
    std::string name;
    WavSpec spec;
    std::optional<double> seconds;  // nullopt: refused
    std::string problem;            // part of the reason when refused
};

// The loader test reuses the refused cases and turns each name into a file name, so names must be
// unique and free of slashes.
std::vector<HeaderCase> HeaderCases() {
    std::vector<HeaderCase> cases;
    auto add = [&](std::string name, auto change, std::optional<double> seconds, std::string problem = "") {
        // Each case starts from a fresh default spec, so its lambda shows only what differs and no
        // change leaks into the next case.
        WavSpec spec;
        change(spec);
        cases.push_back({std::move(name), spec, seconds, std::move(problem)});
    };
    // The defaults give 22050 bytes at 44100 bytes a second, hence 0.5 s.
    add(
        "mono 16-bit", [](WavSpec&) {}, 0.5);
    // Two channels of one byte at 8000 Hz use 16000 bytes a second, so 4000 bytes last 0.25 s.
    add(
        "stereo 8-bit",
        [](WavSpec& s) {
            s.channels = 2;
            s.bits = 8;
            s.rate = 8000;
            s.dataBytes = 4000;
        },
        0.25);
    add(
        "a LIST chunk of odd size before the data", [](WavSpec& s) { s.between = Chunk("LIST", "abc"); }, 0.5);
    // Three bytes a sample at 22050 Hz make 66150 bytes a second, and 33075 bytes are half of
    // that.
    add(
        "extensible PCM, 24-bit",
        [](WavSpec& s) {
            s.extensible = true;
            s.bits = 24;
            s.dataBytes = 33075;
        },
        0.5);
    add(
        "data shorter than its chunk says",
        [](WavSpec& s) {
            s.dataBytes = 44100;
            s.dataHeld = 1000;
        },
        std::nullopt, "is truncated");
    // The outer header takes 12 bytes and the chunk's own header 8, so byte 24 falls 4 bytes into
    // the 16-byte format body.
    add(
        "cut inside the format chunk", [](WavSpec& s) { s.cutTo = 24; }, std::nullopt, "is truncated");
    add(
        "not RIFF", [](WavSpec& s) { s.riff = "RIFX"; }, std::nullopt, "is not a RIFF WAVE file");
    add(
        "an empty file", [](WavSpec& s) { s.cutTo = 0; }, std::nullopt, "is not a RIFF WAVE file");
    add(
        "zero sample rate", [](WavSpec& s) { s.rate = 0; }, std::nullopt, "sample rate of 0");
    add(
        "zero channels", [](WavSpec& s) { s.channels = 0; }, std::nullopt, "0 channels");
    add(
        "float samples",
        [](WavSpec& s) {
            s.format = 3;
            s.bits = 32;
        },
        std::nullopt, "not PCM");
    add(
        "extensible float",
        [](WavSpec& s) {
            s.extensible = true;
            s.format = 3;
            s.bits = 32;
        },
        std::nullopt, "not PCM");
    add(
        "no format chunk", [](WavSpec& s) { s.withFormat = false; }, std::nullopt, "no format chunk");
    add(
        "no data chunk", [](WavSpec& s) { s.withData = false; }, std::nullopt, "no data chunk");
    return cases;
}

// Accepted cases must match in length, channels and rate. Refused ones must return nothing and
// leave a reason that contains the expected text, so rewording a message in the reader means
// changing the table too.
TEST(WavFormatTest, ReadsTheLengthFromTheHeaderOrSaysWhyNot) {
    for (const HeaderCase& c : HeaderCases()) {
        std::string problem;
        const std::optional<engine::WavFormat> format = engine::ReadWavFormat(MakeWav(c.spec), problem);
        if (c.seconds) {
            ASSERT_TRUE(format.has_value()) << c.name << ": " << problem;
            EXPECT_DOUBLE_EQ(format->Seconds(), *c.seconds) << c.name;
            EXPECT_EQ(format->channels, c.spec.channels) << c.name;
            EXPECT_EQ(format->sampleRate, static_cast<int>(c.spec.rate)) << c.name;
        } else {
            EXPECT_FALSE(format.has_value()) << c.name;
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
}

// ---- Clips from files ----

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // a test loads it. Binary mode keeps the bytes from being translated.
    std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh asset root per test; clip files get names of their own, since clips are kept for the program's life.
class AudioClipFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs side by side out of each other's files, and
        // anything left under the same name is removed first.
        scratch = fs::temp_directory_path() / ("breakstack-audio-" + std::to_string(getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(scratch);
        root = scratch / "assets";
        fs::create_directories(root);
        // The asset root is shared by the whole program, so it is remembered before it is replaced
        // and put back in TearDown.
        previousRoot = engine::Resources::AssetRoot();
        engine::Resources::SetAssetRoot(root);
    }
    void TearDown() override {
        engine::Resources::SetAssetRoot(previousRoot);
        fs::remove_all(scratch);
    }

    fs::path scratch;
    fs::path root;
    fs::path previousRoot;
};

// 4000 bytes of mono 16-bit sound at 8000 Hz last 0.25 s. The path with its extension or with a
// doubled slash must give the very same clip object, not an equal copy.
TEST_F(AudioClipFileTest, OneClipPerFileWithTheLengthOfItsHeader) {
    WavSpec spec;
    spec.rate = 8000;
    spec.dataBytes = 4000;
    WriteFile(root / "sounds/knock.wav", MakeWav(spec));

    const AudioClipRef clip = AudioClip::Load("sounds/knock");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "knock");
    EXPECT_EQ(clip->path, "sounds/knock");
    EXPECT_FLOAT_EQ(clip->length, 0.25f);
    EXPECT_EQ(clip->frequency, 8000);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(AudioClip::Load("sounds/knock.wav"), clip);
    EXPECT_EQ(AudioClip::Load("sounds//knock.wav"), clip);
}

// A file that exists but can't be read still yields a clip, of length 0, unlike a missing file,
// which yields null.
TEST_F(AudioClipFileTest, ABrokenFileGivesASilentClipAndOneLogLine) {
    for (const HeaderCase& c : HeaderCases()) {
        if (c.seconds) continue;
        std::string file = "sounds/" + c.name + ".wav";
        WriteFile(root / file, MakeWav(c.spec));
        // A new capture for each case keeps the line counts below from including earlier cases.
        Capture capture;
        const AudioClipRef clip = AudioClip::Load(file);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->length, 0) << c.name;
        EXPECT_EQ(capture.Count(c.problem, Level::Error), 1) << c.name;
        EXPECT_EQ(capture.Lines().size(), 1u) << c.name;
        // The second load is the same clip and says nothing new.
        EXPECT_EQ(AudioClip::Load(file), clip) << c.name;
        EXPECT_EQ(capture.Lines().size(), 1u) << c.name;
    }
}

TEST_F(AudioClipFileTest, AMissingFileOrAPathOutsideTheAssetsGivesNoClip) {
    // This is a complete, readable WAV just beside the asset root, so only the rule about paths
    // can make its load fail.
    WriteFile(scratch / "outside.wav", MakeWav({}));
    // The absolute path matters because joining one to a root with std::filesystem discards the
    // root. Each path must give null and exactly one log line.
    for (const char* path : {"sounds/none", "../outside.wav", "/etc/passwd", ""}) {
        Capture capture;
        EXPECT_EQ(AudioClip::Load(path), nullptr) << path;
        EXPECT_EQ(capture.Lines().size(), 1u) << path;
    }
}

// The clip field takes three forms: a path, which must give the same object as AudioClip::Load, an
// object that describes a clip without a file, and null for no clip.
TEST_F(AudioClipFileTest, SceneFilesNameClipsByPath) {
    WriteFile(root / "sounds/swing.wav", MakeWav({}));
    engine::RegisterAudioComponents();
    test::TestWorld world;
    engine::SceneLoader loader(world.world());
    engine::Node* scene = loader.LoadFromText(R"({"name": "Sounds", "children": [
        {"name": "File", "components": [{"type": "AudioSource",
            "fields": {"clip": "sounds/swing", "volume": 0.5, "pitch": 2}}]},
        {"name": "Made", "components": [{"type": "AudioSource",
            "fields": {"clip": {"name": "beep", "length": 0.75}}}]},
        {"name": "None", "components": [{"type": "AudioSource", "fields": {"clip": null}}]}
    ]})",
                                              "sounds.json", nullptr);
    ASSERT_NE(scene, nullptr);
    const AudioSource* file = scene->Find("File")->GetComponent<AudioSource>();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->clip(), AudioClip::Load("sounds/swing.wav"));
    EXPECT_FLOAT_EQ(file->volume(), 0.5f);
    EXPECT_FLOAT_EQ(file->pitch(), 2.0f);
    const AudioClipRef made = scene->Find("Made")->GetComponent<AudioSource>()->clip();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "beep");
    EXPECT_FLOAT_EQ(made->length, 0.75f);
    EXPECT_EQ(scene->Find("None")->GetComponent<AudioSource>()->clip(), nullptr);
}

// ---- Sources on the headless back end ----

AudioClipRef MadeClip(float length, std::string name = "clip") {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = length;
    return clip;
}

class AudioSourceTest : public testing::Test {
protected:
    // Adds another source on a node of its own; sources from earlier loop rounds stay in the world
    // until the test ends.
    AudioSource& NewSource(float length) {
        auto* source = world.world().CreateNode("Player")->AddComponent<AudioSource>();
        source->SetClip(MadeClip(length));
        return *source;
    }

    // The order of these members matters: the back end is built on the world and withdraws from it
    // when destroyed, so it must be declared after the world and go first.
    test::TestWorld world{kFrame};
    platform::HeadlessAudio audio{world.world()};
};

// Playing time is length divided by pitch, in frames of 1/64 s: 0.5 s at pitch 2 lasts 16 frames,
// and 0.25 s at pitch 0.5 lasts 32. The time scale must not matter, so even a scale of 0 gives 32.
TEST_F(AudioSourceTest, PlaysForTheClipLengthOverPitchInRealTime) {
    struct Case {
        float length;
        float pitch;
        float timeScale;
        int framesPlaying;
    };
    const std::vector<Case> cases = {
        {0.5f, 1, 1, 32}, {0.5f, 2, 1, 16}, {0.25f, 0.5f, 1, 32}, {0.5f, 1, 0, 32}, {0.5f, 1, 0.25f, 32}, {0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        world.world().SetTimeScale(c.timeScale);
        world.Step();
        AudioSource& source = NewSource(c.length);
        source.SetPitch(c.pitch);
        source.Play();
        // The check comes before the step, so frame 0 is the moment of Play. A clip of 32 frames
        // is playing on frames 0 to 31, and frames 32 to 34 show that it stays ended.
        for (int frame = 0; frame <= c.framesPlaying + 2; ++frame) {
            EXPECT_EQ(source.isPlaying(), frame < c.framesPlaying)
                << "length " << c.length << " pitch " << c.pitch << " scale " << c.timeScale << " frame " << frame;
            world.Step();
        }
    }
}

// The clip has 32 frames at pitch 1. After 16 of them 0.25 s are left, which take 8 frames at
// pitch 2, so the source still plays after 7 and ends on the next.
TEST_F(AudioSourceTest, APitchChangeSpeedsUpWhatIsLeft) {
    AudioSource& source = NewSource(0.5f);
    source.Play();
    world.Step(16);  // half of the clip at pitch 1
    source.SetPitch(2);
    world.Step(7);
    EXPECT_TRUE(source.isPlaying());
    world.Step();
    EXPECT_FALSE(source.isPlaying());
}

// Values are limited both before playing and during it, and a change made while playing must show
// in the back end's voice as well as in the source.
TEST_F(AudioSourceTest, VolumeAndPitchAreClampedAndReachThePlayingVoice) {
    AudioSource& source = NewSource(1);
    source.SetVolume(1.5f);
    source.SetPitch(0);
    EXPECT_EQ(source.volume(), 1);
    EXPECT_EQ(source.pitch(), engine::AudioBackend::kMinPitch);
    source.SetPitch(1);
    source.Play();
    source.SetVolume(-1);
    source.SetPitch(9);
    const std::vector<platform::HeadlessAudio::Playing> playing = audio.PlayingVoices();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].volume, 0);
    EXPECT_EQ(playing[0].pitch, engine::AudioBackend::kMaxPitch);
}

TEST_F(AudioSourceTest, PlayRestartsAndStopHideOrANewClipEndTheVoice) {
    struct Case {
        std::string name;
        void (*end)(AudioSource&);
    };
    const std::vector<Case> cases = {
        {"Stop", [](AudioSource& s) { s.Stop(); }},
        {"hiding the object", [](AudioSource& s) { s.node()->SetActive(false); }},
        {"disabling the source", [](AudioSource& s) { s.SetEnabled(false); }},
        {"another clip", [](AudioSource& s) { s.SetClip(MadeClip(1, "other")); }},
    };
    // Each round must leave no voice behind, or the count of one at the start of the next round
    // would fail.
    for (const Case& c : cases) {
        AudioSource& source = NewSource(1);
        source.Play();
        world.Step(10);
        source.Play();
        ASSERT_EQ(audio.PlayingVoices().size(), 1u) << c.name;
        // By now 70 frames have passed since the first Play and 60 since the second. The clip has
        // 64, so only a true restart is still playing.
        world.Step(60);
        EXPECT_TRUE(source.isPlaying()) << c.name << ": the restart plays the whole clip again";
        c.end(source);
        EXPECT_FALSE(source.isPlaying()) << c.name;
        EXPECT_TRUE(audio.PlayingVoices().empty()) << c.name;
    }
}

TEST_F(AudioSourceTest, WithoutAClipAServiceOrBeingActiveNothingPlays) {
    AudioSource& noClip = NewSource(1);
    noClip.SetClip(nullptr);
    noClip.Play();
    EXPECT_FALSE(noClip.isPlaying());

    AudioSource& hidden = NewSource(1);
    hidden.node()->SetActive(false);
    {
        Capture capture;
        hidden.Play();
        EXPECT_EQ(capture.Count("cannot play while it is inactive", Level::Warning), 1);
    }
    EXPECT_FALSE(hidden.isPlaying());

    AudioSource& unserved = NewSource(1);
    // This takes the service from the whole world, so it has to come last; the empty list of
    // started voices at the end then covers all three sources.
    world.world().SetService<engine::AudioBackend>(nullptr);
    unserved.Play();
    EXPECT_FALSE(unserved.isPlaying());
    EXPECT_TRUE(audio.started().empty());
}

// A pitch change must not give a looping source an end. The clip is 16 frames long at pitch 1, so
// 40 frames go well past it before the change, and 40 more follow.
TEST_F(AudioSourceTest, ALoopingSourcePlaysOnPastItsClipUntilItStops) {
    struct Case {
        float pitch;
        float newPitch;  // set half way
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{0.5f, 3}}) {
        AudioSource& source = NewSource(0.25f);
        source.SetLoop(true);
        source.SetPitch(c.pitch);
        source.Play();
        // Asserted because calling back() on an empty container is undefined.
        ASSERT_FALSE(audio.started().empty());
        EXPECT_TRUE(audio.started().back().looping);
        world.Step(40);  // five times the clip at the fastest pitch
        source.SetPitch(c.newPitch);
        world.Step(40);
        EXPECT_TRUE(source.isPlaying()) << "pitch " << c.pitch << " then " << c.newPitch;
        source.Stop();
        EXPECT_FALSE(source.isPlaying());
    }
    // One played without its loop ends as ever.
    AudioSource& once = NewSource(0.25f);
    once.Play();
    EXPECT_FALSE(audio.started().back().looping);
    world.Step(16);
    EXPECT_FALSE(once.isPlaying());
}

// Settings are copied and the clip object is shared, but the voice belongs to the original, which
// plays on undisturbed.
TEST_F(AudioSourceTest, ACopyTakesTheSettingsButIsNotPlaying) {
    AudioSource& source = NewSource(1);
    source.SetVolume(0.25f);
    source.SetPitch(1.5f);
    source.SetLoop(true);
    source.Play();
    engine::Node* copy = world.world().Instantiate(*source.node());
    const AudioSource* copied = copy->GetComponent<AudioSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->clip(), source.clip());
    EXPECT_EQ(copied->volume(), 0.25f);
    EXPECT_EQ(copied->pitch(), 1.5f);
    EXPECT_TRUE(copied->loop());
    EXPECT_FALSE(copied->isPlaying());
    EXPECT_TRUE(source.isPlaying());
}

// The listener volume is kept apart from the voices: at 0 the voice goes on and still reports its
// own 0.5, not a product of the two. Values above 1 are limited to 1.
TEST_F(AudioSourceTest, TheListenerVolumeIsOneSettingThatVoicesPlayOn) {
    EXPECT_EQ(audio.ListenerVolume(), 1);
    AudioSource& source = NewSource(1);
    source.SetVolume(0.5f);
    source.Play();
    audio.SetListenerVolume(0);
    EXPECT_TRUE(source.isPlaying());
    ASSERT_EQ(audio.PlayingVoices().size(), 1u);
    EXPECT_EQ(audio.PlayingVoices()[0].volume, 0.5f);
    audio.SetListenerVolume(2);
    EXPECT_EQ(audio.ListenerVolume(), 1);
}

TEST(HeadlessServicesTest, InstallThemselvesForTheirLifetime) {
    test::TestWorld world;
    {
        platform::HeadlessAudio audio(world.world());
        platform::HeadlessHaptics haptics(world.world());
        EXPECT_EQ(world.world().GetService<engine::AudioBackend>(), &audio);
        EXPECT_EQ(world.world().GetService<engine::Haptics>(), &haptics);
    }
    EXPECT_EQ(world.world().GetService<engine::AudioBackend>(), nullptr);
    EXPECT_EQ(world.world().GetService<engine::Haptics>(), nullptr);
}

// Two pulses in one frame are recorded separately, so three steps, two pulses, two steps and one
// pulse give 3, 3, 5.
TEST(HeadlessServicesTest, HapticsRecordEachPulseWithItsFrame) {
    test::TestWorld world;
    platform::HeadlessHaptics haptics(world.world());
    world.Step(3);
    haptics.LightImpact();
    haptics.LightImpact();
    world.Step(2);
    haptics.LightImpact();
    EXPECT_EQ(haptics.pulseFrames(), (std::deque<std::int64_t>{3, 3, 5}));
    EXPECT_EQ(haptics.pulseCount(), 3);
}

}  // namespace
