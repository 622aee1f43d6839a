/*
 * Turns a profile record into compact JSON text and reads such text back, repairing single fields
 * where it can. Reading has two passes: the parser drives ProfileSax, which stores the top-level
 * values in one slot per field, and then Read walks the fields of a fresh record and lets
 * TakeWhole or TakeSwitch convert each slot. Both passes number the fields by their place in
 * UserData::Fields, so the slots and the fields match only while each walk counts every field. A
 * text that fails to parse gives a reason and no record, whatever was collected before the
 * failure.
 */
#include "player/ProfileJson.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

namespace {

using nlohmann::json;

// Runs the field walk at compile time, so the slot array grows by itself when UserData gains a
// field. The trailing pack absorbs the largest value that only whole-number fields pass.
constexpr std::size_t CountFields() {
    UserData data;
    std::size_t count = 0;
    auto visit = [&count](std::string_view, auto&, auto...) { ++count; };
    data.Fields(visit);
    return count;
}
constexpr std::size_t kFieldCount = CountFields();

// One JSON value as the reader met it at the top level of the record; nested values only count as their kind.
struct Scalar {
    // The kind tells which member below holds the value; for texts, lists and objects nothing but
    // the kind is kept.
    enum class Kind { Null, Bool, Signed, Unsigned, Float, Text, List, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::int64_t whole = 0;
    std::uint64_t unsignedWhole = 0;
    double real = 0;
    // A number with a fraction as it was written, for messages.
    std::string written;
};

std::string Describe(const Scalar& value) {
    switch (value.kind) {
        case Scalar::Kind::Null: return "null";
        case Scalar::Kind::Bool: return value.boolean ? "true" : "false";
        case Scalar::Kind::Signed:
        case Scalar::Kind::Unsigned:
        case Scalar::Kind::Float: return "a number";
        case Scalar::Kind::Text: return "a text";
        case Scalar::Kind::List: return "a list";
        case Scalar::Kind::Object: return "an object";
    }
    return "a value";
}

// Calls apply(index, field, largest...) for the field called `name`, if there is one.
template <class F>
void WithField(UserData& data, std::string_view name, F&& apply) {
    // The walk cannot be stopped early, so this flag limits apply to one call while the index runs
    // on.
    bool found = false;
    std::size_t index = 0;
    auto visit = [&](std::string_view fieldName, auto& field, auto... largest) {
        if (!found && fieldName == name) {
            found = true;
            apply(index, field, largest...);
        }
        ++index;
    };
    data.Fields(visit);
}

// Takes a whole-number field; returns the problem, or nothing when the value was taken as written.
std::string TakeWhole(std::string_view name, int& field, const Scalar& value, int largest) {
    switch (value.kind) {
        // The parser delivers negative whole numbers as signed, the others as unsigned, and those
        // too big for 64 bits as floating point, so a whole-number field has to accept all three
        // kinds.
        case Scalar::Kind::Signed:
            if (value.whole < 0) {
                field = 0;
                return fmt::format("{}: {} raised to 0", name, value.whole);
            }
            if (value.whole > largest) {
                field = largest;
                return fmt::format("{}: {} lowered to {}", name, value.whole, largest);
            }
            field = static_cast<int>(value.whole);
            return {};
        case Scalar::Kind::Unsigned:
            if (value.unsignedWhole > static_cast<std::uint64_t>(largest)) {
                field = largest;
                return fmt::format("{}: {} lowered to {}", name, value.unsignedWhole, largest);
            }
            field = static_cast<int>(value.unsignedWhole);
            return {};
        case Scalar::Kind::Float: {
            // Clamp before converting: a double outside the int range has no defined conversion.
            const double truncated = std::trunc(value.real);
            // The test looks at the truncated value, so -0.5 is not raised but becomes 0 further
            // down and is reported as truncated. A value such as 1e300 is lowered to the largest
            // one below.
            if (truncated < 0) {
                field = 0;
                return fmt::format("{}: {} raised to 0", name, value.written);
            }
            if (truncated > largest) {
                field = largest;
                return fmt::format("{}: {} lowered to {}", name, value.written, largest);
            }
            field = static_cast<int>(truncated);
            // 12.0 and 1e3 are whole already and pass without a report; 12.7 stores 12 and is
            // reported.
            if (truncated == value.real) return {};
            return fmt::format("{}: {} truncated to {}", name, value.written, field);
        }
        case Scalar::Kind::Null:
        case Scalar::Kind::Bool:
        case Scalar::Kind::Text:
        case Scalar::Kind::List:
        case Scalar::Kind::Object: break;
    }
    // The field is untouched on this path, so it still holds the default that the fresh record in
    // Read gave it.
    return fmt::format("{}: {} where a whole number belongs, kept {}", name, Describe(value), field);
}

std::string TakeSwitch(std::string_view name, bool& field, const Scalar& value) {
    if (value.kind == Scalar::Kind::Bool) {
        field = value.boolean;
        return {};
    }
    return fmt::format("{}: {} where true or false belongs, kept {}", name, Describe(value), field);
}

// Walks the text without building it: only the record's own top-level values are kept, the last one for a key
// given twice. Anything nested below them is skipped, so a huge or deeply nested unknown value costs no memory.
class ProfileSax {
public:
    // An explicit null fills its slot and is later reported as the wrong kind, while a missing key
    // leaves the slot empty and goes unreported.
    bool null() { return Value(Scalar{}); }
    bool boolean(bool value) {
        Scalar scalar;
        scalar.kind = Scalar::Kind::Bool;
        scalar.boolean = value;
        return Value(std::move(scalar));
    }
    bool number_integer(json::number_integer_t value) {
        Scalar scalar;
        scalar.kind = Scalar::Kind::Signed;
        scalar.whole = value;
        return Value(std::move(scalar));
    }
    bool number_unsigned(json::number_unsigned_t value) {
        Scalar scalar;
        scalar.kind = Scalar::Kind::Unsigned;
        scalar.unsignedWhole = value;
        return Value(std::move(scalar));
    }
    bool number_float(json::number_float_t value, const json::string_t& text) {
        Scalar scalar;
        scalar.kind = Scalar::Kind::Float;
        scalar.real = value;
        scalar.written = text;
        return Value(std::move(scalar));
    }
    bool string(json::string_t&) { return Value(OfKind(Scalar::Kind::Text)); }
    // The parser's interface requires this callback, although JSON text has no binary values.
    bool binary(json::binary_t&) { return Value(OfKind(Scalar::Kind::Text)); }
    // The outermost object is the record itself and is not stored as a value. In
    // {"money":5,"x":{"money":7}} the depth is 1 at the 5 and 2 at the 7, so only the 5 reaches
    // the money slot.
    bool start_object(std::size_t) {
        if (depth == 0) {
            depth = 1;
            return true;
        }
        return Open(Scalar::Kind::Object);
    }
    bool end_object() {
        --depth;
        return true;
    }
    bool start_array(std::size_t) {
        if (depth == 0) return NotRecord("a list");
        return Open(Scalar::Kind::List);
    }
    bool end_array() {
        --depth;
        return true;
    }
    bool key(json::string_t& name) {
        // Keys of nested objects are passed over, so they cannot replace the record's own key.
        if (depth == 1) currentKey = std::move(name);
        return true;
    }
    // Callbacks return true to go on and false to end the parse; the reason is left in failure for
    // Read.
    bool parse_error(std::size_t position, const std::string&, const json::exception&) {
        failure = fmt::format("it is not valid JSON (stops making sense at byte {})", position);
        return false;
    }

