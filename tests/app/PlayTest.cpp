#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The committed session: a first start, the first level played by the bot with seed 3 in English, its strikes,
// the settlement card, and the way back to the menu.
const std::filesystem::path kRecording = std::filesystem::path(__FILE__).parent_path() / "data/first_level.replay";

std::filesystem::path ScreenshotDir() {
    const std::filesystem::path dir = std::filesystem::path(BREAKSTACK_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the real executable in SDL's offscreen window with silent audio; returns its exit code.
int RunPlay(const std::string& arguments) {
    // The software GL driver is unloaded at exit with a few allocations of its own outstanding, which a sanitizer
    // build would report as leaks of the child; the in-process suites check our own code for leaks.
    const std::string command = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                                std::string(BREAKSTACK_TEST_BIN_DIR) + "/breakstack " + arguments +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WEXITSTATUS(status);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Pixels inside the rectangle (top-left origin, ends excluded) for which `test(r, g, b)` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
                if (test(p[0], p[1], p[2])) ++count;
            }
        }
        return count;
    }
    std::vector<unsigned char> Region(int x0, int y0, int x1, int y1) const {
        std::vector<unsigned char> out;
        for (int y = y0; y < y1; ++y) {
            const auto* row = &rgb[static_cast<std::size_t>((y * width + x0) * 3)];
            out.insert(out.end(), row, row + (x1 - x0) * 3);
        }
        return out;
    }
};

Picture Load(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 3);
    if (!data) return picture;
    picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width * picture.height * 3));
    stbi_image_free(data);
    return picture;
}

bool Green(int r, int g, int b) { return g > 150 && r < 120 && b < 120; }
bool Blue(int r, int g, int b) { return b > 150 && r < 100 && g < 180; }
bool Grey(int r, int g, int b) { return r > 90 && r < 230 && std::abs(r - g) < 20 && std::abs(g - b) < 30; }
bool Brick(int r, int g, int b) { return r > 150 && g > 60 && g < 140 && b < 100; }
bool White(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }
bool Orange(int r, int g, int b) { return r > 220 && g > 80 && g < 140 && b < 100; }

}  // namespace

// One replay, pictures taken along the way: the level's start, a strike charging, the settlement card.
TEST(PlayTest, AReplayOfTheFirstLevelDrawsTheLevelTheDialAndTheSettlementCard) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto start = dir / "replay_level_start.png";
    const auto charging = dir / "replay_charging.png";
    const auto settlement = dir / "replay_settlement.png";
    for (const auto& file : {start, charging, settlement}) std::filesystem::remove(file);
    ASSERT_EQ(RunPlay("play --replay " + kRecording.string() + " --frames 640 --screenshot-at 30 " + start.string() +
                      " --screenshot-at 200 " + charging.string() + " --screenshot-at 638 " + settlement.string()),
              0);

    const Picture level = Load(start);
    ASSERT_EQ(level.width, 540);
    ASSERT_EQ(level.height, 960);
    EXPECT_GT(level.Count(100, 300, 230, 520, Grey), 2000) << "the fighter in the middle";
    EXPECT_GT(level.Count(0, 545, 215, 620, Brick), 3000) << "the stack of plates before the fighter";

    const Picture dial = Load(charging);
    ASSERT_EQ(dial.width, 540);
    EXPECT_GT(dial.Count(270, 690, 400, 790, Green), 300) << "the dial's green arc";
    EXPECT_GT(dial.Count(270, 690, 400, 790, Blue), 50) << "the dial's blue arc";
    EXPECT_GT(dial.Count(100, 300, 230, 520, Grey), 1000) << "the fighter while charging";

    const Picture card = Load(settlement);
    ASSERT_EQ(card.width, 540);
    EXPECT_GT(card.Count(80, 155, 460, 245, Orange), 10000) << "the result header";
    EXPECT_GT(card.Count(150, 170, 390, 230, White), 800) << "the result text on the header";
}

// Whatever the bot did while it was recorded, the replay does again: the last frames are the same picture.
TEST(PlayTest, ARecordedSessionReplaysToTheSamePicture) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto data = std::filesystem::temp_directory_path() / ("breakstack-play-record-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const auto recording = data / "session.replay";
    const auto recorded = dir / "record_last_frame.png";
    const auto replayed = dir / "replay_last_frame.png";
    std::filesystem::create_directories(data);
    ASSERT_EQ(RunPlay("--data-dir " + data.string() + " play --autoplay --seed 5 --lang th --frames 190 --record " +
                      recording.string() + " --screenshot " + recorded.string()),
              0);
    ASSERT_EQ(RunPlay("play --replay " + recording.string() + " --screenshot " + replayed.string()), 0);
    const Picture first = Load(recorded);
    const Picture again = Load(replayed);
    ASSERT_FALSE(first.rgb.empty());
    EXPECT_EQ(first.rgb, again.rgb);
    std::filesystem::remove_all(data);
}

