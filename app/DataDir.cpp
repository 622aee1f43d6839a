#include "app/DataDir.h"

#include <cstdlib>

std::filesystem::path DefaultDataDir() {
    // An empty or relative XDG_DATA_HOME is invalid by its own rules and is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "breakstack";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "breakstack";
    }
    return std::filesystem::current_path() / "breakstack-data";
}
