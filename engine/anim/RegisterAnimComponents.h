#pragma once

namespace engine {

// Makes "Animator" and "SecondaryMotion" known to the component registry, so scene files can name them.
// Called once at start-up (and by tests) before scenes are loaded; calling it again changes nothing.
void RegisterAnimComponents();

}  // namespace engine
