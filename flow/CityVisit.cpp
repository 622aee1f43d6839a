/*
 * Looks the city up among the world's registered services.
 */
#include "flow/CityVisit.h"

#include "engine/scene/World.h"

CityVisit* CityVisit::Of(const engine::World* world) { return world ? world->GetService<CityVisit>() : nullptr; }
