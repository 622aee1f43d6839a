#include "app/Cli.h"

#include "app/DataDir.h"
#include "app/GameHost.h"
#include "app/Play.h"
#include "app/Simulation.h"
#include "engine/core/Debug.h"
#include "engine/storage/SqliteKeyValueStore.h"

#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <string>

namespace {

bool ParseSize(const std::string& text, int& width, int& height) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    const auto number = [](const std::string& part, int& value) {
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoi(part);
        return value > 0;
    };
    return number(text.substr(0, cross), width) && number(text.substr(cross + 1), height);
}

int PrintProfile(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / "save.db";
    if (!std::filesystem::exists(file)) {
        fmt::print("No profile is stored: {} does not exist.\n", file.string());
        return 0;
    }
    // Printing changes nothing, so a save that can only be read prints as well as any.
    engine::SqliteKeyValueStore::OpenOptions readOnly;
    readOnly.readOnly = true;
    auto opened = engine::SqliteKeyValueStore::Open(file, readOnly);
    if (!opened.store) {
        fmt::print(stderr, "{}\n", opened.error);
        return 1;
    }
    using Status = engine::KeyValueStore::ReadStatus;
    const engine::KeyValueStore::ReadResult read = opened.store->Read("userData");
    if (read.status == Status::Failed) {
        // The store has logged why; "no profile" here would send whoever checks the save the wrong way.
        fmt::print(stderr, "The profile in {} could not be read.\n", file.string());
        return 1;
    }
    if (read.status == Status::Absent)
        fmt::print("No profile is stored in {}.\n", file.string());
    else
        fmt::print("{}\n", read.value);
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
    PlayOptions play;
    playVerb->add_option("--levels", play.headlessLevels, "Levels the headless autoplay plays when there is no display")
        ->capture_default_str();
    playVerb->add_option("--seed", play.seed, "Seed of every random choice")->capture_default_str();
    playVerb->add_flag("--autoplay", play.autoplay, "Let the autoplay bot play in the window");
    playVerb->add_option("--frames", play.frames, "Quit after this many frames (0: when the window closes)")
        ->check(CLI::NonNegativeNumber);
    playVerb->add_option("--screenshot", play.screenshot, "Write a PNG of the last frame");
    playVerb->add_option("--screenshot-at", play.screenshotsAt, "Write a PNG once FRAMES frames have run")
        ->type_name("FRAMES PATH");
    CLI::Option* recordOption = playVerb->add_option("--record", play.record, "Record the input to a file for a replay");
    CLI::Option* replayOption =
        playVerb->add_option("--replay", play.replay, "Play a recorded session again, frame for frame")
            ->check(CLI::ExistingFile);
    std::string size;
    CLI::Option* sizeOption = playVerb->add_option("--size", size, "Window size in points, WIDTHxHEIGHT (540x960)");
    CLI::Option* langOption = playVerb->add_option("--lang", play.language, "Interface language")
                                  ->check(CLI::IsMember({"zh", "en", "th"}));
    // A recording carries the session's own seed, size and language.
    replayOption->excludes(recordOption)->excludes(sizeOption)->excludes(langOption);
    replayOption->excludes(playVerb->get_option("--seed"))->excludes(playVerb->get_option("--autoplay"));

    CLI11_PARSE(app, argc, argv);

    GameHost::Options hostOptions;
    hostOptions.dataDir = dataDir;

    if (app.got_subcommand("profile")) return PrintProfile(hostOptions.dataDir);

    if (app.got_subcommand("play")) {
        if (!size.empty() && !ParseSize(size, play.width, play.height)) {
            fmt::print(stderr, "play: --size must be WIDTHxHEIGHT with both above 0, not \"{}\"\n", size);
            return 2;
        }
        play.dataDir = hostOptions.dataDir;
        return RunPlay(play);
    }
    hostOptions.seed = sim.seed;
    if (sim.json) engine::Debug::SetConsoleLevel(engine::Debug::Level::Error);
    GameHost host(hostOptions);
    return RunSimulation(host, sim);
}
