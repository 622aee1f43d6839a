#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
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

}  // namespace

// The bot plays the first level with SDL's disk driver writing the mixed output to a file: the mix never comes
// within 1 dB of full scale, and strikes, breaks, pickups and the continue button are heard where the game
// started them.
TEST(SoundMix, AnAutoplayedLevelPeaksBelowMinusOneDecibelAndItsStrikesBreaksPickupsAndButtonsAreHeard) {
    const auto folder = std::filesystem::temp_directory_path() / ("breakstack-mix-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path capture = folder / "mix.raw";
    ASSERT_EQ(Shell("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + capture.string() +
                    " ASAN_OPTIONS=detect_leaks=0 " + GamePath() + " --data-dir " + folder.string() +
                    " play --autoplay --seed 3 --frames 1100 >/dev/null 2>&1"),
              0);

    std::vector<std::int16_t> samples(std::filesystem::file_size(capture) / sizeof(std::int16_t));
    std::ifstream raw(capture, std::ios::binary);
    raw.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    ASSERT_GT(samples.size(), static_cast<std::size_t>(kFrequency * kChannels * 2)) << "at least two seconds captured";

    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, kHighestPeak) << "peak at " << 20 * std::log10(peak / 32768.0) << " dBFS";
    EXPECT_GT(peak, 32768 / 10) << "the level is heard at all";

    std::vector<Note> notes;
    std::ifstream noted(capture.string() + ".sounds");
    for (Note note; noted >> note.clip >> note.frame;) notes.push_back(note);
    int strikes = 0;
    int breaks = 0;
    int pickups = 0;
    int buttons = 0;
    for (const Note& note : notes) {
        if (!Heard(samples, note)) continue;
        strikes += IsStrike(note.clip);
        breaks += IsBreak(note.clip);
        pickups += IsPickup(note.clip);
        buttons += IsButton(note.clip);
    }
    EXPECT_GT(strikes, 0) << notes.size() << " sounds noted";
    EXPECT_GT(breaks, 0) << notes.size() << " sounds noted";
    EXPECT_GT(pickups, 0) << "coins and diamonds reaching their counters";
    EXPECT_GT(buttons, 0) << "the settlement card's continue button";
    std::filesystem::remove_all(folder);
}
