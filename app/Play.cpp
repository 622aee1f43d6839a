#include "app/Play.h"

#include "app/DevBackEndPanel.h"
#include "app/DevGamePanel.h"
#include "app/FrameTimes.h"
#include "app/GameHost.h"
#include "app/InputRecording.h"
#include "app/Simulation.h"
#include "devtools/AutoplayBot.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "ui/Localization_Ctrl.h"

#ifdef BREAKSTACK_HAVE_SDL
#include "platform/sdl/SdlApp.h"
#include "platform/sdl/SdlInput.h"
#endif

#include <fmt/core.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace {

constexpr float kRecordedFrame = 1.0f / 60.0f;
// The bot's draws come from a generator of their own, so that a replay, which has no bot, sees the game draw
// exactly the numbers it drew while the bot played.
constexpr std::uint64_t kBotSeedSalt = 0x9e3779b97f4a7c15ULL;
// The bot in a window lets whoever watches read the settlement card for a second and a half.
constexpr int kSettlementPauseFrames = 90;

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

std::optional<LanguageType> LanguageFromOption(const std::string& code) {
    if (code.empty()) return LanguageType::Auto;
    if (code == "zh") return LanguageType::Chinese;
    if (code == "en") return LanguageType::English;
    if (code == "th") return LanguageType::Thai;
    return std::nullopt;
}

int RunHeadlessInstead(const PlayOptions& options) {
    int result = 0;
    {
        GameHost::Options hostOptions;
        hostOptions.dataDir = options.dataDir;
        hostOptions.seed = options.seed;
        GameHost host(hostOptions);
        SimOptions sim;
        sim.levels = options.headlessLevels;
        sim.seed = options.seed;
        result = RunSimulation(host, sim);
    }
    // Last, where whoever typed `make play` looks for what happened.
    std::fflush(stderr);
    fmt::print("No display found: running the headless autoplay instead.\n");
    return result;
}

// A data folder of its own for a replay, removed when the replay ends. It is made private (only this user may
// enter it) under an unpredictable name, so that no other user of a shared temporary folder can put a save file
// of theirs in its place.
class ScratchFolder {
public:
    // An empty path() and the reason in `error` when no folder can be made.
    explicit ScratchFolder(std::string& error) {
        std::error_code failed;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
        if (failed) {
            error = fmt::format("no temporary folder for the replay's save ({})", failed.message());
            return;
        }
        std::string pattern = (temporary / "breakstack-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            error = fmt::format("cannot make a folder for the replay's save in {} ({})", temporary.string(),
                                std::strerror(errno));
            return;
        }
        folder = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};

#ifdef BREAKSTACK_HAVE_SDL

// How long the frames took to make (events, game, drawing; not the wait for the next frame), against the 60
// frames-per-second budget.
void LogFrameTimes(const FrameTimes& times, const platform::SdlApp& app) {
    if (times.count() == 0) return;
    constexpr double kBudget = 1.0 / 60.0;
    engine::Debug::Log("{} frames at {}x{}: {:.2f} ms of work per frame, 95% within {:.2f} ms, slowest {:.2f} ms, {} "
                       "at or over the 60 fps budget",
                       times.count(), app.drawableWidth(), app.drawableHeight(), times.MeanSeconds() * 1000.0,
                       times.PercentileSeconds(0.95) * 1000.0, times.SlowestSeconds() * 1000.0,
                       times.AtLeast(kBudget));
}

