#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Files of the asset folder, addressed by paths relative to it such as "LevelData/data_0" or "localization".
// A path is refused (one log line, nullopt) when it is empty, absolute, has a ".." component, a backslash
// or a NUL byte, so that a path read from a table can never name a file outside the asset folder.
class Resources {
public:
    // Used from now on; the default is decided on first use (see AssetRoot).
    static void SetAssetRoot(const std::filesystem::path& root);
    // The folder set last, else: the environment variable BREAKSTACK_ASSETS when set; else the first
    // "assets" folder beside the executable or beside one of its three nearest parent folders; else the
    // folder the build was configured with.
    static const std::filesystem::path& AssetRoot();

    // The bytes of a text resource, unchanged (a byte order mark and CR LF stay). Tries the path as given,
    // then with ".csv", ".txt" and ".json". Nullopt, with one log line, when it is missing, unreadable,
    // refused or larger than kMaxTextBytes.
    static std::optional<std::string> LoadText(std::string_view path);

    // The full path of an existing file for a binary asset such as a sound: the path as given, then with
    // each of `extensions` appended in order (".wav", …). Nullopt, with one log line, when none exists or
    // the path is refused.
    static std::optional<std::filesystem::path> Resolve(std::string_view path,
                                                        std::initializer_list<std::string_view> extensions = {});

    static constexpr std::uintmax_t kMaxTextBytes = std::uintmax_t{64} * 1024 * 1024;
};

}  // namespace engine
