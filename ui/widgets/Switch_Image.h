#pragma once

#include "engine/ui/Image.h"
#include "foundation/DataPacks.h"
#include "ui/widgets/Switch_Base.h"

// Gives an image the sprite and colour of its on or its off look. A pack colour of transparent black (0, 0, 0, 0)
// keeps the image's colour.
class Switch_Image : public Switch_Base {
public:
    // The image to switch; the image of its own object when not set.
    engine::Image* _image = nullptr;
    SwitchImageDataPack onSpriteData;
    SwitchImageDataPack offSpriteData;

    void Switch(bool onOff) override;

    template <class V>
    void Fields(V& v) {
        v("_image", _image);
        v("onSpriteData", onSpriteData);
        v("offSpriteData", offSpriteData);
    }

private:
    engine::Image* Target();
};
