#pragma once

// Makes the game's sound components loadable from scene files under the name "AudioManager". Called once at
// start-up; calling it again changes nothing.
void RegisterSoundComponents();
