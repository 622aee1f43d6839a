#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <string>
#include <string_view>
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

// A piece of one line drawn by one file of the font's chain in one colour.
struct TextRun {
    int file = 0;
    engine::Color color;
    bool thai = false;
    std::string utf8;
};

struct TextLine {
    std::vector<TextRun> runs;
};

// Turns texts into pictures for the interface renderer. Each back end draws with what its platform shapes text
// with (SDL2_ttf on the desktop, the browser's own text drawing on the web), from the files of the font's chain
// whose metrics the game measures, and lays out the lines that SplitTextRuns gives: lines stack by their line
// spacing times the text's, and align to one another as the anchor's column says.
class TextRasterizer {
public:
    virtual ~TextRasterizer();

    virtual bool ready() const = 0;
    // Draws `layout` with `font` into `out` (cleared first). An empty text, or one whose font has no readable
    // file, gives a 0 x 0 picture.
    virtual void Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out) = 0;

    // Whether `content` has a colour tag that rich text would apply.
    static bool HasColorTags(std::string_view content, bool richText);
};

// Splits the content into lines of runs. Each character takes the file of the chain that has a glyph for it (a
// character no file has takes the first file's missing-glyph box); line feeds start a line; other control
// characters draw nothing. With rich text, "<" opens a tag that runs to the next ">" (or the end) and draws
// nothing, and <color=#RRGGBB[AA]> ... </color> colours its characters when `bakeColors` is set (otherwise every
// run is white, to be tinted).
std::vector<TextLine> SplitTextRuns(const TextLayout& layout, engine::Font& font, bool bakeColors);

}  // namespace platform
