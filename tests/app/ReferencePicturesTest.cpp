#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using namespace apptest;

namespace {

// Pictures of the first level's replay, drawn before the renderer's last change that was meant to show the same
// scene. `make pictures` draws them again (after a change meant to alter the picture: look at them before
// committing them).
const std::filesystem::path kData = std::filesystem::path(__FILE__).parent_path() / "data";
const std::filesystem::path kPictures = kData / "pictures";
constexpr const char* kPrefix = "first_level_";

// Software rasterisers round a little differently when the order of drawing changes: a pixel may move by a few
// levels, and edges of a shape by a pixel. A different scene moves far more pixels far more.
constexpr int kChannelSlack = 48;
constexpr double kMostPixelsOff = 0.01;
constexpr double kMostMeanDifference = 2.0;
// Development builds flash a frame of a few pixels along the edges on a light impact: the edges are not compared.
constexpr int kEdge = 8;

// The reference pictures by the frame they were taken at, from their names ("first_level_290.png").
std::map<int, std::filesystem::path> ReferencePictures() {
    std::map<int, std::filesystem::path> pictures;
    for (const auto& entry : std::filesystem::directory_iterator(kPictures)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() != ".png" || name.rfind(kPrefix, 0) != 0) continue;
        pictures[std::atoi(name.c_str() + std::char_traits<char>::length(kPrefix))] = entry.path();
    }
    return pictures;
}

struct Difference {
    double pixelsOff = 1;
    double meanDifference = 255;
};

Difference Compare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.width <= 2 * kEdge ||
        a.height <= 2 * kEdge) {
        return {};
    }
    long off = 0;
    double total = 0;
    for (int y = kEdge; y < a.height - kEdge; ++y) {
        for (int x = kEdge; x < a.width - kEdge; ++x) {
            const auto i = (static_cast<std::size_t>(y) * a.width + x) * 3;
            int worst = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                const int d = std::abs(static_cast<int>(a.rgb[i + c]) - static_cast<int>(b.rgb[i + c]));
                worst = std::max(worst, d);
                total += d;
            }
            if (worst > kChannelSlack) ++off;
        }
    }
    const double pixels = static_cast<double>((a.width - 2 * kEdge) * (a.height - 2 * kEdge));
    return {static_cast<double>(off) / pixels, total / (pixels * 3)};
}

}  // namespace

// The replay draws the same scene at every frame a reference picture was taken at.
TEST(ReferencePicturesTest, TheFirstLevelLooksAsItsReferencePictures) {
    const std::map<int, std::filesystem::path> references = ReferencePictures();
    ASSERT_GE(references.size(), 3U) << "no reference pictures in " << kPictures;
    const std::filesystem::path dir = ScreenshotDir() / "reference_pictures";
    std::filesystem::create_directories(dir);
    std::string shots;
    for (const auto& [frame, file] : references) {
        std::filesystem::remove(dir / file.filename());
        shots += " --screenshot-at " + std::to_string(frame) + " " + (dir / file.filename()).string();
    }
    ASSERT_EQ(RunGame("play --replay " + (kData / "first_level.replay").string() + shots), 0);

    for (const auto& [frame, file] : references) {
        const Difference d = Compare(Load(dir / file.filename()), Load(file));
        EXPECT_LE(d.pixelsOff, kMostPixelsOff) << "frame " << frame << ": share of pixels that changed";
        EXPECT_LE(d.meanDifference, kMostMeanDifference) << "frame " << frame << ": mean difference per channel";
    }
}

// The comparison itself tells a different scene from the same one.
TEST(ReferencePicturesTest, AnotherFrameIsNotTakenForTheReference) {
    const std::map<int, std::filesystem::path> references = ReferencePictures();
    ASSERT_GE(references.size(), 3U);
    const Picture first = Load(references.begin()->second);
    const Picture last = Load(references.rbegin()->second);
    const Difference same = Compare(first, first);
    EXPECT_EQ(same.pixelsOff, 0);
    const Difference other = Compare(first, last);
    EXPECT_TRUE(other.pixelsOff > kMostPixelsOff || other.meanDifference > kMostMeanDifference);
}
