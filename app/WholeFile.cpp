/*
 * Replaces a file by filling a scratch file beside it, flushing that to disk and renaming it over
 * the target, so the name passes from old bytes to new in one step. A target that exists but is no
 * regular file is opened and written directly, because a rename would put a plain file in its
 * place.
 */
#include "app/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace {

bool WriteAll(int descriptor, std::string_view bytes) {
    // One write may take only part: if 4 of 10 bytes go out, the next pass offers the other 6.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

WholeFileWrite WriteInPlace(const std::filesystem::path& file, std::string_view bytes) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return WholeFileWrite::NotOpened;
    const bool written = WriteAll(descriptor, bytes);
    return ::close(descriptor) == 0 && written ? WholeFileWrite::Written : WholeFileWrite::Incomplete;
}

// The file a new version replaces: the path itself, or where its symbolic links lead.
std::filesystem::path Destination(const std::filesystem::path& file) {
    std::error_code failed;
    if (!std::filesystem::is_symlink(file, failed)) return file;
    const std::filesystem::path resolved = std::filesystem::canonical(file, failed);
    return failed ? file : resolved;
}

}  // namespace

WholeFileWrite WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code failed;
    const std::filesystem::file_status status = std::filesystem::status(file, failed);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return WriteInPlace(file, bytes);

    const std::filesystem::path destination = Destination(file);
    // Staying in the target's folder keeps the rename within one file system. mkostemp overwrites
    // the six X's in this string.
    std::string scratch = destination.string() + ".XXXXXX";
    const int descriptor = ::mkostemp(scratch.data(), O_CLOEXEC);
    if (descriptor < 0) return WholeFileWrite::NotOpened;
    // A new file gets the permissions any program's new file gets; mkostemp alone would make it private.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool written = ::fchmod(descriptor, 0666 & ~mask) == 0 && WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    written = ::close(descriptor) == 0 && written;
    if (written && std::rename(scratch.c_str(), destination.c_str()) == 0) return WholeFileWrite::Written;
    ::unlink(scratch.c_str());
    return WholeFileWrite::Incomplete;
}
