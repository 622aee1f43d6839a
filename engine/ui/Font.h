#pragma once

#include "engine/scene/Fields.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// One file of a font's fallback chain; `index` picks the face inside a collection (.ttc).
struct FontFile {
    std::string path;
    int index = 0;
};

// A font asset: a chain of font files that together cover the game's languages, and the metrics of their
// glyphs. The asset is a JSON file of the asset folder, for example "fonts/fonts":
//     {"name": "Default", "files": ["/usr/share/fonts/...ttf", {"path": "...ttc", "index": 0}, ...]}
// Relative paths name files of the asset folder; absolute ones name the system's font files, so the window's
// renderer draws with the very files whose metrics the game measures.
//
// A character is drawn by the first file that has a glyph for it; a character that no file has takes the
// "missing glyph" box of the first file. Sizes are pixels per em, the size a text element asks for.
//
// Metrics are read once per character and remembered: after a text was prepared (RequestCharactersInTexture),
// advance lookups for its characters allocate nothing. Main thread only.
class Font {
public:
    static constexpr std::string_view kDefaultPath = "fonts/fonts";

    // The font asset at `path`, read once per program and shared. A missing or broken asset, or one none of whose
    // files can be read, is logged once and gives a font without faces, whose advances are all 0.
    static std::shared_ptr<Font> Load(std::string_view path);
    // The font that text elements without a font of their own use: the asset kDefaultPath.
    static Font& Default();
    // A font over the listed files, read now; files that cannot be read are logged and skipped.
    static std::shared_ptr<Font> FromFiles(std::string name, const std::vector<FontFile>& files);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    const std::string& name() const { return fontName; }
    // The chain as the asset lists it, for the renderer.
    const std::vector<FontFile>& files() const { return chain; }
    // How many files of the chain could be read.
    int faceCount() const { return static_cast<int>(faces.size()); }

    // Reads the metrics of every character of `text` that has not been read yet. Style and size do not change
    // which glyph draws a character, so they only document the caller's intent.
    void RequestCharactersInTexture(std::string_view text, int size, FontStyle style = FontStyle::Normal);
    // The horizontal advance of `codePoint` at `size` pixels per em, rounded to whole pixels; 0 for control
    // characters, sizes of 0 or less and a font without faces.
    int GetAdvance(char32_t codePoint, int size);
    // Whether some file of the chain has a glyph of its own for `codePoint`.
    bool HasCharacter(char32_t codePoint);
    // The file of files() that draws `codePoint`, or -1 when none has a glyph for it.
    int FileFor(char32_t codePoint);

private:
    struct Face;
    // Which face draws a character and its advance in ems.
    struct Glyph {
        int face = -1;  // index into faces; -1: no face has it
        float advanceEm = 0;
    };

    Font(std::string name, std::vector<FontFile> files);
    const Glyph& Lookup(char32_t codePoint);
    Glyph Read(char32_t codePoint) const;

    std::string fontName;
    std::vector<FontFile> chain;
    std::vector<std::unique_ptr<Face>> faces;
    std::array<Glyph, 128> ascii{};
    std::unordered_map<char32_t, Glyph> others;
};

using FontRef = std::shared_ptr<Font>;

// Scene files give a font as the path of its asset ("fonts/fonts") or as null (the default font).
void ReadJson(const nlohmann::json& value, FontRef& font, LoadContext& context);

}  // namespace engine
