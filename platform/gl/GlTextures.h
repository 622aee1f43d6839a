#pragma once

#include "platform/gl/GlApi.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Pixels of a picture file as 8-bit RGBA, rows from the bottom up (the lower-left origin that sprites and GL
// textures use).
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads a PNG (or any format stb_image knows) from disk; nullopt with the reason in `problem` when it cannot.
std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file, std::string& problem);

// The pixels of the image asset at `path` relative to the asset folder (".png" or ".jpg" may be left out);
// nullopt when it is missing, outside the asset folder or unreadable (logged: the picture is drawn without it).
std::optional<DecodedImage> LoadImageAsset(std::string_view path);

struct GlTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
};

// Uploads RGBA rows (bottom-up) into `texture`, making the GL object on first use and growing it when the size
// changes. Linear filtering, clamped edges; mipmaps when asked.
void UploadTexture(GlTexture& texture, const std::uint8_t* rgba, int width, int height, bool mipmaps);
void ReleaseTexture(GlTexture& texture);

// The textures of image assets, loaded on first use and kept until Clear or destruction. Needs a current GL
// context for its whole life.
class GlTextureCache {
public:
    GlTextureCache();
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    // The texture of the asset at `path` relative to the asset folder (".png" may be left out); nullptr when it
    // is missing or unreadable. That is logged once per path and remembered, so a missing picture costs
    // nothing on later frames. Paths that could leave the asset folder are refused the same way.
    const GlTexture* Get(std::string_view path);
    // One opaque white texel, for things drawn without a picture.
    const GlTexture& white() const { return whiteTexel; }
    void Clear();

private:
    std::map<std::string, GlTexture, std::less<>> textures;  // id 0: known to be missing
    GlTexture whiteTexel;
};

}  // namespace platform
