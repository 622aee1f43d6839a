#pragma once

// Makes the mode components known to scene files by the names the mode table uses ("Mode_0", ...). Called once
// at start-up, before any scene loads; calling it again changes nothing.
void RegisterModeComponents();
