/*
 * Turns relative asset names into existing files under one process-wide root folder, and reads
 * text files whole. LoadText goes through Resolve, which first checks the name as plain text, then
 * joins it to the root and probes the disk. The root is settled on first need unless SetAssetRoot
 * came earlier, and then stays until SetAssetRoot is called again. Failures are logged and
 * returned as nullopt, and the file system queries take an error code instead of throwing.
 */
#include "engine/resources/Resources.h"

#include "engine/core/Debug.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

struct RootState {
    fs::path root;
    // Kept apart from `root` so that even an empty path given to SetAssetRoot counts as a choice
    // and is not replaced by the default.
    bool decided = false;
};

RootState& State() {
    static RootState state;
    return state;
}

fs::path DefaultAssetRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* fromEnvironment = std::getenv("BREAKSTACK_ASSETS"); fromEnvironment && *fromEnvironment)
        return fs::path(fromEnvironment);

    // An installed game keeps its assets beside the executable; a build tree keeps them a few folders up.
    std::error_code error;
    // The link names the running executable, so the search does not depend on the working
    // directory; if it cannot be read, the configured folder is used.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        fs::path folder = executable.parent_path();
        for (int level = 0; level <= 3 && !folder.empty(); ++level) {
            fs::path candidate = folder / "assets";
            if (fs::is_directory(candidate, error)) return candidate;
            // The file system's root is its own parent, so climbing further would only test the
            // same folder again.
            if (folder == folder.parent_path()) break;
            folder = folder.parent_path();
        }
    }
    return fs::path(BREAKSTACK_DEFAULT_ASSET_DIR);
}

// A path for the log: control bytes (a NUL among them) would garble the line.
std::string Printable(std::string_view path) {
    std::string printable(path);
    for (char& c : printable)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return printable;
}

// Why the path may not be used, or null when it stays inside the asset folder.
const char* RefusalReason(std::string_view path) {
    if (path.empty()) return "it is empty";
    if (path.find('\0') != std::string_view::npos) return "it contains a NUL byte";
    if (path.find('\\') != std::string_view::npos) return "it contains a backslash";
    // Joining an absolute path with `/` would discard the asset root altogether.
    if (path.front() == '/') return "it is absolute";
    // Compares whole components, so "a/../b" is refused at its second one while "a..b" passes. The
    // last component has no slash after it: `end` becomes the size and the next `start` lies past
    // it, which ends the loop.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return "it has a \"..\" component";
        start = end + 1;
    }
    return nullptr;
}

}  // namespace

void Resources::SetAssetRoot(const fs::path& root) {
    RootState& state = State();
    state.root = root;
    state.decided = true;
}

const fs::path& Resources::AssetRoot() {
    RootState& state = State();
    if (!state.decided) {
        state.root = DefaultAssetRoot();
        state.decided = true;
    }
    return state.root;
}

std::optional<fs::path> Resources::Resolve(std::string_view path, std::initializer_list<std::string_view> extensions) {
    if (const char* reason = RefusalReason(path)) {
        Debug::LogError("Resources: refused the asset path \"{}\": {}", Printable(path), reason);
        return std::nullopt;
    }
    const fs::path base = AssetRoot() / fs::path(path);
    std::error_code error;
    if (fs::is_regular_file(base, error)) return base;
    for (std::string_view extension : extensions) {
        fs::path candidate = base;
        // `+=` appends to the file name without a separator, so "data_0" becomes "data_0.csv";
        // `/=` would look for a file inside a folder "data_0".
        candidate += extension;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    Debug::LogWarning("Resources: no asset \"{}\" in {}", path, AssetRoot().string());
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
    const std::optional<fs::path> file = Resolve(path, {".csv", ".txt", ".json"});
    if (!file) return std::nullopt;

    std::error_code error;
    const std::uintmax_t size = fs::file_size(*file, error);
    if (error) {
        Debug::LogError("Resources: cannot read {} ({})", file->string(), error.message());
        return std::nullopt;
    }
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (size > kMaxTextBytes) {
        Debug::LogError("Resources: {} is {} bytes, more than the {} a text resource may have", file->string(), size,
                        kMaxTextBytes);
        return std::nullopt;
    }

    std::ifstream stream(*file, std::ios::binary);
    if (!stream.is_open()) {
        Debug::LogError("Resources: cannot open {}", file->string());
        return std::nullopt;
    }
    // A file that shrank since its size was taken comes back shorter, never padded.
    std::string text(static_cast<std::size_t>(size), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream.gcount()));
    // Reaching the end early sets only the eof and fail bits, so a shortened file still counts as
    // read; the bad bit means the read itself broke.
    if (stream.bad()) {
        Debug::LogError("Resources: cannot read {}", file->string());
        return std::nullopt;
    }
    return text;
}

}  // namespace engine
