#pragma once

namespace engine {

// Makes the audio components loadable from scene files under the name "AudioSource". Called once at start-up;
// calling it again changes nothing.
void RegisterAudioComponents();

}  // namespace engine
