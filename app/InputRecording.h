#pragma once

#include "app/Result.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The input of one windowed session with what it takes to play it again frame for frame: the seed, the window
// size, the language, the frame time, the profile the session started from and every input event with the frame
// it was fed in (frame 0 is the first frame the world runs).
//
// On disk it is JSON Lines: a first line with the session's settings, then one line per event in feeding order,
// so a recording reads and diffs well in a bug report.
class InputRecording {
public:
    struct Event {
        std::int64_t frame = 0;
        engine::InputEvent event;
    };

    std::uint64_t seed = 1;
    int width = 540;
    int height = 960;
    // "zh", "en", "th", or empty for the device's language.
    std::string language;
    float frameSeconds = 1.0f / 60.0f;
    // Frames the session ran.
    std::int64_t frames = 0;
    // The stored profile text when the session started; none for a first start.
    std::optional<std::string> profile;
    std::vector<Event> events;

    void Add(std::int64_t frame, const engine::InputEvent& event) { events.push_back({frame, event}); }

    // Fails, saying why, when the file cannot be written.
    Result<void> Save(const std::filesystem::path& file) const;
    // Fails, saying why, when the file cannot be read or is not a recording: every line is checked, so a damaged
    // file is refused whole rather than replayed in part.
    static Result<InputRecording> Load(const std::filesystem::path& file);
    // The same from a stream; `name` stands for the file in messages. Every value is checked for its kind and
    // range before it is taken.
    static Result<InputRecording> Read(std::istream& in, std::string_view name);
};
