#include "app/WholeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file reached through a symbolic link gets the new bytes where the link leads, and the link stays a link: a
// player's recording kept elsewhere and linked into place is replaced there, not cut off from its link.
TEST(WholeFileTest, AWriteThroughASymbolicLinkReplacesTheFileItLeadsTo) {
    const fs::path folder = fs::temp_directory_path() / ("breakstack-whole-file-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "kept");
    const fs::path target = folder / "kept" / "session.rec";
    const fs::path link = folder / "session.rec";
    std::ofstream(target, std::ios::binary) << "old";
    fs::create_symlink(target, link);

    EXPECT_EQ(WriteWholeFile(link, "new bytes"), WholeFileWrite::Written);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new bytes");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "kept"), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

}  // namespace
