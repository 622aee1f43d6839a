/*
 * Gives one colour to a group's graphics, by recursion where a graphic's object has a group of its
 * own, and skips null entries.
 */
#include "foundation/GraphicGroup.h"

#include "engine/scene/Node.h"

void GraphicGroup::SetItemsColor(const engine::Color& color) {
    colouring = true;
    for (engine::Graphic* graphic : items) {
        if (!graphic) continue;
        GraphicGroup* nested = includeItemsGraphicGroup ? graphic->node()->GetComponent<GraphicGroup>() : nullptr;
        if (nested && nested != this && !nested->colouring) nested->SetItemsColor(color);
        else graphic->color = color;
    }
    colouring = false;
}
