/*
 * Turns the command line into one of three jobs: a headless run of levels, a window session or a
 * print of the stored profile. CLI11 writes each parsed value straight into local variables and
 * option structs, and it refuses bad numbers and clashing options while it parses. What it is not
 * told to check, the window size and the screenshot frames, is checked by hand afterwards, before
 * the session starts. An unreadable profile ends with 1 and a bad play option found here with 2;
 * otherwise the exit code comes from the parser or the job that ran.
 */
#include "app/Cli.h"

#include "app/DataDir.h"
#include "app/GameHost.h"
#include "app/Play.h"
#include "app/Simulation.h"
#include "app/UserReport.h"
#include "engine/core/Debug.h"
#include "engine/storage/SqliteKeyValueStore.h"

#include <fmt/core.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace {

// A whole number of `lowest` or more that fits in T, taken digit for digit: no sign for an unsigned T, no
// wrapping, no fraction. The messages say the range in words.
template <class T>
CLI::Validator WholeNumber(T lowest) {
    // Built once and captured by value below, because the validator is called during the parse,
    // long after this function has returned. The same words also serve as its description in the
    // help text.
    const std::string words = fmt::format("a whole number of {} or more", lowest);
    return CLI::Validator(
        [lowest, words](std::string& text) -> std::string {
            // On failure from_chars leaves the value alone, so the error code has to be looked at
            // as well as the value.
            T value{};
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(text.data(), end, value);
            // An empty text gives invalid_argument, not out_of_range, so front() is never asked of
            // an empty string. A huge negative number for a signed T is also out of range, but it
            // falls through to the next message, since "too large" would mislead.
            if (error == std::errc::result_out_of_range && text.front() != '-')
                return fmt::format("\"{}\" is too large: the largest is {}", text, std::numeric_limits<T>::max());
            // The end check catches trailing characters: "12x" parses as 12 but stops at the x,
            // and "1.5" stops at the point.
            if (error != std::errc() || stop != end || value < lowest)
                return fmt::format("\"{}\" is not {}", text, words);
            // An empty string is how a CLI11 validator reports success.
            return {};
        },
        words);
}

// Refuses only the empty name. The folder need not exist yet, so a first run can name a new one.
const CLI::Validator kFolder([](std::string& text)
                                 -> std::string { return text.empty() ? "an empty name is no folder" : std::string(); },
                             "a folder");

// Splits at the first "x", so "540x960" gives 540 and 960, while "540x960x2" fails because its
// second part still holds an "x".
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto cross = text.find('x');
    if (cross == std::string::npos) return false;
    const auto number = [](const std::string& part, int& value) {
        // Digits only, and at most five of them, so the largest value is 99999 and std::stoi can
        // neither throw nor overflow.
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoi(part);
        return value > 0;
    };
    // The width is written before the height is looked at, so a false result may leave the width
    // changed; the caller quits in that case.
    return number(text.substr(0, cross), width) && number(text.substr(cross + 1), height);
}

