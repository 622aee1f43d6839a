#include "app/UserReport.h"

#include <cstdio>

namespace {
// A progress line is on the terminal and the cursor stands at its end.
bool progressShown = false;
}  // namespace

void WriteUserLine(std::string_view verb, std::string_view line) {
    EndProgressLine();
    if (verb.empty()) fmt::print(stderr, "{}\n", line);
    else fmt::print(stderr, "{}: {}\n", verb, line);
    std::fflush(stderr);
}

void ShowProgressLine(std::string_view line) {
    fmt::print(stderr, "\r{}", line);
    std::fflush(stderr);
    progressShown = true;
}

void EndProgressLine() {
    if (!progressShown) return;
    fmt::print(stderr, "\n");
    progressShown = false;
}
