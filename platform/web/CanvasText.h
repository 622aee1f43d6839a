#pragma once

#include "platform/gl/TextRasterizer.h"

#include <string>

namespace platform {

// Draws texts with the browser's own text drawing (a 2D canvas), which shapes every script the way the page
// would: Thai vowels and tone marks stack on their letters, Chinese and Latin come out as they should. The page
// loads the very font files of the default font's chain as its web fonts before the game starts (bs_boot), so
// a run is drawn by the file whose metrics the game measured for it.
class CanvasText final : public TextRasterizer {
public:
    bool ready() const override { return true; }
    void Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out) override;

private:
    std::string spec;
};

}  // namespace platform
