#pragma once

#include "engine/scene/Component.h"

namespace engine {
class AudioSource;
}

// The game's music: the looping AudioSource on this object (its clip, volume and `loop` come from the scene),
// played for as long as the sound option is on. The option's switch tells it through Follow: at start-up, once
// the profile says whether sound is on, and at every change. It then plays through the menu, every level and
// the city without starting over; turning the sound off stops it in that call, while the other sounds fade with
// the listener volume, and turning it on starts the loop again from its beginning, rising with that fade.
// One per scene; reached through `instance`, set when the component wakes and cleared when it is destroyed.
class MusicPlayer : public engine::Component {
public:
    static inline MusicPlayer* instance = nullptr;

    void Awake() override;
    void OnDestroy() override;

    // Plays the loop when `soundOn` (going on if it already plays), stops it otherwise.
    void Follow(bool soundOn);
    bool isPlaying() const;

    template <class V>
    void Fields(V&) {}

private:
    engine::AudioSource* Source() const;
};
