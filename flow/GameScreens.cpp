/*
 * Fetches the interface through the world's service lookup, tolerating a null world.
 */
#include "flow/GameScreens.h"

#include "engine/scene/World.h"

GameScreens* GameScreens::Of(const engine::World* world) { return world ? world->GetService<GameScreens>() : nullptr; }
