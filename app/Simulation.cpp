#include "app/Simulation.h"

#include "app/GameHost.h"
#include "devtools/AutoplayBot.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"
#include "platform/headless/ScriptedInput.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kFramesPerSecond = 60;
constexpr float kFrame = 1.0f / kFramesPerSecond;
// A level that has not reached its settlement card this long after the previous one has stalled: even a slow
// level with upgrades bought before it takes a few minutes of game time.
constexpr std::int64_t kLevelFrameCap = std::int64_t{kFramesPerSecond} * 600;
constexpr int kBarWidth = 30;

struct SimSummary {
    int levels = 0;
    int won = 0;
    int lost = 0;
    int revived = 0;
    int upgrades = 0;
    nlohmann::ordered_json modes = nlohmann::ordered_json::object();
    std::int64_t frames = 0;
    double simSeconds = 0;
    double wallSeconds = 0;
};

nlohmann::ordered_json StoredProfile(GameHost& host) {
    auto text = host.store().GetString("userData");
    if (!text) return nullptr;
    auto profile = nlohmann::ordered_json::parse(*text, nullptr, false);
    return profile.is_discarded() ? nlohmann::ordered_json(nullptr) : profile;
}

void PrintSummary(GameHost& host, const SimSummary& summary, bool json) {
    if (json) {
        nlohmann::ordered_json out;
        out["levels"] = summary.levels;
        out["won"] = summary.won;
        out["lost"] = summary.lost;
        out["revived"] = summary.revived;
        out["upgrades"] = summary.upgrades;
        out["modes"] = summary.modes;
        out["profile"] = StoredProfile(host);
        out["frames"] = summary.frames;
        out["simSeconds"] = summary.simSeconds;
        out["wallSeconds"] = summary.wallSeconds;
        fmt::print("{}\n", out.dump());
        return;
    }
    fmt::print("Played {} levels: {} won, {} lost, {} revived, {} upgrades bought.\n", summary.levels, summary.won,
               summary.lost, summary.revived, summary.upgrades);
    for (const auto& [mode, count] : summary.modes.items()) fmt::print("  {}: {} levels\n", mode, count.get<int>());
    fmt::print("{} frames, {:.1f} s of game time in {:.2f} s.\n", summary.frames, summary.simSeconds,
               summary.wallSeconds);
    if (!host.savesToDisk()) fmt::print("Progress was not saved.\n");
}

// A bar of levels played on standard error, redrawn in place; only when standard error is a terminal.
class ProgressBar {
public:
    explicit ProgressBar(int levels) : total(levels), shown(levels > 0 && isatty(fileno(stderr))) { Draw(0); }
    ~ProgressBar() {
        if (shown) fmt::print(stderr, "\n");
    }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Draw(int done) const {
        if (!shown) return;
        const int filled = done * kBarWidth / total;
        fmt::print(stderr, "\r[{:=<{}}{: <{}}] {}/{} levels", "", filled, "", kBarWidth - filled, done, total);
        std::fflush(stderr);
    }

private:
    int total;
    bool shown;
};

}  // namespace

int RunSimulation(GameHost& host, const SimOptions& options) {
    if (options.levels < 0) {
        fmt::print(stderr, "sim: --levels must be 0 or more, not {}\n", options.levels);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    host.Open();
    platform::HeadlessAudio audio(host.world());
    platform::HeadlessHaptics haptics(host.world());
    headless::ScriptedInput input(host.world());
    if (!host.StartUp()) return 1;

    AutoplayBot bot(host.world(), [&input](int framesAhead, const engine::InputEvent& event) {
        input.Add(input.currentFrame() + framesAhead, event);
    });
    // The first frame runs the game's start-up; with no levels to play that is all.
    std::int64_t frames = 0;
    const auto step = [&] {
        host.world().Step(kFrame);
        bot.Tick();
        ++frames;
    };
    step();

    {
        const ProgressBar bar(options.levels);
        std::int64_t levelStart = frames;
        int played = 0;
        while (played < options.levels) {
            step();
            if (bot.tally().levels != played) {
                played = bot.tally().levels;
                levelStart = frames;
                bar.Draw(played);
            } else if (frames - levelStart > kLevelFrameCap) {
                fmt::print(stderr,
                           "\nsim: level {} of {} did not end within {} frames ({} s of game time); the autoplay bot "
                           "was {}.\n",
                           played + 1, options.levels, kLevelFrameCap, kLevelFrameCap / kFramesPerSecond,
                           bot.activity());
                return 1;
            }
        }
    }

    SimSummary summary;
    const AutoplayBot::Tally& tally = bot.tally();
    summary.levels = tally.levels;
    summary.won = tally.won;
    summary.lost = tally.lost;
    summary.revived = tally.revived;
    summary.upgrades = tally.upgrades;
    for (const auto& [mode, count] : tally.modes) summary.modes[mode] = count;
    summary.frames = frames;
    summary.simSeconds = static_cast<double>(frames) / kFramesPerSecond;
    host.FinishSaving();
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSummary(host, summary, options.json);
    return 0;
}
