#pragma once

#include "engine/ui/Image.h"

// An interface image with no behaviour of its own, for elements the code treats as plain pictures.
class ImageBase : public engine::Image {
public:
    template <class V>
    void Fields(V& v) {
        engine::Image::Fields(v);
    }
};
