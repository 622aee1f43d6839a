/*
 * Writes a recorded input session as JSON Lines and reads it back. Save and Load share the format
 * name, the version and the table of kind names. Load checks the header first and then the events
 * in file order; the first problem ends it with an error that names the file and line, and a
 * recording is returned only when every line has passed.
 */
#include "app/InputRecording.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <fstream>
#include <string_view>

namespace {

constexpr std::string_view kFormat = "breakstack-input";
// Load accepts exactly this number, so raising it turns away every file saved before.
constexpr int kVersion = 1;

using Kind = engine::InputEvent::Kind;

// Events are stored by name, so reordering the enum keeps old files readable, while changing a
// name here does not. A new kind needs an entry and a larger array size: without one KindName
// returns an empty name, which Load refuses as unknown.
constexpr std::array<std::pair<Kind, std::string_view>, 10> kKindNames{{
    {Kind::TouchDown, "TouchDown"},
    {Kind::TouchMove, "TouchMove"},
    {Kind::TouchUp, "TouchUp"},
    {Kind::TouchCancel, "TouchCancel"},
    {Kind::MouseMove, "MouseMove"},
    {Kind::MouseDown, "MouseDown"},
    {Kind::MouseUp, "MouseUp"},
    {Kind::KeyDown, "KeyDown"},
    {Kind::KeyUp, "KeyUp"},
    {Kind::ScreenSize, "ScreenSize"},
}};

std::string_view KindName(Kind kind) {
    for (const auto& [known, name] : kKindNames) {
        if (known == kind) return name;
    }
    return {};
}

std::optional<Kind> KindFromName(std::string_view name) {
    for (const auto& [kind, known] : kKindNames) {
        if (known == name) return kind;
    }
    return std::nullopt;
}

// Ids that the engine's input can hold: the mouse's three buttons, the keys it knows, any finger id of 0 or more.
bool IdFits(Kind kind, int id) {
    switch (kind) {
        case Kind::MouseDown:
        case Kind::MouseUp:
            return id >= 0 && id < engine::Input::kMouseButtons;
        case Kind::KeyDown:
        case Kind::KeyUp:
            // Keys run from 1 to Count - 1, so both 0 and Count itself are refused.
            return id > 0 && id < static_cast<int>(engine::KeyCode::Count);
        // Touches land here, and so do MouseMove and ScreenSize, whose id must also be 0 or more.
        default:
            return id >= 0;
    }
}

}  // namespace

bool InputRecording::Save(const std::filesystem::path& file, std::string& error) const {
    // Opening truncates the file, so an earlier recording at this path is lost even if a later
    // write fails.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = fmt::format("the recording {} cannot be written", file.string());
        return false;
    }
    // ordered_json keeps the keys in the order they are set; plain json would sort them.
    nlohmann::ordered_json header;
    header["format"] = kFormat;
    header["version"] = kVersion;
    header["seed"] = seed;
    header["width"] = width;
    header["height"] = height;
    header["language"] = language;
    header["frameSeconds"] = frameSeconds;
    header["frames"] = frames;
    // The key is written even without a profile, because Load demands it. null means there was
    // none, which stays distinct from an empty text.
    header["profile"] = profile ? nlohmann::ordered_json(*profile) : nlohmann::ordered_json(nullptr);
    // dump() without an indent escapes line breaks inside strings, so even a profile text that
    // spans lines takes up one line of the file.
    out << header.dump() << '\n';
    for (const Event& stamped : events) {
        nlohmann::ordered_json line;
        line["frame"] = stamped.frame;
        line["kind"] = KindName(stamped.event.kind);
        line["id"] = stamped.event.id;
        line["x"] = stamped.event.position.x;
        line["y"] = stamped.event.position.y;
        out << line.dump() << '\n';
    }
    // Buffered output can fail as late as the flush, so the check comes after it. A stream stays
    // failed once a write has failed, so this one check covers all the lines.
    out.flush();
    if (!out) {
        error = fmt::format("the recording {} was not written completely", file.string());
        return false;
    }
    return true;
}

std::optional<InputRecording> InputRecording::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("the recording {} cannot be read", file.string());
        return std::nullopt;
    }
    // Fills in the error and returns nullopt, so each check can refuse in a single return. The
    // message reads like "file:7: not a JSON object".
    const auto refuse = [&](int lineNumber, std::string_view why) {
        error = fmt::format("{}:{}: {}", file.string(), lineNumber, why);
        return std::nullopt;
    };

    std::string text;
    if (!std::getline(in, text)) return refuse(1, "empty file, not a recording");
    // With exceptions turned off, malformed text comes back as a discarded value.
    const auto header = nlohmann::json::parse(text, nullptr, false);
    // value() throws on anything but an object, so the type check has to come before it.
    if (header.is_discarded() || !header.is_object() || header.value("format", "") != kFormat) {
        return refuse(1, "not a Breakstack input recording");
    }
    if (header.value("version", 0) != kVersion) return refuse(1, "a recording of another version");

    InputRecording recording;
    // at() throws on a missing key and get() on a wrong type; the one catch turns either into a
    // refusal.
    try {
        recording.seed = header.at("seed").get<std::uint64_t>();
        recording.width = header.at("width").get<int>();
        recording.height = header.at("height").get<int>();
        recording.language = header.at("language").get<std::string>();
        recording.frameSeconds = header.at("frameSeconds").get<float>();
        recording.frames = header.at("frames").get<std::int64_t>();
        if (const auto& profile = header.at("profile"); !profile.is_null()) {
            recording.profile = profile.get<std::string>();
        }
    } catch (const nlohmann::json::exception& problem) {
        return refuse(1, fmt::format("bad settings: {}", problem.what()));
    }
    if (recording.width <= 0 || recording.height <= 0) return refuse(1, "the window size must be above 0");
    // Written as a negated comparison so that NaN would be refused too.
    if (!(recording.frameSeconds > 0)) return refuse(1, "the frame time must be above 0");
    if (recording.frames < 0) return refuse(1, "the frame count must be 0 or more");

    int lineNumber = 1;
    while (std::getline(in, text)) {
        // Counted before blank lines are skipped, so that the reported number matches the file.
        ++lineNumber;
        if (text.empty()) continue;
        const auto line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) return refuse(lineNumber, "not a JSON object");
        Event stamped;
        std::string kindName;
        try {
            stamped.frame = line.at("frame").get<std::int64_t>();
            kindName = line.at("kind").get<std::string>();
            stamped.event.id = line.at("id").get<int>();
            stamped.event.position.x = line.at("x").get<float>();
            stamped.event.position.y = line.at("y").get<float>();
        } catch (const nlohmann::json::exception& problem) {
            return refuse(lineNumber, fmt::format("bad event: {}", problem.what()));
        }
        const auto kind = KindFromName(kindName);
        // The kind must be known before the id is checked, since the allowed range depends on it.
        if (!kind) return refuse(lineNumber, fmt::format("unknown event kind \"{}\"", kindName));
        stamped.event.kind = *kind;
        if (!IdFits(*kind, stamped.event.id)) return refuse(lineNumber, fmt::format("id {} out of range", stamped.event.id));
        // Events are fed in file order; one stamped before its predecessor could never be fed at its frame.
        if (stamped.frame < 0 || (!recording.events.empty() && stamped.frame < recording.events.back().frame)) {
            // After an event at frame 12, another at 12 is accepted and one at 11 is refused.
            return refuse(lineNumber, "frames must be 0 or more and never go back");
        }
        recording.events.push_back(stamped);
    }
    return recording;
}
