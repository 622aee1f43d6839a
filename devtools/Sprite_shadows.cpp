/*
 * Changes the sprites once, at Start; deeper descendants and children added later are not reached.
 */
#include "devtools/Sprite_shadows.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Node.h"

void Sprite_shadows::Start() {
    for (int i = 0; i < node()->childCount(); ++i) {
        if (auto* sprite = node()->GetChild(i)->GetComponent<engine::SpriteRenderer>()) sprite->receiveShadows = true;
    }
}
