#include "ui/InterfaceSounds.h"

#include "audio/AudioManager.h"
#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "flow/GameManager.h"
#include "player/User_Ctrl.h"

#include <string>
#include <vector>

namespace interface_sounds {

namespace {

constexpr std::string_view kGroup = "interface";
// Long enough to merge a burst of arrivals in one frame, short against the coins' flight.
constexpr float kChannelGap = 0.06f;
constexpr float kVolume = 0.7f;

}  // namespace

void Play(std::string_view clip) {
    const GameManager* game = GameManager::instance;
    REQUIRE_OR_RETURN(game && AudioManager::instance);
    // With the sound off these are not started at all; the game's own sounds play on at listener volume 0.
    if (const User_Ctrl* user = User_Ctrl::instance; user && !user->haveVoice()) return;
    const engine::AudioClipRef sound = game->sundries.voiceTeam.Get(kGroup, clip);
    if (!sound) return;
    AudioManager::instance->PlayVoice(std::string(clip) + std::string(kGroup), kChannelGap, true, sound, kVolume, 1);
}

void ClickEveryButtonUnder(engine::Node& root) {
    std::vector<engine::Button*> buttons;
    root.GetComponentsInChildren(buttons, true);
    for (engine::Button* button : buttons) button->onClick.AddListener([] { Play(kClick); });
}

}  // namespace interface_sounds
