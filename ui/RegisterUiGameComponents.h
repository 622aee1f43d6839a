#pragma once

// Makes the interface's own components (localization, the manager, the widgets) known to scene files by name.
// Called once at start-up, before any scene loads; calling it again changes nothing.
void RegisterUiGameComponents();
