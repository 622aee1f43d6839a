#include "app/Cli.h"

#include "app/DataDir.h"
#include "app/GameHost.h"
#include "app/Simulation.h"
#include "engine/core/Debug.h"
#include "engine/storage/SqliteKeyValueStore.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <cstdlib>

namespace {

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int PrintProfile(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / "save.db";
    if (!std::filesystem::exists(file)) {
        fmt::print("No profile is stored: {} does not exist.\n", file.string());
        return 0;
    }
    auto opened = engine::SqliteKeyValueStore::Open(file);
    if (!opened.store) {
        fmt::print(stderr, "{}\n", opened.error);
        return 1;
    }
    auto text = opened.store->GetString("userData");
    if (!text) {
        fmt::print("No profile is stored in {}.\n", file.string());
        return 0;
    }
    fmt::print("{}\n", *text);
    return 0;
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{"Breakstack: a fighter, a stack of plates and one well-timed tap."};
    app.require_subcommand(1);
    std::string dataDir = DefaultDataDir().string();
    app.add_option("--data-dir", dataDir, "Folder of the save file save.db")->capture_default_str();

    SimOptions sim;
    CLI::App* simVerb = app.add_subcommand("sim", "Play levels headless with the autoplay bot and print a summary");
    simVerb->add_option("--levels", sim.levels, "Number of levels to play")->capture_default_str();
    simVerb->add_option("--seed", sim.seed, "Seed of every random choice")->capture_default_str();
    simVerb->add_flag("--json", sim.json, "Print the summary as one JSON object");

    app.add_subcommand("profile", "Print the stored profile text exactly as saved");

    CLI::App* playVerb = app.add_subcommand("play", "Play in a window (headless autoplay when there is no display)");
    int playLevels = 0;
    playVerb->add_option("--levels", playLevels, "Levels the headless autoplay plays when there is no display")
        ->capture_default_str();

    CLI11_PARSE(app, argc, argv);

    GameHost::Options hostOptions;
    hostOptions.dataDir = dataDir;

    if (app.got_subcommand("profile")) return PrintProfile(hostOptions.dataDir);

    if (app.got_subcommand("play")) {
        if (!HasDisplay()) {
            fmt::print("No display found: running the headless autoplay instead.\n");
        } else {
            fmt::print("This build has no window yet: running the headless autoplay instead.\n");
        }
        sim.levels = playLevels;
    }
    hostOptions.seed = sim.seed;
    if (sim.json) engine::Debug::SetConsoleLevel(engine::Debug::Level::Error);
    GameHost host(hostOptions);
    return RunSimulation(host, sim);
}
