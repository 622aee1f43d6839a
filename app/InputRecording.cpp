/*
 * Stores recorded input as text with one JSON object per line: the settings first, then the events
 * in the order they are fed. Save builds the whole text in memory before writing it; Load opens a
 * file and hands it to Read, which takes any stream. Read fetches bounded lines through ReadLine,
 * checks format and version, and moves the values into typed fields through LineValues. The first
 * problem ends the reading with an error that names the source and line, so a partly read
 * recording is never returned.
 */
#include "app/InputRecording.h"

#include "app/WholeFile.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <istream>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kFormat = "breakstack-input";
// Read accepts exactly this number, so raising it makes files with the old one unreadable.
constexpr int kVersion = 1;

using Kind = engine::InputEvent::Kind;

// These names are stored in the files, so changing one breaks existing recordings. A kind missing
// here would be saved with an empty name, which Read refuses.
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
    // Mouse buttons start at 0, but key id 0 is refused. Kinds that fall to the default have no
    // upper limit here.
    switch (kind) {
        case Kind::MouseDown:
        case Kind::MouseUp: return id >= 0 && id < engine::Input::kMouseButtons;
        case Kind::KeyDown:
        case Kind::KeyUp: return id > 0 && id < static_cast<int>(engine::KeyCode::Count);
        default: return id >= 0;
    }
}

// The largest window side a recording may ask for, as on the command line (five digits).
constexpr int kMaxWindowSide = 99999;
// A frame longer than a second is no game at all; the limit also keeps the value well inside a float.
constexpr double kMaxFrameSeconds = 1.0;
// Pointer positions in pixels, far beyond any screen but well inside a float.
constexpr double kMaxCoordinate = 1.0e6;

// The longest line a recording holds: its settings with the profile text, far beyond any the game writes. A file
// with a longer one is no recording, and is not read whole into memory to find that out.
constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

// After TooLong the rest of that line is still in the stream, so the caller must stop instead of
// reading on.
enum class LineRead { Line, End, TooLong };

// The next line without its end, read no further than kMaxLineBytes.
LineRead ReadLine(std::istream& in, std::string& line) {
    line.clear();
    // The int keeps a 0xFF byte distinct from the end of the stream, which a char could not.
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '\n') return LineRead::Line;
        // Tested after the line break and before the append, so a line of exactly 1048576 bytes
        // still passes and one more byte is refused.
        if (line.size() == kMaxLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line break still counts. An empty line in the middle is a Line, so it
    // does not end the loop in Read.
    return line.empty() ? LineRead::End : LineRead::Line;
}

bool IsText(const nlohmann::json& object, const char* key, std::string_view expected) {
    const auto found = object.find(key);
    // The type is tested first because get_ref throws on a value that is not a string.
    return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == expected;
}

bool IsWhole(const nlohmann::json& object, const char* key, std::int64_t expected) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number_integer() && found->get<std::int64_t>() == expected;
}

template <class T>
std::string RangeInWords(T low, T high) {
    // The type's own maximum is no limit worth naming: the seed reads "a whole number of 0 or
    // more", the width "a whole number from 1 to 99999".
    if (high == std::numeric_limits<T>::max()) return fmt::format("a whole number of {} or more", low);
    return fmt::format("a whole number from {} to {}", low, high);
}

// Takes the values of one line of a recording, each checked for its kind and range before it is converted, so
// that no value of the file can leave the range of the field it goes into. The first problem is kept.
class LineValues {
public:
    // Both arguments are kept by reference and must outlive this object. The string must be empty
    // at the start, or no value is taken.
    LineValues(const nlohmann::json& object, std::string& firstProblem) : line(object), problem(firstProblem) {}

