/*
 * Decodes picture files into bottom-up RGBA, uploads them as GL textures and caches those by asset
 * path. A cache miss goes from Get through LoadImageAsset and DecodeImageFile to UploadTexture,
 * while a hit ends at the map. A GlTexture carries its own state: id 0 means that no GL object
 * exists, and the stored size decides whether storage is overwritten or made anew.
 */
#include "platform/gl/GlTextures.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <stb_image.h>

#include <cstring>
#include <memory>

namespace platform {

std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file, std::string& problem) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 makes stb_image deliver four channels whatever the file holds, so the sizes
    // below do not depend on `channels`. The deleter frees the pixels on every way out.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load(file.string().c_str(), &width, &height, &channels, 4),
                                                     &stbi_image_free);
    if (!pixels) {
        problem = stbi_failure_reason() ? stbi_failure_reason() : "unreadable";
        return std::nullopt;
    }
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The file lists rows from the top; turn them so that row 0 is the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(height - 1 - y) * row,
                    pixels.get() + static_cast<std::size_t>(y) * row, row);
    }
    return image;
}

std::optional<DecodedImage> LoadImageAsset(std::string_view path) {
    const std::optional<std::filesystem::path> file = engine::Resources::Resolve(path, {".png", ".jpg"});
    if (!file) return std::nullopt;
    std::string problem;
    std::optional<DecodedImage> image = DecodeImageFile(*file, problem);
    if (!image) engine::Debug::LogError("texture \"{}\" cannot be read ({}); drawing without it", path, problem);
    return image;
}

void UploadTexture(GlTexture& texture, const std::uint8_t* rgba, int width, int height, bool mipmaps) {
    if (!texture.id) {
        glGenTextures(1, &texture.id);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Sampling state is set only at creation, so the first call's `mipmaps` fixes this filter;
        // later calls for the same texture must pass the same value.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    } else {
        glBindTexture(GL_TEXTURE_2D, texture.id);
    }
    // Rows are tightly packed. With an alignment of 8 left by other code, a row 3 texels wide (12
    // bytes) would be read as 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (texture.width == width && texture.height == height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        texture.width = width;
        texture.height = height;
    }
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void ReleaseTexture(GlTexture& texture) {
    if (texture.id) glDeleteTextures(1, &texture.id);
    texture = GlTexture{};
}

GlTextureCache::GlTextureCache() {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    UploadTexture(whiteTexel, white, 1, 1, false);
}

GlTextureCache::~GlTextureCache() {
    Clear();
    ReleaseTexture(whiteTexel);
}

const GlTexture* GlTextureCache::Get(std::string_view path) {
    if (path.empty()) return nullptr;
    if (auto it = textures.find(path); it != textures.end()) return it->second.id ? &it->second : nullptr;

    // The entry goes in before loading, so a failure leaves id 0 behind and the next call stops at
    // the lookup. Map nodes do not move, so returned pointers survive later insertions, until
    // Clear. The key is the path as spelled: "a" and "a.png" are separate entries.
    GlTexture& texture = textures[std::string(path)];
    const std::optional<DecodedImage> image = LoadImageAsset(path);
    if (!image) return nullptr;
    UploadTexture(texture, image->rgba.data(), image->width, image->height, true);
    return &texture;
}

void GlTextureCache::Clear() {
    for (auto& [path, texture] : textures) ReleaseTexture(texture);
    textures.clear();
}

}  // namespace platform
