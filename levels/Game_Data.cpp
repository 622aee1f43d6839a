/*
 * Keeps `instance` on the component that woke last; destroying another leaves it.
 */
#include "levels/Game_Data.h"

Game_Data* Game_Data::instance = nullptr;

void Game_Data::Awake() { instance = this; }

void Game_Data::OnDestroy() {
    if (instance == this) instance = nullptr;
}