// Having no profile is a normal answer and returns 0, whether the file is missing or merely lacks
// the entry. Only a save that cannot be opened or read returns 1.
int PrintProfile(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / "save.db";
    // Checked before opening, so that a missing file gets its own message instead of an open
    // error.
    if (!std::filesystem::exists(file)) {
        fmt::print("No profile is stored: {} does not exist.\n", file.string());
        return 0;
    }
    // Printing changes nothing, so a save that can only be read prints as well as any.
    engine::SqliteKeyValueStore::OpenOptions readOnly;
    readOnly.readOnly = true;
    auto opened = engine::SqliteKeyValueStore::Open(file, readOnly);
    if (!opened.store) {
        TellUser({}, "{}", opened.error);
        return 1;
    }
    using Status = engine::KeyValueStore::ReadStatus;
    const engine::KeyValueStore::ReadResult read = opened.store->Read("userData");
    if (read.status == Status::Failed) {
        // The store has logged why; "no profile" here would send whoever checks the save the wrong way.
        TellUser({}, "The profile in {} could not be read.", file.string());
        return 1;
    }
    if (read.status == Status::Absent) fmt::print("No profile is stored in {}.\n", file.string());
    else fmt::print("{}\n", read.value);
    return 0;
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App app{"Breakstack: a fighter, a stack of plates and one well-timed tap."};
    // Exactly one verb is needed; none or two is a parse error.
    app.require_subcommand(1);
    std::string dataDir = DefaultDataDir().string();
    // The option is kept because its count tells a folder the user gave from the default, which
    // the text alone cannot show.
    const CLI::Option* dataDirOption =
        app.add_option("--data-dir", dataDir,
                       "Folder of the save file save.db; sim without it plays an unsaved profile")
            ->capture_default_str()
            ->check(kFolder);
    bool verbose = false;
    app.add_flag("--verbose", verbose, "Also print the game's information lines, not only its warnings and errors");
    // Options of the whole program, such as --data-dir, may also come after the verb.
    app.fallthrough();

    SimOptions sim;
    CLI::App* simVerb = app.add_subcommand("sim", "Play levels headless with the autoplay bot and print a summary");
    simVerb->add_option("--levels", sim.levels, "Number of levels to play")
        ->capture_default_str()
        ->check(WholeNumber(0));
    // The type of the zero picks the template's T, so the seed is checked over the full unsigned
    // 64-bit range.
    simVerb->add_option("--seed", sim.seed, "Seed of every random choice")
        ->capture_default_str()
        ->check(WholeNumber(std::uint64_t{0}));
    // Kept so that --per-level can be tied to it: without --json the parser refuses --per-level.
    CLI::Option* jsonFlag = simVerb->add_flag("--json", sim.json, "Print the summary as one JSON object");
    simVerb->add_flag("--per-level", sim.perLevel, "With --json: one JSON object per level played before the summary")
        ->needs(jsonFlag);
    simVerb->add_flag("--soak", sim.soak,
                      "Also print the figures of a long run and fail (exit code 3) on a lock-in or an experience bar "
                      "above its limit");
    simVerb
        ->add_flag("--check-growth", sim.checkGrowth,
                   "With --soak, also fail when scene nodes or memory grow from the first to the last 100 levels")
        ->needs(simVerb->get_option("--soak"));

    app.add_subcommand("profile", "Print the stored profile text exactly as saved");

    CLI::App* playVerb = app.add_subcommand("play", "Play in a window (headless autoplay when there is no display)");
    PlayOptions play;
    playVerb->add_option("--levels", play.headlessLevels, "Levels the headless autoplay plays when there is no display")
        ->capture_default_str()
        ->check(WholeNumber(0));
    playVerb->add_option("--seed", play.seed, "Seed of every random choice")
        ->capture_default_str()
        ->check(WholeNumber(std::uint64_t{0}));
    playVerb->add_flag("--autoplay", play.autoplay, "Let the autoplay bot play in the window");
    playVerb->add_option("--frames", play.frames, "Quit after this many frames (0: when the window closes)")
        ->check(WholeNumber(std::int64_t{0}));
    playVerb->add_option("--screenshot", play.screenshot, "Write a PNG of the last frame");
    playVerb->add_option("--screenshot-at", play.screenshotsAt, "Write a PNG once FRAMES frames have run")
        ->type_name("FRAMES PATH");
    playVerb->add_flag("--measure", play.measure,
                       "Log the samples and heap allocations of each frame with the frame times");
    playVerb
        ->add_option("--layout-at", play.layoutsAt,
                     "Write where the fighter, the target and the interface are on the screen, as JSON, once FRAMES "
                     "frames have run")
        ->type_name("FRAMES PATH");
    CLI::Option* recordOption =
        playVerb->add_option("--record", play.record, "Record the input to a file for a replay");
    CLI::Option* replayOption =
        playVerb->add_option("--replay", play.replay, "Play a recorded session again, frame for frame")
            ->check(CLI::ExistingFile);
    // Taken as plain text here and split into width and height after the parse.
    std::string size;
    CLI::Option* sizeOption = playVerb->add_option("--size", size, "Window size in points, WIDTHxHEIGHT (540x960)");
    CLI::Option* langOption =
        playVerb->add_option("--lang", play.language, "Interface language")->check(CLI::IsMember({"zh", "en", "th"}));
    // A recording carries the session's own seed, size and language.
    replayOption->excludes(recordOption)->excludes(sizeOption)->excludes(langOption);
    // CLI11 applies an exclusion in both directions, so the order of the two options on the
    // command line makes no difference.
    replayOption->excludes(playVerb->get_option("--seed"))->excludes(playVerb->get_option("--autoplay"));

    // On a parse error, and also after --help, this macro prints the text and returns from RunCli,
    // so nothing below runs. The variables bound above are filled only from here on.
    CLI11_PARSE(app, argc, argv);
    // The game's information lines are for whoever develops it; a player sees what went wrong and nothing else.
    // The JSON summary keeps the terminal to itself unless asked.
    using engine::Debug::Level;
    // --verbose wins over --json: with both, information lines are printed too. For the other
    // verbs sim.json stays false, so they get warnings and errors.
    engine::Debug::SetConsoleLevel(verbose ? Level::Info : sim.json ? Level::Error : Level::Warning);

    GameHost::Options hostOptions;
    hostOptions.dataDir = dataDir;

    if (app.got_subcommand("profile")) return PrintProfile(hostOptions.dataDir);

    if (app.got_subcommand("play")) {
        for (const auto& [frames, file] : play.screenshotsAt) {
            // The first picture can be taken once one frame has run.
            if (frames < 1) {
                TellUser("play", "--screenshot-at: FRAMES must be a whole number of 1 or more, not {}", frames);
                return 2;
            }
        }
        // Without --size the text is empty and the width and height keep the defaults of
        // PlayOptions.
        if (!size.empty() && !ParseSize(size, play.width, play.height)) {
            TellUser("play", "--size must be WIDTHxHEIGHT with both above 0, not \"{}\"", size);
            return 2;
        }
        play.dataDir = hostOptions.dataDir;
        return RunPlay(play);
    }
    hostOptions.seed = sim.seed;
    // Naming the folder is what makes a simulation use the stored profile, even if the name equals
    // the default path. Without --data-dir the run starts from a new profile and the host is told
    // not to persist it.
    sim.newProfile = dataDirOption->count() == 0;
    hostOptions.persistent = !sim.newProfile;
    // Built only for the simulation and only once every option is set, since it takes them in its
    // constructor.
    GameHost host(hostOptions);
    return RunSimulation(host, sim);
}
