// The game in a browser page. The page's address picks how it runs:
//   ?lang=zh|en|th   the language (otherwise the browser's)
//   ?autoplay=1      the autoplay bot plays, on a fixed 60 frames-per-second clock
//   ?bot=advise      the bot plans its touches and shows them to the page (window.breakstack) without playing,
//                    so that a test can play them as real touches
//   ?step=1          frames run only when the page asks (window.breakstack.step), for tests
//   ?seed=N          the seed of the game's random numbers
//   ?skill=sure      the bot never aims beside the bands
//   ?pause=N         frames the bot looks at the settlement card before going on (90)
#include "app/FrameTimes.h"
#include "app/GameHost.h"
#include "app/WatchedBot.h"
#include "devtools/AutoplayBot.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "platform/web/BrowserApi.h"
#include "platform/web/BrowserSaveStore.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebHaptics.h"
#include "ui/Localization_Ctrl.h"
#include "ui/UiManager.h"

#include <emscripten.h>
#include <emscripten/html5.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;
// Real frames longer than this (a stall, a debugger) count as this long, so the game never jumps.
constexpr float kLongestFrame = 0.1f;
constexpr double kBudgetSeconds = 1.0 / 60.0;

std::optional<std::string> PageParameter(const char* name) {
    char value[64];
    const int length = bs_page_parameter(name, value, sizeof value);
    if (length < 0) return std::nullopt;
    return std::string(value);
}

int IntParameter(const char* name, int fallback) {
    const std::optional<std::string> text = PageParameter(name);
    int value = fallback;
    if (text) std::from_chars(text->data(), text->data() + text->size(), value);
    return value;
}

LanguageType LanguageParameter() {
    const std::string code = PageParameter("lang").value_or("");
    if (code == "zh") return LanguageType::Chinese;
    if (code == "en") return LanguageType::English;
    if (code == "th") return LanguageType::Thai;
    return LanguageType::Auto;
}

// The running game: its host, its page and, when asked for, the bot.
struct Page {
    std::unique_ptr<GameHost> host;
    std::unique_ptr<platform::WebApp> app;
    std::unique_ptr<WatchedBot> watched;
    AutoplayBot* bot = nullptr;
    bool botPlays = false;
    bool stepped = false;
    std::multimap<std::int64_t, engine::InputEvent> queued;
    std::int64_t framesRun = 0;
    double lastNow = 0;
    bool firstFrameShown = false;
    FrameTimes frameTimes;
    std::string reply;
};

Page* page = nullptr;

void FeedQueued() {
    const auto [first, last] = page->queued.equal_range(page->framesRun);
    if (page->botPlays) {
        auto* input = page->host->world().GetService<engine::Input>();
        for (auto it = first; it != last; ++it) input->Feed(it->second);
        page->queued.erase(first, last);
    }
}

bool RunOneFrame(float seconds, bool draw = true) {
    const bool ran = page->app->RunFrame(
        seconds,
        [] {
            if (page->bot && page->framesRun > 0) page->bot->Tick();
        },
        draw);
    if (!ran) return false;
    page->frameTimes.Add(page->app->lastWorkMilliseconds() / 1000.0);
    ++page->framesRun;
    if (!page->firstFrameShown) {
        page->firstFrameShown = true;
        EM_ASM({
            window.breakstackFirstFrame = performance.now();
            var loading = document.getElementById("loading");
            if (loading) loading.hidden = true;
        });
    }
    // Touches the bot planned for frames already past were not played by the page: they are dropped.
    page->queued.erase(page->queued.begin(), page->queued.lower_bound(page->framesRun));
    return true;
}

void AnimationFrame(void*) {
    const double now = emscripten_get_now();
    float seconds = static_cast<float>((now - page->lastNow) / 1000.0);
    page->lastNow = now;
    if (page->bot) seconds = kFixedFrame;
    if (page->app->paused()) return;
    RunOneFrame(std::min(std::max(seconds, 0.0f), kLongestFrame));
}

