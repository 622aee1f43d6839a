#pragma once

// Makes the actors' components known to scene files by name. Called once at start-up, before any scene loads;
// calling it again changes nothing.
void RegisterActorComponents();
