#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace engine {

// The two doors to the publisher's services library of a phone: `invokeAds` (analytics) and `invokeNative` (the
// store's rating page). The game never waits for an answer.
//
// This is the desktop bridge, and nothing it is given leaves the machine: each command becomes one line of the
// developer log and is kept in memory, the newest kKeptCommands of them, so that tests and the simulator can
// see what a phone would have been sent. The texts the game sends are event names and level numbers; the log
// line escapes control characters and shortens long texts, so one command is always exactly one line.
// Main thread only.
class NativeBridge {
public:
    enum class Door { Ads = 0, Native = 1 };

    struct Command {
        Door door = Door::Ads;
        int code = 0;
        std::string text;

        friend bool operator==(const Command&, const Command&) = default;
    };

    static constexpr std::size_t kKeptCommands = 256;
    // Longest text the log line shows in full.
    static constexpr std::size_t kLoggedTextLength = 120;

    NativeBridge() = default;
    NativeBridge(const NativeBridge&) = delete;
    NativeBridge& operator=(const NativeBridge&) = delete;

    // Both return the library's answer: always empty on the desktop.
    std::string invokeAds(int code, std::string_view text);
    std::string invokeNative(int code, std::string_view text);

    // Oldest first.
    const std::deque<Command>& commands() const { return kept; }
    // Every command since the bridge was made or last cleared, also those no longer kept.
    std::int64_t commandCount() const { return total; }
    void ClearCommands();

    // The log line of a command, as written.
    static std::string LogLine(const Command& command);

private:
    std::string Record(Door door, int code, std::string_view text);

    std::deque<Command> kept;
    std::int64_t total = 0;
};

}  // namespace engine
