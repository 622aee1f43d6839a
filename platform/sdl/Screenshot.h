#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Pictures of what the window shows.
namespace screenshot {

// The pixels of the bound framebuffer's colour buffer as RGBA rows from the bottom up, as GL reads them.
// Needs a current GL context.
void ReadFramebuffer(int width, int height, std::vector<std::uint8_t>& rgba);

// Writes bottom-up RGBA rows as a PNG with the top row first (how pictures are stored and viewed), making the
// file's folder when missing. False with the reason in `problem` when it cannot be written.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& problem);

}  // namespace screenshot

}  // namespace platform
