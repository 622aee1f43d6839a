/*
 * Starts and stops the AudioSource on the component's own node, looking it up at each call;
 * without one, Follow does nothing and isPlaying is false.
 */
#include "audio/MusicPlayer.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/scene/Node.h"

void MusicPlayer::Awake() {
    instance = this;
    if (!Source())
        engine::Debug::LogError("MusicPlayer on \"{}\" has no AudioSource; the music stays silent", node()->name());
}

void MusicPlayer::OnDestroy() {
    // Another player may have taken `instance` since; it must not be cleared then.
    if (instance == this) instance = nullptr;
}

engine::AudioSource* MusicPlayer::Source() const { return node()->GetComponent<engine::AudioSource>(); }

void MusicPlayer::Follow(bool soundOn) {
    engine::AudioSource* source = Source();
    if (!source) return;
    if (!soundOn) source->Stop();
    else if (!source->isPlaying()) source->Play();
}

bool MusicPlayer::isPlaying() const {
    const engine::AudioSource* source = Source();
    return source && source->isPlaying();
}
