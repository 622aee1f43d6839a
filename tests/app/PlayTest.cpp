#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace apptest;

namespace {

// The committed session: a first start, the first level played by the bot with seed 3 in English, its strikes,
// the settlement card, and the way back to the menu.
// Made with `play --autoplay --seed 3 --lang en --frames 1100 --record FILE` from an empty data folder; record it
// again so when the game's timeline changes (the level's experience levels the player up, and the card opens after
// the body show, at about frame 975).
const std::filesystem::path kRecording = std::filesystem::path(__FILE__).parent_path() / "data/first_level.replay";

// The frames over which the first level's settlement card is looked for, one picture every kCardShotEvery.
constexpr int kFirstCardShot = 800;
constexpr int kLastCardShot = 1100;
constexpr int kCardShotEvery = 20;

std::filesystem::path CardShot(const std::filesystem::path& folder, int frame) {
    return folder / (std::to_string(frame) + ".png");
}

// The options that take those pictures into `folder`.
std::string CardShots(const std::filesystem::path& folder) {
    std::string arguments;
    for (int frame = kFirstCardShot; frame <= kLastCardShot; frame += kCardShotEvery) {
        arguments += " --screenshot-at " + std::to_string(frame) + " " + CardShot(folder, frame).string();
    }
    return arguments;
}

bool ShowsTheCard(const Picture& picture) {
    return picture.Count(80, 155, 460, 245, Orange) > 10000 && picture.Count(140, 640, 400, 720, Blue) > 10000;
}

// The last of those pictures that shows the card, kept as `keep`; nothing when none shows it.
std::optional<Picture> LastCardPicture(const std::filesystem::path& folder, const std::filesystem::path& keep) {
    std::optional<Picture> card;
    for (int frame = kFirstCardShot; frame <= kLastCardShot; frame += kCardShotEvery) {
        Picture picture = Load(CardShot(folder, frame));
        if (picture.width != 540 || !ShowsTheCard(picture)) continue;
        std::filesystem::copy_file(CardShot(folder, frame), keep, std::filesystem::copy_options::overwrite_existing);
        card = std::move(picture);
    }
    return card;
}
// A returning player with money to spare, who taps the body upgrade on the menu one second in.
const std::filesystem::path kBodyUpgrade = std::filesystem::path(__FILE__).parent_path() / "data/body_upgrade.replay";

}  // namespace

// One replay, pictures taken along the way: the level's start, a strike charging, the settlement card.
TEST(PlayTest, AReplayOfTheFirstLevelDrawsTheLevelTheDialAndTheSettlementCard) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto shots =
        std::filesystem::temp_directory_path() / ("breakstack-play-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(shots);
    std::filesystem::create_directories(shots);
    const auto start = dir / "replay_level_start.png";
    const auto charging = dir / "replay_charging.png";
    for (const auto& file : {start, charging}) std::filesystem::remove(file);
    ASSERT_EQ(RunGame("play --replay " + kRecording.string() + " --screenshot-at 30 " + start.string() +
                      " --screenshot-at 290 " + charging.string() + CardShots(shots)),
              0);

    const Picture level = Load(start);
    ASSERT_EQ(level.width, 540);
    ASSERT_EQ(level.height, 960);
    EXPECT_GT(level.Count(200, 380, 310, 610, Grey), 2000) << "the fighter in the middle";
    EXPECT_GT(level.Count(160, 530, 300, 580, Brick), 1200) << "the stack of plates before the fighter";

    const Picture dial = Load(charging);
    ASSERT_EQ(dial.width, 540);
    EXPECT_GT(dial.Count(280, 770, 380, 860, Green), 300) << "the dial's green arc";
    EXPECT_GT(dial.Count(280, 770, 380, 860, Blue), 50) << "the dial's blue arc";
    EXPECT_GT(dial.Count(200, 380, 310, 610, Grey), 1000) << "the fighter while charging";

    const std::optional<Picture> card = LastCardPicture(shots, dir / "replay_settlement.png");
    ASSERT_TRUE(card) << "no picture of the replay shows the settlement card";
    EXPECT_GT(card->Count(150, 170, 390, 230, White), 800) << "the result text on the header";
    std::filesystem::remove_all(shots);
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
    ASSERT_EQ(RunGame("--data-dir " + data.string() + " play --autoplay --seed 5 --lang th --frames 190 --record " +
                      recording.string() + " --screenshot " + recorded.string()),
              0);
    ASSERT_EQ(RunGame("play --replay " + recording.string() + " --screenshot " + replayed.string()), 0);
    const Picture first = Load(recorded);
    const Picture again = Load(replayed);
    ASSERT_FALSE(first.rgb.empty());
    EXPECT_EQ(first.rgb, again.rgb);
    std::filesystem::remove_all(data);
}

