/*
 * Derives a light's direction from its node, so turning the node turns the light.
 */
#include "engine/render/Light.h"

#include "engine/scene/Node.h"

namespace engine {

Vector3 Light::direction() const { return node()->forward(); }

}  // namespace engine
