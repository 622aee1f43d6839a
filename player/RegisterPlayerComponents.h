#pragma once

// Makes the player's profile component (User_Ctrl, one per scene) known to scene files by name. Called once at
// start-up, before any scene loads; calling it again changes nothing.
void RegisterPlayerComponents();
