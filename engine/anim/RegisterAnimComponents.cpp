/*
 * Pairs the two animation component classes with the strings they are registered under; scene
 * files depend on those exact spellings.
 */
#include "engine/anim/RegisterAnimComponents.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SecondaryMotion.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

void RegisterAnimComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    registry.Register<Animator>("Animator");
    registry.Register<SecondaryMotion>("SecondaryMotion");
}

}  // namespace engine
