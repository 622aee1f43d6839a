#pragma once

#include <fmt/format.h>

#include <string_view>
#include <utility>

// What a command tells the person who ran it: a refused command line, a file that cannot be read or written, a
// run that went wrong. These lines go to standard error apart from the developer log, which --verbose and --json
// tune, so that they are always shown; standard output keeps only what a command prints.

// One line, prefixed "verb: " with the command it belongs to ("play", "sim"); bare for an empty `verb`.
void WriteUserLine(std::string_view verb, std::string_view line);

template <class... Args>
void TellUser(std::string_view verb, fmt::format_string<Args...> format, Args&&... args) {
    WriteUserLine(verb, fmt::format(format, std::forward<Args>(args)...));
}

// A line redrawn in place, such as a bar of levels played. The next line told to the user starts on a line of
// its own; EndProgressLine ends it for good.
void ShowProgressLine(std::string_view line);
void EndProgressLine();
