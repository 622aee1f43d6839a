/*
 * Reads the rendered picture back from GL and stores it as a PNG; both halves share one layout,
 * tightly packed bottom-up RGBA.
 */
#include "platform/sdl/Screenshot.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <system_error>

namespace platform::screenshot {

void ReadFramebuffer(int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Alignment 1 keeps rows unpadded, matching the size above; with 8, a row 3 pixels wide would
    // take 16 bytes, not 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& problem) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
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
    const int ok = stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4);
    // The flip flag is global to stb_image_write, so it is put back before the result is checked,
    // on failure as well.
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        problem = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace platform::screenshot