void Start(bool storageOk) {
    GameHost::Options options;
    options.dataDir = "/save";
    options.seed = static_cast<std::uint64_t>(IntParameter("seed", 1));
    options.persistent = storageOk;
    options.wrapStore = [](std::unique_ptr<engine::KeyValueStore> store) -> std::unique_ptr<engine::KeyValueStore> {
        return std::make_unique<platform::BrowserSaveStore>(std::move(store));
    };
    page->host = std::make_unique<GameHost>(options);
    page->host->Open();
    engine::World& world = page->host->world();
    page->app = std::make_unique<platform::WebApp>(world);
    if (!page->app->Open()) {
        bs_notice("This browser cannot draw the game: it needs WebGL2.");
        return;
    }
    if (!page->host->StartUp()) {
        bs_notice("The game's files did not load. Reload the page to try again.");
        return;
    }
    // The bot's touches are fed at the start of the frame they are meant for, as the window does; in advice
    // mode they are only shown, and the page plays them.
    const std::function<void()> pageInput = world.hooks().readInput;
    world.hooks().readInput = [pageInput] {
        pageInput();
        FeedQueued();
    };

    const std::string botMode = PageParameter("bot").value_or("");
    if (PageParameter("autoplay").value_or("0") == "1" || botMode == "advise") {
        page->botPlays = botMode != "advise";
        AutoplayBot::Skill skill = WatchedBot::Skill();
        skill.settlementPause = IntParameter("pause", skill.settlementPause);
        // A bot that never aims beside the bands, for tests that need a won level.
        if (PageParameter("skill").value_or("") == "sure") {
            skill.perfectChance = 0.5f;
            skill.goodChance = 0.5f;
        }
        page->watched = std::make_unique<WatchedBot>(
            world, options.seed,
            [](int framesAhead, const engine::InputEvent& event) {
                page->queued.emplace(page->framesRun - 1 + framesAhead, event);
            },
            skill);
        page->bot = &page->watched->bot();
    }

    page->stepped = PageParameter("step").value_or("0") == "1";
    page->lastNow = emscripten_get_now();
    if (!page->stepped) emscripten_set_main_loop_arg(AnimationFrame, nullptr, 0, EM_FALSE);
    EM_ASM({ window.breakstackReady = true; });
}

