#include "tests/app/AppTestSupport.h"

#include "engine/storage/SqliteKeyValueStore.h"
#include "player/ProfileJson.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace apptest;

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr std::size_t kSamplesPerSecond = std::size_t{kFrequency} * kChannels;
// -1 dBFS.
const double kHighestPeak = 32768.0 * std::pow(10.0, -1.0 / 20.0);
// An onset: the tenth of a second after a sound starts is this much louder than the tenth before, and not
// silence.
constexpr double kOnsetDecibels = 3.0;
constexpr double kQuietestDecibels = -45.0;
constexpr int kWindow = kFrequency / 10;
// The mixer starts a sound with its next buffer.
constexpr int kStartSlack = 2048;

struct Note {
    std::string clip;
    long long frame = 0;
};

double Decibels(const std::vector<std::int16_t>& samples, long long fromFrame, long long toFrame) {
    fromFrame = std::max<long long>(fromFrame, 0);
    toFrame = std::min<long long>(toFrame, static_cast<long long>(samples.size() / kChannels));
    if (toFrame <= fromFrame) return -200;
    double sum = 0;
    for (long long i = fromFrame * kChannels; i < toFrame * kChannels; ++i) {
        const double s = samples[static_cast<std::size_t>(i)] / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>((toFrame - fromFrame) * kChannels));
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

// Whether the capture rises at a sound's start: the loudest tenth of a second that begins within the mixer's
// slack after the note against the tenth before the note.
bool Heard(const std::vector<std::int16_t>& samples, const Note& note) {
    const double before = Decibels(samples, note.frame - kWindow, note.frame);
    double after = -200;
    for (long long start = note.frame; start <= note.frame + kStartSlack; start += 256)
        after = std::max(after, Decibels(samples, start, start + kWindow));
    return after > kQuietestDecibels && after > before + kOnsetDecibels;
}

bool IsStrike(const std::string& clip) {
    return clip.rfind("swing_", 0) == 0 || clip == "full_Attack" || clip.find("_Knock") != std::string::npos;
}
bool IsBreak(const std::string& clip) { return clip.find("_Broken") != std::string::npos; }
bool IsPickup(const std::string& clip) { return clip == "coin_Pickup" || clip == "diamond_Pickup"; }
bool IsButton(const std::string& clip) { return clip == "ui_Click"; }
bool IsSettlement(const std::string& clip) { return clip == "level_Win" || clip == "level_Lose"; }
bool IsMusic(const std::string& clip) { return clip == "music_Loop"; }

int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0) {
    int peak = 0;
    for (std::size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

double PeakDecibels(int peak) { return peak > 0 ? 20 * std::log10(peak / 32768.0) : -200; }

// The bot plays the first level of the data folder's profile (a fresh one when `soundOn` is unset) with SDL's
// disk driver writing the mixed output to a file: the samples and the sounds noted beside them.
class MixCapture {
public:
    explicit MixCapture(std::optional<bool> soundOn = std::nullopt)
        : folder(std::filesystem::temp_directory_path() / ("breakstack-mix-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (soundOn) {
            UserData profile;
            profile.haveVoice = *soundOn;
            auto opened = engine::SqliteKeyValueStore::Open(folder / "save.db");
            EXPECT_TRUE(opened.store && opened.store->SetString("userData", ProfileJson::Write(profile)))
                << opened.error;
        }
        const std::filesystem::path capture = folder / "mix.raw";
        exitCode = Shell("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + capture.string() +
                         " ASAN_OPTIONS=detect_leaks=0 " + GamePath() + " --data-dir " + folder.string() +
                         " play --autoplay --seed 3 --frames 1100 >/dev/null 2>&1");
        if (!std::filesystem::exists(capture)) return;
        samples.resize(std::filesystem::file_size(capture) / sizeof(std::int16_t));
        std::ifstream raw(capture, std::ios::binary);
        raw.read(reinterpret_cast<char*>(samples.data()),
                 static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
        std::ifstream noted(capture.string() + ".sounds");
        for (Note note; noted >> note.clip >> note.frame;) notes.push_back(note);
    }
    ~MixCapture() { std::filesystem::remove_all(folder); }
    MixCapture(const MixCapture&) = delete;
    MixCapture& operator=(const MixCapture&) = delete;

    int HeardCount(bool (*kind)(const std::string&)) const {
        int heard = 0;
        for (const Note& note : notes) heard += kind(note.clip) && Heard(samples, note);
        return heard;
    }

    int exitCode = -1;
    std::vector<std::int16_t> samples;
    std::vector<Note> notes;

private:
    std::filesystem::path folder;
};

}  // namespace

// The bot plays the first level: the mix never comes within 1 dB of full scale, and the music, strikes, breaks,
// pickups, the continue button and the settlement card's jingle are heard where the game started them.
TEST(SoundMix, AnAutoplayedLevelPeaksBelowMinusOneDecibelAndEverySoundOfItIsHeard) {
    const MixCapture mix;
    ASSERT_EQ(mix.exitCode, 0);
    ASSERT_GT(mix.samples.size(), kSamplesPerSecond * 2) << "at least two seconds captured";

    const int peak = Peak(mix.samples);
    EXPECT_LT(peak, kHighestPeak) << "peak at " << PeakDecibels(peak) << " dBFS";
    EXPECT_GT(peak, 32768 / 10) << "the level is heard at all";
    std::cerr << "mix peak " << PeakDecibels(peak) << " dBFS over " << mix.samples.size() / kChannels / kFrequency
              << " s\n";

    EXPECT_EQ(mix.HeardCount(IsMusic), 1) << "the loop, started once";
    EXPECT_GT(mix.HeardCount(IsStrike), 0) << mix.notes.size() << " sounds noted";
    EXPECT_GT(mix.HeardCount(IsBreak), 0) << mix.notes.size() << " sounds noted";
    EXPECT_GT(mix.HeardCount(IsPickup), 0) << "coins and diamonds reaching their counters";
    EXPECT_GT(mix.HeardCount(IsButton), 0) << "the settlement card's continue button";
    EXPECT_EQ(mix.HeardCount(IsSettlement), 1) << "the card's jingle";
}

// The same level with the sound option off in the profile: once the start-up's fade is over, the output is silence.
TEST(SoundMix, WithTheSoundOffTheLevelIsSilentAfterTheStartUpFade) {
    const MixCapture mix(false);
    ASSERT_EQ(mix.exitCode, 0);
    ASSERT_GT(mix.samples.size(), kSamplesPerSecond * 4) << "at least four seconds captured";
    EXPECT_EQ(Peak(mix.samples, kSamplesPerSecond), 0)
        << "peak at " << PeakDecibels(Peak(mix.samples, kSamplesPerSecond)) << " dBFS";
    int music = 0;
    for (const Note& note : mix.notes) music += IsMusic(note.clip);
    EXPECT_EQ(music, 0) << "the music never starts";
}
