#pragma once

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Utf8.h"

#include <string>
#include <string_view>

namespace engine {

// Where a text sits in its rectangle, written in rows as the places lie.
// clang-format off
enum class TextAnchor {
    UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
    MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
    LowerLeft = 6, LowerCenter = 7, LowerRight = 8,
};
// clang-format on

// A text element: UTF-8 text drawn in `font` at `fontSize` pixels per em inside its rectangle.
//
// With `supportRichText` the text may carry tags such as <color=#FF0000>12</color>: a "<" opens a tag that runs
// to the next ">" (to the end when none follows) and draws nothing, while a ">" outside a tag is an ordinary
// character. Control characters (line feeds, a carriage return left by a table) draw nothing and take no room;
// a line feed starts a new line. Without a font of its own the element uses the default font.
class Text : public Graphic {
public:
    std::string text;
    FontRef font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool supportRichText = true;

    // `font`, or the default font when none is set.
    Font& GetFont() const;
    // The characters that draw, in order: the text without its tags when rich text is on.
    std::string VisibleText() const;

    // Calls `visit` with every code point of `content` that is not part of a rich-text tag (all of them when
    // `richText` is false), control characters included. Allocates nothing.
    template <class F>
    static void ForEachVisibleCharacter(std::string_view content, bool richText, F&& visit);

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("text", text);
        v("font", font);
        v("fontSize", fontSize);
        v("fontStyle", fontStyle);
        v("alignment", alignment);
        v("lineSpacing", lineSpacing);
        v("supportRichText", supportRichText);
    }
};

template <class F>
void Text::ForEachVisibleCharacter(std::string_view content, bool richText, F&& visit) {
    bool inTag = false;
    for (std::size_t at = 0; at < content.size();) {
        const char32_t c = utf8::Next(content, at);
        if (inTag) {
            inTag = c != U'>';
        } else if (richText && c == U'<') {
            inTag = true;
        } else {
            visit(c);
        }
    }
}

}  // namespace engine
