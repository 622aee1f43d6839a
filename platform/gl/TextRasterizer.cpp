/*
 * Breaks a text into lines of runs that share one font file and one colour, and recognises the
 * colour tags that decide those colours. HasColorTags and SplitTextRuns both judge a tag's value
 * with ParseTagColor, so a value it rejects counts as no colour in either. SplitTextRuns walks the
 * text once, keeping open colours on a stack so that nested tags return to the enclosing colour.
 */
#include "platform/gl/TextRasterizer.h"

#include "engine/ui/Utf8.h"

#include <algorithm>

namespace platform {

namespace {

using engine::Color;

bool IsThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB", "#RRGGBBAA" or one of a few colour names; false for anything else.
bool ParseTagColor(std::string_view value, Color& out) {
    // Matching quotes around the value are dropped first, so "red" in quotes and bare red are
    // equal. Names are compared case-sensitively.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named named[] = {{"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},
                                  {"red", {1, 0, 0, 1}},        {"green", {0, 0.5f, 0, 1}},
                                  {"blue", {0, 0, 1, 1}},       {"yellow", {1, 0.92f, 0.016f, 1}},
                                  {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}};
    for (const Named& n : named) {
        if (value == n.name) {
            out = n.color;
            return true;
        }
    }
    if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return false;
    float channels[4] = {1, 1, 1, 1};
    // Each pass reads one pair of digits: three for 7 characters, four for 9. Without a fourth
    // pair alpha stays 1, so #FF8000 gives 1, 128/255, 0, 1. `out` is left alone when a digit is
    // bad.
    for (std::size_t i = 0; i * 2 + 1 < value.size(); ++i) {
        const int high = HexDigit(value[1 + i * 2]);
        const int low = HexDigit(value[2 + i * 2]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace

TextRasterizer::~TextRasterizer() = default;

bool TextRasterizer::HasColorTags(std::string_view content, bool richText) {
    if (!richText) return false;
    for (std::size_t at = content.find("<color="); at != std::string_view::npos; at = content.find("<color=", at + 1)) {
        Color ignored;
        const std::size_t close = content.find('>', at);
        // For "<color=#ff0000>" at 0, `close` is 14 and the value is the 7 characters from index
        // 7. An unclosed tag gives the rest of the text as its value.
        const std::string_view value =
            content.substr(at + 7, close == std::string_view::npos ? std::string_view::npos : close - at - 7);
        if (ParseTagColor(value, ignored)) return true;
    }
    return false;
}

std::vector<TextLine> SplitTextRuns(const TextLayout& layout, engine::Font& font, bool bakeColors) {
    // There is at least one line, even for empty content, and a trailing line feed leaves an empty
    // last line.
    std::vector<TextLine> lines(1);
    std::vector<Color> colorStack;
    const Color white = Color::White();
    auto current = [&] { return bakeColors ? (colorStack.empty() ? layout.baseColor : colorStack.back()) : white; };
    const std::string_view text = layout.content;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = engine::utf8::Next(text, at);
        if (layout.richText && c == U'<') {
            const std::size_t close = text.find('>', at);
            const std::string_view tag =
                text.substr(at, close == std::string_view::npos ? std::string_view::npos : close - at);
            // Whatever stands between the brackets is skipped, known tag or not, including line
            // feeds, which then start no line. An unclosed tag ends the text.
            at = close == std::string_view::npos ? text.size() : close + 1;
            Color tagged;
            if (tag.starts_with("color=") && ParseTagColor(tag.substr(6), tagged)) colorStack.push_back(tagged);
            else if (tag == "/color" && !colorStack.empty()) colorStack.pop_back();
            continue;
        }
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        if (engine::utf8::IsControl(c)) continue;
        // Characters no file has take the first file's missing-glyph box.
        const int file = std::max(font.FileFor(c), 0);
        const Color color = current();
        // Fetched anew for each character, because adding a line can move the vector's elements.
        std::vector<TextRun>& runs = lines.back().runs;
        if (runs.empty() || runs.back().file != file || !(runs.back().color == color)) {
            runs.push_back(TextRun{file, color, false, {}});
        }
        runs.back().utf8.append(text.substr(start, at - start));
        // One Thai character marks the whole run, which may also hold other scripts.
        runs.back().thai = runs.back().thai || IsThai(c);
    }
    return lines;
}

}  // namespace platform
