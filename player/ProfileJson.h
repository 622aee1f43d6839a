#pragma once

#include "player/UserData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The profile's stored text and its tolerant reader.
//
// Written form: the JSON object of the record, keys in field order, whole numbers as JSON numbers, switches as
// true/false, no white space. A new profile writes
//     {"money":50,"diamond":0,...,"isDontBackToCity":false}
//
// Reading accepts what a lenient writer or a hand edit may leave and keeps as much of the record as it can:
// - any white space and any key order; keys that are not fields are ignored whatever they hold;
// - a field that is missing keeps its default;
// - a field of the wrong kind (a text, a list, null, a number for a switch, a switch for a number) keeps its
//   default while the rest loads;
// - a whole number below 0 becomes 0, one above the field's largest value becomes that value (money and diamond
//   99,999,999, the others the int range), including numbers far outside the int range;
// - a number with a fraction in a whole-number field is truncated toward zero (12.7 reads as 12), the way the
//   game takes every whole part; a number such as 12.0 that is whole already is taken as it is;
// - a key given twice takes its last value.
// Each field read otherwise than as written is reported, so that the caller can keep the original text.
// Text that is not one JSON object (empty, not JSON, cut short, an array, a bare value, trailing text after the
// object, a NUL byte anywhere) gives no record. Deeply nested or very long unknown values are skipped without
// building them.
class ProfileJson {
public:
    struct ReadResult {
        // The record, or nullopt when the text is not a JSON object.
        std::optional<UserData> record;
        // Why there is no record, in a few words; empty when there is one.
        std::string failure;
        // One entry per field that was not taken as written, in field order, such as "money: -500 raised to 0".
        std::vector<std::string> problems;

        // True when the text was a record and every field in it was taken exactly as written.
        bool Complete() const { return record.has_value() && problems.empty(); }
    };

    static std::string Write(const UserData& data);
    // Never throws.
    static ReadResult Read(std::string_view text) noexcept;
};