TEST(PlayTest, ADamagedRecordingIsRefused) {
    const auto file = std::filesystem::temp_directory_path() / ("breakstack-damaged.replay-" + std::to_string(::getpid()));
    std::ifstream in(kRecording);
    std::string header;
    std::getline(in, header);
    std::ofstream(file) << header << "\n{\"frame\":5,\"kind\":\"Explode\",\"id\":0,\"x\":1,\"y\":1}\n";
    EXPECT_EQ(RunPlay("play --replay " + file.string()), 1);
    std::ofstream(file) << "not a recording\n";
    EXPECT_EQ(RunPlay("play --replay " + file.string()), 1);
    std::filesystem::remove(file);
}

// The first screen in every language: the player's level label is drawn, with the Chinese prefix in Chinese.
TEST(PlayTest, TheFirstScreenShowsItsTextInEveryLanguage) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto data = std::filesystem::temp_directory_path() / ("breakstack-play-lang-" + std::to_string(::getpid()));
    std::vector<std::vector<unsigned char>> labels;
    for (const char* lang : {"zh", "en", "th"}) {
        std::filesystem::remove_all(data);
        const auto shot = dir / (std::string("first_screen_") + lang + ".png");
        ASSERT_EQ(RunPlay("--data-dir " + data.string() + " play --frames 20 --lang " + lang + " --screenshot " +
                          shot.string()),
                  0)
            << lang;
        const Picture picture = Load(shot);
        ASSERT_EQ(picture.width, 540) << lang;
        EXPECT_GT(picture.Count(22, 136, 88, 170, [](int r, int g, int b) { return r > 180 && g > 180 && b > 180; }),
                  40)
            << lang << ": the level label has text";
        labels.push_back(picture.Region(22, 136, 88, 170));
    }
    std::filesystem::remove_all(data);
    // The level label reads "等级1" in Chinese and "LV1" in English and Thai alike.
    EXPECT_NE(labels[0], labels[1]) << "zh and en";
    EXPECT_NE(labels[0], labels[2]) << "zh and th";
}

// A returning player opens on the menu: the start button carries its own text in every language, and the shop
// buttons' level labels read "等级1" in Chinese and "LV1" in English and Thai.
TEST(PlayTest, TheMenuOfAReturningPlayerShowsItsTextInEveryLanguage) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto data = std::filesystem::temp_directory_path() / ("breakstack-play-menu-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    // One level won, so that the next start opens on the menu rather than straight into the first level.
    ASSERT_EQ(RunPlay("--data-dir " + data.string() + " sim --levels 1"), 0);
    std::vector<std::vector<unsigned char>> levelLabels;
    std::vector<std::vector<unsigned char>> startTexts;
    for (const char* lang : {"zh", "en", "th"}) {
        const auto shot = dir / (std::string("menu_") + lang + ".png");
        std::filesystem::remove(shot);
        ASSERT_EQ(RunPlay("--data-dir " + data.string() + " play --frames 60 --lang " + lang + " --screenshot " +
                          shot.string()),
                  0)
            << lang;
        const Picture menu = Load(shot);
        ASSERT_EQ(menu.width, 540) << lang;
        ASSERT_EQ(menu.height, 960) << lang;
        EXPECT_GT(menu.Count(130, 635, 410, 705, Green), 8000) << lang << ": the start button";
        EXPECT_GT(menu.Count(180, 645, 360, 695, White), 1000) << lang << ": the start button's text";
        EXPECT_GT(menu.Count(50, 842, 150, 880, White), 60) << lang << ": the helmet button's level label";
        levelLabels.push_back(menu.Region(50, 842, 150, 880));
        startTexts.push_back(menu.Region(130, 640, 410, 700));
    }
    std::filesystem::remove_all(data);
    EXPECT_NE(levelLabels[0], levelLabels[1]) << "zh and en";
    EXPECT_NE(levelLabels[0], levelLabels[2]) << "zh and th";
    EXPECT_NE(startTexts[0], startTexts[1]) << "the start button in zh and en";
    EXPECT_NE(startTexts[1], startTexts[2]) << "the start button in en and th";
    EXPECT_NE(startTexts[0], startTexts[2]) << "the start button in zh and th";
}
