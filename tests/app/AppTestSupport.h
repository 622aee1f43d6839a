#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace apptest {

// A screenshot of the game as RGB bytes, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Pixels inside the rectangle (top-left origin, ends excluded) for which `test(r, g, b)` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const;
    // The bytes of the rectangle, row by row.
    std::vector<unsigned char> Region(int x0, int y0, int x1, int y1) const;
};

// An empty picture when the file is missing or not an image.
Picture Load(const std::filesystem::path& file);

// Where the window tests keep their screenshots (build/screenshots/ of the checkout), created on first use.
std::filesystem::path ScreenshotDir();

// Colours of the game's screens, loosely, as pixels drawn by a software renderer vary a little.
inline bool Green(int r, int g, int b) { return g > 150 && r < 120 && b < 120; }
inline bool Blue(int r, int g, int b) { return b > 150 && r < 100 && g < 180; }
inline bool Navy(int r, int g, int b) { return r < 70 && g < 70 && b > 50 && b < 110 && b > r + 10; }
inline bool Grey(int r, int g, int b) { return r > 90 && r < 230 && std::abs(r - g) < 20 && std::abs(g - b) < 30; }
inline bool Brick(int r, int g, int b) { return r > 150 && g > 60 && g < 140 && b < 100; }
inline bool White(int r, int g, int b) { return r > 230 && g > 230 && b > 230; }
inline bool Orange(int r, int g, int b) { return r > 220 && g > 80 && g < 140 && b < 100; }

// Runs a shell command; returns its exit code.
int Shell(const std::string& command);
// Runs the real executable with `arguments` in SDL's offscreen window with silent audio, its output dropped.
int RunGame(const std::string& arguments);
struct RunResult {
    int exitCode = 0;
    std::string out;
    std::string err;
};
// Runs the real executable with `arguments` and no display (headless), with the variables of `environment` set
// ("TMPDIR=/proc SDL_VIDEODRIVER=offscreen") and under `wrapper` (a command that runs the game, or nothing), and
// keeps what it printed on standard output and standard error.
RunResult RunCapturing(const std::string& arguments, const std::string& environment = "",
                       const std::string& wrapper = "");
// The executable under test.
std::string GamePath();

}  // namespace apptest
