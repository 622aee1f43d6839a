/*
 * Picks the font and extracts the drawn characters; these are decoded and encoded again, so
 * malformed bytes become U+FFFD.
 */
#include "engine/ui/Text.h"

namespace engine {

Font& Text::GetFont() const { return font ? *font : Font::Default(); }

std::string Text::VisibleText() const {
    std::string visible;
    visible.reserve(text.size());
    ForEachVisibleCharacter(text, supportRichText, [&visible](char32_t c) { utf8::Append(visible, c); });
    return visible;
}

}  // namespace engine
