#include "app/Simulation.h"

#include "app/GameHost.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/headless/HeadlessHaptics.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace {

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
    fmt::print("{} frames, {:.1f} s of game time in {:.2f} s.\n", summary.frames, summary.simSeconds,
               summary.wallSeconds);
    if (!host.savesToDisk()) fmt::print("Progress was not saved.\n");
}

}  // namespace

int RunSimulation(GameHost& host, const SimOptions& options) {
    if (options.levels < 0) {
        fmt::print(stderr, "sim: --levels must be 0 or more, not {}\n", options.levels);
        return 2;
    }
    if (options.levels > 0) {
        fmt::print(stderr, "sim: this build cannot play levels yet: the game modes are not part of it. "
                           "Use --levels 0 to run the start-up only.\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    host.Open();
    platform::HeadlessAudio audio(host.world());
    platform::HeadlessHaptics haptics(host.world());
    if (!host.StartUp()) return 1;
    SimSummary summary;
    summary.frames = host.world().time().frameCount;
    summary.simSeconds = host.world().time().unscaledTime;
    summary.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    PrintSummary(host, summary, options.json);
    return 0;
}
