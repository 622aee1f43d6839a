/*
 * Measures characters from a chain of TrueType files. Load turns a JSON asset into a list of
 * files, and the constructor opens those it can as faces, in list order. Read asks the faces in
 * turn for a character and takes the width from the first that has it, in ems; Lookup caches the
 * answer, and GetAdvance scales it to pixels. The faces must be in place before the constructor
 * fills the `ascii` table, because Read works from them and the table's entries are not read
 * again.
 */
#include "engine/ui/Font.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

// The one copy of the TrueType reader, private to this file: the system's stb library exports the same names,
// and static linkage keeps the two apart whichever one a program also links.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace engine {

namespace {

// Far above any font the game ships (the Chinese collection is about 5 MB); guards against reading a wrong file.
constexpr std::uintmax_t kMaxFontBytes = std::uintmax_t{64} * 1024 * 1024;

// An empty result stands for every failure, so the caller needs one check. The size is tested
// before the buffer is allocated, which bounds the memory a wrong path can take.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < 12 || size > kMaxFontBytes) return {};  // 12: the smallest font header
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return {};
    return bytes;
}

// A file of the chain: system paths as they are, others inside the asset folder.
std::optional<std::filesystem::path> Locate(const std::string& path) {
    const std::filesystem::path asGiven(path);
    if (asGiven.is_absolute()) {
        std::error_code error;
        if (std::filesystem::is_regular_file(asGiven, error)) return asGiven;
        return std::nullopt;
    }
    return Resources::Resolve(path);
}

// Entries keep their order, since it decides which file answers first for a character. A bad entry
// is dropped without losing the rest, and an index that is not an integer leaves the file at face
// 0.
std::vector<FontFile> ParseFiles(const nlohmann::json& list, std::string_view asset) {
    std::vector<FontFile> files;
    if (!list.is_array()) {
        Debug::LogError("Font \"{}\": \"files\" must be an array of paths", asset);
        return files;
    }
    for (const nlohmann::json& entry : list) {
        if (entry.is_string()) {
            files.push_back({entry.get<std::string>(), 0});
        } else if (entry.is_object() && entry.contains("path") && entry["path"].is_string()) {
            FontFile file{entry["path"].get<std::string>(), 0};
            if (entry.contains("index") && entry["index"].is_number_integer()) file.index = entry["index"].get<int>();
            files.push_back(file);
        } else {
            Debug::LogWarning("Font \"{}\": a file entry is neither a path nor {{\"path\", \"index\"}}; skipped",
                              asset);
        }
    }
    return files;
}

}  // namespace

// `info` points into the bytes of `data` rather than copying them, so the two live and die
// together and `data` must not change once `info` is set up.
struct Font::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float emPerUnit = 0;
    int file = 0;  // index into the chain
};

Font::Font(std::string name, std::vector<FontFile> files) : fontName(std::move(name)), chain(std::move(files)) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const FontFile& file = chain[i];
        const std::optional<std::filesystem::path> path = Locate(file.path);
        std::vector<unsigned char> bytes = path ? ReadFile(*path) : std::vector<unsigned char>{};
        if (bytes.empty()) {
            Debug::LogWarning("Font \"{}\": cannot read \"{}\"; its characters fall back to the other files", fontName,
                              file.path);
            continue;
        }
        auto face = std::make_unique<Face>();
        face->data = std::move(bytes);
        const int offset = stbtt_GetFontOffsetForIndex(face->data.data(), file.index);
        if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
            Debug::LogWarning("Font \"{}\": \"{}\" has no face {}; skipped", fontName, file.path, file.index);
            continue;
        }
        face->emPerUnit = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
        if (!(face->emPerUnit > 0) || !std::isfinite(face->emPerUnit)) {
            Debug::LogWarning("Font \"{}\": \"{}\" gives no em size; skipped", fontName, file.path);
            continue;
        }
        // Skipped files leave no gap in `faces`, so positions differ: when the second of three
        // files fails, the third is faces[1] with `file` 2.
        face->file = static_cast<int>(i);
        faces.push_back(std::move(face));
    }
    if (faces.empty() && !chain.empty())
        Debug::LogError("Font \"{}\": no file could be read; texts measure 0", fontName);
    // Latin text is by far the most common; its metrics are read up front.
    for (char32_t c = 0; c < ascii.size(); ++c) ascii[c] = Read(c);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::FromFiles(std::string name, const std::vector<FontFile>& files) {
    return std::shared_ptr<Font>(new Font(std::move(name), files));
}