int PlayInWindow(PlayOptions options, const std::optional<InputRecording>& replay) {
    std::optional<ScratchFolder> scratch;
    if (replay) {
        std::string error;
        scratch.emplace(error);
        if (scratch->path().empty()) {
            fmt::print(stderr, "play: {}\n", error);
            return 1;
        }
        options.dataDir = scratch->path();
    }
    GameHost::Options hostOptions;
    hostOptions.dataDir = options.dataDir;
    hostOptions.seed = options.seed;
    GameHost host(hostOptions);
    host.Open();
    engine::World& world = host.world();

    if (replay && replay->profile) host.store().SetString("userData", *replay->profile);
    InputRecording recording;
    const bool recordingInput = !options.record.empty();
    if (recordingInput) {
        recording.seed = options.seed;
        recording.width = options.width;
        recording.height = options.height;
        recording.language = options.language;
        recording.frameSeconds = kRecordedFrame;
        recording.profile = host.store().GetString("userData");
    }

    platform::SdlOptions window;
    window.width = options.width;
    window.height = options.height;
    // A session that is recorded or replayed runs on the recorded clock, frame for frame, and so does the bot,
    // so that its game is the same on every machine however fast it draws.
    if (replay) {
        window.fixedFrameSeconds = replay->frameSeconds;
    } else if (recordingInput || options.autoplay) {
        window.fixedFrameSeconds = kRecordedFrame;
    }
    // A driver named on purpose (SDL_VIDEODRIVER=offscreen for tests and screenshots) is used as asked.
    window.allowOffscreen = EnvSet("SDL_VIDEODRIVER");
    window.addPanels = [](platform::DevOverlay& overlay) {
        DevGamePanel::AddTo(overlay);
        DevBackEndPanel::AddTo(overlay);
    };

    std::int64_t framesRun = 0;
    // Events to feed, by the frame they are fed in; equal frames keep the order they were queued in.
    std::multimap<std::int64_t, engine::InputEvent> queued;
    if (replay) {
        for (const InputRecording::Event& stamped : replay->events) queued.emplace(stamped.frame, stamped.event);
    }

    auto app = std::make_unique<platform::SdlApp>(world, window);
    const platform::SdlApp::OpenResult opened = app->Open();
    if (opened == platform::SdlApp::OpenResult::NoDisplay) {
        app.reset();
        return -1;
    }
    if (opened != platform::SdlApp::OpenResult::Ok) return 1;
    if (!host.StartUp()) return 1;
    // A person's input is recorded as the window feeds it, stamped with the frame it goes into.
    if (recordingInput) {
        app->input()->SetObserver([&](const engine::InputEvent& event) { recording.Add(framesRun, event); });
    }

    const std::function<void()> windowInput = world.hooks().readInput;
    world.hooks().readInput = [&] {
        windowInput();
        auto* input = world.GetService<engine::Input>();
        const auto [first, last] = queued.equal_range(framesRun);
        for (auto it = first; it != last; ++it) {
            input->Feed(it->second);
            if (recordingInput) recording.Add(framesRun, it->second);
        }
        queued.erase(first, last);
    };

    std::unique_ptr<AutoplayBot> bot;
    engine::Random botRandom(options.seed ^ kBotSeedSalt);
    if (options.autoplay) {
        engine::Random* gameRandom = world.GetService<engine::Random>();
        world.SetService<engine::Random>(&botRandom);
        AutoplayBot::Skill skill;
        skill.settlementPause = kSettlementPauseFrames;
        bot = std::make_unique<AutoplayBot>(
            world,
            [&](int framesAhead, const engine::InputEvent& event) {
                // The bot looks at the frame that has just run, the one before framesRun.
                queued.emplace(framesRun - 1 + framesAhead, event);
            },
            skill);
        world.SetService<engine::Random>(gameRandom);
    }

    int result = 0;
    const auto perFrame = [&] {
        if (bot && framesRun > 0) bot->Tick();
    };
    FrameTimes frameTimes;
    while (options.frames <= 0 || framesRun < options.frames) {
        const bool goOn = app->RunFrame(perFrame);
        frameTimes.Add(app->lastWorkSeconds());
        ++framesRun;
        for (const auto& [after, file] : options.screenshotsAt) {
            if (after == framesRun && !app->SaveScreenshot(file)) result = 1;
        }
        if (!goOn) break;
    }
    LogFrameTimes(frameTimes, *app);
    if (!options.screenshot.empty() && !app->SaveScreenshot(options.screenshot)) result = 1;
    if (replay && framesRun < replay->frames && options.frames <= 0) {
        fmt::print(stderr, "play: the window closed after {} of the recording's {} frames\n", framesRun, replay->frames);
    }
    if (recordingInput) {
        recording.frames = framesRun;
        std::string error;
        if (!recording.Save(options.record, error)) {
            fmt::print(stderr, "play: {}\n", error);
            result = 1;
        } else {
            engine::Debug::Log("{} input events over {} frames recorded to {}", recording.events.size(), framesRun,
                               options.record.string());
        }
    }
    world.hooks().readInput = windowInput;
    if (recordingInput) app->input()->SetObserver(nullptr);
    return result;
}

#endif

}  // namespace

int RunPlay(const PlayOptions& requested) {
    PlayOptions options = requested;
    std::optional<InputRecording> replay;
    if (!options.replay.empty()) {
        std::string error;
        replay = InputRecording::Load(options.replay, error);
        if (!replay) {
            fmt::print(stderr, "play: {}\n", error);
            return 1;
        }
        options.seed = replay->seed;
        options.width = replay->width;
        options.height = replay->height;
        options.language = replay->language;
        if (options.frames <= 0) options.frames = replay->frames;
    }
    const std::optional<LanguageType> language = LanguageFromOption(options.language);
    if (!language) {
        fmt::print(stderr, "play: unknown language \"{}\" (zh, en or th)\n", options.language);
        return 2;
    }
    if (options.width <= 0 || options.height <= 0) {
        fmt::print(stderr, "play: the window size must be above 0\n");
        return 2;
    }

    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) {
        return RunHeadlessInstead(requested);
    }
#ifdef BREAKSTACK_HAVE_SDL
    Localization_Ctrl::SetCommandLineLanguage(*language);
    const int result = PlayInWindow(options, replay);
    Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto);
    if (result >= 0) return result;
#endif
    return RunHeadlessInstead(requested);
}
