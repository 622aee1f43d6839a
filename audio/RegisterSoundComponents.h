#pragma once

// Makes the game's sound components loadable from scene files under the names "AudioManager" and "MusicPlayer".
// Called once at start-up; calling it again changes nothing.
void RegisterSoundComponents();
