/*
 * Reads the bound framebuffer into memory and turns such pixels into a PNG on disk. The whole PNG
 * is encoded in memory first and only then handed to WriteAll, so a failed encoding leaves an
 * existing file as it was. WritePng reports failure as false with a reason in `problem`.
 */
#include "platform/sdl/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace platform::screenshot {

namespace {

// Every byte reaches the file or the write counts as failed (a full disk fails late, at the flush or the close);
// a file cut short is removed rather than left looking like a picture.
bool WriteAll(const std::filesystem::path& file, const unsigned char* bytes, std::size_t size, std::string& problem) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        problem = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes, 1, size, out) == size;
    // The call stands before `&& ok`, so the flush and the close run even after a failed write.
    ok = std::fflush(out) == 0 && ok;
    // Taken before fclose, which can change errno.
    const int writeError = errno;
    ok = std::fclose(out) == 0 && ok;
    if (ok) return true;
    problem = "cannot write " + file.string() + ": " + std::strerror(writeError ? writeError : errno);
    std::error_code ignored;
    // A device path is not a regular file, so it is never removed.
    if (std::filesystem::is_regular_file(file, ignored)) std::filesystem::remove(file, ignored);
    return false;
}

}  // namespace

void ReadFramebuffer(int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // No padding between rows, which is what a buffer of width * height * 4 bytes has room for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& problem) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        problem = "no picture to write";
        return false;
    }
    if (file.has_parent_path()) {
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            problem = "cannot make " + file.parent_path().string() + ": " + error.message();
            return false;
        }
    }
    // GL's rows run bottom-up; the file's run top-down.
    stbi_flip_vertically_on_write(1);
    std::vector<unsigned char> png;
    const auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<unsigned char>*>(context);
        const auto* begin = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), begin, begin + size);
    };
    const int encoded = stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4);
    // The flip setting is global to the stb library, so it is put back before the result is
    // checked, on failure too.
    stbi_flip_vertically_on_write(0);
    if (!encoded) {
        problem = "cannot encode the picture";
        return false;
    }
    return WriteAll(file, png.data(), png.size(), problem);
}

}  // namespace platform::screenshot
