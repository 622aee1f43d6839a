/*
 * Draws laid-out text into an RGBA bitmap with SDL_ttf. Rasterize works in two passes: it renders
 * each run to its own surface while measuring the lines, then sizes the bitmap and copies the
 * surfaces in, since neither the size nor a line's baseline is known until its runs are measured.
 * Face supplies the fonts from a cache that lives until the destructor. When SDL_ttf did not
 * start, the bitmap stays empty.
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

int StyleFlags(engine::FontStyle style) {
    switch (style) {
        case engine::FontStyle::Bold: return TTF_STYLE_BOLD;
        case engine::FontStyle::Italic: return TTF_STYLE_ITALIC;
        case engine::FontStyle::BoldAndItalic: return TTF_STYLE_BOLD | TTF_STYLE_ITALIC;
        case engine::FontStyle::Normal: break;
    }
    return TTF_STYLE_NORMAL;
}

// Values outside 0 to 1 are clamped; 0.5 gives 127.5, which rounds to 128.
Uint8 Channel(float value) { return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

TtfText::TtfText() {
    initialised = TTF_Init() == 0;
    if (!initialised) engine::Debug::LogError("text drawing is off: SDL_ttf does not start ({})", TTF_GetError());
}

TtfText::~TtfText() {
    for (auto& [key, face] : faces) {
        // Fonts are closed before TTF_Quit; a null entry is one that failed to open.
        if (face) TTF_CloseFont(face);
    }
    if (initialised) TTF_Quit();
}

TTF_Font* TtfText::Face(const engine::FontFile& file, int pixelSize) {
    auto key = std::make_tuple(file.path, file.index, pixelSize);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    // This stores a null entry first, so a font that cannot be found or opened is remembered as
    // null: it is not tried again, and its error is logged once. The cache owns the font that is
    // returned.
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
    out.width = 0;
    out.height = 0;
    out.rgba.clear();
    const std::vector<engine::FontFile>& files = font.files();
    if (!initialised || files.empty() || layout.content.empty() || layout.pixelSize <= 0) return;

    const bool bake = HasColorTags(layout.content, layout.richText);
    const std::vector<TextLine> lines = SplitTextRuns(layout, font, bake);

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
    TTF_Font* primary = Face(files.front(), layout.pixelSize);
    const int style = StyleFlags(layout.style);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        Metrics& m = metrics[l];
        // Starting from the first font gives a line without runs its height too.
        if (primary) {
            m.ascent = TTF_FontAscent(primary);
            m.skip = TTF_FontLineSkip(primary);
        }
        for (const TextRun& run : lines[l].runs) {
            TTF_Font* face = Face(files[static_cast<std::size_t>(run.file)], layout.pixelSize);
            if (!face) face = primary;
            if (!face) continue;
            // Fonts are cached and shared, and keep the style and script last set on them, so both
            // are set for each run. Without the return to Zzzz, the ISO 15924 code for an unknown
            // script, text after a Thai run would still be shaped as Thai.
            TTF_SetFontStyle(face, style);
            TTF_SetFontScriptName(face, run.thai ? "Thai" : "Zzzz");
            const SDL_Color color{Channel(run.color.r), Channel(run.color.g), Channel(run.color.b),
                                  Channel(run.color.a)};
            SDL_Surface* surface = TTF_RenderUTF8_Blended(face, run.utf8.c_str(), color);
            if (!surface) continue;
            // The copy below reads four-byte ARGB pixels. The first surface is freed before the
            // check, so a failed conversion does not leak it.
            if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
                SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(surface);
                if (!converted) continue;
                surface = converted;
            }
            // Runs sit side by side: widths 30 and 50 get x 0 and 30, and the line is 80 wide.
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
    for (std::size_t l = 0; l < lines.size(); ++l) {
        tops[l] = height;
        const int skip = metrics[l].skip;
        // Three lines with a skip of 20 and a spacing of 1.5 start at 0, 30 and 60, and the height
        // is 80.
        const int step =
            l + 1 < lines.size() ? static_cast<int>(std::lround(static_cast<float>(skip) * spacing)) : skip;
        height += std::max(step, 0);
        width = std::max(width, metrics[l].width);
    }
    if (width > 0 && height > 0) {
        out.width = width;
        out.height = height;
        out.rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    }
    // Takes the alignments as rows of three, left, centre, right, so 4 gives 1, the centre. The
    // vertical part plays no role here.
    const int column = static_cast<int>(layout.alignment) % 3;
    for (const Shaped& s : shaped) {
        // Tested inside the loop so that the surfaces are freed even when there is no bitmap.
        if (out.width > 0) {
            const Metrics& m = metrics[static_cast<std::size_t>(s.line)];
            const int lineX = column == 0 ? 0 : column == 1 ? (width - m.width) / 2 : width - m.width;
            const int x0 = lineX + s.x;
            // Puts the runs on one baseline: a run with ascent 15 in a line with ascent 20 starts
            // 5 rows lower.
            const int y0 = tops[static_cast<std::size_t>(s.line)] + (m.ascent - s.ascent);
            const auto* pixels = static_cast<const std::uint8_t*>(s.surface->pixels);
            for (int y = 0; y < s.surface->h; ++y) {
                const int row = y0 + y;
                // A surface can be taller than its line's step, so rows outside the bitmap are
                // skipped.
                if (row < 0 || row >= height) continue;
                // Bottom-up rows, as textures take them.
                std::uint8_t* target = out.rgba.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
                for (int x = 0; x < s.surface->w; ++x) {
                    const int col = x0 + x;
                    if (col < 0 || col >= width) continue;
                    std::uint32_t argb;
                    // Rows are stepped by the pitch, as a surface may pad them beyond four bytes a
                    // pixel.
                    const std::size_t at =
                        static_cast<std::size_t>(y) * s.surface->pitch + static_cast<std::size_t>(x) * 4;
                    std::memcpy(&argb, pixels + at, 4);
                    const auto alpha = static_cast<std::uint8_t>(argb >> 24);
                    std::uint8_t* texel = target + static_cast<std::size_t>(col) * 4;
                    // Neighbouring runs touch at most at an edge pixel; the stronger coverage wins there.
                    if (alpha <= texel[3]) continue;
                    // The shifts work on the pixel's value, so the result is R, G, B, A in memory
                    // on either byte order.
                    texel[0] = static_cast<std::uint8_t>(argb >> 16);
                    texel[1] = static_cast<std::uint8_t>(argb >> 8);
                    texel[2] = static_cast<std::uint8_t>(argb);
                    texel[3] = alpha;
                }
            }
        }
        SDL_FreeSurface(s.surface);
    }
}

}  // namespace platform