    // Both bounds are inclusive, and the field keeps its old value when the check fails.
    template <class T>
    void Whole(const char* key, T& field, T low, T high) {
        const nlohmann::json* value = Find(key);
        if (!value) return;
        const std::string range = RangeInWords(low, high);
        const auto take = [&](auto number) {
            // Compares by value across signed and unsigned types: a seed of -1 is less than 0
            // here, where a plain < would turn it into a huge number and let it pass.
            if (std::cmp_less(number, low) || std::cmp_greater(number, high))
                return Problem(key, "is out of range", range);
            field = static_cast<T>(number);
        };
        // Tested first because is_number_integer is also true for unsigned values, and a seed
        // above the int64 maximum would not survive the signed branch.
        if (value->is_number_unsigned()) {
            take(value->get<std::uint64_t>());
        } else if (value->is_number_integer()) {
            take(value->get<std::int64_t>());
        } else if (value->is_number_float() && std::isfinite(value->get<double>()) &&
                   std::trunc(value->get<double>()) == value->get<double>()) {
            // A whole number too long for 64 bits reads as a fraction.
            Problem(key, "is out of range", range);
        } else {
            Problem(key, "is not a whole number", range);
        }
    }

    void Real(const char* key, float& field, double largest) {
        const nlohmann::json* value = Find(key);
        if (!value) return;
        const std::string range = fmt::format("a number from {} to {}", -largest, largest);
        if (!value->is_number()) return Problem(key, "is not a number", range);
        // Checked as a double, because converting something like 1e300 straight to float is
        // undefined.
        const double number = value->get<double>();
        if (!(number >= -largest && number <= largest)) return Problem(key, "is out of range", range);
        field = static_cast<float>(number);
    }

    void Text(const char* key, std::string& field) {
        const nlohmann::json* value = Find(key);
        if (!value) return;
        if (!value->is_string()) return Problem(key, "is not a text", "a text in quotes");
        field = value->get<std::string>();
    }

    void TextOrNull(const char* key, std::optional<std::string>& field) {
        const nlohmann::json* value = Find(key);
        // Null leaves the field without a value, but the key itself must be present: Find reports
        // a missing one.
        if (!value || value->is_null()) return;
        if (!value->is_string()) return Problem(key, "is neither a text nor null", "a text in quotes or null");
        field = value->get<std::string>();
    }

private:
    const nlohmann::json* Find(const char* key) {
        // Once a problem is noted, later calls do nothing, so Read can take a whole line's values
        // and test the string once.
        if (!problem.empty()) return nullptr;
        const auto found = line.find(key);
        if (found == line.end()) {
            problem = fmt::format("\"{}\" is missing", key);
            return nullptr;
        }
        return &*found;
    }

    void Problem(const char* key, std::string_view what, std::string_view expected) {
        problem = fmt::format("\"{}\" {}: it must be {}", key, what, expected);
    }

    const nlohmann::json& line;
    std::string& problem;
};

}  // namespace

Result<void> InputRecording::Save(const std::filesystem::path& file) const {
    // The ordered type writes keys in the order they are set; plain nlohmann::json would sort
    // them.
    nlohmann::ordered_json header;
    header["format"] = kFormat;
    header["version"] = kVersion;
    header["seed"] = seed;
    header["width"] = width;
    header["height"] = height;
    header["language"] = language;
    header["frameSeconds"] = frameSeconds;
    header["frames"] = frames;
    // The key is written even without a profile, since Read demands it; null stays distinct from
    // an empty text.
    header["profile"] = profile ? nlohmann::ordered_json(*profile) : nlohmann::ordered_json(nullptr);
    // dump without an indent puts no line break in its output and escapes those inside texts, so
    // each object stays on the one line that ReadLine expects.
    std::string text = header.dump() + '\n';
    for (const Event& stamped : events) {
        nlohmann::ordered_json line;
        line["frame"] = stamped.frame;
        line["kind"] = KindName(stamped.event.kind);
        line["id"] = stamped.event.id;
        line["x"] = stamped.event.position.x;
        line["y"] = stamped.event.position.y;
        text += line.dump() + '\n';
    }
    // Only Written counts as success; Incomplete leaves the switch for the failure below.
    switch (WriteWholeFile(file, text)) {
        case WholeFileWrite::Written: return {};
        case WholeFileWrite::NotOpened: return Fail("the recording {} cannot be written", file.string());
        case WholeFileWrite::Incomplete: break;
    }
    return Fail("the recording {} was not written completely", file.string());
}

Result<InputRecording> InputRecording::Load(const std::filesystem::path& file) {
    // Binary mode passes the bytes on unchanged on every platform.
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("the recording {} cannot be read", file.string());
    return Read(in, file.string());
}