TEST(PlayTest, ADamagedRecordingIsRefused) {
    const auto file =
        std::filesystem::temp_directory_path() / ("breakstack-damaged.replay-" + std::to_string(::getpid()));
    std::ifstream in(kRecording);
    std::string header;
    std::getline(in, header);
    std::ofstream(file) << header << "\n{\"frame\":5,\"kind\":\"Explode\",\"id\":0,\"x\":1,\"y\":1}\n";
    EXPECT_EQ(RunGame("play --replay " + file.string()), 1);
    std::ofstream(file) << "not a recording\n";
    EXPECT_EQ(RunGame("play --replay " + file.string()), 1);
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
        ASSERT_EQ(RunGame("--data-dir " + data.string() + " play --frames 20 --lang " + lang + " --screenshot " +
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
    ASSERT_EQ(RunGame("--data-dir " + data.string() + " sim --levels 1"), 0);
    std::vector<std::vector<unsigned char>> levelLabels;
    std::vector<std::vector<unsigned char>> startTexts;
    for (const char* lang : {"zh", "en", "th"}) {
        const auto shot = dir / (std::string("menu_") + lang + ".png");
        std::filesystem::remove(shot);
        ASSERT_EQ(RunGame("--data-dir " + data.string() + " play --frames 60 --lang " + lang + " --screenshot " +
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

// The settlement card in every language: the bot plays the first level (the three languages at once), and of
// pictures taken along the way the last one that shows the card is checked. The bot reads the card for a second
// and a half, so the pictures need not hit one exact frame. Header and button carry each language's own text.
TEST(PlayTest, TheSettlementCardShowsItsTextInEveryLanguage) {
    const std::filesystem::path dir = ScreenshotDir();
    const std::vector<std::string> languages = {"zh", "en", "th"};
    const auto folder = [](const std::string& lang) {
        return std::filesystem::temp_directory_path() /
               ("breakstack-play-card-" + lang + "-" + std::to_string(::getpid()));
    };
    std::vector<std::future<int>> runs;
    for (const std::string& lang : languages) {
        std::filesystem::remove_all(folder(lang));
        std::filesystem::create_directories(folder(lang));
        runs.push_back(std::async(std::launch::async, RunGame,
                                  "--data-dir " + folder(lang).string() + " play --autoplay --seed 3 --lang " + lang +
                                      " --frames " + std::to_string(kLastCardShot) + CardShots(folder(lang))));
    }
    std::vector<std::vector<unsigned char>> headers;
    std::vector<std::vector<unsigned char>> continues;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        const std::string& lang = languages[i];
        ASSERT_EQ(runs[i].get(), 0) << lang;
        const std::optional<Picture> card = LastCardPicture(folder(lang), dir / ("settlement_" + lang + ".png"));
        ASSERT_TRUE(card) << lang << ": no picture between frames " << kFirstCardShot << " and " << kLastCardShot
                          << " shows the settlement card";
        EXPECT_GT(card->Count(100, 165, 440, 235, White), 800) << lang << ": the result text on the header";
        EXPECT_GT(card->Count(160, 650, 380, 710, White), 300) << lang << ": the continue button's text";
        headers.push_back(card->Region(100, 165, 440, 235));
        continues.push_back(card->Region(160, 650, 380, 710));
    }
    for (const std::string& lang : languages) std::filesystem::remove_all(folder(lang));
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}}) {
        EXPECT_NE(headers[a], headers[b]) << "the result text in " << languages[a] << " and " << languages[b];
        EXPECT_NE(continues[a], continues[b]) << "the continue text in " << languages[a] << " and " << languages[b];
    }
}

// The upgrade show turns the old body into a black shape, then the new model appears in its colours.
TEST(PlayTest, TheBodyUpgradeShowsTheSilhouetteThenTheNewModel) {
    const std::filesystem::path dir = ScreenshotDir();
    const auto black = dir / "upgrade_silhouette.png";
    const auto shown = dir / "upgrade_new_model.png";
    for (const auto& file : {black, shown}) std::filesystem::remove(file);
    ASSERT_EQ(RunGame("play --replay " + kBodyUpgrade.string() + " --frames 240 --screenshot-at 110 " + black.string() +
                      " --screenshot-at 240 " + shown.string()),
              0);
    const auto silhouette = [](int r, int g, int b) { return r < 30 && g < 30 && b < 30; };
    const Picture during = Load(black);
    ASSERT_EQ(during.width, 540);
    EXPECT_GT(during.Count(180, 250, 360, 700, silhouette), 30000) << "the body as a black shape";
    const Picture after = Load(shown);
    ASSERT_EQ(after.width, 540);
    EXPECT_LT(after.Count(180, 250, 360, 700, silhouette), 3000) << "the new body in its own colours";
}
