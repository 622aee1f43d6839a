/*
 * Runs the game as a child process for the tests and gathers what comes back: an exit code,
 * printed text or a saved picture. RunGame goes through Shell and keeps just the exit code, while
 * RunCapturing reads standard output from a pipe and standard error from a temporary file. Load
 * decodes an image file into tightly packed RGB bytes, which Count and Region then walk by
 * rectangle.
 */
#include "tests/app/AppTestSupport.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace apptest {

int Picture::Count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Three bytes a pixel and no row padding: in a picture 10 wide, pixel (2, 1) starts at
            // (1 * 10 + 2) * 3 = 36. Nothing clamps the rectangle, so the caller keeps it inside
            // the picture.
            const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            if (test(p[0], p[1], p[2])) ++count;
        }
    }
    return count;
}

std::vector<unsigned char> Picture::Region(int x0, int y0, int x1, int y1) const {
    std::vector<unsigned char> out;
    for (int y = y0; y < y1; ++y) {
        const auto* row = &rgb[(static_cast<std::size_t>(y) * width + x0) * 3];
        out.insert(out.end(), row, row + static_cast<std::ptrdiff_t>(x1 - x0) * 3);
    }
    return out;
}

Picture Load(const std::filesystem::path& file) {
    Picture picture;
    int channels = 0;
    // The final 3 asks for RGB whatever the file holds, so grey or transparent images fit the same
    // layout.
    unsigned char* data = stbi_load(file.string().c_str(), &picture.width, &picture.height, &channels, 3);
    if (!data) return picture;
    picture.rgb.assign(data, data + static_cast<std::size_t>(picture.width * picture.height * 3));
    stbi_image_free(data);
    return picture;
}

std::filesystem::path ScreenshotDir() {
    std::filesystem::path dir(BREAKSTACK_SCREENSHOT_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WEXITSTATUS(status);
}

RunResult RunCapturing(const std::string& arguments, const std::string& environment, const std::string& wrapper) {
    static int runs = 0;
    const std::filesystem::path err =
        std::filesystem::temp_directory_path() /
        ("breakstack-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    // The variables are unset before `environment` is applied, so a caller can still set
    // SDL_VIDEODRIVER there.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0 " +
                                environment + " " + wrapper + " " + GamePath() + " " + arguments + " 2>" +
                                err.string() + " </dev/null";
    RunResult run;
    // Standard error goes to a file, which leaves one pipe to drain: the child cannot stall on a
    // second one.
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    run.exitCode = WEXITSTATUS(pclose(pipe));
    std::ifstream in(err, std::ios::binary);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(err);
    return run;
}

std::string GamePath() { return std::string(BREAKSTACK_TEST_BIN_DIR) + "/breakstack"; }

int RunGame(const std::string& arguments) {
    // The software GL driver is unloaded at exit with a few allocations of its own outstanding, which a sanitizer
    // build would report as leaks of the child; the in-process suites check our own code for leaks.
    return Shell("env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + GamePath() + " " +
                 arguments + " >/dev/null 2>&1");
}

}  // namespace apptest
