/*
 * Carries out a call bound in the assets: splits "Type.Operation", looks the type up in the
 * registry, finds its component on the target or as the singleton, and invokes the operation. Each
 * step depends on the one before, and a failure ends the call with a warning.
 */
#include "engine/ui/UiEvent.h"

#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"

#include <string_view>

namespace engine {

void PersistentCall::Invoke() const {
    // `reported` is never reset here, so a later failure for another reason is silent too, though
    // each Invoke still tries the call afresh.
    const auto fail = [this](std::string_view problem) {
        if (reported) return;
        reported = true;
        Debug::LogWarning("Interface call \"{}\" on \"{}\" is skipped: {}", method, target ? target->name() : "",
                          problem);
    };
    const std::string_view text(method);
    const std::size_t dot = text.find('.');
    // Rejects "Start", ".Start" and "Game."; only the first dot splits.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
        return fail("the method is not written \"Type.Operation\"");
    const std::string_view typeName = text.substr(0, dot);
    const std::string_view operation = text.substr(dot + 1);

    const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
    if (!type) return fail("no component type has that name");
    Component* component = nullptr;
    if (!target) {
        // No node named: the one instance of a type that exists once per scene.
        if (!type->singleton) return fail("it names no target node and the type is not a scene singleton");
        component = type->singleton();
        if (!component) return fail("no instance of the type exists");
    } else {
        for (const auto& candidate : target->components()) {
            // Compares exact types, and the first match wins.
            if (&candidate->type() == type) {
                component = candidate.get();
                break;
            }
        }
    }
    if (!component) return fail("the target has no component of that type");
    // Checked together with `hasArgument`, so the matching Invoke form below is known to exist.
    if (!type->HasOperation(operation, hasArgument))
        return fail(hasArgument ? "the type has no such operation taking an argument"
                                : "the type has no such operation");
    if (hasArgument) type->Invoke(*component, operation, argument);
    else type->Invoke(*component, operation);
}

}  // namespace engine
