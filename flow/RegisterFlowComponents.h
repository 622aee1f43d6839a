#pragma once

// Makes the game-flow components known to scene files by name, with the operations interface controls may call:
// GameManager, Shop_Ctrl, Statistics_Ctrl (TripleMoney) and ZelkorAdsInstance. Called once at start-up, before any
// scene loads; calling it again changes nothing.
void RegisterFlowComponents();
