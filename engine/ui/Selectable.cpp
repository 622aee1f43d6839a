/*
 * Finds the image that shows a control; an explicit target that is no image gives nullptr, without
 * trying the node.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/Node.h"
#include "engine/ui/Image.h"

namespace engine {

Image* Selectable::image() const {
    Graphic* target = targetGraphic ? targetGraphic : (node() ? node()->GetComponent<Graphic>() : nullptr);
    return dynamic_cast<Image*>(target);
}

}  // namespace engine
