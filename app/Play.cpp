#include "app/Play.h"

#include "app/AllocationProbe.h"
#include "app/DevBackEndPanel.h"
#include "app/DevGamePanel.h"
#include "app/FrameCounts.h"
#include "app/FrameTimes.h"
#include "app/GameHost.h"
#include "app/InputRecording.h"
#include "app/LayoutReport.h"
#include "app/Result.h"
#include "app/Simulation.h"
#include "app/UserReport.h"
#include "app/WatchedBot.h"
#include "app/WholeFile.h"
#include "devtools/AutoplayBot.h"
#include "engine/core/Debug.h"
#include "ui/Localization_Ctrl.h"

#ifdef BREAKSTACK_HAVE_SDL
#include "platform/sdl/SampleCounter.h"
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
#include <utility>

namespace {

constexpr float kRecordedFrame = 1.0f / 60.0f;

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
    static Result<ScratchFolder> Make() {
        std::error_code failed;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
        if (failed) return Fail("no temporary folder for the replay's save ({})", failed.message());
        std::string pattern = (temporary / "breakstack-replay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return Fail("cannot make a folder for the replay's save in {} ({})", temporary.string(),
                        std::strerror(errno));
        }
        return ScratchFolder(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    // The folder has one owner: a moved-from one removes nothing.
    ScratchFolder(ScratchFolder&& other) noexcept : folder(std::exchange(other.folder, {})) {}
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ScratchFolder& operator=(ScratchFolder&&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    explicit ScratchFolder(std::filesystem::path made) : folder(std::move(made)) {}

    std::filesystem::path folder;
};

bool WriteLayoutReport(const std::filesystem::path& file) {
    if (WriteWholeFile(file, LayoutReport::Of().ToJson() + '\n') == WholeFileWrite::Written) return true;
    TellUser("play", "could not write the layout report {}", file.string());
    return false;
}

#ifdef BREAKSTACK_HAVE_SDL

// From this frame on, a session is in steady play: the first scene's meshes, textures and texts have been seen.
constexpr std::int64_t kSteadyFromFrame = 60;

// How long the frames took to make (events, game, drawing; not the wait for the next frame), against the 60
// frames-per-second budget; with --measure, the samples they wrote and, in a build that counts them, their heap
// allocations.
void LogFrames(const FrameTimes& times, const platform::SdlApp& app, const FrameCounts& samples,
               const FrameCounts& allocations) {
    if (times.count() == 0) return;
    engine::Debug::Log("{}", FrameTimesLine(times, app.drawableWidth(), app.drawableHeight()));
    if (samples.count() > 0) engine::Debug::Log("{}", CountsLine("samples passed", samples, kSteadyFromFrame));
    if (allocations.count() > 0)
        engine::Debug::Log("{}", CountsLine("heap allocations", allocations, kSteadyFromFrame));
}

// Events to feed the game, by the frame they are fed in; equal frames keep the order they were queued in.
using FeedQueue = std::multimap<std::int64_t, engine::InputEvent>;

// Replay set-up: the replay plays on a data folder of its own (here; false, with the reason printed, when none
// can be made), from the profile it was recorded with, its events waiting in the queue for their frames
// (QueueReplay).
bool SetUpReplay(std::optional<ScratchFolder>& scratch, PlayOptions& options) {
    Result<ScratchFolder> made = ScratchFolder::Make();
    if (!made) {
        TellUser("play", "{}", made.error());
        return false;
    }
    scratch.emplace(std::move(*made));
    options.dataDir = scratch->path();
    return true;
}

void QueueReplay(const InputRecording& replay, GameHost& host, FeedQueue& queued) {
    if (replay.profile) host.store().SetString("userData", *replay.profile);
    for (const InputRecording::Event& stamped : replay.events) queued.emplace(stamped.frame, stamped.event);
}

// Record set-up: the recording starts from the profile the session starts with, on the recorded clock.
InputRecording StartRecording(const PlayOptions& options, GameHost& host) {
    InputRecording recording;
    recording.seed = options.seed;
    recording.width = options.width;
    recording.height = options.height;
    recording.language = options.language;
    recording.frameSeconds = kRecordedFrame;
    recording.profile = host.store().GetString("userData");
    return recording;
}

// False, with the reason printed, when the recording cannot be written.
bool SaveRecording(InputRecording& recording, const PlayOptions& options, std::int64_t framesRun) {
    recording.frames = framesRun;
    if (const Result<void> saved = recording.Save(options.record); !saved) {
        TellUser("play", "{}", saved.error());
        return false;
    }
    engine::Debug::Log("{} input events over {} frames recorded to {}", recording.events.size(), framesRun,
                       options.record.string());
    return true;
}

// Bot set-up: the bot's taps join the queue, `framesAhead` frames after the frame it has just looked at (the one
// before `framesRun`).
std::unique_ptr<WatchedBot> StartBot(engine::World& world, const PlayOptions& options, FeedQueue& queued,
                                     const std::int64_t& framesRun) {
    return std::make_unique<WatchedBot>(
        world, options.seed,
        [&queued, &framesRun](int framesAhead, const engine::InputEvent& event) {
            queued.emplace(framesRun - 1 + framesAhead, event);
        },
        WatchedBot::Skill());
}

platform::SdlOptions WindowOptions(const PlayOptions& options, const std::optional<InputRecording>& replay,
                                   bool recordingInput) {
    platform::SdlOptions window;
    window.width = options.width;
    window.height = options.height;
    window.countSamples = options.measure;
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
    return window;
}

// Runs the window's frames until the window closes or `options.frames` have run, taking the screenshots asked
// for; false when one could not be saved.
bool RunFrames(platform::SdlApp& app, const PlayOptions& options, WatchedBot* watched, std::int64_t& framesRun) {
    bool saved = true;
    const auto perFrame = [&] {
        if (watched && framesRun > 0) watched->bot().Tick();
    };
    FrameTimes frameTimes;
    const AllocationCount allocationCount = options.measure ? InstalledAllocationCount() : nullptr;
    FrameCounts samples(options.frames);
    FrameCounts allocations(allocationCount ? options.frames : 0);
    while (options.frames <= 0 || framesRun < options.frames) {
        const std::int64_t allocatedBefore = allocationCount ? allocationCount() : 0;
        const bool goOn = app.RunFrame(perFrame);
        frameTimes.Add(app.lastWorkSeconds());
        if (allocationCount) allocations.Add(allocationCount() - allocatedBefore);
        if (const platform::SampleCounter* counter = app.samples(); counter && counter->HasLast()) {
            samples.Add(counter->Last());
        }
        ++framesRun;
        for (const auto& [after, file] : options.screenshotsAt) {
            if (after == framesRun && !app.SaveScreenshot(file)) saved = false;
        }
        for (const auto& [after, file] : options.layoutsAt) {
            if (after == framesRun && !WriteLayoutReport(file)) saved = false;
        }
        if (!goOn) break;
    }
    LogFrames(frameTimes, app, samples, allocations);
    return saved;
}

// Plays in a window: a person, a replay (`replay`), or the bot (--autoplay), optionally recorded (--record).
// -1 when there is no display to open a window on.
int PlayInWindow(PlayOptions options, const std::optional<InputRecording>& replay) {
    std::optional<ScratchFolder> scratch;
    if (replay && !SetUpReplay(scratch, options)) return 1;
    GameHost::Options hostOptions;
    hostOptions.dataDir = options.dataDir;
    hostOptions.seed = options.seed;
    GameHost host(hostOptions);
    host.Open();
    engine::World& world = host.world();

    FeedQueue queued;
    if (replay) QueueReplay(*replay, host, queued);
    const bool recordingInput = !options.record.empty();
    InputRecording recording = recordingInput ? StartRecording(options, host) : InputRecording{};

    auto app = std::make_unique<platform::SdlApp>(world, WindowOptions(options, replay, recordingInput));
    const platform::SdlApp::OpenResult opened = app->Open();
    if (opened == platform::SdlApp::OpenResult::NoDisplay) {
        app.reset();
        return -1;
    }
    if (opened != platform::SdlApp::OpenResult::Ok) return 1;
    if (!host.StartUp()) return 1;

    std::int64_t framesRun = 0;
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
    const std::unique_ptr<WatchedBot> watched =
        options.autoplay ? StartBot(world, options, queued, framesRun) : nullptr;

    int result = RunFrames(*app, options, watched.get(), framesRun) ? 0 : 1;
    if (!options.screenshot.empty() && !app->SaveScreenshot(options.screenshot)) result = 1;
    if (replay && framesRun < replay->frames && options.frames <= 0) {
        TellUser("play", "the window closed after {} of the recording's {} frames", framesRun, replay->frames);
    }
    if (recordingInput && !SaveRecording(recording, options, framesRun)) result = 1;
    world.hooks().readInput = windowInput;
    if (recordingInput) app->input()->SetObserver(nullptr);
    return result;
}

#endif

// Without a window a person or the bot still gets a game: the headless autoplay. A replay is not a game to
// stand in for: the autoplay would play on the player's own save instead of the recording's, so it stops here.
int NoWindow(const PlayOptions& options, bool replaying) {
    if (replaying) {
        TellUser("play", "no display to show the replay on (set DISPLAY, or run it under xvfb-run)");
        return 1;
    }
    return RunHeadlessInstead(options);
}

}  // namespace

int RunPlay(const PlayOptions& requested) {
    PlayOptions options = requested;
    std::optional<InputRecording> replay;
    if (!options.replay.empty()) {
        Result<InputRecording> loaded = InputRecording::Load(options.replay);
        if (!loaded) {
            TellUser("play", "{}", loaded.error());
            return 1;
        }
        replay = std::move(*loaded);
        options.seed = replay->seed;
        options.width = replay->width;
        options.height = replay->height;
        options.language = replay->language;
        if (options.frames <= 0) options.frames = replay->frames;
    }
    const std::optional<LanguageType> language = LanguageFromOption(options.language);
    if (!language) {
        TellUser("play", "unknown language \"{}\" (zh, en or th)", options.language);
        return 2;
    }
    if (options.width <= 0 || options.height <= 0) {
        TellUser("play", "the window size must be above 0");
        return 2;
    }

    if (!EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY") && !EnvSet("SDL_VIDEODRIVER")) {
        return NoWindow(options, replay.has_value());
    }
#ifdef BREAKSTACK_HAVE_SDL
    Localization_Ctrl::SetCommandLineLanguage(*language);
    const int result = PlayInWindow(options, replay);
    Localization_Ctrl::SetCommandLineLanguage(LanguageType::Auto);
    if (result >= 0) return result;
#endif
    return NoWindow(options, replay.has_value());
}
