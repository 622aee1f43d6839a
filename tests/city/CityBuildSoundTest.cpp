// The city's build is heard through the shipped main scene: the building wave's sound starts as the new scene's
// buildings begin to grow, once per build, and not at all with the sound off.

#include "tests/city/CityWorld.h"

#include <string>
#include <vector>

namespace city_test {
namespace {

constexpr std::string_view kBuild = "city_Build";
// The old scene's colours go over for 1.6 s before the new buildings grow.
constexpr int kGrowthFrames = 102;  // 1.6 s at 64 frames a second, rounded up

std::vector<std::int64_t> BuildSounds(CityWorld& w) {
    std::vector<std::int64_t> frames;
    for (const auto& start : w.sound().started()) {
        if (start.clip == kBuild) frames.push_back(start.frame);
    }
    return frames;
}

std::int64_t Frame(CityWorld& w) { return w.world().time().frameCount; }

TEST(CityBuildSound, TheWaveIsHeardAsTheNewBuildingsBeginToGrowAndNotWithTheSoundOff) {
    for (const bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        UserData profile = Player(80, 0);
        profile.haveVoice = soundOn;
        CityWorld w(profile);
        w.Press("GameManager", "ChangeToCityScene");
        w.Step(30);
        EXPECT_TRUE(BuildSounds(w).empty()) << "opening the city builds nothing";

        w.Press("CityMode_Manager", "CitySceneLevelUpButton");
        const std::int64_t paid = Frame(w);
        CityMode_Manager& city = *w.city;
        const std::vector<engine::Node*> items = CityMode_Manager::FindAllItems(city.currentScene);
        ASSERT_FALSE(items.empty());
        // The frame in which the first building grows.
        std::int64_t growing = -1;
        for (int i = 0; i < kGrowthFrames + 10 && growing < 0; ++i) {
            w.Step();
            for (const engine::Node* item : items) {
                if (item->localScale().x > 0) growing = Frame(w);
            }
        }
        ASSERT_GE(growing, paid + kGrowthFrames - 1);
        w.StepSeconds(5);
        const std::vector<std::int64_t> sounds = BuildSounds(w);
        if (!soundOn) {
            EXPECT_TRUE(sounds.empty());
            continue;
        }
        // Once, when the wave sets off: after the colours have gone over, by the time the first building grows.
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_GE(sounds[0], paid + kGrowthFrames - 1);
        EXPECT_LE(sounds[0], growing);
    }
}

}  // namespace
}  // namespace city_test
