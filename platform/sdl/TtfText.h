#pragma once

#include "platform/gl/TextRasterizer.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform {

// Draws texts with SDL2_ttf from the very font files whose metrics the game measures (engine::Font's chain):
// runs of characters of one file and one colour (SplitTextRuns) are shaped together, and runs holding Thai are
// shaped with the Thai script so that vowels and tone marks stack.
//
// Opens SDL2_ttf when made (TTF_Init, counted) and closes it when destroyed; font files stay open, once per
// file and size. Main thread only.
class TtfText final : public TextRasterizer {
public:
    TtfText();
    ~TtfText() override;
    TtfText(const TtfText&) = delete;
    TtfText& operator=(const TtfText&) = delete;

    bool ready() const override { return initialised; }
    void Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out) override;

private:
    TTF_Font* Face(const engine::FontFile& file, int pixelSize);

    bool initialised = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> faces;  // nullptr: the file cannot be opened
};

}  // namespace platform