Result<InputRecording> InputRecording::Read(std::istream& in, std::string_view name) {
    // Builds messages such as "name:3: bad event: ...", with lines counted from 1.
    const auto refuse = [name](int lineNumber, std::string_view why) {
        return Fail("{}:{}: {}", name, lineNumber, why);
    };

    const std::string tooLong = fmt::format("a line longer than {} bytes, not a recording", kMaxLineBytes);
    std::string text;
    LineRead read = ReadLine(in, text);
    if (read == LineRead::End) return refuse(1, "empty file, not a recording");
    if (read == LineRead::TooLong) return refuse(1, tooLong);
    // The false turns exceptions off: broken JSON comes back as a discarded value, which is tested
    // next.
    const auto header = nlohmann::json::parse(text, nullptr, false);
    if (header.is_discarded() || !header.is_object() || !IsText(header, "format", kFormat)) {
        return refuse(1, "not a Breakstack input recording");
    }
    // Checked before the settings, so that another version is reported as such and not as a
    // missing or bad value.
    if (!IsWhole(header, "version", kVersion)) return refuse(1, "a recording of another version");

    InputRecording recording;
    // Shared by the settings and every event line. Read returns as soon as it is filled, so each
    // line starts with it empty.
    std::string problem;
    LineValues settings(header, problem);
    // The bounds must have exactly the field's type, because T is deduced from all three; a plain
    // 0 would not compile here.
    settings.Whole("seed", recording.seed, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
    settings.Whole("width", recording.width, 1, kMaxWindowSide);
    settings.Whole("height", recording.height, 1, kMaxWindowSide);
    settings.Text("language", recording.language);
    settings.Real("frameSeconds", recording.frameSeconds, kMaxFrameSeconds);
    settings.Whole("frames", recording.frames, std::int64_t{0}, std::numeric_limits<std::int64_t>::max());
    settings.TextOrNull("profile", recording.profile);
    if (!problem.empty()) return refuse(1, fmt::format("bad settings: {}", problem));
    // Real also lets 0 and negative numbers through. Testing the float catches a tiny value too:
    // 1e-300 passes Real but becomes 0.
    if (!(recording.frameSeconds > 0)) return refuse(1, "the frame time must be above 0");

    int lineNumber = 1;
    while ((read = ReadLine(in, text)) != LineRead::End) {
        // Counted before empty lines are skipped, so the number in a message matches the file.
        ++lineNumber;
        if (read == LineRead::TooLong) return refuse(lineNumber, tooLong);
        if (text.empty()) continue;
        const auto line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object()) return refuse(lineNumber, "not a JSON object");
        Event stamped;
        std::string kindName;
        LineValues event(line, problem);
        event.Whole("frame", stamped.frame, std::int64_t{0}, std::numeric_limits<std::int64_t>::max());
        event.Text("kind", kindName);
        // Only the general range is checked here; the narrower one depends on the kind, which is
        // not known until the name is looked up.
        event.Whole("id", stamped.event.id, 0, std::numeric_limits<int>::max());
        event.Real("x", stamped.event.position.x, kMaxCoordinate);
        event.Real("y", stamped.event.position.y, kMaxCoordinate);
        // Must come before the kind lookup, or a missing "kind" would be reported as an unknown
        // empty name.
        if (!problem.empty()) return refuse(lineNumber, fmt::format("bad event: {}", problem));
        const auto kind = KindFromName(kindName);
        if (!kind) return refuse(lineNumber, fmt::format("unknown event kind \"{}\"", kindName));
        stamped.event.kind = *kind;
        if (!IdFits(*kind, stamped.event.id))
            return refuse(lineNumber, fmt::format("id {} out of range", stamped.event.id));
        // Events are fed in file order; one stamped before its predecessor could never be fed at its frame.
        if (!recording.events.empty() && stamped.frame < recording.events.back().frame) {
            // Equal frames are fine: 12, 12, 15 is accepted, while 15 followed by 14 is refused.
            return refuse(lineNumber, "frames must never go back");
        }
        recording.events.push_back(stamped);
    }
    // A file with settings and no event lines is valid and gives an empty event list.
    return recording;
}
