/*
 * Turns a text layout into a JSON description, has the page draw it, then copies the pixels back.
 * The page holds only its last drawn text, so the read must directly follow the draw.
 */
#include "platform/web/CanvasText.h"

#include "platform/web/BrowserApi.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Out-of-range colours are clamped before scaling, so 1.2 gives 255; 0.5 gives 127.5, which rounds
// to 128.
int Channel(float value) { return static_cast<int>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

void CanvasText::Rasterize(const TextLayout& layout, engine::Font& font, TextBitmap& out) {
    out.width = 0;
    out.height = 0;
    out.rgba.clear();
    if (font.files().empty() || layout.content.empty() || layout.pixelSize <= 0) return;

    const bool bake = HasColorTags(layout.content, layout.richText);
    nlohmann::json lines = nlohmann::json::array();
    for (const TextLine& line : SplitTextRuns(layout, font, bake)) {
        nlohmann::json runs = nlohmann::json::array();
        for (const TextRun& run : line.runs) {
            runs.push_back(
                {{"file", run.file},
                 {"text", run.utf8},
                 {"color", {Channel(run.color.r), Channel(run.color.g), Channel(run.color.b), Channel(run.color.a)}}});
        }
        lines.push_back(std::move(runs));
    }
    // The remainder leaves a column from 0 to 2, so alignment 5 becomes 2. A line spacing of zero
    // or less falls back to 1.
    const nlohmann::json description = {{"size", layout.pixelSize},
                                        {"style", static_cast<int>(layout.style)},
                                        {"spacing", layout.lineSpacing > 0 ? layout.lineSpacing : 1.0f},
                                        {"column", static_cast<int>(layout.alignment) % 3},
                                        {"lines", std::move(lines)}};
    // With the replace handler, invalid UTF-8 in a text becomes U+FFFD; the default handler would
    // throw.
    spec = description.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    // Starting from zero means a draw that writes no size leaves the bitmap empty.
    int size[2] = {0, 0};
    bs_text_draw(spec.c_str(), size);
    if (size[0] <= 0 || size[1] <= 0) return;
    out.width = size[0];
    out.height = size[1];
    out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4);
    bs_text_read(out.rgba.data());
}

}  // namespace platform
