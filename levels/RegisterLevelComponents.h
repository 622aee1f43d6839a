#pragma once

// Makes the components of the level table, the scene anchors, the shared game state and the named-table
// components known to the engine by name, so that scene files can create and fill them. Call once at start-up,
// before any scene is loaded.
void RegisterLevelComponents();
