/*
 * Applies one of two looks to an image that is looked up on the node at first use and then kept in
 * _image.
 */
#include "ui/widgets/Switch_Image.h"

#include "engine/core/Require.h"
#include "engine/scene/Node.h"
#include "engine/ui/Image.h"

engine::Image* Switch_Image::Target() {
    if (!_image) _image = node()->GetComponent<engine::Image>();
    return _image;
}

void Switch_Image::Switch(bool onOff) {
    const SwitchImageDataPack& pack = onOff ? onSpriteData : offSpriteData;
    engine::Image* image = Target();
    REQUIRE_OR_RETURN(image);
    // Unlike the colour, the sprite is assigned without a test.
    image->sprite = pack.sprite;
    if (!(pack.color == engine::Color::Clear())) image->color = pack.color;
}
