/*
 * Both entry points pass through Record, which logs the command, appends it to a bounded queue and
 * returns an empty string. The total goes on counting after old commands leave the queue, until
 * ClearCommands resets both.
 */
#include "engine/services/NativeBridge.h"

#include "engine/core/Debug.h"

#include <fmt/format.h>

namespace engine {

std::string NativeBridge::invokeAds(int code, std::string_view text) { return Record(Door::Ads, code, text); }

std::string NativeBridge::invokeNative(int code, std::string_view text) { return Record(Door::Native, code, text); }

void NativeBridge::ClearCommands() {
    kept.clear();
    total = 0;
}

std::string NativeBridge::LogLine(const Command& command) {
    // Escape every byte that could break the line or the terminal; the rest is shown as it is.
    std::string shown;
    const std::size_t length = command.text.size() < kLoggedTextLength ? command.text.size() : kLoggedTextLength;
    for (std::size_t i = 0; i < length; ++i) {
        // Plain char may be signed, and bytes from 0x80 up would then compare below 0x20 and be
        // escaped. A newline becomes \x0A, while UTF-8 text passes through.
        const auto byte = static_cast<unsigned char>(command.text[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
            shown += fmt::format("\\x{:02X}", byte);
        } else {
            shown += static_cast<char>(byte);
        }
    }
    if (command.text.size() > length) shown += fmt::format("... ({} bytes)", command.text.size());
    return fmt::format("native services (desktop, not sent): {} {} \"{}\"",
                       command.door == Door::Ads ? "invokeAds" : "invokeNative", command.code, shown);
}

std::string NativeBridge::Record(Door door, int code, std::string_view text) {
    Command command{door, code, std::string(text)};
    Debug::Log("{}", LogLine(command));
    // The move may leave the text empty, so the line is logged first.
    kept.push_back(std::move(command));
    // Each call adds one command, so removing one is enough: the 257th pushes out the first.
    if (kept.size() > kKeptCommands) kept.pop_front();
    ++total;
    return {};
}

}  // namespace engine
