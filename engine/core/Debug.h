#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The developer log. Lines go to spdlog's default logger; tests can capture them.
// Messages carry no meaning for play and have no fixed format, except where a caller says so.
namespace Debug {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogWarning(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void LogError(fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Silences the console below `level` (the simulator keeps its terminal for the progress bar).
void SetConsoleLevel(Level level);
// Sends no line to the console at all; captures still record every line.
void SilenceConsole();

struct Line {
    Level level;
    std::string text;
};

// While alive, every line is also recorded here. Scopes nest; the innermost records.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& Lines() const { return lines; }
    // Lines at `level` or worse whose text contains `part`.
    int Count(std::string_view part, Level level = Level::Info) const;

private:
    friend void Write(Level, std::string_view);
    std::vector<Line> lines;
    Capture* outer = nullptr;
};

}  // namespace Debug
}  // namespace engine
