#include "tests/sdl/SdlTestSupport.h"

#include "platform/sdl/Screenshot.h"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

namespace {

// GL gives rows from the bottom up; the file must hold the picture the right way up.
TEST(Screenshot, WritesTheBottomRowLastAndMakesItsFolder) {
    const int width = 3;
    const int height = 2;
    // Bottom row red, top row blue.
    std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 255, 0, 0,   255, 255, 0, 0,   255,
                                      0,   0, 255, 255, 0,   0, 255, 255, 0,   0, 255, 255};
    const std::filesystem::path folder = sdltest::ScreenshotFolder() / "made_by_test";
    std::filesystem::remove_all(folder);
    const std::filesystem::path file = folder / "rows.png";
    std::string problem;
    ASSERT_TRUE(platform::screenshot::WritePng(file, width, height, rgba, problem)) << problem;

    int w = 0;
    int h = 0;
    int channels = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.string().c_str(), &w, &h, &channels, 4),
                                                     &stbi_image_free);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    EXPECT_EQ(pixels.get()[2], 255);  // the file's first row is the top: blue
    EXPECT_EQ(pixels.get()[0], 0);
    EXPECT_EQ(pixels.get()[std::size_t{3} * 4], 255);  // its second row is red
    // Read back through the decoder the renderer uses, the rows are bottom-up again.
    const std::optional<sdltest::Picture> picture = sdltest::LoadPicture(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->image.rgba, rgba);
}

TEST(Screenshot, RefusesAnEmptyPicture) {
    std::string problem;
    EXPECT_FALSE(platform::screenshot::WritePng(sdltest::ScreenshotFolder() / "empty.png", 0, 0, {}, problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
