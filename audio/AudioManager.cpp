/*
 * Plays a clip by taking a player node from Public_Ctrl, setting up its source and starting it.
 * Two tasks may follow: one hides the player when its sound ends, the other reopens the channel
 * after its wait. Both outlive the call, so what they capture must still exist when they run.
 */
#include "audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "foundation/Public_Ctrl.h"

namespace {

constexpr std::string_view kPoolClass = "Audio";
// Time modes of the channel's reopening wait.

}  // namespace

void AudioManager::Awake() { instance = this; }

void AudioManager::OnDestroy() {
    // A newer manager may already hold `instance`; only the current holder clears it.
    if (instance == this) instance = nullptr;
    // A channel of a manager that is gone needs no reopening.
    if (Public_Ctrl* tasks = Public_Ctrl::Instance) {
        for (const auto& [name, channel] : Pool) tasks->StopIE(name, ToDoType::WaitTimeToDo);
    }
}

bool AudioManager::CanPlay() {
    const char* missing = nullptr;
    // The order matters: each test uses the pointer that the one before it found set.
    if (!AudioPrefab) missing = "has no AudioPrefab";
    else if (!AudioPrefab->GetComponent<engine::AudioSource>()) missing = "has an AudioPrefab without an AudioSource";
    else if (!AudioPrefab->parent() || !AudioPrefab->parent()->activeInHierarchy())
        missing = "keeps its AudioPrefab under an inactive parent, where no player can play";
    else if (!Public_Ctrl::Instance) missing = "finds no Public_Ctrl to take sound players from";
    if (!missing) return true;
    // Once per manager: a broken scene would otherwise log at every knock.
    if (!setupReported) {
        setupReported = true;
        engine::Debug::LogError("AudioManager on \"{}\" {}; sounds stay silent", node()->name(), missing);
    }
    return false;
}

void AudioManager::PlayVoice(std::string_view name, float time, bool real, const engine::AudioClipRef& audioClip,
                             float volume, float pitch) {
    auto it = Pool.find(name);
    if (it == Pool.end()) it = Pool.emplace(std::string(name), BoolObjectList{}).first;
    // The reopening task keeps this reference. Later insertions into a std::map leave it valid,
    // but it dies with the manager, which is why OnDestroy stops those tasks.
    BoolObjectList& channel = it->second;
    if (!channel.OnOff || !CanPlay()) return;

    Public_Ctrl& tasks = *Public_Ctrl::Instance;
    engine::Node* player =
        tasks.Create(kPoolClass, name, *AudioPrefab, AudioPrefab->parent(), AudioPrefab->position(), 0);
    auto* source = player->GetComponent<engine::AudioSource>();
    source->SetClip(audioClip);
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->Play();

    // The player goes back to the pool once its sound has ended.
    tasks.KeepTrueDoing("", [player, source](bool) {
        if (source->isPlaying()) return true;
        player->SetActive(false);
        return false;
    });

    // Plays during the wait are dropped, not queued: with `time` 0.1, a second call 0.05 seconds
    // later returns early.
    if (time != 0) {
        channel.OnOff = false;
        tasks.WaitTimeToDo(time, real ? TaskTime::GameOrReal : TaskTime::Game, name,
                           [&channel] { channel.OnOff = true; });
    }
}
