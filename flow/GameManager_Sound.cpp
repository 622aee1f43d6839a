/*
 * Carries the player's sound and vibration settings out to the device. The toggles read the
 * setting from the user profile and pass its opposite to the switches, which store it and refresh
 * the button. A sound switch also informs the music player and fades the listener volume, while
 * the vibration setting is consulted when a shake is requested.
 */
#include "audio/MusicPlayer.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Require.h"
#include "engine/device/Haptics.h"
#include "engine/scene/World.h"
#include "flow/GameManager.h"
#include "foundation/Public_Ctrl.h"
#include "player/User_Ctrl.h"

namespace {

// Both run on the real-time clock, so a paused game still vibrates and fades its sound.
constexpr float kVolumeFadeSeconds = 0.64f;

void LightImpact(const engine::World* world) {
    if (engine::Haptics* haptics = world ? world->GetService<engine::Haptics>() : nullptr) haptics->LightImpact();
}

engine::AudioBackend* Audio(const engine::World* world) {
    return world ? world->GetService<engine::AudioBackend>() : nullptr;
}

}  // namespace

void GameManager::MachineShake(float time, [[maybe_unused]] int level) {
    const User_Ctrl* user = User_Ctrl::instance;
    REQUIRE_OR_RETURN(user);
    if (!user->haveShake()) return;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    // A time of zero or less means one pulse, which also ends a longer shake still running under
    // the same task name.
    if (time <= 0 || !tasks) {
        if (tasks) tasks->StopIE("PhoneShake");
        LightImpact(world());
        return;
    }
    tasks->KeepTimeDoing(time, TaskTime::Real, "PhoneShake", [this](float) { LightImpact(world()); });
}

void GameManager::SwitchVoice(bool onOff) {
    if (User_Ctrl* user = User_Ctrl::instance) user->haveVoice(onOff);
    refreshVoiceButton(onOff);
    if (MusicPlayer* music = MusicPlayer::instance) music->Follow(onOff);

    // The setting, button and music are already updated here, so a missing audio backend costs
    // only the volume change.
    engine::AudioBackend* audio = Audio(world());
    REQUIRE_OR_RETURN(audio);
    const float target = onOff ? 1.0f : 0.0f;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    if (!tasks) {
        audio->SetListenerVolume(target);
        return;
    }
    // From wherever an earlier fade left the volume; a new switch replaces that fade.
    const float from = audio->ListenerVolume();
    tasks->KeepTimeDoing(kVolumeFadeSeconds, TaskTime::Real, "globalVolumeChange",
                         [this, from, target](float remaining) {
                             // The remaining time runs down to 0: switching off from volume 1
                             // gives 0.5 at 0.32 s left and exactly the target at 0.
                             if (engine::AudioBackend* output = Audio(world()))
                                 output->SetListenerVolume(target + (from - target) * remaining / kVolumeFadeSeconds);
                         });
}

void GameManager::SwitchShake(bool onOff) {
    if (User_Ctrl* user = User_Ctrl::instance) user->haveShake(onOff);
    refreshShakeButton(onOff);
}

// Without a profile there is no current value to invert, so nothing is switched.
void GameManager::ChangeVoice() {
    if (const User_Ctrl* user = User_Ctrl::instance) SwitchVoice(!user->haveVoice());
}

void GameManager::ChangeShake() {
    if (const User_Ctrl* user = User_Ctrl::instance) SwitchShake(!user->haveShake());
}
