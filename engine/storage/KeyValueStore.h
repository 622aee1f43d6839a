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
    virtual ~KeyValueStore();

    // The stored text, or nullopt when the key is absent or could not be read (the failure is logged).
    virtual std::optional<std::string> GetString(std::string_view key) = 0;
    // Replaces the value of `key`. False when the new value could not be made durable (logged); the
    // previous value is then still the stored one.
    virtual bool SetString(std::string_view key, std::string_view value) = 0;
    // True when the key is absent afterwards, including when it never existed; false when the removal
    // could not be made durable (logged).
    virtual bool DeleteKey(std::string_view key) = 0;
    // False when the key is absent or could not be read (logged).
    virtual bool HasKey(std::string_view key) = 0;
    // False for a store whose contents die with the process.
    virtual bool IsPersistent() const = 0;
};

}  // namespace engine
