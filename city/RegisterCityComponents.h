#pragma once

// Makes the city's components known to scene files by name, with the operations its screen's controls call.
// Called once at start-up, before any scene loads; calling it again changes nothing.
void RegisterCityComponents();
