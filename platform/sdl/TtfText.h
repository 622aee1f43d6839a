#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace platform {

// A text drawn into pixels: 8-bit RGBA, rows from the bottom up, `width` x `height`.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// What decides a text's picture.
struct TextLayout {
    std::string_view content;
    bool richText = true;
    int pixelSize = 14;  // pixels per em
    engine::FontStyle style = engine::FontStyle::Normal;
    float lineSpacing = 1;
    engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
    // Colour of the characters outside colour tags. Texts without colour tags are drawn white, to be tinted
    // when drawn; texts with them carry their colours in the picture.
    engine::Color baseColor = engine::Color::White();
};

// Draws texts with SDL2_ttf from the very font files whose metrics the game measures (engine::Font's chain):
// each character takes the first file of the chain that has a glyph for it, runs of characters of one file
// and one colour are shaped together, and runs holding Thai are shaped with the Thai script so that vowels and
// tone marks stack. Lines break at line feeds and are aligned to one another as the anchor says; rich-text
// <color=#RRGGBB[AA]> ... </color> tags colour their characters, other tags draw nothing.
//
// Opens SDL2_ttf when made (TTF_Init, counted) and closes it when destroyed; font files stay open, once per
// file and size. Main thread only.
class TtfText {
public:
    TtfText();
    ~TtfText();
    TtfText(const TtfText&) = delete;
    TtfText& operator=(const TtfText&) = delete;

    bool ready() const { return initialised; }

    // Draws `layout` with `font` into `out` (cleared first). An empty text, or one whose font has no readable
    // file, gives a 0 x 0 picture.
    void Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out);

    // Whether `content` has a colour tag that rich text would apply.
    static bool HasColorTags(std::string_view content, bool richText);

private:
    TTF_Font* Face(const engine::FontFile& file, int pixelSize);

    bool initialised = false;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> faces;  // nullptr: the file cannot be opened
};

}  // namespace platform
