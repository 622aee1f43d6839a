#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Persistent string keys and values: the game keeps its whole profile as one text under one key.
// Keys and values are arbitrary bytes (UTF-8 in practice); nothing about them is interpreted.
// Every operation runs on the caller's thread; an implementation is not shared between threads.
class KeyValueStore {
public:
    enum class ReadStatus {
        Found,
        Absent,
        // The store could not say whether the key holds a value (a locked or damaged file, an I/O error).
        Failed,
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::Absent;
        std::string value;  // The stored text when found, else empty.
    };

    virtual ~KeyValueStore();

    // What is stored under `key`. A failure is logged. Code that would start over or replace a value on
    // finding none must check for Failed: a passing read error is not an absent value.
    virtual ReadResult Read(std::string_view key) = 0;
    // Replaces the value of `key`. False when the new value could not be made durable (logged); the
    // previous value is then still the stored one.
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    // True when the key is absent afterwards, including when it never existed; false when the removal
    // could not be made durable (logged).
    virtual bool DeleteKey(std::string_view key) = 0;
    // False for a store whose contents die with the process.
    virtual bool IsPersistent() const = 0;

    // The stored text, or nullopt when the key is absent or could not be read: for showing or copying a
    // value, where the two need no different handling.
    std::optional<std::string> GetString(std::string_view key);
    // False when the key is absent or could not be read.
    bool HasKey(std::string_view key);
};

}  // namespace engine