nlohmann::json PlannedTouches() {
    nlohmann::json touches = nlohmann::json::array();
    for (const auto& [frame, event] : page->queued) {
        const char* kind = nullptr;
        switch (event.kind) {
            case engine::InputEvent::Kind::TouchDown: kind = "down"; break;
            case engine::InputEvent::Kind::TouchMove: kind = "move"; break;
            case engine::InputEvent::Kind::TouchUp: kind = "up"; break;
            default: break;
        }
        if (!kind) continue;
        // Back to the page's CSS pixels from the drawing buffer's, y from the top.
        const double x = event.position.x / page->app->bufferWidth() * page->app->cssWidth();
        const double y =
            (page->app->bufferHeight() - event.position.y) / page->app->bufferHeight() * page->app->cssHeight();
        touches.push_back({{"frame", frame}, {"kind", kind}, {"finger", event.id}, {"x", x}, {"y", y}});
    }
    return touches;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void breakstack_begin(int storageOk) { Start(storageOk != 0); }

EMSCRIPTEN_KEEPALIVE void breakstack_audio_unlocked() {
    if (page && page->app && page->app->audio()) page->app->audio()->Unlocked();
}

// A block of the page's mixed sound, `frames` interleaved stereo floats, goes through the game's limiter: the
// page writes it at the address the first returns (0 before the game runs), the second limits it in place.
EMSCRIPTEN_KEEPALIVE float* breakstack_audio_mix_buffer(int frames) {
    return page && page->app && page->app->audio() ? page->app->audio()->MixBuffer(frames) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void breakstack_audio_limit(int frames) {
    if (page && page->app && page->app->audio()) page->app->audio()->LimitMix(frames);
}

// Runs up to `frames` frames at 60 per second; with `untilTouch`, stops before a frame the bot planned a touch
// for. Only the last frame run is drawn: the page shows no other. Returns the frames run.
EMSCRIPTEN_KEEPALIVE int breakstack_step(int frames, int untilTouch) {
    if (!page || !page->app) return 0;
    int run = 0;
    for (; run < frames; ++run) {
        if (untilTouch && page->queued.count(page->framesRun) > 0) break;
        const bool last = run + 1 == frames || (untilTouch && page->queued.count(page->framesRun + 1) > 0);
        if (!RunOneFrame(kFixedFrame, last)) break;
    }
    return run;
}

// What the page knows of the game, as JSON.
EMSCRIPTEN_KEEPALIVE const char* breakstack_status() {
    if (!page || !page->app) return "{}";
    const FrameTimes& times = page->frameTimes;
    nlohmann::json status = {
        {"frames", page->framesRun},
        {"paused", page->app->paused()},
        {"buffer", {page->app->bufferWidth(), page->app->bufferHeight()}},
        {"css", {page->app->cssWidth(), page->app->cssHeight()}},
        {"saving", page->host->savesToDisk()},
        {"storagePending", bs_storage_pending() != 0},
        {"soundStarted", bs_audio_unlocked() != 0},
        {"sounds", page->app->audio()->playsStarted()},
        {"soundPeak", page->app->audio()->outputPeak()},
        {"soundFramesMixed", page->app->audio()->framesMixed()},
        {"vibrations", page->app->haptics()->impactCount()},
        {"frameTimes",
         {{"count", times.count()},
          {"meanMs", times.MeanSeconds() * 1000.0},
          {"p95Ms", times.PercentileSeconds(0.95) * 1000.0},
          {"over16_7", times.AtLeast(kBudgetSeconds)}}},
    };
    if (page->bot) {
        const AutoplayBot::Tally& tally = page->bot->tally();
        status["bot"] = {{"activity", std::string(page->bot->activity())},
                         {"levels", tally.levels},
                         {"won", tally.won},
                         {"lost", tally.lost},
                         {"planned", PlannedTouches()}};
    }
    page->reply = status.dump();
    return page->reply.c_str();
}

// Where the interface element `item` of `group` is on the page, as JSON {x, y, width, height} in CSS pixels
// from the canvas's top left; "null" when it is not there. Tests tap buttons with it as a person would.
EMSCRIPTEN_KEEPALIVE const char* breakstack_element(const char* group, const char* item) {
    if (!page || !page->app || !UiManager::instance) return "null";
    const engine::Node* element = UiManager::instance->Element(group, item);
    const auto* rect = element ? element->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect || !element->activeInHierarchy()) return "null";
    const engine::Rect area = rect->ScreenRect();
    const double scaleX = page->app->cssWidth() / page->app->bufferWidth();
    const double scaleY = page->app->cssHeight() / page->app->bufferHeight();
    page->reply = nlohmann::json({{"x", area.min.x * scaleX},
                                  {"y", (page->app->bufferHeight() - area.max().y) * scaleY},
                                  {"width", area.width() * scaleX},
                                  {"height", area.height() * scaleY}})
                      .dump();
    return page->reply.c_str();
}

EMSCRIPTEN_KEEPALIVE void breakstack_reset_frame_times() {
    if (page) page->frameTimes = FrameTimes();
}

// The profile text as the store holds it; empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* breakstack_profile() {
    if (!page || !page->host) return "";
    page->reply = page->host->store().GetString("userData").value_or("");
    return page->reply.c_str();
}

}  // extern "C"

int main() {
    engine::Resources::SetAssetRoot("/assets");
    Localization_Ctrl::SetCommandLineLanguage(LanguageParameter());
    page = new Page();
    // The page loads the default font's files as web fonts, so texts are drawn by the files the game measures.
    std::string fontPaths;
    for (const engine::FontFile& file : engine::Font::Default().files()) {
        std::filesystem::path path(file.path);
        if (path.is_relative()) path = engine::Resources::Resolve(file.path).value_or(path);
        fontPaths += path.string() + "\n";
    }
    bs_boot(fontPaths.c_str());
    return 0;
}
