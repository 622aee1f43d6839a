/*
 * Sends log lines to a console logger and to the innermost live Capture. Captures form a stack
 * linked through `outer`, with `innermost` as its top, so they must be destroyed in the reverse
 * order of their creation. Console levels act inside the logger, after recording, so silencing it
 * does not affect captures.
 */
#include "engine/core/Debug.h"
#include "engine/core/Require.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine::Debug {

namespace {
Capture* innermost = nullptr;

// The log goes to standard error so that standard output stays free for what a command prints.
spdlog::logger& Logger() {
    // Built on first use and only once, since spdlog refuses a second logger of the same name.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto made = spdlog::stderr_color_st("breakstack");
        made->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        return made;
    }();
    return *logger;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Info: return spdlog::level::info;
        case Level::Warning: return spdlog::level::warn;
        case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

void Write(Level level, std::string_view message) {
    if (innermost) innermost->lines.push_back({level, std::string(message)});
    Logger().log(ToSpd(level), "{}", message);
}

void SetConsoleLevel(Level level) { Logger().set_level(ToSpd(level)); }

void SilenceConsole() { Logger().set_level(spdlog::level::off); }

Capture::Capture() : outer(innermost) { innermost = this; }

Capture::~Capture() { innermost = outer; }

int Capture::Count(std::string_view part, Level level) const {
    int count = 0;
    for (const Line& line : lines) {
        // Relies on Level being declared from mildest to worst.
        if (static_cast<int>(line.level) >= static_cast<int>(level) && line.text.find(part) != std::string::npos)
            ++count;
    }
    return count;
}

void ReportMissingOnce(std::atomic<bool>& reported, const char* condition, const char* file, int line) {
    // The exchange sets the flag and returns its old value in one step, so just one caller gets
    // past it.
    if (reported.exchange(true)) return;
    Write(Level::Error, fmt::format("Missing scene piece: `{}` is false at {}:{}", condition, file, line));
}

}  // namespace engine::Debug
