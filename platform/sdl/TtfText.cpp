/*
 * Draws a text layout into an RGBA bitmap with SDL_ttf. Rasterize first splits the content into
 * lines of runs, each with one font file and one colour, then renders every run to a surface,
 * stacks the lines and copies the pixels into place. Colours are baked in only if the text holds a
 * usable colour tag; otherwise everything is drawn white and the layout's base colour is not
 * applied here. Opened fonts are cached by path, index and pixel size until destruction, and their
 * style and script are set anew before each run is rendered.
 */
#include "platform/sdl/TtfText.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

using engine::Color;

// The Thai Unicode block; a hit decides the script that the whole run is shaped with.
bool IsThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB", "#RRGGBBAA" or one of a few colour names; false for anything else.
bool ParseTagColor(std::string_view value, Color& out) {
    // Strips one pair of matching quotes. The size test keeps a lone quote character from counting
    // as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static const Named named[] = {{"white", {1, 1, 1, 1}},  {"black", {0, 0, 0, 1}},  {"red", {1, 0, 0, 1}},
                                  {"green", {0, 0.5f, 0, 1}}, {"blue", {0, 0, 1, 1}}, {"yellow", {1, 0.92f, 0.016f, 1}},
                                  {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}};
    for (const Named& n : named) {
        if (value == n.name) {
            out = n.color;
            return true;
        }
    }
    // Names match only in lower case, and a hex value must have exactly 6 or 8 digits. `out` is
    // untouched on failure.
    if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return false;
    // Alpha starts at 1, so six digits give an opaque colour.
    float channels[4] = {1, 1, 1, 1};
    // Each step reads two digits: "#FF8000" gives 255, 128 and 0, so about 1, 0.5 and 0. The loop
    // runs three times for 7 characters and four times for 9.
    for (std::size_t i = 0; i * 2 + 1 < value.size(); ++i) {
        const int high = HexDigit(value[1 + i * 2]);
        const int low = HexDigit(value[2 + i * 2]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// A stretch of text drawn in one call; `file` indexes the font's files, and `thai` is set once a
// single character is Thai.
struct Run {
    int file = 0;
    Color color;
    bool thai = false;
    std::string utf8;
};

struct Line {
    std::vector<Run> runs;
};

// Splits the content into lines of runs, each run drawn by one file in one colour. Tags follow the text
// element's rule: "<" opens a tag that runs to the next ">" (or the end) and draws nothing.
std::vector<Line> Split(const TextLayout& layout, engine::Font& font, bool bakeColors) {
    // Starts with one line so that `lines.back()` is valid. Each newline adds another, so a
    // trailing newline leaves an empty last line that still takes up height.
    std::vector<Line> lines(1);
    std::vector<Color> colorStack;
    const Color white = Color::White();
    // The innermost open colour wins, and closing it brings back the one around it. Without
    // baking, all runs are white, so colour changes do not split them.
    auto current = [&] { return bakeColors ? (colorStack.empty() ? layout.baseColor : colorStack.back()) : white; };
    const std::string_view text = layout.content;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t c = engine::utf8::Next(text, at);
        if (layout.richText && c == U'<') {
            // `at` is already past the "<": in "<b>" the tag is "b" and reading goes on after the
            // ">". An unclosed tag swallows the rest of the text.
            const std::size_t close = text.find('>', at);
            const std::string_view tag = text.substr(at, close == std::string_view::npos ? std::string_view::npos
                                                                                            : close - at);
            at = close == std::string_view::npos ? text.size() : close + 1;
            Color tagged;
            // Other tags, and colours that do not parse, vanish from the output without effect.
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
        std::vector<Run>& runs = lines.back().runs;
        // "ab<color=red>c</color>" makes two runs, "ab" in the base colour and "c" in red. A tag
        // that repeats the current colour starts no new run.
        if (runs.empty() || runs.back().file != file || !(runs.back().color == color)) {
            runs.push_back(Run{file, color, false, {}});
        }
        // Copies the source bytes of this character, so multi-byte characters stay whole.
        runs.back().utf8.append(text.substr(start, at - start));
        runs.back().thai = runs.back().thai || IsThai(c);
    }
    return lines;
}

int StyleFlags(engine::FontStyle style) {
    switch (style) {
        case engine::FontStyle::Bold:
            return TTF_STYLE_BOLD;
        case engine::FontStyle::Italic:
            return TTF_STYLE_ITALIC;
        case engine::FontStyle::BoldAndItalic:
            return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        case engine::FontStyle::Normal:
            break;
    }
    return TTF_STYLE_NORMAL;
}

// Clamps before rounding, so out-of-range colours cannot wrap around in 8 bits; 0.5 becomes 128.
Uint8 Channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

TtfText::TtfText() {
    // On failure the object stays usable, but Rasterize then returns empty bitmaps.
    initialised = TTF_Init() == 0;
    if (!initialised) engine::Debug::LogError("text drawing is off: SDL_ttf does not start ({})", TTF_GetError());
}

TtfText::~TtfText() {
    // Fonts must be closed while SDL_ttf is still running, so this comes before TTF_Quit. Entries
    // for fonts that failed to open are null.
    for (auto& [key, face] : faces) {
        if (face) TTF_CloseFont(face);
    }
    if (initialised) TTF_Quit();
}

// Uses the same colour parser as Split, so a tag with an unknown colour does not switch baking on;
// the search then goes on to the next tag.
bool TtfText::HasColorTags(std::string_view content, bool richText) {
    if (!richText) return false;
    for (std::size_t at = content.find("<color="); at != std::string_view::npos; at = content.find("<color=", at + 1)) {
        Color ignored;
        const std::size_t close = content.find('>', at);
        // The value starts 7 characters after the "<": in "<color=red>" the ">" is at 10, leaving
        // 10 - 0 - 7 = 3 characters.
        const std::string_view value =
            content.substr(at + 7, close == std::string_view::npos ? std::string_view::npos : close - at - 7);
        if (ParseTagColor(value, ignored)) return true;
    }
    return false;
}

TTF_Font* TtfText::Face(const engine::FontFile& file, int pixelSize) {
    auto key = std::make_tuple(file.path, file.index, pixelSize);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    // The entry is made before the file is opened, so a failure is remembered as null: later calls
    // return it without trying or logging again.
    TTF_Font*& face = faces[key];
    std::filesystem::path path(file.path);
    if (path.is_relative()) {
        const std::optional<std::filesystem::path> resolved = engine::Resources::Resolve(file.path);
        if (!resolved) return nullptr;
        path = *resolved;
    }
    face = TTF_OpenFontIndex(path.string().c_str(), pixelSize, file.index);
    if (!face) engine::Debug::LogError("font file {} cannot be opened for drawing: {}", path.string(), TTF_GetError());
    return face;
}

void TtfText::Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out) {
    // Emptied first, so every early return leaves an empty bitmap instead of the previous text.
    out.width = 0;
    out.height = 0;
    out.rgba.clear();
    const std::vector<engine::FontFile>& files = font.files();
    if (!initialised || files.empty() || layout.content.empty() || layout.pixelSize <= 0) return;

    const bool bake = HasColorTags(layout.content, layout.richText);
    const std::vector<Line> lines = Split(layout, font, bake);

    // Shape every run, measuring each line: its width, the tallest ascent above the baseline and its spacing.
    struct Shaped {
        SDL_Surface* surface;
        int line;
        int x;
        int ascent;
    };
    std::vector<Shaped> shaped;
    struct Metrics {
        int width = 0;
        int ascent = 0;
        int skip = 0;
    };
    std::vector<Metrics> metrics(lines.size());
    // The first file sets the least height of every line, empty ones included, and stands in for
    // any file that cannot be opened.
    TTF_Font* primary = Face(files.front(), layout.pixelSize);
    const int style = StyleFlags(layout.style);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        Metrics& m = metrics[l];
        if (primary) {
            m.ascent = TTF_FontAscent(primary);
            m.skip = TTF_FontLineSkip(primary);
        }
        for (const Run& run : lines[l].runs) {
            TTF_Font* face = Face(files[static_cast<std::size_t>(run.file)], layout.pixelSize);
            if (!face) face = primary;
            if (!face) continue;
            TTF_SetFontStyle(face, style);
            // The face is cached and shared between runs, so the script is set both ways;
            // otherwise a run after a Thai one would be shaped as Thai.
            TTF_SetFontScriptName(face, run.thai ? "Thai" : "Zzzz");
            const SDL_Color color{Channel(run.color.r), Channel(run.color.g), Channel(run.color.b),
                                  Channel(run.color.a)};
            SDL_Surface* surface = TTF_RenderUTF8_Blended(face, run.utf8.c_str(), color);
            // A run that cannot be rendered is left out and takes no width, so the next one moves
            // up to its place.
            if (!surface) continue;
            // The copy loop below reads 32-bit ARGB words, so any other format is converted first.
            if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(surface);
                if (!converted) continue;
                surface = converted;
            }
            // The line's width so far is the run's x: runs 40 and 25 wide land at 0 and 40, and
            // the line ends up 65 wide. `shaped` holds the surface until the last loop frees it.
            shaped.push_back({surface, static_cast<int>(l), m.width, TTF_FontAscent(face)});
            m.width += surface->w;
            m.ascent = std::max(m.ascent, TTF_FontAscent(face));
            m.skip = std::max(m.skip, TTF_FontLineSkip(face));
        }
    }

    // Lines stack by their spacing times the text's line spacing; the last keeps its own height.
    std::vector<int> tops(lines.size());
    int height = 0;
    int width = 0;
    const float spacing = layout.lineSpacing > 0 ? layout.lineSpacing : 1.0f;
    // Two lines with a skip of 30 at spacing 1.5 get tops 0 and 45 and a height of 45 + 30 = 75.
    for (std::size_t l = 0; l < lines.size(); ++l) {
        tops[l] = height;
        const int step = l + 1 < lines.size() ? static_cast<int>(std::lround(metrics[l].skip * spacing)) : metrics[l].skip;
        height += std::max(step, 0);
        width = std::max(width, metrics[l].width);
    }
    if (width > 0 && height > 0) {
        out.width = width;
        out.height = height;
        out.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    }
    // The remainder picks the horizontal place, 0 left, 1 centre and 2 right, so the alignment
    // values must run in that order in groups of three.
    const int column = static_cast<int>(layout.alignment) % 3;
    for (const Shaped& s : shaped) {
        if (out.width > 0) {
            const Metrics& m = metrics[static_cast<std::size_t>(s.line)];
            const int lineX = column == 0 ? 0 : column == 1 ? (width - m.width) / 2 : width - m.width;
            const int x0 = lineX + s.x;
            // Lines up the baselines: in a line with ascent 20, a run with ascent 16 starts 4 rows
            // lower.
            const int y0 = tops[static_cast<std::size_t>(s.line)] + (m.ascent - s.ascent);
            const auto* pixels = static_cast<const std::uint8_t*>(s.surface->pixels);
            for (int y = 0; y < s.surface->h; ++y) {
                const int row = y0 + y;
                // Glyph surfaces can be taller than the line spacing, so rows and columns outside
                // the bitmap are cut off.
                if (row < 0 || row >= height) continue;
                // Bottom-up rows, as textures take them.
                std::uint8_t* target = out.rgba.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
                for (int x = 0; x < s.surface->w; ++x) {
                    const int col = x0 + x;
                    if (col < 0 || col >= width) continue;
                    std::uint32_t argb;
                    // The source row is found through the pitch, which is in bytes and may exceed
                    // width * 4. Reading a whole word keeps the shifts below right on either byte
                    // order.
                    std::memcpy(&argb, pixels + static_cast<std::size_t>(y) * s.surface->pitch + x * 4, 4);
                    const auto alpha = static_cast<std::uint8_t>(argb >> 24);
                    std::uint8_t* texel = target + col * 4;
                    // Neighbouring runs touch at most at an edge pixel; the stronger coverage wins there.
                    if (alpha <= texel[3]) continue;
                    // Colour is stored as it comes, not multiplied by alpha. Fully transparent
                    // pixels never get here, since the bitmap starts at alpha 0.
                    texel[0] = static_cast<std::uint8_t>(argb >> 16);
                    texel[1] = static_cast<std::uint8_t>(argb >> 8);
                    texel[2] = static_cast<std::uint8_t>(argb);
                    texel[3] = alpha;
                }
            }
        }
        // Done even when the bitmap is empty, so no surface leaks.
        SDL_FreeSurface(s.surface);
    }
}

}  // namespace platform