// Loads an asset once per path and hands out the same font afterwards. A failed load is kept too,
// as a font without faces, so callers get an object rather than null and the file is not tried
// again.
std::shared_ptr<Font> Font::Load(std::string_view path) {
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> loaded;
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;

    std::string name(path);
    std::vector<FontFile> files;
    if (const std::optional<std::string> text = Resources::LoadText(path)) {
        const nlohmann::json asset = nlohmann::json::parse(*text, nullptr, false);
        if (asset.is_object()) {
            if (asset.contains("name") && asset["name"].is_string()) name = asset["name"].get<std::string>();
            files = asset.contains("files") ? ParseFiles(asset["files"], path) : std::vector<FontFile>{};
            if (files.empty()) Debug::LogError("Font \"{}\": the asset lists no font files", path);
        } else {
            Debug::LogError("Font \"{}\": the asset is not a JSON object", path);
        }
    }
    auto font = FromFiles(std::move(name), files);
    loaded.emplace(std::string(path), font);
    return font;
}

Font& Font::Default() {
    static const std::shared_ptr<Font> font = Load(kDefaultPath);
    return *font;
}

Font::Glyph Font::Read(char32_t codePoint) const {
    Glyph glyph;
    if (faces.empty() || utf8::IsControl(codePoint)) return glyph;
    int found = -1;
    int index = 0;
    for (std::size_t i = 0; i < faces.size() && found < 0; ++i) {
        index = stbtt_FindGlyphIndex(&faces[i]->info, static_cast<int>(codePoint));
        if (index != 0) found = static_cast<int>(i);
    }
    // A character no file has is drawn as the first file's missing-glyph box, which takes room.
    const Face& face = *faces[static_cast<std::size_t>(found < 0 ? 0 : found)];
    int advance = 0;
    int leftBearing = 0;
    // When no face matched, glyph 0 supplies the width while the result's `face` is -1, so the
    // character takes room yet HasCharacter reports it as absent.
    stbtt_GetGlyphHMetrics(&face.info, found < 0 ? 0 : index, &advance, &leftBearing);
    glyph.face = found;
    // In ems, so one cached value serves all sizes: 500 units in a face with 1000 to the em give
    // 0.5.
    glyph.advanceEm = static_cast<float>(advance) * face.emPerUnit;
    return glyph;
}

// Characters with no glyph are cached as well, so the search through the faces runs once per code
// point.
const Font::Glyph& Font::Lookup(char32_t codePoint) {
    if (codePoint < ascii.size()) return ascii[codePoint];
    auto it = others.find(codePoint);
    if (it == others.end()) it = others.emplace(codePoint, Read(codePoint)).first;
    return it->second;
}

// Only warms the cache; size and style are ignored because the cached metrics depend on neither.
void Font::RequestCharactersInTexture(std::string_view text, int, FontStyle) {
    for (std::size_t at = 0; at < text.size();) Lookup(utf8::Next(text, at));
}

int Font::GetAdvance(char32_t codePoint, int size) {
    if (size <= 0) return 0;
    // Rounded to whole pixels, halves upwards: 0.5 em at size 25 is 12.5 and gives 13. The work is
    // in double and capped at INT_MAX because converting a larger value to int is undefined.
    const double pixels = std::round(static_cast<double>(Lookup(codePoint).advanceEm) * size);
    return static_cast<int>(std::min(pixels, static_cast<double>(INT_MAX)));
}

bool Font::HasCharacter(char32_t codePoint) { return Lookup(codePoint).face >= 0; }

int Font::FileFor(char32_t codePoint) {
    const int face = Lookup(codePoint).face;
    return face < 0 ? -1 : faces[static_cast<std::size_t>(face)]->file;
}

// Null clears the reference, while a value that is neither null nor a string only warns and leaves
// `font` as it was.
void ReadJson(const nlohmann::json& value, FontRef& font, LoadContext& context) {
    if (value.is_null()) {
        font = nullptr;
    } else if (value.is_string()) {
        font = Font::Load(value.get<std::string>());
    } else {
        context.Warn("font", "expects the path of a font asset or null");
    }
}

}  // namespace engine
