#pragma once

#include <fmt/format.h>

#include <optional>
#include <string>
#include <utility>

// Why a step failed, in words for the person who ran the command; Fail makes one from a format.
struct Failure {
    std::string why;
};

template <class... Args>
Failure Fail(fmt::format_string<Args...> format, Args&&... args) {
    return Failure{fmt::format(format, std::forward<Args>(args)...)};
}

// What a step that can fail gives back: its value, or the reason it has none, which the caller passes on (to the
// user, or as its own failure).
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : held(std::move(value)) {}
    Result(Failure failure) : reason(std::move(failure.why)) {}

    explicit operator bool() const { return held.has_value(); }
    T& operator*() { return *held; }
    const T& operator*() const { return *held; }
    T* operator->() { return &*held; }
    const T* operator->() const { return &*held; }
    // Empty for a success.
    const std::string& error() const { return reason; }

private:
    std::optional<T> held;
    std::string reason;
};

// A step that gives nothing back but can fail.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : reason(std::move(failure.why)), failed(true) {}

    explicit operator bool() const { return !failed; }
    const std::string& error() const { return reason; }

private:
    std::string reason;
    bool failed = false;
};
