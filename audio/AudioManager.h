#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"
#include "foundation/DataPacks.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {
class Node;
}

// Plays the game's short one-shot sounds on named channels. A channel may close for a while after each play,
// so that rapid repeats (many plates knocked in one frame) do not stack into noise. One per scene; reached
// through `instance`, which is set when the component wakes and cleared when it is destroyed.
//
// Sound players are copies of `AudioPrefab` taken from the pool of Public_Ctrl (class "Audio", group = the
// channel's name). A player is active while it plays and is hidden, which returns it to the pool, in the first
// task phase that finds its sound ended. The tasks that watch players and reopen channels run on the scene's
// Public_Ctrl; players, manager and scheduler are expected to live and die with the scene.
class AudioManager : public engine::Component {
public:
    static inline AudioManager* instance = nullptr;

    // Template of one sound player: an object with an AudioSource, normally kept inactive next to the manager.
    // New players are made under the template's parent.
    engine::Node* AudioPrefab = nullptr;
    // One entry per channel ever used; an entry's OnOff tells whether the channel accepts a play now. Starts
    // empty; a channel is created open on first use.
    std::map<std::string, BoolObjectList, std::less<>> Pool;

    void Awake() override;
    void OnDestroy() override;

    // Plays `audioClip` on channel `name` at `volume` (0..1) and `pitch` (1 = normal), unless the channel is
    // closed. Then, when `time` is not 0, closes the channel for `time` seconds, counted in game time, or with
    // `real` in game time or real time while the game time stands still. A missing clip plays silence (the
    // channel still closes). Without a player template with an AudioSource, or without Public_Ctrl, nothing
    // plays and one line is logged.
    void PlayVoice(std::string_view name, float time, bool real, const engine::AudioClipRef& audioClip, float volume,
                   float pitch);

    template <class V>
    void Fields(V& v) {
        v("AudioPrefab", AudioPrefab);
    }

private:
    bool CanPlay();

    bool setupReported = false;
};
