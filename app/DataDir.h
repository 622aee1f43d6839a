#pragma once

#include <filesystem>

// Where saves live: $XDG_DATA_HOME/breakstack, else ~/.local/share/breakstack, else ./breakstack-data when the
// environment names no home at all.
std::filesystem::path DefaultDataDir();