    // One slot per field in the order of UserData::Fields; an empty slot means that the key did
    // not occur.
    std::array<std::optional<Scalar>, kFieldCount> values;
    std::string failure;

private:
    static Scalar OfKind(Scalar::Kind kind) {
        Scalar scalar;
        scalar.kind = kind;
        return scalar;
    }

    bool Open(Scalar::Kind kind) {
        // The kind has to be stored before the depth grows, because Value ignores everything below
        // depth 1.
        if (depth == 1) Value(OfKind(kind));
        ++depth;
        return true;
    }

    bool Value(Scalar value) {
        if (depth == 0) return NotRecord("a single value");
        if (depth != 1) return true;
        // This record serves only to look up the key's index. An unknown key finds none and its
        // value is dropped; a repeated key overwrites its slot.
        UserData names;
        WithField(names, currentKey, [&](std::size_t index, auto&, auto...) { values[index] = std::move(value); });
        return true;
    }

    bool NotRecord(std::string_view what) {
        failure = fmt::format("it is {}, not a record", what);
        return false;
    }

    int depth = 0;
    std::string currentKey;
};

}  // namespace

std::string ProfileJson::Write(const UserData& data) {
    // The ordered variant keeps the keys as inserted; the plain json type would sort them by name.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    auto visit = [&object](std::string_view name, const auto& field, auto...) { object[std::string(name)] = field; };
    data.Fields(visit);
    return object.dump();
}

ProfileJson::ReadResult ProfileJson::Read(std::string_view text) noexcept {
    ReadResult result;
    try {
        if (text.empty()) {
            result.failure = "it is empty";
            return result;
        }
        // The JSON reader takes a NUL byte for the end of the text and would read a record out of its first part.
        if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
            result.failure = fmt::format("it holds a NUL byte at byte {}", nul);
            return result;
        }
        ProfileSax sax;
        // The parser insists on using up the whole text, so anything but white space after the
        // closing brace fails here, even with all values already collected.
        if (!json::sax_parse(text.begin(), text.end(), &sax)) {
            result.failure = sax.failure.empty() ? "it is not valid JSON" : sax.failure;
            return result;
        }
        UserData data;
        std::size_t index = 0;
        auto take = [&](std::string_view name, auto& field, auto... largest) {
            // The index moves on for a missing field too; otherwise every later field would read
            // its neighbour's slot.
            const std::optional<Scalar>& value = sax.values[index++];
            if (!value) return;
            std::string problem;
            // Only whole-number fields bring a largest value, so its presence picks the converter
            // at compile time.
            if constexpr (sizeof...(largest) == 1) problem = TakeWhole(name, field, *value, largest...);
            else problem = TakeSwitch(name, field, *value);
            if (!problem.empty()) result.problems.push_back(std::move(problem));
        };
        data.Fields(take);
        result.record = data;
    } catch (const std::exception& error) {
        // Only running out of memory gets here; the text is then treated as unreadable, never thrown onwards.
        result = ReadResult{};
        result.failure = fmt::format("it could not be read ({})", error.what());
    }
    return result;
}
