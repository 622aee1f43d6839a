#pragma once

// Makes every engine and game component known by name to scene files, with the operations that interface
// controls and animation events may call. Called once by the executable and by tests that load game scenes.
void RegisterGameComponents();
