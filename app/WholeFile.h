#pragma once

#include <filesystem>
#include <string_view>

// Writes files the executable makes (recordings, layout reports) so that a reader never finds one cut short: the
// bytes go to a new file in the same folder, which takes the file's name only once every byte is on the disk, so
// a full disk or a crash half way leaves the old file whole. A path that names no regular file, such as a device
// (/dev/stdout), is written in place; a symbolic link keeps pointing where it did, at the new content.
enum class WholeFileWrite {
    Written,
    // Nothing could be made at the path (no such folder, no permission); the old file, if any, is as it was.
    NotOpened,
    // Some bytes did not reach the disk; the old file, if any, is as it was.
    Incomplete,
};

WholeFileWrite WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);
